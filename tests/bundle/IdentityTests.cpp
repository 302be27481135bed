// What a host reads from the built plug-in before it plays anything, in each format.

#include "BundleTestSupport.h"

namespace quorva::test
{
namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// No input bus is added, so the layouts asked about differ in nothing but the channel set of their
// one output.
Layout outputLayout (const juce::AudioChannelSet& set)
{
    Layout layout;
    layout.outputBuses.add (set);
    return layout;
}
} // namespace

// This one instantiation runs the fixture's parameterised tests in the whole test program, those
// of other source files included. A fixture derived from it needs an instantiation of its own.
INSTANTIATE_TEST_SUITE_P (Formats, EveryFormatTest, everyFormat, formatName);

TEST_P (EveryFormatTest, DescribesItselfAsTheInstrument)
{
    const auto& description = host.description();
    EXPECT_EQ (description.name, "QUORVA SEQ");
    EXPECT_EQ (description.manufacturerName, "MARROWTON");
    EXPECT_EQ (description.version, "1.0.0");
    // The LV2 category is the label of a single plug-in class, while VST3 gives its subcategories
    // joined by a bar, the same text the factory test expects.
    EXPECT_EQ (description.category, isLv2() ? "Instrument Plugin" : "Instrument|Synth");
    EXPECT_EQ (description.pluginFormatName, isLv2() ? "LV2" : "VST3");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (host.plugin().getName(), "QUORVA SEQ");

    // An LV2 host knows the plug-in by its URI, the same whatever the version or folder.
    if (isLv2())
        EXPECT_EQ (description.fileOrIdentifier, QUORVA_LV2_URI);
}

// Not parameterised by format, because a factory with an SDK version is something only a VST3
// module has.
TEST_F (BundleTest, FactoryNamesTheMakerAndTheSdk)
{
    hosting::FactoryInfo info;
    ASSERT_TRUE (host.readFactoryInfo (info));

    EXPECT_EQ (info.vendor, "MARROWTON");
    EXPECT_EQ (info.url, QUORVA_VENDOR_URL);
    EXPECT_EQ (info.className, "QUORVA SEQ");
    EXPECT_EQ (info.category, "Audio Module Class");
    EXPECT_EQ (info.subCategories, "Instrument|Synth");
    EXPECT_EQ (info.classVendor, "MARROWTON");
    EXPECT_EQ (info.version, "1.0.0");
    EXPECT_EQ (info.sdkVersion, "VST 3.7.2");
}

TEST_P (EveryFormatTest, HasOneStereoOutputAndMidiBothWays)
{
    auto& plugin = host.plugin();
    EXPECT_EQ (plugin.getBusCount (true), 0);
    // An assertion that ends the test, since the bus fetched next is used without a null check. In
    // these calls `true` asks for inputs and `false` for outputs.
    ASSERT_EQ (plugin.getBusCount (false), 1);

    const auto* output = plugin.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());

    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_TRUE (plugin.producesMidi());
}

TEST_P (EveryFormatTest, AcceptsOnlyAStereoOutput)
{
    auto& plugin = host.plugin();
    plugin.releaseResources();   // layouts are negotiated while the instance is inactive

    // These calls only ask whether a layout would do and apply nothing, so the bus has to be
    // stereo still after the two refusals.
    EXPECT_TRUE (plugin.checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin.checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (plugin.checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::create5point1())));
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_P (EveryFormatTest, PublishesOneNamedProgram)
{
    // The whole list is compared, so a second program fails the test just as a missing or renamed
    // one does.
    EXPECT_EQ (host.getProgramNames(), juce::StringArray ("Default"));
}
} // namespace quorva::test
