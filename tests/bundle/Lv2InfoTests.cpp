// The LV2 bundle as the LV2 command-line tools (Debian's lilv-utils) read it, from the build's
// bundle folder alone: the plug-ins of the user's home are never looked at.

#include "BundleTestSupport.h"

namespace quorva::test
{
namespace
{
/** Standard output of an LV2 tool that reads the build's bundle folder and the system's
    vocabulary folder (/usr/lib/lv2, where the class names live). */
juce::String runLv2Tool (const juce::StringArray& command)
{
    juce::StringArray args { "env", "LV2_PATH=" + builtBundle (PluginFormat::lv2).getParentDirectory().getFullPathName() + ":/usr/lib/lv2" };
    args.addArray (command);

    juce::ChildProcess process;

    if (! process.start (args, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = process.readAllProcessOutput();
    return process.waitForProcessToFinish (30000) && process.getExitCode() == 0 ? output : juce::String();
}

/** The value lv2info prints after a label such as "Name:", from the given line on. */
juce::String valueAfter (const juce::StringArray& lines, const juce::String& label, int fromLine = 0)
{
    for (int i = fromLine; i < lines.size(); ++i)
        if (lines[i].trim().startsWith (label))
            return lines[i].fromFirstOccurrenceOf (label, false, false).trim();

    return {};
}
} // namespace

TEST (Lv2Info, ListsThePluginUnderItsOwnUri)
{
    const auto uris = juce::StringArray::fromLines (runLv2Tool ({ "lv2ls" }).trim());
    EXPECT_TRUE (uris.contains (QUORVA_LV2_URI)) << uris.joinIntoString (", ");
    EXPECT_TRUE (juce::String (QUORVA_LV2_URI).startsWith (juce::String (QUORVA_VENDOR_URL).trimCharactersAtEnd ("/") + "/"));
}

TEST (Lv2Info, DescribesTheInstrumentAndItsPorts)
{
    const auto lines = juce::StringArray::fromLines (runLv2Tool ({ "lv2info", QUORVA_LV2_URI }));
    ASSERT_GT (lines.size(), 10) << "lv2info printed nothing";

    EXPECT_EQ (valueAfter (lines, "Name:"), "QUORVA SEQ");
    EXPECT_EQ (valueAfter (lines, "Class:"), "Instrument Plugin");
    EXPECT_EQ (valueAfter (lines, "Author:"), "MARROWTON");
    EXPECT_EQ (valueAfter (lines, "Author Homepage:"), QUORVA_VENDOR_URL);
    EXPECT_TRUE (valueAfter (lines, "Bundle:").endsWith ("/QUORVA%20SEQ.lv2/"));
    EXPECT_TRUE (lines.joinIntoString ("\n").contains (juce::String (QUORVA_LV2_URI) + ":UI"));

    struct Port
    {
        juce::String symbol, direction, kind;
    };

    // Two audio outputs, then the event input (MIDI, parameters, transport) and output.
    const std::vector<Port> expected { { "audio_out_1", "OutputPort", "AudioPort" },
                                       { "audio_out_2", "OutputPort", "AudioPort" },
                                       { "in",          "InputPort",  "AtomPort" },
                                       { "out",         "OutputPort", "AtomPort" } };

    for (size_t index = 0; index < expected.size(); ++index)
    {
        SCOPED_TRACE ("port " + juce::String ((int) index));
        const auto at = lines.indexOf ("\tPort " + juce::String ((int) index) + ":");
        ASSERT_GE (at, 0);

        EXPECT_EQ (valueAfter (lines, "Symbol:", at), expected[index].symbol);
        const auto types = lines[at + 1] + " " + lines[at + 2];
        EXPECT_TRUE (types.contains ("#" + expected[index].direction)) << types;
        EXPECT_TRUE (types.contains ("#" + expected[index].kind)) << types;
    }
}

// A host reads minor version 0 or an odd version as a development version, and compares
// versions to pick the newest copy of a plug-in: each release's version is even and greater.
TEST (Lv2Info, GivesTheProjectVersionAsARelease)
{
    const auto description = builtBundle (PluginFormat::lv2).getChildFile ("dsp.ttl").loadFileAsString();
    const auto number = [&description] (const juce::String& property)
    {
        return description.fromFirstOccurrenceOf (property + " ", false, false).upToFirstOccurrenceOf (" ;", false, false);
    };
    const auto version = juce::StringArray::fromTokens (QUORVA_VERSION, ".", "");
    ASSERT_EQ (version.size(), 3);

    EXPECT_EQ (number ("lv2:minorVersion"), juce::String (100 * version[0].getIntValue() + 2 * version[1].getIntValue()));
    EXPECT_EQ (number ("lv2:microVersion"), juce::String (2 * version[2].getIntValue()));
    EXPECT_TRUE (description.contains ("doap:revision \"" QUORVA_VERSION "\""));
}
} // namespace quorva::test
