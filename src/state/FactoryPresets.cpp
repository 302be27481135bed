/*
 * Lists the preset files embedded in the plug-in, sorted by name, and finds one by its exact name.
 */
#include "FactoryPresets.h"

#include <QuorvaFactoryPresets.h>

#include <algorithm>

namespace quorva
{
const std::vector<FactoryPreset>& factoryPresets()
{
    // Built on the first call and kept until the program ends, so pointers from findFactoryPreset
    // stay valid.
    static const auto presets = []
    {
        std::vector<FactoryPreset> list;

        for (int i = 0; i < QuorvaFactoryPresets::namedResourceListSize; ++i)
        {
            int size = 0;
            const auto* data = QuorvaFactoryPresets::getNamedResource (QuorvaFactoryPresets::namedResourceList[i], size);
            const auto fileName = juce::String::fromUTF8 (QuorvaFactoryPresets::originalFilenames[i]);
            // Only the last extension is cut: "A.b.xml" becomes "A.b". The bytes are referenced,
            // not copied.
            list.push_back ({ fileName.upToLastOccurrenceOf (".", false, false), data, size });
        }

        std::sort (list.begin(), list.end(), [] (const FactoryPreset& a, const FactoryPreset& b) { return a.name.compare (b.name) < 0; });
        return list;
    }();

    return presets;
}

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    const auto& presets = factoryPresets();
    const auto found = std::find_if (presets.begin(), presets.end(), [&name] (const FactoryPreset& p) { return p.name == name; });
    return found != presets.end() ? &*found : nullptr;
}
} // namespace quorva
