// What a host reads from the built module before it plays anything.

#include "BundleTestSupport.h"

namespace quorva::test
{
namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout outputLayout (const juce::AudioChannelSet& set)
{
    Layout layout;
    layout.outputBuses.add (set);
    return layout;
}
} // namespace

TEST_F (BundleTest, DescribesItselfAsTheInstrument)
{
    const auto& description = host.description();
    EXPECT_EQ (description.name, "QUORVA SEQ");
    EXPECT_EQ (description.manufacturerName, "MARROWTON");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (host.plugin().getName(), "QUORVA SEQ");
}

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

TEST_F (BundleTest, HasOneStereoOutputAndMidiBothWays)
{
    auto& plugin = host.plugin();
    EXPECT_EQ (plugin.getBusCount (true), 0);
    ASSERT_EQ (plugin.getBusCount (false), 1);

    const auto* output = plugin.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());

    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_TRUE (plugin.producesMidi());
}

TEST_F (BundleTest, AcceptsOnlyAStereoOutput)
{
    auto& plugin = host.plugin();
    plugin.releaseResources();   // layouts are negotiated while the instance is inactive

    EXPECT_TRUE (plugin.checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin.checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (plugin.checkBusesLayoutSupported (outputLayout (juce::AudioChannelSet::create5point1())));
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F (BundleTest, PublishesOneNamedProgram)
{
    EXPECT_EQ (host.getProgramNames(), juce::StringArray ("Default"));
}
} // namespace quorva::test
