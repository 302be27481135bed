/*
 * Checks the built-in presets as documents, as saved bytes and as something that plays. The range
 * helpers are handed a callable that visits the field tables, so a field added to a table is
 * checked without a change here. The first two tests read the parsed XML and load nothing into a
 * processor, while the last two load each preset into a new processor and look at what it saves or
 * which notes it sends.
 */
#include "StateBytes.h"
#include "support/TestHost.h"
#include "state/DocumentReader.h"
#include "state/FactoryPresets.h"
#include "state/GlobalFields.h"
#include "state/StageFields.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorva
{
namespace
{
using namespace test;

/** Every attribute the table of `fields` knows on the element lies in its field's range. */
template <typename Visit>
void expectAttributesInRange (const juce::XmlElement& element, Visit&& forEachField, const juce::String& where)
{
    forEachField ([&] (const auto& field)
    {
        // The descriptors differ in type from field to field, so the choice is made at compile
        // time for each one. Float fields are read as doubles; whatever is not float is read as an
        // integer and compared with bounds cast to int.
        if constexpr (std::is_same_v<typename std::decay_t<decltype (field)>::PlainType, float>)
        {
            // An attribute that is absent passes, so this checks the values a document holds and
            // not that it is complete.
            if (element.hasAttribute (field.attribute))
            {
                const auto value = element.getDoubleAttribute (field.attribute);
                EXPECT_TRUE (value >= field.lo && value <= field.hi) << where << " " << field.attribute << " = " << value;
            }
        }
        else
        {
            if (element.hasAttribute (field.attribute))
            {
                const auto value = element.getIntAttribute (field.attribute);
                EXPECT_TRUE (value >= (int) field.lo && value <= (int) field.hi) << where << " " << field.attribute << " = " << value;
            }
        }
    });
}

/** The pattern settings on a pattern element, and every stage under it. */
void expectPatternInRange (const juce::XmlElement& pattern, const juce::String& where)
{
    expectAttributesInRange (pattern, [] (auto&& visit)
    {
        forEachGlobalField ([&] (const auto& field)
        {
            // Fields are dropped here at compile time. The root check further down uses the
            // opposite condition, so each global field is looked for in one of the two places.
            if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
                visit (field);
        });
    }, where);

    int stages = 0;

    for (auto* stage : pattern.getChildWithTagNameIterator ("Stage"))
    {
        ++stages;
        EXPECT_TRUE (juce::isPositiveAndBelow (stage->getIntAttribute ("index", -1), numStages)) << where;
        expectAttributesInRange (*stage, [] (auto&& visit) { forEachStageField (visit); }, where + " stage " + stage->getStringAttribute ("index"));
    }

    EXPECT_EQ (stages, numStages) << where;
}

std::unique_ptr<juce::XmlElement> documentOf (const FactoryPreset& preset)
{
    return parseStateBlock (preset.data, preset.size);
}

TEST (FactoryPresets, ThereAreEnoughOfEveryKindWithUniqueNames)
{
    const auto& presets = factoryPresets();
    ASSERT_GE (presets.size(), 24u);

    std::set<juce::String> names;
    std::map<juce::String, int> perCategory;
    int chains = 0;

    for (const auto& preset : presets)
    {
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
        // This compares addresses, so the loop must take the presets by reference; with a copy in
        // preset it would fail.
        EXPECT_EQ (findFactoryPreset (preset.name), &preset);
        // The category is the first word of the name, so "Bass Acid Slide" would count under
        // "Bass"; a name without a space would be a category of its own.
        ++perCategory[preset.name.upToFirstOccurrenceOf (" ", false, false)];

        if (const auto document = documentOf (preset); document != nullptr && document->getBoolAttribute ("memoryChainEnabled"))
            ++chains;
    }

    EXPECT_EQ (findFactoryPreset ("bass acid slide"), nullptr);     // names are exact
    // The size has to be checked before the loop below, because operator[] adds an entry for a
    // category that is not there. Five entries here and four or more presets in each named one
    // leave no room for a sixth kind.
    EXPECT_EQ (perCategory.size(), 5u);

    for (const auto* category : { "Arp", "Bass", "Chain", "Drums", "Generative" })
        EXPECT_GE (perCategory[category], 4) << category;

    EXPECT_GE (chains, 3);
}

TEST (FactoryPresets, EachParsesWithTheSafeReaderAndHoldsOnlyValuesInRange)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto document = documentOf (preset);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getTagName(), "StageSequencerState");
        EXPECT_EQ (document->getStringAttribute ("currentPresetName"), preset.name);

        // Presets leave the settings that belong to the instance (the output channel) alone.
        forEachGlobalField ([&] (const auto& field)
        {
            if (field.staysWithInstance)
                EXPECT_FALSE (document->hasAttribute (field.attribute)) << field.attribute;
        });

        expectAttributesInRange (*document, [] (auto&& visit)
        {
            forEachGlobalField ([&] (const auto& field)
            {
                if constexpr (! isPatternSetting<std::decay_t<decltype (field)>>)
                    visit (field);
            });
        }, "root");

        EXPECT_LE (document->getIntAttribute ("pitchRangeLow"), document->getIntAttribute ("pitchRangeHigh"));

        const auto* current = document->getChildByName ("CurrentPattern");
        ASSERT_NE (current, nullptr);
        expectPatternInRange (*current, "current pattern");

        forEachGlobalStepField ([&] (const GlobalStepField& field)
        {
            for (auto* step : document->getChildWithTagNameIterator (field.tag))
            {
                // A step without the attribute reads as 0 and must still be in range, unlike the
                // attributes above, which are skipped when absent.
                const auto value = step->getIntAttribute (field.attribute);
                EXPECT_TRUE (value >= field.lo && value <= field.hi) << field.tag << " " << field.attribute << " = " << value;
            }
        });

        // Every memory holds a whole pattern, and the chain plays only memories that are there.
        std::set<int> memories;

        for (auto* slot : document->getChildWithTagNameIterator ("MemorySlot"))
        {
            const auto index = slot->getIntAttribute ("index", -1);
            ASSERT_TRUE (juce::isPositiveAndBelow (index, numMemorySlots));
            // Slots are numbered from 0 in the document but from 1 in chain steps, so index 3 is
            // kept as 4 and matches a chain step with slot 4.
            memories.insert (index + 1);

            // A memory is a document of its own, held as text inside the slot element, so it has
            // to be parsed a second time.
            const auto memory = parseDocument (slot->getAllSubText());
            ASSERT_NE (memory, nullptr) << "M" << index + 1;
            EXPECT_EQ (memory->getTagName(), "StageSequencerMemory");
            expectPatternInRange (*memory, "M" + juce::String (index + 1));
        }

        // This must follow the loop that fills the set. A step whose slot is 0 or absent names no
        // memory and is skipped.
        for (auto* step : document->getChildWithTagNameIterator ("MemoryChainStep"))
            if (const auto slot = step->getIntAttribute ("slot"); slot > 0)
                EXPECT_EQ (memories.count (slot), 1u) << "chain step " << step->getIntAttribute ("index") << " plays M" << slot;
    }
}

