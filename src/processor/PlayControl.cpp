#include "EngineBlock.h"
#include "../state/GlobalFields.h"

#include <algorithm>

namespace quorva
{
namespace
{
    struct NoteEvent
    {
        bool isNote = false;
        bool on = false;
        int channel = 0, note = 0;
    };

    NoteEvent noteEventOf (const juce::MidiMessageMetadata& event) noexcept
    {
        if (event.numBytes < 3)
            return {};

        const int status = event.data[0] & 0xf0;
        const int channel = (event.data[0] & 0x0f) + 1;
        const int note = event.data[1] & 0x7f;

        if (status == 0x90)
            return { true, event.data[2] != 0, channel, note };   // velocity 0 is a note-off

        if (status == 0x80)
            return { true, false, channel, note };

        return {};
    }

    // All Sound Off and All Notes Off: a host's panic sends them on every channel.
    bool isPanic (const juce::MidiMessageMetadata& event) noexcept
    {
        return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0xb0 && (event.data[1] == 120 || event.data[1] == 123);
    }
} // namespace

//============================================================================== keys
StageSequencerAudioProcessor::KeyAction StageSequencerAudioProcessor::keyActionFor (const juce::MidiMessageMetadata& event) const noexcept
{
    if (isPanic (event))
        return KeyAction::panic;

    const auto e = noteEventOf (event);

    if (! e.isNote)
        return KeyAction::none;

    if (e.on)
        return keyModeField.clamped (model.keyMode) != keysOff && isOnKeyChannel (e.channel, keyChannelField.clamped (model.keyChannel))
                   ? KeyAction::press : KeyAction::none;

    // A note-off follows its note-on, whatever the settings are now.
    return consumedKeys.contains (e.channel, e.note) ? KeyAction::release : KeyAction::none;
}

bool StageSequencerAudioProcessor::setAsideIncomingKeys (juce::MidiBuffer& midiBuffer) noexcept
{
    const bool takesNotes = keyModeField.clamped (model.keyMode) != keysOff || consumedKeys.any();

    if (std::none_of (midiBuffer.begin(), midiBuffer.end(),
                      [takesNotes] (const auto& event) { return isPanic (event) || (takesNotes && noteEventOf (event).isNote); }))
        return false;

    // The buffer gets back what passes through, which never needs more room than it had.
    incomingEvents.clear();
    incomingEvents.addEvents (midiBuffer, 0, -1, 0);
    midiBuffer.clear();
    return true;
}

void StageSequencerAudioProcessor::takeKey (const MidiOut& midiOut, Block& whole, KeyAction action, const juce::MidiMessageMetadata& event, int sample) noexcept
{
    const auto e = noteEventOf (event);
    const bool triggers = keyModeField.clamped (model.keyMode) == keysTrigger;

    if (action == KeyAction::press)
    {
        const bool first = heldKeys.empty();
        consumedKeys.mark (e.channel, e.note);
        heldKeys.press (e.note);
        keyNote = e.note;

        // The first key starts the pattern over; keys played legato only transpose it.
        if (triggers && first)
        {
            keyGateOpen = true;

            if (usesOwnClock())
                startOwnClock (midiOut, whole, sample);
        }

        return;
    }

    consumedKeys.take (e.channel, e.note);
    heldKeys.release (e.note);

    if (! heldKeys.empty())
        keyNote = heldKeys.latest();
    else if (triggers && keyGateOpen && ! model.latch)
        closeKeyGate (midiOut, whole, sample);
}

void StageSequencerAudioProcessor::answerPanic (const MidiOut& midiOut, Block& whole, const juce::MidiMessageMetadata& event, int sample) noexcept
{
    // On the key channel the keys count as released, held and latched alike, which closes the gate.
    if (isOnKeyChannel ((event.data[0] & 0x0f) + 1, keyChannelField.clamped (model.keyChannel)))
    {
        heldKeys.releaseAll();

        if (keyGateOpen)
            closeKeyGate (midiOut, whole, sample);
    }

    // On any channel what the sequencer sounds ends here; a playing pattern goes on.
    endNoteAndGlideAt (midiOut, whole, sample);
}

void StageSequencerAudioProcessor::releaseTakenKeys (const juce::MidiBuffer& midiBuffer) noexcept
{
    if (! consumedKeys.any())
        return;

    for (const auto event : midiBuffer)
    {
        const auto e = noteEventOf (event);

        if (e.isNote && ! e.on && consumedKeys.take (e.channel, e.note))
        {
            heldKeys.release (e.note);

            if (! heldKeys.empty())
                keyNote = heldKeys.latest();
        }
    }
}

int StageSequencerAudioProcessor::currentKeyOffset() const noexcept
{
    if (keyModeField.clamped (model.keyMode) == keysOff || keyNote < 0)
        return 0;

    return keyOffsetFor (keyNote, referenceKeyField.clamped (model.referenceKey));
}

//============================================================================== clock
bool StageSequencerAudioProcessor::usesOwnClock() const noexcept
{
    return clockSourceField.clamped (model.clockSource) == clockOwn;
}

void StageSequencerAudioProcessor::followPlaySettings (const MidiOut& midiOut, Block& whole, const Position& transport) noexcept
{
    const int source = clockSourceField.clamped (model.clockSource);
    const int keys = keyModeField.clamped (model.keyMode);
    const bool run = model.run;
    const bool runSwitchedOff = runBefore && ! run;
    const bool triggerEntered = keys == keysTrigger && keyModeBefore != keysTrigger;
    runBefore = run;
    keyModeBefore = keys;

    const auto reportedTempo = transport.hasValue() ? transport->getBpm().orFallback (0.0) : 0.0;
    ownClockBpm = isUsableTempo (reportedTempo) ? reportedTempo : (double) ownTempoField.clamped (model.ownTempo);
    ownClock.setSamplesPerQuarter (samplesPerQuarterAt (currentSampleRate.load(), ownClockBpm));

    // Another clock is another transport: what played by the old one stops as at a host's stop.
    if (source != clockSourceBefore)
    {
        clockSourceBefore = source;
        ownClock.stop();

        if (playedSinceStop)
            stopPlayback (midiOut, whole, 0);
    }

    // Trigger entered finds the gate closed, no key having opened it: what the mode before
    // played ends as at any gate's closing.
    if (keys != keysTrigger)
        keyGateOpen = false;
    else if (triggerEntered || (keyGateOpen && (runSwitchedOff || (heldKeys.empty() && ! model.latch))))
        closeKeyGate (midiOut, whole, 0);

    if (source != clockOwn)
        return;

    const bool shouldRun = keys == keysTrigger ? keyGateOpen : run;

    if (shouldRun && ! ownClock.isRunning())
        startOwnClock (midiOut, whole, 0);
    else if (! shouldRun)
        ownClock.stop();
}

void StageSequencerAudioProcessor::startOwnClock (const MidiOut& midiOut, Block& whole, int sample) noexcept
{
    // Starting over while the walk moved ends it first, as a stop and a start of the host would.
    if (playedSinceStop)
        stopPlayback (midiOut, whole, sample);

    ownClock.start();
}

void StageSequencerAudioProcessor::closeKeyGate (const MidiOut& midiOut, Block& whole, int sample) noexcept
{
    keyGateOpen = false;

    // The own clock stops, and the stretch from here on ends the playback; the host's walk goes
    // on unheard, so only what sounds ends here.
    if (usesOwnClock())
    {
        ownClock.stop();
        return;
    }

    endNoteAndGlideAt (midiOut, whole, sample);
}

void StageSequencerAudioProcessor::stopPlayback (const MidiOut& midiOut, Block& whole, int sample) noexcept
{
    // The bend is centred once as playback becomes idle, or after a reset or a load; an idle
    // output that stays idle gets nothing more.
    const bool stopOwed = playback.stopDue.exchange (false);
    handleStop (midiOut.from (sample), stopOwed || playedSinceStop);
    playedSinceStop = false;
    stopSentInBlock = true;

    // A stop ends the glide: its remaining steps would bend the pitch again after the centring.
    whole.glideCut = std::min (whole.glideCut, sample);
}

StageSequencerAudioProcessor::Position StageSequencerAudioProcessor::positionAt (const Position& transport, int sample) const noexcept
{
    if (usesOwnClock())
    {
        juce::AudioPlayHead::PositionInfo own;
        own.setIsPlaying (ownClock.isRunning());
        own.setPpqPosition (ownClock.position());
        own.setBpm (ownClockBpm);
        return own;
    }

    if (sample == 0 || ! transport.hasValue() || ! transport->getPpqPosition().hasValue())
        return transport;

    // Later in the block, as a host would report a block starting there.
    auto shifted = *transport;
    const double bpm = usableTempo (transport->getBpm().orFallback (0.0));
    shifted.setPpqPosition (*transport->getPpqPosition() + sample / samplesPerQuarterAt (currentSampleRate.load(), bpm));
    return shifted;
}

void StageSequencerAudioProcessor::playStretch (const MidiOut& midiOut, Block& whole, const Position& transport, int from, int to) noexcept
{
    if (to <= from)
        return;

    const auto stretchOut = midiOut.from (from);
    Block block;
    block.numSamples = to - from;
    block.dropsTriggers = keyModeField.clamped (model.keyMode) == keysTrigger && ! keyGateOpen;
    block.dueNoteOff = findDueNoteOff (block.numSamples);

    const auto position = positionAt (transport, from);

    if (position.hasValue() && ! position->getIsPlaying())
    {
        if (! stopSentInBlock)
            stopPlayback (midiOut, whole, from);

        return;
    }

    // Without a usable song position nothing triggers, but the sounding note still ends on time.
    if (position.hasValue())
    {
        if (! block.dropsTriggers)
            markPlayedTime (transport, *position, from, to);

        playBlock (stretchOut, block, *position);
        playedSinceStop = true;
        stopSentInBlock = false;
    }

    sendDueNoteOff (stretchOut, block, block.numSamples);
    ownClock.advance (block.numSamples);

    if (block.glideCut < block.numSamples)
        whole.glideCut = std::min (whole.glideCut, from + block.glideCut);
}

bool StageSequencerAudioProcessor::sequencerPlays (const Position& transport) const noexcept
{
    if (keyModeField.clamped (model.keyMode) == keysTrigger && ! keyGateOpen)
        return false;

    if (usesOwnClock())
        return ownClock.isRunning();

    return transport.hasValue() && transport->getIsPlaying();
}

void StageSequencerAudioProcessor::markPlayedTime (const Position& transport, const juce::AudioPlayHead::PositionInfo& position,
                                                   int from, int to) noexcept
{
    if (! recordsPlayed.load())
        return;

    const auto signature = transport.hasValue() ? transport->getTimeSignature() : juce::nullopt;
    playedRecorder.markPlayed (from, to, position.getBpm().orFallback (0.0), currentSampleRate.load(),
                               signature.hasValue() ? signature->numerator : 4, signature.hasValue() ? signature->denominator : 4);
}

void StageSequencerAudioProcessor::publishPlayState (const Position& transport) noexcept
{
    playback.ownClockRunning = usesOwnClock() && ownClock.isRunning();
    playback.sequencerPlaying = sequencerPlays (transport);
    playback.keyOffset = currentKeyOffset();
}
} // namespace quorva
