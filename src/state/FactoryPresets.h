#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quorva
{
/** A preset made by us that ships inside the plug-in: the bytes of a preset file, read-only,
    the same on every machine. */
struct FactoryPreset
{
    juce::String name;
    const void* data = nullptr;
    int size = 0;
};

/** The factory presets, ordered by name. Their names begin with their category: "Arp", "Bass",
    "Chain", "Drums" or "Generative". */
const std::vector<FactoryPreset>& factoryPresets();

/** The factory preset of exactly that name, or null. */
const FactoryPreset* findFactoryPreset (const juce::String& name);
} // namespace quorva
