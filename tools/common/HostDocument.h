#pragma once

#include <juce_core/juce_core.h>

namespace quorva::hosting
{
/** The plug-in's own bytes inside a VST3 host's state document; false when it holds none. */
bool extractPluginState (const juce::MemoryBlock& hostState, juce::MemoryBlock& pluginState);

/** The same from the host's document already parsed; false when it is not the host's document or
    holds no bytes. */
bool extractPluginState (const juce::XmlElement& hostDocument, juce::MemoryBlock& pluginState);

/** The host's state document around the plug-in's own bytes. */
juce::MemoryBlock wrapPluginState (const juce::MemoryBlock& pluginState);
} // namespace quorva::hosting