// The preset files hold exactly what saving the loaded preset writes: nothing a load would
// change, leave out or clamp. When the state document changes, regenerate them (see the README).
TEST (FactoryPresets, EachRoundTripsByteForByteThroughLoadAndSave)
{
    for (const auto& preset : factoryPresets())
    {
        StageSequencerAudioProcessor processor;
        processor.setPresetState (preset.data, preset.size);
        processor.setCurrentPresetName (preset.name);

        const auto saved = savePresetState (processor);
        EXPECT_TRUE (saved.matches (preset.data, (size_t) preset.size)) << preset.name;

        // The second processor is not given the name by hand, so it has to come back from the
        // saved bytes along with the rest.
        StageSequencerAudioProcessor again;
        again.setPresetState (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (savePresetState (again), saved) << preset.name;
    }
}

TEST (FactoryPresets, EachPlaysNotesInItsFirstFourBars)
{
    for (const auto& preset : factoryPresets())
    {
        TestHost host;
        host.processor.setPresetState (preset.data, preset.size);

        const auto fourBars = (juce::int64) (host.samplesPerQuarter() * 16);
        const auto notes = eventsOfKind (host.play (fourBars), &Event::isNoteOn);

        std::set<int> pitches;

        for (const auto& n : notes)
            pitches.insert (n.note());

        EXPECT_GE (notes.size(), 8u) << preset.name;
        EXPECT_GE (pitches.size(), 2u) << preset.name;   // a pattern, not one repeated note
    }
}
} // namespace
} // namespace quorva
