/*
 * Checks how settings, patterns and memories are written to the processor's state block and read
 * back, also from blocks that are damaged, incomplete or out of range. The tests build XML text
 * with the helpers below, wrap it the way a host does, load it, and then read the model or save
 * again. A value the document lacks is kept, takes its default or comes from the current pattern,
 * depending on the setting, and much of the code pins down which. The test framework builds a new
 * fixture for each test, so nothing set in one reaches another.
 */
#include "StateBytes.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
using namespace test;

// One stage as a new processor writes it. Attribute order and number spelling, such as 1.0 for the
// probability, matter because the default document is compared as text.
juce::String stageText (int index)
{
    return "<Stage index=\"" + juce::String (index) + "\" pitch=\"60\" pulses=\"1\" probability=\"1.0\" gate=\"0.75\" ratchet=\"1\""
           " velocity=\"100\" on=\"1\" skip=\"0\" tie=\"0\" slide=\"0\" accent=\"0\" condition=\"0\" accAmount=\"0\" accCycles=\"4\" mod=\"64\"/>";
}

/** A state document around the given root attributes and children. */
juce::String stateText (const juce::String& attributes, const juce::String& children = {})
{
    return "<?xml version=\"1.0\"?><StageSequencerState " + attributes + ">" + children + "</StageSequencerState>";
}

// A memory that gives only its length and the pitch of stage 0. Whatever else a memory can hold is
// left out, which lets tests see what the loader fills in.
juce::String memoryText (int pitch)
{
    return "<StageSequencerMemory version=\"15\" mainLength=\"4\"><Stage index=\"0\" pitch=\"" + juce::String (pitch) + "\"/></StageSequencerMemory>";
}

