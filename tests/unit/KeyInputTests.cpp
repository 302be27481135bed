#include "processor/KeyInput.h"
#include "processor/NoteMath.h"
#include "processor/OwnClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorva;

TEST (HeldKeys, TheLastPressedKeyWinsAndReleasingItReturnsToTheMostRecentStillHeld)
{
    struct Step { int note; bool press; int latest; };   // latest: what holds after the step
    const std::vector<Step> steps {
        { 60, true, 60 }, { 64, true, 64 }, { 67, true, 67 },
        { 64, false, 67 },   // releasing one below the top changes nothing
        { 67, false, 60 },   // releasing the top returns to the most recent still held
        { 62, true, 62 }, { 60, true, 60 },   // pressed again: on top
        { 62, false, 60 }, { 99, false, 60 }, { 128, true, 60 }, { -1, true, 60 },
        { 60, false, -1 },
    };

    HeldKeys keys;

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& s = steps[i];
        s.press ? keys.press (s.note) : keys.release (s.note);
        EXPECT_EQ (keys.latest(), s.latest) << "step " << i;
    }

    EXPECT_TRUE (keys.empty());

    // All 128 at once, released from the bottom: the top stays until it goes itself.
    for (int note = 0; note < 128; ++note)
        keys.press (note);

    EXPECT_EQ (keys.size(), 128);

    for (int note = 0; note < 127; ++note)
    {
        keys.release (note);
        ASSERT_EQ (keys.latest(), 127);
    }

    keys.release (127);
    EXPECT_TRUE (keys.empty());
}

TEST (ConsumedKeys, ANoteOffIsTakenOnceForItsOwnChannelAndNote)
{
    ConsumedKeys consumed;
    consumed.mark (1, 60);
    consumed.mark (1, 60);
    consumed.mark (16, 127);
    consumed.mark (0, 60);
    consumed.mark (17, 60);

    EXPECT_FALSE (consumed.take (2, 60));
    EXPECT_TRUE (consumed.take (1, 60));
    EXPECT_FALSE (consumed.take (1, 60));
    EXPECT_TRUE (consumed.any());
    EXPECT_TRUE (consumed.take (16, 127));
    EXPECT_FALSE (consumed.any());
}

TEST (KeyOffset, FollowsTheReferenceKeyWithinFourOctavesAndAddsBeforeScaleQuantize)
{
    EXPECT_EQ (keyOffsetFor (62, 60), 2);
    EXPECT_EQ (keyOffsetFor (48, 60), -12);
    EXPECT_EQ (keyOffsetFor (127, 0), 48);
    EXPECT_EQ (keyOffsetFor (0, 127), -48);

    const ScaleSettings off {}, cMajor { true, 0, 1 };
    struct Case { NoteInputs in; int note; };
    const Case cases[] {
        { { 60, 0, 0, 0, off, 2 }, 62 },
        { { 60, 0, 0, 5, off, 2 }, 67 },            // adds to the transpose step's offset
        { { 60, 4, 0, 0, off, -12 }, 52 },          // after the accumulator
        { { 60, 0, 0, 0, cMajor, 1 }, 60 },         // C# is pulled back into C major
        { { 60, 0, 0, 0, cMajor, 3 }, 62 },         // D# to D: the result stays in the scale
        { { 100, 0, 0, 24, off, 48 }, 127 },        // notes stay inside 0..127
        { { 60, 0, 0, 0, off, 90 }, 108 },          // at most four octaves
    };

    for (const auto& c : cases)
        EXPECT_EQ (pipelineNote (c.in), c.note) << c.in.pitch << " " << c.in.transpose << " " << c.in.keyOffset;
}

TEST (OwnClock, ThePositionAtASampleIsTheSameHoweverTheBlocksCutTheTime)
{
    const double samplesPerQuarter = 48000.0 * 60.0 / 137.0;
    std::vector<double> positions[2];
    const int blockSizes[2] { 1, 333 };

    for (int run = 0; run < 2; ++run)
    {
        OwnClock clock;
        clock.setSamplesPerQuarter (samplesPerQuarter);
        clock.start();

        for (int done = 0; done < 48000; done += blockSizes[run])
        {
            if (done % 999 == 0)
                positions[run].push_back (clock.position());

            clock.advance (blockSizes[run]);
        }
    }

    EXPECT_EQ (positions[0], positions[1]);
    EXPECT_FALSE (positions[0].empty());

    // A new tempo goes on from where the old one got; a stopped clock stands; a start is at 0.
    OwnClock clock;
    clock.setSamplesPerQuarter (24000.0);
    clock.start();
    clock.advance (12000);
    clock.setSamplesPerQuarter (6000.0);
    clock.advance (3000);
    EXPECT_DOUBLE_EQ (clock.position(), 1.0);
    clock.stop();
    clock.advance (6000);
    EXPECT_DOUBLE_EQ (clock.position(), 1.0);
    clock.start();
    EXPECT_DOUBLE_EQ (clock.position(), 0.0);
}
