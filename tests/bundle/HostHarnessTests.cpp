// What the host harness refuses, as a VST3 host would.

#include "BundleTestSupport.h"

#include <limits>

namespace quorva::test
{
TEST_F (BundleTest, HarnessRefusesBlocksLongerThanPrepared)
{
    // The first stopped block after a prepare carries the plug-in's centred pitch bend, so an empty
    // one was not played.
    host.transport.playing = false;
    EXPECT_TRUE (host.processBlock (host.getBlockSize() + 1).empty());
    EXPECT_TRUE (host.processBlock (-1).empty());
    EXPECT_EQ (host.processBlock (host.getBlockSize()).size(), 1u);
}

TEST_F (BundleTest, HarnessRefusesSettingsNoHostCouldPlay)
{
    for (const auto& [rate, blockSize] : { std::pair { 48000.0, 0 }, std::pair { 0.0, 512 }, std::pair { -44100.0, 512 },
                                           std::pair { std::numeric_limits<double>::quiet_NaN(), 512 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
        EXPECT_FALSE (host.prepare (rate, blockSize));
        EXPECT_EQ (host.getSampleRate(), 48000.0);
        EXPECT_EQ (host.getBlockSize(), 512);

        hosting::HostHarness other;
        juce::String error;
        EXPECT_FALSE (other.load (builtBundle(), rate, blockSize, error));
        EXPECT_FALSE (error.isEmpty());
    }

    EXPECT_EQ (noteOns (host.play (24000)).size(), 4u);   // still playing as prepared before
}
} // namespace quorva::test
