#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace quorva
{
constexpr int numStages = 8;
constexpr int numStageParameters = 14;    // each stage's block at the front; later per-stage parameters follow the globals
constexpr int numTransposeSteps = 8;
constexpr int numChainSteps = 8;
constexpr int numParameters = 170;

/** The parameters of a stage, in host order: the fourteen of its block, then the ones appended
    after the globals (one run of eight per field). */
enum StageField
{
    fieldPitch, fieldPulses, fieldProbability, fieldGate, fieldRatchet, fieldVelocity, fieldCondition,
    fieldAccAmount, fieldAccCycles, fieldOn, fieldAccent, fieldTie, fieldSlide, fieldSkip,
    fieldMod
};

/** The `type` numbers of the processor's setters (`setGlobalValue`, `setStageValue`,
    `setStageToggle`), which the editor passes as plain ints. */
namespace GlobalValueType
{
    enum : int { direction, rate, mainLength, accentAmount, accumulatorMode, scaleQuantize, scaleRoot, scaleType,
                 pitchRangeLow, pitchRangeHigh, transposeLength, transposeRate, memoryChainEnabled,
                 swing, humanize, outputChannel, clock, run, ownTempo, keys, keyChannel, referenceKey, latch,
                 modOut, modController, modGlide };
}

namespace StageValueType
{
    enum : int { pitch, pulses, probability, gate, ratchet, velocity, condition, accAmount, accCycles, mod };
}

namespace StageToggleType
{
    enum : int { on, accent, tie, slide, skip };
}

/** Host indices of the parameters. */
namespace ParameterIndex
{
    constexpr int firstAppendedStage = 159;
    constexpr int stage (int stageIndex, StageField field)
    {
        return field < numStageParameters ? numStageParameters * stageIndex + (int) field
                                          : firstAppendedStage + numStages * ((int) field - numStageParameters) + stageIndex;
    }
    constexpr int direction = 112, rate = 113, length = 114, accentAmount = 115, accumulatorMode = 116,
                  scaleOn = 117, scaleRoot = 118, scaleType = 119, pitchRangeLow = 120, pitchRangeHigh = 121;
    constexpr int transposeStep (int step)                    { return 122 + step; }
    constexpr int transposeLength = 130, transposeRate = 131, chainOn = 132;
    constexpr int chainMemory (int step)                      { return 133 + 2 * step; }
    constexpr int chainRepeats (int step)                     { return 134 + 2 * step; }
    constexpr int swing = 149, humanize = 150, outputChannel = 151;
    constexpr int playClock = 152, playRun = 153, playTempo = 154, playKeys = 155, playKeyChannel = 156,
                  playReferenceKey = 157, playLatch = 158;
    constexpr int modOut = 167, modController = 168, modGlide = 169;
}

enum class ParameterKind { integer, floating, choice, toggle };

/** Everything the host sees of one parameter. */
struct ParameterDefinition
{
    juce::String id;
    juce::String name;
    ParameterKind kind;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    juce::StringArray choices;
};

namespace Choices
{
    const juce::StringArray& condition();
    const juce::StringArray& direction();
    const juce::StringArray& rate();
    const juce::StringArray& root();
    const juce::StringArray& scale();
    const juce::StringArray& accumulatorMode();
    const juce::StringArray& transposeRate();
    const juce::StringArray& chainMemory();
    const juce::StringArray& clockSource();
    const juce::StringArray& keyMode();
    const juce::StringArray& keyChannel();
}

/** What a block reads of the host parameters: each parameter's last finite plain value (whole
    numbers for integers and choices, 0 or 1 for switches), and a flag that every write raises.
    A value that is not finite is never recorded: the parameter's last usable one stands. */
class ParameterMirror
{
public:
    /** Told of each write the moment its value is readable and before it counts as moved: the
        order a block relies on, which tests of the write orders look at from here. */
    struct WriteObserver
    {
        virtual ~WriteObserver() = default;
        virtual void valueRecorded (int index) noexcept = 0;
    };

    void record (int index, float plainValue) noexcept;
    void observeWrites (WriteObserver* observer) noexcept  { writeObserver.store (observer, std::memory_order_release); }
    float read (int index) const noexcept       { return values[(size_t) index].load (std::memory_order_relaxed); }

    /** True when a parameter was written (or `markMoved` called) since the last call. */
    bool takeMoved() noexcept                   { return moved.load (std::memory_order_relaxed) && moved.exchange (false, std::memory_order_acquire); }
    void markMoved() noexcept                   { moved.store (true, std::memory_order_release); }

private:
    std::array<std::atomic<float>, numParameters> values {};
    std::atomic<bool> moved { true };
    std::atomic<WriteObserver*> writeObserver { nullptr };
};

/** The parameters in host order. */
const std::vector<ParameterDefinition>& parameterTable();

/** Host index of a parameter id, or -1. */
int findParameterIndex (const juce::String& id);

/** A host parameter that reports every write to `mirror` (if given) as parameter `index`. */
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterDefinition& definition,
                                                             ParameterMirror* mirror = nullptr, int index = 0);
} // namespace quorva
