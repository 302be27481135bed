/*
 * Turns a Pattern into XML and back, for memory texts and for the pattern inside a state document.
 * Writer and reader walk the same field tables, so each attribute name has one source for both
 * directions. Reading is an overlay: the Pattern passed in must already hold the values to fall
 * back on. readMemoryText and parseMemoryXml check the tag before they change their output, so a
 * rejected element leaves it as it was.
 */
#include "PatternElement.h"
#include "DocumentReader.h"
#include "GlobalFields.h"
#include "StageFields.h"
#include "ValueEncoding.h"
#include "../processor/StageSequencerAudioProcessor.h"

#include <type_traits>

namespace quorva
{
void writePatternElement (juce::XmlElement& element, const Pattern& p)
{
    forEachGlobalField ([&] (const auto& field)
    {
        // The table also lists settings of GlobalSettings, whose member pointers do not fit a
        // Pattern, so they have to be dropped at compile time.
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            element.setAttribute (field.attribute, (int) (p.*field.plain));
    });

    for (int s = 0; s < stageCountMax; ++s)
    {
        auto* stage = element.createNewChildElement ("Stage");
        stage->setAttribute ("index", s);

        forEachStageField ([&] (const auto& field)
        {
            using Field = std::decay_t<decltype (field)>;
            const auto value = (p.*field.plain)[s];

            if constexpr (isSwitch<Field>)
                writeBool (*stage, field.attribute, value != 0);
            else if constexpr (isDecimal<Field>)
                stage->setAttribute (field.attribute, (double) value);
            else
                stage->setAttribute (field.attribute, (int) value);
        });
    }
}

void readPatternElement (const juce::XmlElement& element, Pattern& p)
{
    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            p.*field.plain = readInt (element, field.attribute, valueWhenMissing (field, p.*field.plain), field.lo, field.hi);
    });

    for (auto* stage : element.getChildIterator())
    {
        // Another tag gives -1 and is skipped. If two Stage elements carry the same index, the
        // later one is read over the earlier.
        const int s = stage->getTagName() == "Stage" ? readIndex (*stage, stageCountMax) : -1;

        if (s < 0)
            continue;

        forEachStageField ([&] (const auto& field)
        {
            using Field = std::decay_t<decltype (field)>;
            auto& value = (p.*field.plain)[s];

            // An omitted "on" reads as 1 and an omitted "mod" as 64, whatever the Pattern held,
            // because their table rows set whenMissing. This needs a Stage element to be present:
            // a stage without one keeps all its values, these two included.
            if constexpr (isSwitch<Field>)
                value = readBool (*stage, field.attribute, field.whenMissing >= 0 ? field.whenMissing != 0 : value != 0);
            else if constexpr (isDecimal<Field>)
                value = readFloat (*stage, field.attribute, value, field.lo, field.hi);
            else
                value = readInt (*stage, field.attribute, field.whenMissing >= 0 ? field.whenMissing : value, field.lo, field.hi);
        });
    }
}

std::unique_ptr<juce::XmlElement> createMemoryElement (const Pattern& pattern)
{
    auto element = std::make_unique<juce::XmlElement> ("StageSequencerMemory");
    element->setAttribute ("version", 15);
    writePatternElement (*element, pattern);
    return element;
}

bool readMemoryText (const juce::String& text, Pattern& pattern)
{
    const auto xml = parseDocument (text);

    if (xml == nullptr || xml->getTagName() != "StageSequencerMemory")
        return false;

    readPatternElement (*xml, pattern);
    return true;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> StageSequencerAudioProcessor::createMemoryXml() const
{
    return createMemoryElement (capturePattern());
}

bool StageSequencerAudioProcessor::parseMemoryXml (const juce::XmlElement& element, Pattern& out) const
{
    if (element.getTagName() != "StageSequencerMemory" && element.getTagName() != "CurrentPattern")
        return false;

    // Values the element omits come from the live model, so one element can give different
    // patterns depending on the current settings.
    out = capturePattern();
    readPatternElement (element, out);
    return true;
}

void StageSequencerAudioProcessor::applyMemoryXml (const juce::XmlElement& element)
{
    Pattern pattern;

    if (parseMemoryXml (element, pattern))
        applyPattern (pattern, true);
}
} // namespace quorva