// The memory document is stored as text inside the slot element, not as child elements. Building
// it with XmlElement escapes its angle brackets and quotes, which plain string joining would not
// do.
juce::String memorySlot (int index, const juce::String& text)
{
    juce::XmlElement slot ("MemorySlot");
    slot.setAttribute ("index", index);
    slot.addTextElement (text);
    return slot.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

struct StateDocument : ::testing::Test
{
    // The processor must be declared before the model, because members are initialized in this
    // order and the reference is taken from it.
    StageSequencerAudioProcessor processor;
    const PatternModel& model = processor.getModel();
};

TEST_F (StateDocument, SavingAfterConstructionGivesTheDefaultDocument)
{
    // The whole text is compared, so a renamed, reordered or added attribute fails here. There is
    // no MemorySlot element, since a new processor has no filled memories.
    juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <StageSequencerState version=\"14\" currentPresetName=\"\""
                            " accentAmount=\"20\" accumulatorMode=\"0\" transposeLength=\"8\" transposeRate=\"2\" scaleQuantize=\"0\""
                            " scaleRoot=\"0\" scaleType=\"0\" pitchRangeLow=\"48\" pitchRangeHigh=\"72\" slewEnabled=\"0\""
                            " slewTimeMs=\"120.0\" slewCurveMode=\"0\" memoryChainEnabled=\"0\" outputChannel=\"1\""
                            " clockSource=\"0\" run=\"0\" ownTempo=\"120\" keyMode=\"0\" keyChannel=\"0\" referenceKey=\"60\" latch=\"0\">"
                            "<CurrentPattern direction=\"0\" rate=\"1\" mainLength=\"8\" swing=\"50\" humanize=\"0\""
                            " modOut=\"0\" modController=\"74\" modGlide=\"0\">";

    for (int i = 0; i < 8; ++i)
        expected << stageText (i);

    expected << "</CurrentPattern>";

    for (int i = 0; i < 8; ++i)
        expected << "<Transpose index=\"" << i << "\" value=\"0\"/>";

    for (int i = 0; i < 8; ++i)
        expected << "<MemoryChainStep index=\"" << i << "\" slot=\"0\" repeats=\"1\"/>";

    expected << "</StageSequencerState>";

    const auto block = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    // The block is four bytes of magic number, four of length, the text and a zero byte, which
    // makes 9 bytes around the text. The assertion stops the test before the reads below could
    // leave the block.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length written here does not count the closing zero byte, while wrapBytes counts it; the
    // loader accepts both.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9), expected);
}

TEST_F (StateDocument, RootAttributesAreClampedAndMissingOnesKept)
{
    // These two attributes are missing from the document below, so they get values other than
    // their defaults to show that they are kept and not reset.
    processor.setGlobalValue (3, 33);   // accentAmount
    processor.setGlobalValue (7, 5);    // scaleType

    // Numbers may have a plus sign or trailing letters, so "+2" and "2x" both read as 2. Switches
    // go by the first character after any spaces, so " yes", "true" and "Y" are all on. The pitch
    // range arrives upside down and is swapped to 30..90.
    loadText (processor, stateText (R"(accumulatorMode="7" transposeLength="0" transposeRate="+2" scaleQuantize=" yes"
                                       scaleRoot="-4" pitchRangeLow="90" pitchRangeHigh="30" slewEnabled="true"
                                       slewTimeMs="5000" slewCurveMode="2x" memoryChainEnabled="Y")"));

    const auto g = model.captureGlobals();
    EXPECT_EQ (g.accentAmount, 33);
    EXPECT_EQ (g.scaleType, 5);
    EXPECT_EQ (g.accumulatorMode, 1);
    EXPECT_EQ (g.transposeLength, 1);
    EXPECT_EQ (g.transposeRate, 2);
    EXPECT_TRUE (g.scaleQuantize);
    EXPECT_EQ (g.scaleRoot, 0);
    EXPECT_EQ (g.pitchRangeLow, 30);
    EXPECT_EQ (g.pitchRangeHigh, 90);
    EXPECT_TRUE (g.slewEnabled);
    EXPECT_FLOAT_EQ (g.slewTimeMs, 2000.0f);
    EXPECT_EQ (g.slewCurveMode, 2);
    EXPECT_TRUE (g.memoryChainEnabled);
    EXPECT_EQ (processor.getCurrentPresetName(), "");
}

TEST_F (StateDocument, AHighEndBelowTheKeptLowEndSwapsWithIt)
{
    // The low end is missing and stays at its default of 48. The new high end of 30 lies below it,
    // so the two trade places and the range becomes 30..48.
    loadText (processor, stateText (R"(pitchRangeHigh="30")"));

    EXPECT_EQ (model.pitchRangeLow.load(), 30);
    EXPECT_EQ (model.pitchRangeHigh.load(), 48);
}

TEST_F (StateDocument, TransposeIsKeptAndTheChainClearedWhenTheDocumentOmitsThem)
{
    // Both lists get values other than their defaults, because the same omission has opposite
    // effects: the transpose steps stay, while the chain returns to slot 0 with one repeat.
    processor.setTransposeStep (2, 5);
    processor.setChainStepMemory (1, 3);
    processor.setChainStepRepeats (1, 4);

    loadText (processor, stateText (""));

    EXPECT_EQ (model.transposeSteps[2].load(), 5);
    EXPECT_EQ (model.chainSlot[1].load(), 0);
    EXPECT_EQ (model.chainRepeats[1].load(), 1);
}

TEST_F (StateDocument, TransposeAndChainChildrenNeedAnIndexAndAreClamped)
{
    // Step 1 is listed below without a value. Starting from 7 shows that such an entry leaves the
    // step alone instead of setting it to 0.
    processor.setTransposeStep (1, 7);

    // Entries with no index, or with index 8 or 9, are dropped and not moved to a valid step.
    // Values are clamped: -30 becomes -24, slot 9 becomes 6 and 0 repeats become 1. A chain step
    // without slot and repeats reads as slot 0 played once.
    loadText (processor, stateText ("", R"(<Transpose index="0" value="-30"/><Transpose index="1"/><Transpose index="8" value="3"/>
                                           <Transpose value="4"/><Transpose index="2" value="12"/>
                                           <MemoryChainStep index="0" slot="9" repeats="0"/><MemoryChainStep index="3"/>
                                           <MemoryChainStep index="5" slot="2" repeats="3"/><MemoryChainStep index="9" slot="4"/>)"));

    const int transpose[8] { -24, 7, 12, 0, 0, 0, 0, 0 };
    const int slots[8] { 6, 0, 0, 0, 0, 2, 0, 0 };
    const int repeats[8] { 1, 1, 1, 1, 1, 3, 1, 1 };

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (model.transposeSteps[i].load(), transpose[i]) << i;
        EXPECT_EQ (model.chainSlot[i].load(), slots[i]) << i;
        EXPECT_EQ (model.chainRepeats[i].load(), repeats[i]) << i;
    }
}

TEST_F (StateDocument, BlocksThatDoNotUnwrapToAStateChangeNothing)
{
    processor.setStageValue (0, 0, 70);
    processor.setCurrentPresetName ("Kept");
    processor.storeMemory (1);
    const auto before = saveState (processor);
    const auto revision = processor.getModelRevision();

    auto badMagic = wrapText (stateText (R"(accentAmount="1")"));
    static_cast<uint8_t*> (badMagic.getData())[0] ^= 1;

    auto zeroLength = wrapText (stateText (R"(accentAmount="1")"));
    std::fill_n (static_cast<uint8_t*> (zeroLength.getData()) + 4, 4, uint8_t (0));

    auto negativeLength = wrapText (stateText (R"(accentAmount="1")"));
    // The length is little-endian, so byte 7 is its highest byte and 0x80 there makes it negative.
    static_cast<uint8_t*> (negativeLength.getData())[7] = 0x80;

    const auto good = wrapText (stateText (R"(accentAmount="1")"));
    // Besides the broken headers there are a block that ends after its header, an empty one, text
    // that is not well-formed XML, and well-formed documents whose root is neither a state nor a
    // memory.
    const juce::MemoryBlock cases[] {
        badMagic, zeroLength, negativeLength, juce::MemoryBlock (good.getData(), 8), juce::MemoryBlock(),
        wrapText ("<StageSequencerState accentAmount=\"1\">"), wrapText ("not xml at all"),
        wrapText (R"(<PresetState accentAmount="1"/>)"), wrapText (R"(<CurrentPattern direction="3"/>)"),
    };

    for (const auto& block : cases)
    {
        loadState (processor, block);
        EXPECT_EQ (saveState (processor), before);
        // An equal saved state is not enough: the revision must stay too, so a rejected block does
        // not count as a change of the model.
        EXPECT_EQ (processor.getModelRevision(), revision);
    }
}

TEST_F (StateDocument, ALengthBeyondTheBlockReadsTheTextThatIsThere)
{
    auto block = wrapText (stateText (R"(accentAmount="7")"));
    // Byte 6 adds 0x7f0000, over eight million, to the length. The reader must stop at the end of
    // the block and still find the complete document.
    static_cast<uint8_t*> (block.getData())[6] = 0x7f;

    loadState (processor, block);
    EXPECT_EQ (model.accentAmount.load(), 7);
}

TEST_F (StateDocument, AMemorySlotThatDoesNotParseEmptiesOnlyThatSlot)
{
    // Every slot is filled first, so an empty slot afterwards was emptied by the load.
    for (int slot = 0; slot < numMemorySlots; ++slot)
        processor.storeMemory (slot);

    // Slot 1 is not XML and slot 4 has the wrong root, so both end up empty, as do slots the
    // document does not mention, such as 0 and 3. Spaces and line breaks around the text of slot 2
    // do no harm, and index 9 is ignored.
    loadText (processor, stateText ("", memorySlot (1, "not xml") + memorySlot (2, "  \n" + memoryText (66) + "\n ")
                                            + memorySlot (4, R"(<CurrentPattern direction="1"/>)") + memorySlot (9, memoryText (1))
                                            + memorySlot (5, memoryText (67))));

    EXPECT_EQ (processor.getMemoryMask(), (1u << 2) | (1u << 5));

    for (int slot = 0; slot < numMemorySlots; ++slot)
        EXPECT_EQ (processor.hasMemory (slot), slot == 2 || slot == 5) << slot;

    ASSERT_TRUE (processor.tryLoadMemory (2));
    EXPECT_EQ (model.pitch[0].load(), 66);
    EXPECT_EQ (model.mainLength.load(), 4);
    // The slot keeps the text that storing the loaded pattern would write, not the shorter text
    // with its surrounding spaces from the document.
    EXPECT_EQ (processor.getMemoryText (2), processor.createMemoryXml()->toString());
}

TEST_F (StateDocument, ABareMemoryDocumentReplacesOnlyTheCurrentPattern)
{
    processor.setCurrentPresetName ("Kept");
    processor.setGlobalValue (3, 40);
    processor.setChainStepMemory (0, 2);
    processor.storeMemory (1);
    processor.setGlobalValue (12, 1);
    processor.queueMemoryLoad (1);
    // A chain step has to be playing before the load, otherwise the -1 checked at the end would
    // prove nothing.
    ASSERT_TRUE (processor.advanceChain());
    ASSERT_EQ (processor.getPlaybackState().chainPlayingStep.load(), 0);

    // The root element decides how much is replaced. A memory document touches the pattern and
    // leaves the name, the other settings, the chain and the stored memories, but playback must
    // let go of the chain step and of any queued load.
    loadText (processor, memoryText (90));

    EXPECT_EQ (model.pitch[0].load(), 90);
    EXPECT_EQ (model.mainLength.load(), 4);
    EXPECT_EQ (processor.getCurrentPresetName(), "Kept");
    EXPECT_EQ (model.accentAmount.load(), 40);
    EXPECT_EQ (model.chainSlot[0].load(), 2);
    EXPECT_TRUE (model.memoryChainEnabled.load());
    EXPECT_TRUE (processor.hasMemory (1));
    EXPECT_EQ (processor.getPendingMemoryLoad(), -1);   // the queued load would replace the loaded pattern
    EXPECT_EQ (processor.getPlaybackState().chainPlayingStep.load(), -1);
}

TEST_F (StateDocument, AStateRoundTripsThroughAFreshProcessor)
{
    // The ampersand, angle brackets and quotes must be escaped in the attribute, or the document
    // would not parse again.
    processor.setCurrentPresetName ("Bass & <Lead> \"2\"");

    for (int s = 0; s < 8; ++s)
    {
        processor.setStageValue (s, 0, 36 + 5 * s);
        // Fractions such as 0.37 and 0.42 must survive the way through text exactly, because the
        // patterns are compared for equality below.
        processor.setStageValue (s, 2, 0.37 + 0.05 * s);
        processor.setStageToggle (s, 3, s % 3 == 0);
        processor.setTransposeStep (s, s - 3);
        processor.setChainStepMemory (s, s % 7);
        processor.setChainStepRepeats (s, 8 - s);
    }

    processor.setGlobalValue (8, 40);
    processor.setGlobalValue (9, 100);
    processor.setGlobalValue (12, 1);
    processor.storeMemory (2);
    // The changed pitch makes memory 5 differ from memory 2, so mixing up the slots would show in
    // the saved state.
    processor.setStageValue (0, 0, 20);
    processor.storeMemory (5);

    const auto first = saveState (processor);
    StageSequencerAudioProcessor second;
    loadState (second, first);

    EXPECT_TRUE (second.getModel().capturePattern() == model.capturePattern());
    EXPECT_EQ (second.getCurrentPresetName(), processor.getCurrentPresetName());
    EXPECT_EQ (second.getMemoryMask(), (1u << 2) | (1u << 5));
    // Comparing the second save covers what the pattern comparison leaves out: the global
    // settings, the chain and the memory texts.
    EXPECT_EQ (saveState (second), first);
}

TEST_F (StateDocument, APresetNameWithControlCharactersStillReloads)
{
    // A preset file on disk may be named with characters that an XML document cannot carry; the
    // saved project must still load, with those characters shown as '_'.
    processor.setStageValue (0, 0, 50);
    // The tab is replaced as well as the control character, so the name comes back as
    // "Bass_Line_A".
    processor.setCurrentPresetName (juce::String ("Bass") + juce::String::charToString (1) + "Line\tA");

    StageSequencerAudioProcessor second;
    loadState (second, saveState (processor));

    EXPECT_EQ (second.getCurrentPresetName(), "Bass_Line_A");
    // The pitch differs from the default of 60, so it shows that the whole document was read and
    // not just the name.
    EXPECT_EQ (second.getModel().pitch[0].load(), 50);
}

TEST_F (StateDocument, LoadedMemoryTextsAreTheTextsOfTheirPatterns)
{
    // Line breaks of any kind, and values left to the current pattern, come back as storing writes them.
    loadText (processor, stateText ("", R"(<CurrentPattern><Stage index="1" pitch="70"/></CurrentPattern>)"
                                            + memorySlot (3, "<StageSequencerMemory version=\"2\" rate=\"5\">\r\r\n<Stage index=\"0\" pitch=\"61\"/>\r</StageSequencerMemory>")));

    // The memory gives no pitch for stage 1. It was filled in with 70 from the document's own
    // pattern when the document was loaded, so changing the current pattern to 50 now must not
    // reach it.
    processor.setStageValue (1, 0, 50);
    ASSERT_TRUE (processor.tryLoadMemory (3));
    EXPECT_EQ (model.pitch[0].load(), 61);
    EXPECT_EQ (model.pitch[1].load(), 70);
    EXPECT_EQ (model.rate.load(), 5);
    EXPECT_EQ (processor.getMemoryText (3), processor.createMemoryXml()->toString());
}

TEST_F (StateDocument, LoadedValuesStickWhenTheParametersArePulled)
{
    // Stage 6 lies beyond the main length of 3 but is loaded all the same, so its values are there
    // if the pattern is made longer.
    loadText (processor, stateText (R"(accentAmount="50" pitchRangeLow="20" pitchRangeHigh="30" memoryChainEnabled="1")",
                                    R"(<CurrentPattern direction="4" mainLength="3"><Stage index="6" pitch="12" probability="0.25" condition="2"/></CurrentPattern>
                                       <MemoryChainStep index="2" slot="4" repeats="6"/><Transpose index="7" value="-9"/>)"));

    auto expected = model.capture();
    ASSERT_EQ (expected.pattern.condition[6], 2);
    expected.pattern.condition[6] = 1;   // no control produces code 2: the parameter holds code 1
    // Pulling overwrites the model with the parameters. Loaded values survive only if the load has
    // also set the parameters; otherwise the old values would come back here.
    processor.pullParametersIntoModel();

    const auto pulled = model.capture();
    EXPECT_TRUE (pulled.pattern == expected.pattern);
    EXPECT_EQ (pulled.globals.accentAmount, 50);
    EXPECT_EQ (pulled.globals.pitchRangeLow, 20);
    EXPECT_EQ (pulled.globals.pitchRangeHigh, 30);
    EXPECT_TRUE (pulled.globals.chainSettingsEqual (expected.globals));
    EXPECT_EQ (pulled.globals.transposeSteps[7], -9);
}

TEST_F (StateDocument, GrooveAndRoutingRoundTripAndOlderDocumentsReadTheirDefaults)
{
    processor.setGlobalValue (GlobalValueType::swing, 63);
    processor.setGlobalValue (GlobalValueType::humanize, 17);
    processor.setGlobalValue (GlobalValueType::outputChannel, 11);
    // The stored memory puts swing and humanize into the state a second time, as memory text, so
    // the byte comparison below covers that form too.
    processor.storeMemory (0);

    const auto first = saveState (processor);
    StageSequencerAudioProcessor second;
    loadState (second, first);
    EXPECT_EQ (second.getModel().swing.load(), 63);
    EXPECT_EQ (second.getModel().humanize.load(), 17);
    EXPECT_EQ (second.getModel().outputChannel.load(), 11);
    EXPECT_EQ (saveState (second), first);

    // Documents and memories written before these settings existed play as they did then, and
    // out-of-range values are clamped.
    loadText (processor, stateText (R"(accentAmount="20")", R"(<CurrentPattern rate="2"/>)"));
    EXPECT_EQ (model.swing.load(), 50);
    EXPECT_EQ (model.humanize.load(), 0);
    EXPECT_EQ (model.outputChannel.load(), 1);

    // The memory has no swing of its own. Loading it must give 50 and not keep the 70 of the
    // pattern that was playing.
    loadText (processor, stateText ("", R"(<CurrentPattern swing="70" humanize="5"/>)" + memorySlot (1, memoryText (70))));
    ASSERT_EQ (model.swing.load(), 70);
    ASSERT_TRUE (processor.tryLoadMemory (1));
    EXPECT_EQ (model.swing.load(), 50);
    EXPECT_EQ (model.humanize.load(), 0);

    // The limits are 75 for swing, 0 for humanize and 16 for the output channel.
    loadText (processor, stateText (R"(outputChannel="17")", R"(<CurrentPattern swing="90" humanize="-3"/>)"));
    EXPECT_EQ (model.swing.load(), 75);
    EXPECT_EQ (model.humanize.load(), 0);
    EXPECT_EQ (model.outputChannel.load(), 16);
}

TEST_F (StateDocument, PresetsCarryTheGrooveButNotTheOutputChannel)
{
    processor.setGlobalValue (GlobalValueType::swing, 58);
    processor.setGlobalValue (GlobalValueType::humanize, 9);
    processor.setGlobalValue (GlobalValueType::outputChannel, 4);

    juce::MemoryBlock preset;
    processor.getPresetState (preset);
    const auto document = juce::AudioProcessor::getXmlFromBinary (preset.getData(), (int) preset.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_FALSE (document->hasAttribute ("outputChannel"));

    StageSequencerAudioProcessor other;
    // The channel differs both from the default of 1 and from the 4 of the source, so a preset
    // that reset it or carried it over would be noticed.
    other.setGlobalValue (GlobalValueType::outputChannel, 7);
    other.setPresetState (preset.getData(), (int) preset.getSize());
    EXPECT_EQ (other.getModel().swing.load(), 58);
    EXPECT_EQ (other.getModel().humanize.load(), 9);
    EXPECT_EQ (other.getModel().outputChannel.load(), 7);

    // A preset holding a whole project's state still leaves the channel alone; RESET ALL does too.
    const auto project = saveState (processor);
    // Unlike the preset above, this block does contain an outputChannel attribute. Leaving it out
    // when saving is therefore not enough; loading a preset has to ignore it as well.
    other.setPresetState (project.getData(), (int) project.getSize());
    EXPECT_EQ (other.getModel().outputChannel.load(), 7);

    other.resetAll();
    EXPECT_EQ (other.getModel().swing.load(), 50);
    EXPECT_EQ (other.getModel().humanize.load(), 0);
    EXPECT_EQ (other.getModel().outputChannel.load(), 7);
}

TEST_F (StateDocument, TheModLaneTravelsWithThePatternAndOlderDocumentsReadItsDefaults)
{
    // Stage 0 is expected to stay at 64 throughout, which shows that a value meant for stage 3
    // does not spread to other stages.
    const auto expectLane = [] (const PatternModel& m, int out, int controller, int glide, int stage3)
    {
        EXPECT_EQ (m.modOut.load(), out);
        EXPECT_EQ (m.modController.load(), controller);
        EXPECT_EQ (m.modGlide.load(), glide);
        EXPECT_EQ (m.mod[3].load(), stage3);
        EXPECT_EQ (m.mod[0].load(), 64);
    };

    processor.setGlobalValue (GlobalValueType::modOut, 1);
    // The controller number is limited to 119, so 200 is stored, saved and loaded as 119.
    processor.setGlobalValue (GlobalValueType::modController, 200);
    processor.setGlobalValue (GlobalValueType::modGlide, 1);
    processor.setStageValue (3, StageValueType::mod, 17);
    expectLane (model, 1, 119, 1, 17);
    processor.storeMemory (2);

    StageSequencerAudioProcessor second;
    loadState (second, saveState (processor));
    expectLane (second.getModel(), 1, 119, 1, 17);

    juce::MemoryBlock preset;
    processor.getPresetState (preset);
    StageSequencerAudioProcessor third;
    third.setPresetState (preset.getData(), (int) preset.getSize());
    expectLane (third.getModel(), 1, 119, 1, 17);
    // The memory was never stored in this processor, so a successful load shows that presets bring
    // the memories along.
    ASSERT_TRUE (third.tryLoadMemory (2));
    expectLane (third.getModel(), 1, 119, 1, 17);

    // A document, a memory or a preset from before the lane plays without it, whatever played before.
    loadText (processor, stateText (R"(accentAmount="20")", R"(<CurrentPattern rate="2"><Stage index="3" pitch="50"/></CurrentPattern>)"
                                                              + memorySlot (0, memoryText (70))));
    expectLane (model, 0, 74, 0, 64);
    // The document load has just reset the lane. It is switched on again so that the memory load
    // has something to reset.
    processor.setGlobalValue (GlobalValueType::modOut, 1);
    processor.setStageValue (3, StageValueType::mod, 17);
    ASSERT_TRUE (processor.tryLoadMemory (0));
    expectLane (model, 0, 74, 0, 64);

    // Out-of-range values go to the nearest end: output 3 to 1, controller -5 to 0 and stage value
    // 300 to 127.
    loadText (processor, stateText ("", R"(<CurrentPattern modOut="3" modController="-5" modGlide="1"><Stage index="3" mod="300"/></CurrentPattern>)"));
    expectLane (model, 1, 0, 1, 127);

    processor.resetAll();
    expectLane (model, 0, 74, 0, 64);
}

TEST_F (StateDocument, PlaySettingsRoundTripStayWithTheInstanceAndOlderDocumentsReadTheirDefaults)
{
    struct Setting { int type; int value; const char* attribute; };
    // Each value differs from the default checked further down, so a setting that was not saved,
    // or not reset by an older document, cannot pass by chance.
    const Setting settings[] {
        { GlobalValueType::clock, 1, "clockSource" }, { GlobalValueType::run, 1, "run" },
        { GlobalValueType::ownTempo, 87, "ownTempo" }, { GlobalValueType::keys, 2, "keyMode" },
        { GlobalValueType::keyChannel, 16, "keyChannel" }, { GlobalValueType::referenceKey, 48, "referenceKey" },
        { GlobalValueType::latch, 1, "latch" },
    };

    for (const auto& s : settings)
        processor.setGlobalValue (s.type, s.value);

    const auto saved = saveState (processor);
    const auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (document, nullptr);

    for (const auto& s : settings)
        EXPECT_EQ (document->getIntAttribute (s.attribute, -1), s.value) << s.attribute;

    StageSequencerAudioProcessor second;
    loadState (second, saved);
    EXPECT_EQ (saveState (second), saved);

    // Presets and RESET ALL leave them with the instance.
    const auto preset = savePresetState (processor);
    const auto presetDocument = juce::AudioProcessor::getXmlFromBinary (preset.getData(), (int) preset.getSize());
    ASSERT_NE (presetDocument, nullptr);

    for (const auto& s : settings)
        EXPECT_FALSE (presetDocument->hasAttribute (s.attribute)) << s.attribute;

    StageSequencerAudioProcessor fresh;
    // The project state is loaded as a preset although it holds clockSource 1; the instance must
    // stay at 0. The second processor took the same block as a project, so its tempo of 87 must
    // outlast the reset.
    fresh.setPresetState (saved.getData(), (int) saved.getSize());
    fresh.resetAll();
    second.resetAll();
    EXPECT_EQ (fresh.getModel().captureGlobals().clockSource, 0);
    EXPECT_EQ (second.getModel().captureGlobals().ownTempo, 87);

    // A document from before these settings plays as it did: host clock, keys passed through.
    // Values beyond the ends are clamped.
    loadText (processor, stateText (R"(accentAmount="20")"));
    const auto old = model.captureGlobals();
    EXPECT_EQ (old.clockSource, 0);
    EXPECT_FALSE (old.run);
    EXPECT_EQ (old.ownTempo, 120);
    EXPECT_EQ (old.keyMode, 0);
    EXPECT_EQ (old.keyChannel, 0);
    EXPECT_EQ (old.referenceKey, 60);
    EXPECT_FALSE (old.latch);

    // The tempo has a lower limit of 20, the key channel an upper one of 16 and the reference key
    // one of 127; the clock source ends at 1, and a negative key mode becomes 0.
    loadText (processor, stateText (R"(clockSource="7" ownTempo="5" keyMode="-1" keyChannel="40" referenceKey="300")"));
    const auto clamped = model.captureGlobals();
    EXPECT_EQ (clamped.clockSource, 1);
    EXPECT_EQ (clamped.ownTempo, 20);
    EXPECT_EQ (clamped.keyMode, 0);
    EXPECT_EQ (clamped.keyChannel, 16);
    EXPECT_EQ (clamped.referenceKey, 127);
}
} // namespace
} // namespace quorva
