#include "GlobalFields.h"
#include "../processor/StageSequencerAudioProcessor.h"

#include <algorithm>
#include <tuple>

namespace quorva
{
namespace
{
    /** Pitches RANDOM and MUTATE may choose, ascending. */
    struct PitchCandidates
    {
        int pitches[128] {};
        int count = 0;
    };

    /** The pitch range clamped to its ends' range, low end first. */
    std::pair<int, int> orderedRange (const GlobalSettings& g) noexcept
    {
        const int low = pitchRangeLowField.clamped (g.pitchRangeLow);
        const int high = pitchRangeHighField.clamped (g.pitchRangeHigh);
        return { std::min (low, high), std::max (low, high) };
    }

    /** A pitch is in scale when the note it names above the root is one quantizing leaves alone. */
    PitchCandidates inScalePitches (const GlobalSettings& g, int excluded) noexcept
    {
        const ScaleSettings scale { g.scaleQuantize, g.scaleRoot, g.scaleType };
        const auto [low, high] = orderedRange (g);
        PitchCandidates candidates;

        for (int n = low; n <= high; ++n)
        {
            const int m = std::clamp (n + scaleRootField.clamped (g.scaleRoot), 0, 127);

            if (n != excluded && quantizeToScale (scale, m) == m)
                candidates.pitches[candidates.count++] = n;
        }

        return candidates;
    }
} // namespace

void StageSequencerAudioProcessor::resetAll()
{
    ModelValues values;
    values.globals.slewTimeMs = 0.0f;
    keepInstanceSettings (values, model.capture());
    commitModel (values);

    for (auto& counter : playback.accentCounters)
        counter = 0;

    resetChainPlayback();
    restartPlayback();
    playback.playingTransposeStep.exchange (0);
    markPresetEdited();
    bumpRevision();
    announceParameterValues();
}

// RANDOM and MUTATE write the stages only: settings the host changed since the last block stay
// as the host left them.
void StageSequencerAudioProcessor::commitStages (const Pattern& pattern) noexcept
{
    pushStageValues (pattern);
    model.storeStages (pattern);
    markPresetEdited();
    bumpRevision();
    announceParameterValues();
}

void StageSequencerAudioProcessor::randomizePitches()
{
    // The pattern is read under the lock too: a memory load between reading and writing would
    // leave its settings with the old pattern's stages.
    const ScopedBulkWrite bulkWrite (*this);
    auto pattern = model.capturePattern();
    auto globals = model.captureGlobals();
    std::tie (globals.pitchRangeLow, globals.pitchRangeHigh) = orderedRange (globals);

    const auto candidates = inScalePitches (globals, -1);

    if (candidates.count == 0)
        return;

    const int length = std::clamp (pattern.mainLength, 1, 8);

    for (int s = 0; s < length; ++s)
        pattern.pitch[s] = candidates.pitches[random.nextInt (candidates.count)];

    // Drawn after the pitches and only for a lane that plays, so that the pitches a seed gives stay
    // the same.
    if (modOutField.clamped (pattern.modOut) != 0)
        for (int s = 0; s < length; ++s)
            pattern.mod[s] = random.nextInt (modValueMax + 1);

    model.pitchRangeLow = globals.pitchRangeLow;
    model.pitchRangeHigh = globals.pitchRangeHigh;
    commitStages (pattern);
}

void StageSequencerAudioProcessor::mutatePattern()
{
    const ScopedBulkWrite bulkWrite (*this);
    auto p = model.capturePattern();
    const auto globals = model.captureGlobals();
    const int length = std::clamp (p.mainLength, 1, 8);

    for (int mutation = 0; mutation < std::min (length, 2); ++mutation)
    {
        const int s = random.nextInt (length);

        // With the MOD lane playing a third of the nudges go to its value; otherwise the draws
        // are the ones the pattern always had.
        if (modOutField.clamped (p.modOut) != 0 && random.nextInt (3) == 0)
        {
            p.mod[s] = std::clamp (p.mod[s] + random.nextInt (33) - 16, 0, modValueMax);
        }
        else if (random.nextBool())
        {
            const auto candidates = inScalePitches (globals, p.pitch[s]);

            if (candidates.count > 0)
                p.pitch[s] = candidates.pitches[random.nextInt (candidates.count)];
        }
        else
        {
            p.probability[s] = std::clamp (p.probability[s] + random.nextFloat() * 0.3f - 0.15f, 0.0f, 1.0f);
        }
    }

    commitStages (p);
}
} // namespace quorva
