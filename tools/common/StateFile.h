#pragma once

#include <juce_core/juce_core.h>

namespace quorva::tools
{
/** The plug-in's state block from a state file: its state block (also inside a VST3 host's
    document) or a plain XML document, each read as the plug-in itself reads documents. Files
    larger than any state of the plug-in (1 MiB) and documents that are not the plug-in's are
    refused; `error` says why. */
bool readStateFile (const juce::File& file, juce::MemoryBlock& pluginState, juce::String& error);
} // namespace quorva::tools
