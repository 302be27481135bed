/*
 * Checks the free functions that turn stage settings into notes, gate lengths, pitch bends and
 * condition results. Several tests walk a table of inputs with literal expected results, so a
 * changed rounding, clamping or tie rule shows up as a failed row that prints its input. The
 * functions get what they need as arguments, so the tests share only the constant scale settings
 * and can run in any order.
 */
#include "processor/NoteMath.h"
#include "processor/Transpose.h"

#include <gtest/gtest.h>

using namespace quorva;

namespace
{
// The fields are quantize on or off, the root and the scale type; the type is the row in the
// interval table of EveryScaleKeepsExactlyItsOwnNotes.
constexpr ScaleSettings off { false, 0, 0 };
constexpr ScaleSettings cMajor { true, 0, 1 };
constexpr ScaleSettings dMajor { true, 2, 1 };
constexpr ScaleSettings cMajorPentatonic { true, 0, 10 };
} // namespace

TEST (Scale, QuantizeTakesTheNearestScaleNoteAndTheLowerOnATie)
{
    struct Case { ScaleSettings scale; int in, out; };
    // In C major 61 is one semitone from both 60 and 62 and goes down to 60. D major holds 59 and
    // 61, so 60 goes to 59. Without quantize the note is still held to 0..127, and type 99 gives
    // the same 60 as the last type, 12.
    const Case cases[] {
        { off, 130, 127 }, { off, -3, 0 }, { off, 61, 61 },
        { cMajor, 61, 60 }, { cMajor, 66, 65 }, { cMajor, 64, 64 },
        { cMajorPentatonic, 65, 64 }, { dMajor, 61, 61 }, { dMajor, 60, 59 },
        { { true, 0, 12 }, 61, 60 }, { { true, 0, 0 }, 61, 61 }, { { true, 0, 99 }, 61, 60 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quantizeToScale (c.scale, c.in), c.out) << c.in << " type " << c.scale.type;
}

TEST (Scale, StepsByScaleDegreesAndStopsAtTheTop)
{
    EXPECT_EQ (stepInScale (cMajor, 60, 2), 64);
    EXPECT_EQ (stepInScale (cMajor, 60, -1), 59);
    EXPECT_EQ (stepInScale (cMajor, 61, -1), 59);   // from 61 quantized to 60
    EXPECT_EQ (stepInScale (cMajor, 61, 1), 62);
    // 126 ties between 125 and 127 and starts from 125; one degree up is 127, and the other two
    // steps find no higher note.
    EXPECT_EQ (stepInScale (cMajor, 126, 3), 127);
    EXPECT_EQ (stepInScale (cMajor, 2, -5), 0);
    EXPECT_EQ (stepInScale (off, 60, 5), 65);
    EXPECT_EQ (stepInScale (off, 125, 5), 127);
    // Zero steps return the note as it is, although 61 is not in the scale.
    EXPECT_EQ (stepInScale (cMajor, 61, 0), 61);
}

TEST (Transpose, StepFollowsTheAbsoluteSongPosition)
{
    struct Case { double position; int rate, length, step; };
    // The position is floored to whole steps and wrapped into the length, so -0.5 is step -1,
    // which is 7 of 8. A length of 0 must still give a valid step.
    const Case cases[] {
        { 0.0, 2, 4, 0 }, { 3.99, 2, 4, 0 }, { 4.0, 2, 4, 1 }, { 8.0, 2, 4, 2 }, { 12.0, 2, 4, 3 }, { 16.0, 2, 4, 0 },
        { 5.0, 2, 1, 0 }, { -0.5, 0, 8, 7 }, { -8.5, 0, 8, 7 }, { 15.9, 3, 8, 1 }, { 2.0, 1, 8, 1 }, { 1.0, 9, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (transposeStepIndex (c.position, c.rate, c.length), c.step) << c.position;
}

TEST (NoteMath, GateLengthIsAFractionOfOneRatchetRepeat)
{
    // At 120 BPM a quarter note has 24000 samples, so a step of 0.25 has 6000 and the gate 4500.
    // Three repeats get 2000 each, which leaves 1500. A gate of 0 counts as 0.05, or 300 samples.
    EXPECT_EQ (gateLengthSamples (0.75f, 120.0, 0.25, 1, 48000.0), 4500);
    EXPECT_EQ (gateLengthSamples (0.75f, 120.0, 0.25, 3, 48000.0), 1500);
    EXPECT_EQ (gateLengthSamples (0.0f, 120.0, 0.25, 1, 48000.0), 300);
    EXPECT_EQ (gateLengthSamples (0.05f, 120.0, 1.0 / 12.0, 4, 100.0), 1);
}

TEST (NoteMath, SlideBendScalesTwelveSemitonesToFullRange)
{
    // Four semitones are 4 * 8191 / 12 = 2730 away from the centre 8192. Wider slides are held to
    // twelve semitones, which gives 1 and 16383.
    EXPECT_EQ (slideStartBend (60, 64), 5462);
    EXPECT_EQ (slideStartBend (64, 60), 10922);
    EXPECT_EQ (slideStartBend (40, 70), 1);
    EXPECT_EQ (slideStartBend (90, 60), 16383);
    EXPECT_EQ (glideLengthSamples (48000.0), 5760);
}

TEST (NoteMath, GlideCurvesShapeTheWayBackToCentre)
{
    struct Case { int curve; int bendAtHalf; };
    // From 5462 halfway through 5760 samples.
    const Case cases[] { { 0, 6827 }, { 1, 5669 }, { 2, 7985 }, { 3, 6827 }, { 7, 6827 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (glideBendValue (5462, 0, 5760, c.curve), 5462);
        EXPECT_EQ (glideBendValue (5462, 2880, 5760, c.curve), c.bendAtHalf) << c.curve;
        // Past its end the glide must rest exactly on the centre, or the note would stay detuned.
        EXPECT_EQ (glideBendValue (5462, 9999, 5760, c.curve), 8192);
    }

    // Curve 3 equals the straight line at the halfway point, so only another point tells them
    // apart: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
    EXPECT_NEAR (glideCurve (3, 0.25), 0.15625, 1e-12);
}

TEST (NoteMath, ConditionsSoundInTheirCyclesAlsoInPreRoll)
{
    // Cycles -4..5 of a three-pulse cycle; negative cycles take the non-negative remainder.
    struct Case { int code; std::vector<int> soundingCycles; };
    const Case cases[] {
        { 0, { -4, -3, -2, -1, 0, 1, 2, 3, 4, 5 } },
        { 1, { -4, -2, 0, 2, 4 } },     // "1:2"
        { 2, { -3, -1, 1, 3, 5 } },     // 2 of 2, only from a saved state
        { 3, { -4, 0, 4 } },            // "1:4"
        { 4, { -3, 1, 5 } },            // "2:4"
        { 5, { -2, 2 } },               // "3:4"
        { 6, { -1, 3 } },               // "4:4"
        { 7, { -2, 1, 4 } },            // "2:3"
        { 8, { -4, -1, 2, 5 } },        // "3:3"
        { 12, { -4, -1, 2, 5 } },
    };

    for (const auto& c : cases)
    {
        std::vector<int> sounding;
        for (int cycle = -4; cycle <= 5; ++cycle)
        {
            const bool sounds = conditionAllows (c.code, cycle * 3, 3);
            // The first and last pulse of a cycle must agree. Cycle -1 spans pulses -3 to -1, and
            // a division that rounds toward zero would put pulse -1 into cycle 0.
            EXPECT_EQ (conditionAllows (c.code, cycle * 3 + 2, 3), sounds) << c.code << ", cycle " << cycle;
            if (sounds)
                sounding.push_back (cycle);
        }

        EXPECT_EQ (sounding, c.soundingCycles) << c.code;
    }
}

TEST (Scale, EveryScaleKeepsExactlyItsOwnNotes)
{
    const std::vector<int> intervals[numScales] {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
        { 0, 2, 4, 5, 7, 9, 11 },
        { 0, 2, 3, 5, 7, 8, 10 },
        { 0, 2, 3, 5, 7, 8, 11 },
        { 0, 2, 3, 5, 7, 9, 11 },
        { 0, 2, 3, 5, 7, 9, 10 },
        { 0, 1, 3, 5, 7, 8, 10 },
        { 0, 2, 4, 6, 7, 9, 11 },
        { 0, 2, 4, 5, 7, 9, 10 },
        { 0, 1, 3, 5, 6, 8, 10 },
        { 0, 2, 4, 7, 9 },
        { 0, 3, 5, 7, 10 },
        { 0, 3, 5, 6, 7, 10 },
    };

    for (int type = 0; type < numScales; ++type)
    {
        for (const int root : { 0, 7 })
        {
            std::vector<int> kept;
            // A note belongs to the scale when quantizing leaves it alone. Subtracting the root
            // lets both roots share one table row.
            for (int note = 60 + root; note < 72 + root; ++note)
                if (quantizeToScale ({ true, root, type }, note) == note)
                    kept.push_back (note - 60 - root);

            EXPECT_EQ (kept, intervals[type]) << "scale " << type << ", root " << root;
        }
    }
}

TEST (Scale, RootChangesNothingWhileQuantizeIsOff)
{
    for (const int root : { 0, 5, 11 })
    {
        const ScaleSettings scale { false, root, 1 };
        EXPECT_EQ (quantizeToScale (scale, 61), 61);
        EXPECT_EQ (stepInScale (scale, 61, 2), 63);
        EXPECT_EQ (pipelineNote ({ 61, 2, 1, 0, scale }), 63);
    }
}

TEST (NoteMath, PipelineAppliesRootAccumulatorTransposeAndScale)
{
    struct Case { NoteInputs in; int note; };
    // The root is added before quantizing, so 60 in D major becomes 62. Sums are held to the MIDI
    // range only at the end: 120 + 8 + 24 gives 127.
    const Case cases[] {
        { { 60, 0, 0, 0, off }, 60 },
        { { 60, 9, 0, 0, off }, 69 },
        { { 60, 0, 0, 0, dMajor }, 62 },                 // the root transposes with scale quantize on
        { { 60, 2, 1, 0, cMajor }, 64 },                 // two scale degrees up
        { { 60, 2, 1, 0, off }, 62 },                    // ACC SCALE without quantize counts semitones
        { { 60, 0, 0, 1, cMajor }, 60 },                 // +1 lands on C#, pulled back to C
        { { 120, 8, 0, 24, off }, 127 },
        { { 0, -8, 0, -24, off }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pipelineNote (c.in), c.note) << c.in.pitch << " " << c.in.accumulatorOffset;

    EXPECT_EQ (accumulatorOffset (6, 4, 3), 6);
    EXPECT_EQ (accumulatorOffset (3, 0, 9), 0);
    EXPECT_EQ (accentedVelocity (120, true, 20), 127);
    EXPECT_EQ (accentedVelocity (100, false, 20), 100);
    EXPECT_EQ (accentedVelocity (100, true, 99), 127);
}
