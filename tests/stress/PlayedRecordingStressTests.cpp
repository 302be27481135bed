// The AS PLAYED recording taken in by the message thread while the audio thread plays. Run it
// under ThreadSanitizer (scripts/tsan.sh): the sanitizer checks the queue and the published
// position; the test checks that nothing is lost on the way.

#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorva
{
TEST (PlayedRecordingStress, ClipsTakenWhileTheAudioThreadPlaysLoseNothing)
{
    test::TestHost host (48000.0, 32);
    test::setUpBusyPattern (host.processor);
    std::atomic<bool> playing { true };

    // Blocks of 32 samples, with tempo changes that end batches between bar lines, paced so that
    // the message thread keeps up as its timer would in real time.
    std::thread audio ([&]
    {
        for (int block = 0; block < 60000; ++block)
        {
            if (block % 7000 == 0)
                host.playHead.bpm = 100.0 + block / 500;

            host.play (host.blockSize);

            if (block % 100 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        playing = false;
    });

    int clipsTaken = 0;

    while (playing)
    {
        clipsTaken += host.processor.asPlayedClip (4).isEmpty() ? 0 : 1;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    audio.join();

    const auto clip = host.processor.asPlayedClip (4);
    EXPECT_GT (clipsTaken, 0);
    EXPECT_EQ (clip.bars, 4);
    EXPECT_FALSE (clip.isEmpty());
    EXPECT_EQ (clip.lostEvents, 0u);
}
} // namespace quorva
