#include "StageSequencerAudioProcessor.h"
#include "PlayedClipEntry.h"

#include "../editor/StageSequencerAudioProcessorEditor.h"

#include <limits>

namespace quorva
{
namespace
{
    // The instance made last, for the module's entry points that a program hosting it in its own
    // process calls.
    std::atomic<StageSequencerAudioProcessor*> newestInstance { nullptr };
} // namespace

StageSequencerAudioProcessor::StageSequencerAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    const auto& table = parameterTable();

    for (int i = 0; i < numParameters; ++i)
    {
        auto parameter = createParameter (table[(size_t) i], &parameterMirror, i);
        parameters[(size_t) i] = parameter.get();
        addParameter (parameter.release());
    }

    engineRandom.setSeed (random.nextInt64());

    // Room for a block's incoming MIDI while keys are taken out of it (about 3500 short
    // messages, far more than a keyboard sends in a block), so that the audio thread need not
    // make any.
    incomingEvents.ensureSize (32768);

    // Bulk changes are announced from the message thread; a processor made where there is none
    // (a command-line tool, a test) has nobody to announce them to.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimerHz (20);

    newestInstance = this;
}

StageSequencerAudioProcessor::~StageSequencerAudioProcessor()
{
    stopTimer();

    auto* self = this;
    newestInstance.compare_exchange_strong (self, nullptr);
}

void StageSequencerAudioProcessor::timerCallback()
{
    // The quiet writes reached the parameters, not the host's copy of them: ask the host to read
    // the parameters again (where the format's wrapper passes that on) and to count the project
    // as changed. Never a value write, which a host writing automation would record.
    if (parameterValuesAnnounced.exchange (false, std::memory_order_acquire))
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true).withNonParameterStateChanged (true));

    drainPlayedRecording();
}

void StageSequencerAudioProcessor::drainPlayedRecording()
{
    // The position first: every event played up to it is in the queue by then.
    playedHistory.drain (playedRecorder.queue, playedRecorder.published());
}

AsPlayedClip StageSequencerAudioProcessor::asPlayedClip (int bars)
{
    drainPlayedRecording();
    return playedHistory.clip (bars);
}

const juce::String StageSequencerAudioProcessor::getName() const
{
    return "QUORVA SEQ";
}

// VST3 hosts list the one program by name, and validators reject an unnamed one.
const juce::String StageSequencerAudioProcessor::getProgramName (int)
{
    return "Default";
}

void StageSequencerAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    lv2Transport.reset();
    resetPlaybackState();

    // The walk starts afresh, and so does the own clock: a running one starts over from pulse 0
    // in the next block, with the chain from its start.
    ownClock.stop();
}

bool StageSequencerAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

double StageSequencerAudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorEditor* StageSequencerAudioProcessor::createEditor()
{
    return new StageSequencerAudioProcessorEditor (*this);
}

void StageSequencerAudioProcessor::seedRandom (juce::int64 seed)
{
    random.setSeed (seed);
    engineRandom.setSeed (seed ^ 0x5eed5eedLL);
}

ScaleSettings StageSequencerAudioProcessor::currentScale() const noexcept
{
    return { model.scaleQuantize.load(), model.scaleRoot.load(), model.scaleType.load() };
}

int StageSequencerAudioProcessor::quantizeToScale (int note) const noexcept
{
    return quorva::quantizeToScale (currentScale(), note);
}

int StageSequencerAudioProcessor::stepInScale (int note, int degrees) const noexcept
{
    return quorva::stepInScale (currentScale(), note, degrees);
}
} // namespace quorva

#if JUCE_MSVC
 #define QUORVA_MODULE_ENTRY extern "C" __declspec (dllexport)
#else
 #define QUORVA_MODULE_ENTRY extern "C" __attribute__ ((visibility ("default")))
#endif

QUORVA_MODULE_ENTRY int quorvaAsPlayedClip (int bars, quorva::playedClipEntry::Receiver receive, void* context)
{
    auto* instance = quorva::newestInstance.load();

    if (instance == nullptr || receive == nullptr)
        return 0;

    const auto clip = instance->asPlayedClip (bars);
    const auto bytes = clip.isEmpty() ? juce::MemoryBlock() : clip.midiFileBytes();
    receive (context, bytes.getData(), bytes.getSize(), clip.bars, (unsigned long long) clip.lostEvents);
    return 1;
}

QUORVA_MODULE_ENTRY int quorvaDrainPlayed()
{
    auto* instance = quorva::newestInstance.load();

    if (instance == nullptr)
        return 0;

    instance->drainPlayedRecording();
    return 1;
}
