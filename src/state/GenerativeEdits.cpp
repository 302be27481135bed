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

    /** The pitch range clamped to 0..127, low end first. */
    std::pair<int, int> orderedRange (const GlobalSettings& g) noexcept
    {
        const int low = std::clamp (g.pitchRangeLow, 0, 127);
        const int high = std::clamp (g.pitchRangeHigh, 0, 127);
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
            const int m = std::clamp (n + std::clamp (g.scaleRoot, 0, 11), 0, 127);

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
    commitModel (values);

    for (auto& counter : playback.accentCounters)
        counter = 0;

    resetChainPlayback();
    restartPlayback();
    playback.playingTransposeStep.exchange (0);
    bumpRevision();
}

void StageSequencerAudioProcessor::randomizePitches()
{
    auto values = model.capture();
    auto& g = values.globals;
    std::tie (g.pitchRangeLow, g.pitchRangeHigh) = orderedRange (g);

    const auto candidates = inScalePitches (g, -1);

    if (candidates.count == 0)
        return;

    const int length = std::clamp (values.pattern.mainLength, 1, 8);

    for (int s = 0; s < length; ++s)
        values.pattern.pitch[s] = candidates.pitches[random.nextInt (candidates.count)];

    commitModel (values);
    bumpRevision();
}

void StageSequencerAudioProcessor::mutatePattern()
{
    auto values = model.capture();
    auto& p = values.pattern;
    const int length = std::clamp (p.mainLength, 1, 8);

    for (int mutation = 0; mutation < std::min (length, 2); ++mutation)
    {
        const int s = random.nextInt (length);

        if (random.nextBool())
        {
            const auto candidates = inScalePitches (values.globals, p.pitch[s]);

            if (candidates.count > 0)
                p.pitch[s] = candidates.pitches[random.nextInt (candidates.count)];
        }
        else
        {
            p.probability[s] = std::clamp (p.probability[s] + random.nextFloat() * 0.3f - 0.15f, 0.0f, 1.0f);
        }
    }

    commitModel (values);
    bumpRevision();
}
} // namespace quorva
