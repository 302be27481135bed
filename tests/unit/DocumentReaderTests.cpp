/*
 * Checks which XML documents the state reader accepts, and that it builds the same tree as JUCE's
 * own parser for those it does. The first tests feed text straight to the reader, either as a
 * string or wrapped as the bytes of a state block. The StateReading tests go through a processor:
 * they save its state, load a document and compare the bytes saved afterwards.
 */
#include "StateBytes.h"
#include "state/DocumentReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorva
{
namespace
{
using namespace test;

/** Elements nested depth deep. */
juce::String nestedElements (int depth)
{
    // A depth of 2 gives <E><E></E></E>.
    juce::MemoryOutputStream out;

    for (int i = 0; i < depth; ++i)
        out << "<E>";

    for (int i = 0; i < depth; ++i)
        out << "</E>";

    return out.toString();
}

/** Parses bytes as they would arrive in a state block, unchanged by any string conversion. */
std::unique_ptr<juce::XmlElement> parseBytes (const char* text, size_t size)
{
    const auto block = wrapBytes (text, size);
    return parseStateBlock (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> parseBytes (const juce::String& text)
{
    return parseBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Among the refused bytes are a sequence cut short (c3), an overlong form (c0 af), a surrogate (ed
// a0 80) and a code point above U+10FFFF (f4 90 80 80). Any document type is refused, even an
// empty one, and so is a reference to an entity that only such a declaration could define.
TEST (DocumentReader, ReadsWellFormedUtf8WithoutADocumentTypeOnly)
{
    const std::pair<const char*, bool> cases[] {
        { R"(<?xml version="1.0"?><?style x?> <A x="1"><!-- <?y?> --><B/>t</A>)", true },
        { "\r\n <?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<A/>\r\n", true },
        { "<A><?x?>t</A>", true },
        { "<A>\n <?x?>&amp;</A>", true },
        { "<A><B><?x?></B></A>", true },
        { R"(<!DOCTYPE A [<!ENTITY e "&e;">]><A>&e;</A>)", false },
        { "<!DOCTYPE A><A/>", false },
        { "<A>&e;</A>", false },
        { "<A>\xc3\xa9 \xf0\x9f\x8e\xb9</A>", true },
        { "<A>\xff\xff</A>", false },
        { "<A>\xc3</A>", false },
        { "<A>\xc0\xaf</A>", false },
        { "<A>\xed\xa0\x80</A>", false },
        { "<A>\xf4\x90\x80\x80</A>", false },
        { "<A x=\"\xc3\"/>", false },
        { "<A x=\"1\" x=\"2\"/>", false },
        { "<A/><B/>", false },
        { "<A/>t", false },
        { "<A><B></A>", false },
        { "<A>", false },
        { "<!-- unterminated", false },
        { " \r\n", false },
        { "", false },
    };

    // The size is passed along with the text, so malformed bytes reach the reader without passing
    // through a juce::String first.
    for (const auto& [text, readable] : cases)
        EXPECT_EQ (parseBytes (text, std::strlen (text)) != nullptr, readable) << text;
}

TEST (DocumentReader, RefusesDocumentsBeyondItsLimits)
{
    // Each limit is tested from both sides: the limit itself is still read, one more is refused.
    EXPECT_NE (parseDocument (nestedElements (documentDepthLimit)), nullptr);
    EXPECT_EQ (parseDocument (nestedElements (documentDepthLimit + 1)), nullptr);

    // The tags <A> and </A> take 7 bytes, so the whole document is exactly `bytes` long.
    const auto textOfSize = [] (int bytes) { return "<A>" + juce::String::repeatedString ("x", bytes - 7) + "</A>"; };
    EXPECT_NE (parseBytes (textOfSize (documentSizeLimit)), nullptr);
    EXPECT_EQ (parseBytes (textOfSize (documentSizeLimit + 1)), nullptr);

    const auto elementWithAttributes = [] (int count)
    {
        juce::String text ("<A");

        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"" << i << '"';

        return text + "/>";
    };

    const auto read = parseDocument (elementWithAttributes (documentAttributeLimit));
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getNumAttributes(), documentAttributeLimit);
    // The name of the last attribute shows that the reader kept them in their written order,
    // beyond what the count alone proves.
    EXPECT_EQ (read->getAttributeName (documentAttributeLimit - 1), "a" + juce::String (documentAttributeLimit - 1));
    EXPECT_EQ (parseDocument (elementWithAttributes (documentAttributeLimit + 1)), nullptr);
}

TEST (DocumentReader, KeepsTextAndAttributesAsTheFrameworkReaderDoes)
{
    // Texts the framework's own reader handles safely; both readers must build the same tree.
    const char* const texts[] {
        "<A>\r\n x\r\r\ny\r</A>",
        "<A>  <B/>  \r\n <C>\t</C></A>",
        "<A> a <!-- c --> b <B/> c&amp;d&#10;e&#x20;</A>",
        "<A>x<![CDATA[ <y> ]]>z<![CDATA[]]>  <![CDATA[ ]]></A>",
        "<A b=\"x &amp; &lt;&gt; &quot; &#233; &#x1F600;&#9;&#10;\" a='q\"' c=\"\"><B z=\"1\" y=\"2\"/>text</A>",
        "<A>  <B>one</B>two<B/>  three  </A>",
    };

    for (const auto* text : texts)
    {
        const auto ours = parseDocument (text);
        const auto framework = juce::parseXML (juce::String (text));
        ASSERT_NE (ours, nullptr) << text;
        ASSERT_NE (framework, nullptr) << text;
        // The `false` makes the order of attributes count as well, as it does in the comparisons
        // further down.
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false)) << text << "\n" << ours->toString() << framework->toString();
    }
}

// Gives the processor a value, a name and a stored memory of its own, so that a load which resets
// or overwrites part of the state shows up in the saved bytes.
struct StateReading : ::testing::Test
{
    StageSequencerAudioProcessor processor;

    StateReading()
    {
        processor.setStageValue (0, 0, 70);
        processor.setCurrentPresetName ("Kept");
        processor.storeMemory (1);
    }
};

TEST_F (StateReading, ReadsThePluginsOwnDocumentsAsTheFrameworkReaderDid)
{
    // The name holds characters that XML has to escape in an attribute, white space that a reader
    // may normalise, and a letter outside ASCII.
    processor.setCurrentPresetName (juce::CharPointer_UTF8 ("Bass & <Lead> \"2\"\t\xc3\xa9\n"));
    processor.setStageValue (3, 2, 0.37);
    processor.storeMemory (4);

    const auto block = saveState (processor);
    const auto ours = parseStateBlock (block.getData(), (int) block.getSize());
    const auto framework = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (framework, nullptr);
    EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
    EXPECT_EQ (ours->toString(), framework->toString());

    // A memory is kept as document text of its own, so it is read with parseDocument and not as a
    // state block.
    const auto memory = processor.getMemoryText (4);
    EXPECT_TRUE (parseDocument (memory)->isEquivalentTo (juce::parseXML (memory).get(), false));
}

TEST_F (StateReading, ADeeplyNestedStateChangesNothing)
{
    const auto before = saveState (processor);

    // The root carries a valid attribute ahead of the nesting. A reader that applied what it had
    // read before giving up would change the accent amount, and the comparison would fail.
    loadText (processor, "<StageSequencerState accentAmount=\"1\">" + nestedElements (30000) + "</StageSequencerState>");

    EXPECT_EQ (saveState (processor), before);
}

TEST_F (StateReading, TheStateThatHungTheParserChangesNothing)
{
    // A fuzzer input: its first byte is odd, so the rest is the text of a state block.
    juce::MemoryBlock input;
    ASSERT_TRUE (juce::File (QUORVA_FUZZ_CORPUS).getChildFile ("state-hang.bin").loadFileAsData (input));
    ASSERT_EQ (static_cast<const uint8_t*> (input.getData())[0] & 1, 1);
    const auto before = saveState (processor);

    // Skips the first byte, which is not part of the text.
    loadState (processor, wrapBytes (static_cast<const char*> (input.getData()) + 1, input.getSize() - 1));

    EXPECT_EQ (saveState (processor), before);
}
} // namespace
} // namespace quorva
