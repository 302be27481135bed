/*
 * Checks how attribute text becomes numbers and how a pattern is written to and read from XML. The
 * first tests call the reading functions directly with awkward text; the fixture tests go through
 * a processor whose model is set up first. Parsing starts from that model, so what an element
 * leaves out comes from the processor and not from the Pattern passed in. parseMemoryXml hands its
 * result to a Pattern, while applyMemoryXml changes the model, its parameters and its revision.
 */
#include "state/PatternElement.h"
#include "state/ValueEncoding.h"
#include "processor/StageSequencerAudioProcessor.h"

#include <gtest/gtest.h>

#include <climits>

namespace quorva
{
namespace
{
// Gives null when the text is not well-formed XML, and callers dereference the result unchecked,
// so each literal handed in must parse.
std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    return juce::parseXML (juce::String (text));
}

TEST (ValueEncoding, IntegersReadLikeTheCLibrary)
{
    // Reading skips leading whitespace, takes one sign and stops at the first character that is
    // not a digit: 0x1F gives 0 because it stops at the x. Numbers past the int range stay at its
    // nearest end instead of wrapping, so 2147483648 gives INT_MAX.
    const std::pair<const char*, int> cases[] {
        { "12", 12 }, { "  -7", -7 }, { "+5", 5 }, { "\t\r\n\v\f 3", 3 }, { "12abc", 12 }, { "3.9", 3 },
        { "0x1F", 0 }, { "abc", 0 }, { "", 0 }, { "- 5", 0 }, { "+-5", 0 }, { "007", 7 },
        { "2147483647", INT_MAX }, { "2147483648", INT_MAX }, { "-2147483648", INT_MIN },
        { "99999999999999999999999999", INT_MAX }, { "-99999999999999999999999999", INT_MIN },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseInteger (text), expected) << '"' << text << '"';

    // Kept out of the table because the loop streams each text into its failure message, and
    // streaming a null char pointer is undefined.
    EXPECT_EQ (parseInteger (nullptr), 0);
}

TEST (ValueEncoding, AttributesClampAndFallBackWhenMissing)
{
    const auto e = xml (R"(<E big="999999999999" small="-5" f="2.5" nan="nan" ninf="-inf" b1=" yes" b2="True" b3="0" b4="no"/>)");

    EXPECT_EQ (readInt (*e, "big", 3, 0, 127), 127);
    EXPECT_EQ (readInt (*e, "small", 3, 0, 127), 0);
    EXPECT_EQ (readInt (*e, "missing", 3, 0, 127), 3);
    EXPECT_FLOAT_EQ (readFloat (*e, "f", 0.5f, 0.0f, 1.0f), 1.0f);
    // A NaN compares false with both limits, so an ordinary clamp could let it through. Here it
    // must end at the lower limit, 0.05, and not at the fallback, 0.5.
    EXPECT_FLOAT_EQ (readFloat (*e, "nan", 0.5f, 0.05f, 1.0f), 0.05f);
    EXPECT_FLOAT_EQ (readFloat (*e, "ninf", 0.5f, 0.0f, 2000.0f), 0.0f);
    EXPECT_FLOAT_EQ (readFloat (*e, "missing", 0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_TRUE (readBool (*e, "b1", false));
    EXPECT_TRUE (readBool (*e, "b2", false));
    EXPECT_FALSE (readBool (*e, "b3", true));
    EXPECT_FALSE (readBool (*e, "b4", true));
    EXPECT_TRUE (readBool (*e, "missing", true));
}

TEST (ValueEncoding, DecimalsWithExponentsBeyondTheIntRangeReadAsTheirLimits)
{
    // Found by the state fuzzer: the framework's decimal reader sums up an exponent's digits in an int.
    const std::pair<const char*, float> cases[] {
        { "1e2147483648", 1.0f }, { "1e99999999999", 1.0f }, { "-1e2147483648", 0.05f }, { "1e-2147483649", 0.05f },
        { "0e4294967296", 1.0f }, { " +5e-0000000000000001", 0.5f }, { "2.5e-1x", 0.25f }, { "0.3e+000", 0.3f },
        { "1e5e99999999999", 1.0f }, { "7E-99999999999999999999", 0.05f },
    };

    for (const auto& [text, expected] : cases)
    {
        juce::XmlElement e ("E");
        e.setAttribute ("f", text);
        EXPECT_FLOAT_EQ (readFloat (e, "f", 0.5f, 0.05f, 1.0f), expected) << '"' << text << '"';
    }
}

//==============================================================================
struct PatternElement : ::testing::Test
{
    StageSequencerAudioProcessor processor;

    Pattern parsed (const char* text)
    {
        Pattern out;
        // EXPECT and not ASSERT, because ASSERT returns without a value and doesn't compile in a
        // function that returns a Pattern.
        EXPECT_TRUE (processor.parseMemoryXml (*xml (text), out));
        return out;
    }
};

TEST_F (PatternElement, MemoryTextIsTheDefaultTextFormat)
{
    const auto text = processor.createMemoryXml()->toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<StageSequencerMemory version=\"15\" direction=\"0\" rate=\"1\" mainLength=\"8\" swing=\"50\"\r\n"
                                  "                      humanize=\"0\" modOut=\"0\" modController=\"74\" modGlide=\"0\">\r\n"
                                  "  <Stage index=\"0\" pitch=\"60\" pulses=\"1\" probability=\"1.0\" gate=\"0.75\"\r\n"
                                  "         ratchet=\"1\" velocity=\"100\" on=\"1\" skip=\"0\" tie=\"0\" slide=\"0\"\r\n"
                                  "         accent=\"0\" condition=\"0\" accAmount=\"0\" accCycles=\"4\" mod=\"64\"/>\r\n"
                                  "  <Stage index=\"1\" "))
        << text;
    EXPECT_TRUE (text.endsWith ("mod=\"64\"/>\r\n</StageSequencerMemory>\r\n"));
    // Counts the stages: each match removed shortens the text by the 7 characters of the tag and
    // its space, 56 for 8 stages. The space keeps the root tag from matching.
    EXPECT_EQ (text.length() - text.replace ("<Stage ", "").length(), 8 * 7);
}

TEST_F (PatternElement, EveryValueSurvivesWritingAndReading)
{
    // Apart from value 4, which repeats after four stages, each value differs from stage to stage,
    // such as pitches 40, 47 and so on to 89, so a mix-up between stages shows.
    for (int s = 0; s < 8; ++s)
    {
        processor.setStageValue (s, 0, 40 + 7 * s);
        processor.setStageValue (s, 1, 1 + s);
        processor.setStageValue (s, 2, 0.13 * s);
        processor.setStageValue (s, 3, 0.05 + 0.11 * s);
        processor.setStageValue (s, 4, 1 + s % 4);
        processor.setStageValue (s, 5, 1 + 15 * s);
        processor.setStageValue (s, 6, s);
        processor.setStageValue (s, 7, s - 4);
        processor.setStageValue (s, 8, 8 - s);
        processor.setStageValue (s, StageValueType::mod, 9 + 13 * s);

        for (int t = 0; t < 5; ++t)
            processor.setStageToggle (s, t, (s + t) % 2 == 0);
    }

    processor.setGlobalValue (0, 4);
    processor.setGlobalValue (1, 11);
    processor.setGlobalValue (2, 3);
    processor.setGlobalValue (GlobalValueType::modOut, 1);
    processor.setGlobalValue (GlobalValueType::modController, 20);
    processor.setGlobalValue (GlobalValueType::modGlide, 1);

    const auto written = processor.capturePattern();
    const auto element = xml (processor.createMemoryXml()->toString().toRawUTF8());
    // Reset only after the pattern was captured and written. Parsing fills gaps from the model, so
    // without the reset an attribute missing from the text would get the right value anyway and go
    // unnoticed.
    processor.resetAll();

    Pattern read;
    ASSERT_TRUE (processor.parseMemoryXml (*element, read));
    EXPECT_TRUE (read == written);
}

TEST_F (PatternElement, ReadingClampsAndKeepsWhatIsMissing)
{
    processor.setStageValue (1, 0, 33);
    processor.setStageToggle (1, 0, false);
    processor.setStageToggle (1, 1, true);

    // The main length reads as 12, stopping at the letters, and is then cut to 8. The index with a
    // leading space still names stage 1.
    const auto p = parsed (R"(<CurrentPattern direction="+3" rate="99" mainLength="12abc">
                                <Stage index="0" pitch="300" pulses="0" probability="-1" gate="0" ratchet="9"
                                       velocity="0" condition="2" accAmount="-20" accCycles="100"/>
                                <Stage index=" 1"/>
                              </CurrentPattern>)");

    EXPECT_EQ (p.direction, 3);
    EXPECT_EQ (p.rate, 11);
    EXPECT_EQ (p.mainLength, 8);
    EXPECT_EQ (p.pitch[0], 127);
    EXPECT_EQ (p.pulses[0], 1);
    EXPECT_FLOAT_EQ (p.probability[0], 0.0f);
    EXPECT_FLOAT_EQ (p.gate[0], 0.05f);
    EXPECT_EQ (p.ratchet[0], 4);
    EXPECT_EQ (p.velocity[0], 1);
    EXPECT_EQ (p.condition[0], 2);
    EXPECT_EQ (p.accAmount[0], -8);
    EXPECT_EQ (p.accCycles[0], 8);

    // Stage 1 names nothing: every value stays the model's, except on, which reads as on.
    EXPECT_EQ (p.pitch[1], 33);
    // The model has this toggle off, so the 1 can only come from the reader's own default. Accent
    // is on in the model and stays on.
    EXPECT_EQ (p.on[1], 1);
    EXPECT_EQ (p.accent[1], 1);
    EXPECT_EQ (p.pulses[1], 1);
}

TEST_F (PatternElement, StagesNeedAUsableIndexAndTheLastOneWins)
{
    // A stage without an index is skipped, not taken as 0, and 9 and -1 are skipped, not clamped
    // to the nearest stage. Of the two elements for stage 3 the later pitch, 14, stays.
    const auto p = parsed (R"(<StageSequencerMemory>
                                <Stage pitch="10"/>
                                <Stage index="9" pitch="11"/>
                                <Stage index="-1" pitch="12"/>
                                <Stage index="3" pitch="13"/>
                                <Stage index="3" pitch="14"/>
                                <Other index="4" pitch="15"/>
                              </StageSequencerMemory>)");

    auto expected = Pattern::initial();
    expected.pitch[3] = 14;
    EXPECT_TRUE (p == expected);
}

TEST_F (PatternElement, AnElementWithoutStagesChangesOnlyThePatternGlobals)
{
    processor.setStageValue (5, 0, 99);

    auto expected = processor.capturePattern();
    expected.direction = 2;
    expected.rate = 4;
    expected.mainLength = 5;

    EXPECT_TRUE (parsed (R"(<StageSequencerMemory version="1" direction="2" rate="4" mainLength="5"/>)") == expected);
}

TEST_F (PatternElement, OtherTagsAreRejectedAndChangeNothing)
{
    Pattern out;
    // A marker unlike the default pitch of 60, so a rejected parse that still wrote to out would
    // show.
    out.pitch[0] = 7;

    for (const auto* text : { R"(<Transpose index="0" value="3"/>)", R"(<stagesequencermemory direction="2"/>)" })
    {
        const auto revision = processor.getModelRevision();
        EXPECT_FALSE (processor.parseMemoryXml (*xml (text), out));
        processor.applyMemoryXml (*xml (text));
        EXPECT_EQ (out.pitch[0], 7);
        EXPECT_EQ (processor.getModelRevision(), revision);
        EXPECT_TRUE (processor.capturePattern() == Pattern::initial());
    }
}

TEST_F (PatternElement, ApplyingPushesTheParametersAndRestartsTheWalk)
{
    const auto revision = processor.getModelRevision();
    processor.applyMemoryXml (*xml (R"(<StageSequencerMemory direction="1"><Stage index="2" pitch="72" condition="5"/></StageSequencerMemory>)"));

    EXPECT_EQ (processor.getModel().pitch[2].load(), 72);
    EXPECT_EQ (processor.getModel().direction.load(), 1);
    EXPECT_GT (processor.getModelRevision(), revision);

    auto* pitch = processor.getParameters()[ParameterIndex::stage (2, fieldPitch)];
    auto* condition = static_cast<juce::AudioParameterChoice*> (processor.getParameters()[ParameterIndex::stage (2, fieldCondition)]);
    EXPECT_EQ (juce::roundToInt (static_cast<juce::RangedAudioParameter*> (pitch)->convertFrom0to1 (pitch->getValue())), 72);
    // The choice index is not the condition's own number: condition 5 is expected at index 4.
    EXPECT_EQ (condition->getIndex(), 4);
    EXPECT_EQ (processor.getPlaybackState().playingStage.load(), 0);
}
} // namespace
} // namespace quorva
