// The one-time copy of the legacy presets runs on a thread of its own while the message thread
// saves, lists and closes libraries. Run it under ThreadSanitizer (scripts/tsan.sh); the test
// checks that nothing the user saved is replaced, that no temporary file is left and that every
// preset on disk is whole.

#include "editor/actions/PresetLibrary.h"
#include "processor/StageSequencerAudioProcessor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
juce::MemoryBlock legacyContent (int index)
{
    juce::MemoryBlock content (2500);
    content.fillWith ((juce::uint8) index);
    return content;
}

TEST (PresetCopyStress, SavesListingsAndClosingsWhileLegacyPresetsAreCopied)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const test::TemporaryFolder home { "quorva-copy-stress" };
    const UserFolders folders { {}, home.folder.getChildFile ("Presets"), home.folder.getChildFile ("Legacy") };
    constexpr int legacyCount = 300;

    ASSERT_TRUE (folders.legacyPresetFolder.createDirectory());

    for (int i = 0; i < legacyCount; ++i)
    {
        const auto content = legacyContent (i);
        ASSERT_TRUE (folders.legacyPresetFolder.getChildFile ("Preset " + juce::String (i) + ".quorvapreset")
                         .replaceWithData (content.getData(), content.getSize()));
    }

    StageSequencerAudioProcessor processor;
    juce::MemoryBlock saved;
    juce::StringArray savedNames;

    for (int round = 0; round < 20; ++round)
    {
        PresetLibrary library { processor, folders };
        library.listPresetNames();

        // A name the copy also makes: whichever comes first, the user's save is what stays.
        const auto name = "Preset " + juce::String (legacyCount - 1 - round);
        ASSERT_EQ (library.savePreset (name).result, PresetLibrary::SaveResult::saved);
        savedNames.add (name);
        library.listPresetNames();

        if (round == 19)
            library.waitForLegacyCopy();
    }

    processor.getPresetState (saved);
    PresetLibrary library { processor, folders };
    const auto names = library.listPresetNames();

    EXPECT_EQ (names.size(), legacyCount);
    EXPECT_EQ (folders.presetFolder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

    for (const auto& name : names)
    {
        juce::MemoryBlock content;
        ASSERT_TRUE (folders.presetFolder.getChildFile (name + ".quorvapreset").loadFileAsData (content));

        if (savedNames.contains (name))
        {
            EXPECT_EQ (content.getSize(), saved.getSize()) << name;
            EXPECT_NE (content, legacyContent (name.fromFirstOccurrenceOf (" ", false, false).getIntValue())) << name;
        }
        else
            EXPECT_EQ (content, legacyContent (name.fromFirstOccurrenceOf (" ", false, false).getIntValue())) << name;
    }
}
} // namespace
} // namespace quorva
