#pragma once

#include "KeyInput.h"
#include "Lv2Transport.h"
#include "MidiBlockWriter.h"
#include "ModLane.h"
#include "OwnClock.h"
#include "ParameterTable.h"
#include "PlaybackState.h"
#include "PlayedRecording.h"
#include "Scale.h"
#include "../state/EditHistory.h"
#include "../state/PatternModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace quorva
{
struct GlobalStepField;
struct MidiOut;

/** The plug-in: an eight-stage MIDI step sequencer that follows the host's transport or its own
    clock, and that a keyboard on its MIDI input may transpose and start. */
class StageSequencerAudioProcessor : public juce::AudioProcessor,
                                     private juce::Timer
{
public:
    StageSequencerAudioProcessor();
    ~StageSequencerAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override           { return true; }
    bool producesMidi() const override          { return true; }
    bool isMidiEffect() const override          { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override             { return true; }
    int getNumPrograms() override               { return 1; }
    int getCurrentProgram() override            { return 0; }
    void setCurrentProgram (int) override       {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;

    /** The state as a preset file holds it: without the settings that stay with the plug-in
        instance (its routing), which a preset load leaves as they are. */
    void getPresetState (juce::MemoryBlock& destination);
    void setPresetState (const void* data, int size);

    //============================================================================== model and sync
    void setGlobalValue (int type, double value);
    void setStageValue (int stage, int type, double value);
    void setStageToggle (int stage, int type, bool on);
    void setTransposeStep (int step, int semitones);
    void setChainStepMemory (int step, int memory);
    void setChainStepRepeats (int step, int repeats);

    void pushStagesToParameters();
    void pushGlobalsToParameters();
    void pushModelToParameters();

    /** Copies the host parameters into the model; runs at the start of every block and does
        the work only when a parameter or the model was written since the last time. */
    void pullParametersIntoModel() noexcept;
    void pullStageParameters() noexcept;
    void pullGlobalParameters() noexcept;
    void observeParameterWrites (ParameterMirror::WriteObserver* observer) noexcept   { parameterMirror.observeWrites (observer); }

    Pattern capturePattern() const noexcept     { return model.capturePattern(); }
    /** Message thread: writes a whole pattern as one bulk write. */
    void applyPattern (const Pattern& pattern, bool restartPlayback) noexcept;

    /** Bulk writes set the parameters quietly (no gestures, nothing a host records as
        automation). This has the host told afterwards, from the message thread, that parameter
        values changed; any thread may call it, the audio thread included. Every bulk writer
        calls it, except a state load, which a host that loads a project already knows about:
        a preset loaded by the plug-in itself calls it after the load. */
    void announceParameterValues() noexcept     { parameterValuesAnnounced.store (true, std::memory_order_release); }

    //============================================================================== playback state
    void resetPlaybackState() noexcept          { playback.resetPlaybackState(); }
    void restartPlayback() noexcept             { playback.restartPlayback(); }
    void resetChainPlayback() noexcept          { playback.resetChainPlayback(); }

    /** Publishes a playing position as the engine does while it plays (stage, transpose step and
        chain step counted from 0, -1 for none), for pictures of the editor without a transport. */
    void publishPlayingPosition (int stage, int transposeStep, int chainStep) noexcept
    {
        playback.playingStage = stage;
        playback.playingTransposeStep = transposeStep;
        playback.chainPlayingStep.exchange (chainStep);
        playback.chainRepeatCount.exchange (chainStep >= 0 ? 1 : 0);
    }

    //============================================================================== scale
    ScaleSettings currentScale() const noexcept;
    int quantizeToScale (int note) const noexcept;
    int stepInScale (int note, int degrees) const noexcept;

    //============================================================================== pattern element
    std::unique_ptr<juce::XmlElement> createMemoryXml() const;
    bool parseMemoryXml (const juce::XmlElement& element, Pattern& out) const;
    void applyMemoryXml (const juce::XmlElement& element);

    //============================================================================== preset name
    juce::String getCurrentPresetName() const;
    /** Names the preset the pattern now is (loaded, saved, or a project's): not edited since. */
    void setCurrentPresetName (const juce::String& name);

    //============================================================================== memories and chain
    void storeMemory (int slot);
    void clearMemory (int slot);
    void queueMemoryLoad (int slot);
    bool copyMemory (int slot);
    bool pasteMemory (int slot);
    bool hasMemory (int slot) const;
    bool clipboardValid() const;
    juce::String getMemoryText (int slot) const;

    bool tryLoadMemory (int slot) noexcept;
    bool advanceChain() noexcept;
    int nextChainStep (int from) const noexcept;

    //============================================================================== generative edits
    void resetAll();
    void randomizePitches();
    void mutatePattern();

    //============================================================================== undo and redo (message thread)
    /** Runs an edit the editor makes as one undoable step called `name`. The setters record
        their writes themselves, gathered into steps by the gestures around them. */
    void performEdit (const juce::String& name, const std::function<void()>& edit);
    void beginEditGesture()                                     { editHistory.beginGesture(); }
    void endEditGesture()                                       { editHistory.endGesture(); }
    /** Writes back the values the last step changed (its later ones, for a redo) as one bulk
        write; values the step did not change keep whatever they hold now. */
    bool undoEdit();
    bool redoEdit();
    const EditHistory& getEditHistory() const noexcept          { return editHistory; }
    EditSnapshot captureEditSnapshot() const;

    //============================================================================== read access
    const PatternModel& getModel() const noexcept               { return model; }
    const PlaybackState& getPlaybackState() const noexcept      { return playback; }
    uint32_t getModelRevision() const noexcept                  { return modelRevision.load(); }
    uint32_t getMemoryMask() const noexcept                     { return memoryMask.load(); }
    int getPendingMemoryLoad() const noexcept                   { return pendingMemoryLoad.load(); }
    /** Whether the last block played: a clock ran (the host's transport with Clock Host, the own
        clock with Clock Own) and no closed Trigger gate held the pattern back. */
    bool isSequencerPlaying() const noexcept                    { return playback.sequencerPlaying; }
    /** Whether the pattern was edited since a preset was loaded or saved (or a project loaded). */
    bool isPresetEdited() const noexcept                        { return presetEdited.load(); }
    double getCurrentSampleRate() const noexcept                { return currentSampleRate.load(); }

    /** The last usable tempo the host reported, for work done at the host's tempo away from the
        audio thread (the MIDI export); none before the first such report. */
    juce::Optional<double> getHostTempo() const noexcept
    {
        const auto bpm = hostTempo.load();
        return bpm > 0.0 ? juce::Optional<double> (bpm) : juce::nullopt;
    }

    /** Makes every random draw repeatable (tests, renders). */
    void seedRandom (juce::int64 seed);

    //============================================================================== what played
    /** Message thread: takes in what the audio thread recorded since the last time (the timer
        does so 20 times a second). */
    void drainPlayedRecording();

    /** Message thread: the last `bars` whole bars of played time (all that is kept when `bars`
        < 1) as they sounded. */
    AsPlayedClip asPlayedClip (int bars);

    /** The recording of what the sequencer sends is on from the start; off only to measure what
        it costs. */
    void setRecordsPlayed (bool on) noexcept        { recordsPlayed = on; }

private:
    //============================================================================== engine
    struct Block;
    struct Trigger;
    void flushOrphans (const MidiOut& midi) noexcept;
    void followOutputChannel (const MidiOut& midi) noexcept;
    void planGlide (Block& block) noexcept;
    void sendGlideBends (const MidiOut& midi, const Block& block) noexcept;
    int findDueNoteOff (int numSamples) noexcept;
    void sendDueNoteOff (const MidiOut& midi, Block& block, int beforeSample) noexcept;
    void endSoundingNote (const MidiOut& midi, int sample) noexcept;
    void handleStop (const MidiOut& midi, bool centreBend) noexcept;
    void endNoteAndGlide (const MidiOut& midi) noexcept;
    void endNoteAndGlideAt (const MidiOut& midi, Block& whole, int sample) noexcept;
    void followModLane() noexcept;
    void sendModRampBefore (const MidiOut& midi, int sample) noexcept;
    void sendModValue (const MidiOut& midi, int stage, int sample) noexcept;
    void stopModRamp (const MidiOut& midi, int sample = 0) noexcept;
    juce::Optional<juce::AudioPlayHead::PositionInfo> readTransport (int numSamples);
    /** Where the engine writes this block: its buffer, and the recorder when recording is on. */
    MidiOut blockOut (juce::MidiBuffer& midi) noexcept;
    void endRecordedBlock (int numSamples) noexcept;

    //============================================================================== own clock and keys
    using Position = juce::Optional<juce::AudioPlayHead::PositionInfo>;
    enum class KeyAction { none, press, release, panic };

    bool setAsideIncomingKeys (juce::MidiBuffer& midi) noexcept;
    KeyAction keyActionFor (const juce::MidiMessageMetadata& event) const noexcept;
    void takeKey (const MidiOut& midi, Block& whole, KeyAction action, const juce::MidiMessageMetadata& event, int sample) noexcept;
    void releaseTakenKeys (const juce::MidiBuffer& midi) noexcept;
    void answerPanic (const MidiOut& midi, Block& whole, const juce::MidiMessageMetadata& event, int sample) noexcept;
    void followPlaySettings (const MidiOut& midi, Block& whole, const Position& transport) noexcept;
    void startOwnClock (const MidiOut& midi, Block& whole, int sample) noexcept;
    void closeKeyGate (const MidiOut& midi, Block& whole, int sample) noexcept;
    void stopPlayback (const MidiOut& midi, Block& whole, int sample) noexcept;
    Position positionAt (const Position& transport, int sample) const noexcept;
    void playStretch (const MidiOut& midi, Block& whole, const Position& transport, int from, int to) noexcept;
    void markPlayedTime (const Position& transport, const juce::AudioPlayHead::PositionInfo& position, int from, int to) noexcept;
    int currentKeyOffset() const noexcept;
    bool usesOwnClock() const noexcept;
    bool sequencerPlays (const Position& transport) const noexcept;
    void publishPlayState (const Position& transport) noexcept;
    void playBlock (const MidiOut& midi, Block& block, const juce::AudioPlayHead::PositionInfo& info) noexcept;
    bool followPattern (Block& block) noexcept;
    void showPulseInProgress (const Block& block, int pulse) noexcept;
    bool findNextTrigger (const Block& block, int fromSample, Trigger& trigger) noexcept;
    bool runTriggerPoint (const MidiOut& midi, Block& block, Trigger& trigger) noexcept;
    bool runCycleStarts (Block& block, Trigger& trigger) noexcept;
    bool loadQueuedMemory() noexcept;
    void takeUpOverdueLoads() noexcept;
    int walkPositionFor (const Block& block, int pulse, bool mayDraw) noexcept;
    void handleTrigger (const MidiOut& midi, Block& block, const Trigger& trigger) noexcept;
    bool tieAheadHolds (const Block& block, const Trigger& trigger) const noexcept;

    //============================================================================== sync
    /** Holds the memory lock through a message-thread bulk write, from reading the model to
        storing it. The audio thread's chain steps and queued loads, bulk writes themselves, only
        try that lock; one that finds it taken is taken up at the start of the next block, which
        the next writer lets go first: two bulk writes running at once would leave parameters
        and model a mix of both patterns. */
    class ScopedBulkWrite
    {
    public:
        explicit ScopedBulkWrite (StageSequencerAudioProcessor& p) noexcept : processor (p)   { processor.lockMemories(); }
        ~ScopedBulkWrite()                                                                    { processor.unlockMemories(); }

    private:
        StageSequencerAudioProcessor& processor;
        JUCE_DECLARE_NON_COPYABLE (ScopedBulkWrite)
    };

    /** Writes a whole set of model values: parameters first, then the model, so that a block
        pulling in between can only see the new values or converge on them at its next pull.
        Takes the memory lock. */
    void commitModel (const ModelValues& values) noexcept;
    /** The stage arrays of a pattern; the caller holds the memory lock. */
    void commitStages (const Pattern& pattern) noexcept;
    /** A whole pattern; the caller holds the memory lock. */
    void installPattern (const Pattern& pattern, bool restart) noexcept;
    void pushStageValues (const Pattern& pattern) noexcept;
    void pushGlobalValues (const ModelValues& values) noexcept;
    void pushPatternValues (const Pattern& pattern) noexcept;
    void pushValue (int parameterIndex, float plainValue) noexcept;
    /** A setter's write: the parameter quietly first, so that a block pulling at any moment
        reads the new value; then the model, which whoever hears the gesture may read back;
        then the gesture that tells the host. */
    template <typename Live, typename Value>
    void setterWrite (int parameterIndex, float plainValue, Live& live, Value modelValue);
    void announceEdit (int parameterIndex, float plainValue);
    void setPitchRangeEnd (bool low, double value);
    void setStepValue (const GlobalStepField& field, int step, int value);
    void writeEditStep (const EditStep& step, bool laterValues);
    void writeSlotContent (int slot, const MemorySlotContent& content);
    /** Counts a model change and has the next block pull, so that it settles the model on the
        parameters as it would after any write. */
    void bumpRevision() noexcept                                { modelRevision.fetch_add (1); parameterMirror.markMoved(); }
    void markPresetEdited() noexcept                            { presetEdited.store (true); }

    //============================================================================== state document
    void writeState (juce::MemoryBlock& destination, bool withInstanceSettings);
    void readState (const void* data, int size, bool withInstanceSettings);

    //============================================================================== memories
    void lockMemories() noexcept;
    void unlockMemories() noexcept                              { memoryLock.exchange (0, std::memory_order_release); }
    void writeMemoryPattern (int slot, const Pattern& pattern) noexcept;
    bool parseMemoryText (const juce::String& text, Pattern& out) const;

    //============================================================================== host
    void timerCallback() override;

    //==============================================================================
    ParameterMirror parameterMirror;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};

    PatternModel model;
    std::atomic<uint32_t> modelRevision { 1 };
    PlaybackState playback;
    std::atomic<double> currentSampleRate { 44100.0 };
    Relaxed<double> hostTempo { 0.0 };      // written by the audio thread; 0 for none yet
    Lv2TransportFollower lv2Transport;      // audio thread; used only inside the LV2 wrapper
    int sendingChannel = 1;                 // audio thread: the channel what sounds was started on
    ModLane modLane;                        // audio thread: the controller the stages' MOD values go to

    // Audio thread: the own clock, the keyboard, and what the block procedure keeps about them.
    OwnClock ownClock;
    double ownClockBpm = 120.0;
    int clockSourceBefore = 0;              // the clock of the last block
    bool runBefore = false;                 // Run in the last block, for the moment it is switched off
    int keyModeBefore = 0;                  // Keys in the last block, for the moment Trigger is entered
    HeldKeys heldKeys;
    ConsumedKeys consumedKeys;
    int keyNote = -1;                       // the key that transposes the pattern, -1 before the first
    bool keyGateOpen = false;               // Trigger: a held or latched key lets the pattern play
    bool playedSinceStop = false;           // the walk moved since the last stop handling
    bool stopSentInBlock = false;           // this block already ended playback, and nothing played since
    juce::MidiBuffer incomingEvents;        // the block's incoming MIDI while keys are taken out of it
    MidiBlockWriter midiWriter;             // what the engine sends, into the block's buffer

    // What the sequencer sent, in played time: recorded by the audio thread, kept by the message thread.
    PlayedRecorder playedRecorder { playedRecording::queueCapacity };
    PlayedHistory playedHistory { playedRecording::historyCapacity };
    Relaxed<bool> recordsPlayed { true };

    juce::Random random;        // RANDOM and MUTATE, message thread
    juce::Random engineRandom;  // Random and Walker directions and probability, audio thread

    juce::CriticalSection memoryTextLock;   // memoryText, memoryClipboard, clipboardValid
    juce::String memoryText[numMemorySlots];
    Pattern memoryPatterns[numMemorySlots];
    std::atomic<uint32_t> memoryMask { 0 };
    std::atomic<int32_t> memoryLock { 0 };
    juce::String memoryClipboard;
    bool clipboardIsValid = false;
    std::atomic<int32_t> pendingMemoryLoad { -1 };
    bool loadFoundLockTaken = false;        // audio thread: the last tryLoadMemory found the memory lock taken
    std::atomic<bool> parameterValuesAnnounced { false };

    juce::CriticalSection presetNameLock;
    juce::String currentPresetName;
    // Set by the edits the editor makes through the setters and bulk edits; a host's automation
    // and the chain's loads are playback, not edits of the preset. Not saved.
    std::atomic<bool> presetEdited { false };

    EditHistory editHistory;    // message thread; not part of the saved state

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageSequencerAudioProcessor)
};
} // namespace quorva
