// quorva-factory-presets: writes the factory presets that the plug-in embeds (assets/presets)
// through the plug-in's own setters and preset writer, so that each file holds exactly what
// saving that pattern as a user preset would write. Run it again after the state document changes.

#include "processor/StageSequencerAudioProcessor.h"

#include <iostream>
#include <vector>

using namespace quorva;

namespace
{
/** One stage, as a new instance starts it unless said otherwise. Pitches with scale quantize on
    are written as if the root were C: the root is added to them when they play. */
struct Step
{
    // A default Step is a plain note that takes one pulse and plays without accent, tie, slide or
    // skip. The patterns below spell out only what differs from this.
    int pitch = 60, pulses = 1, ratchet = 1, velocity = 100, accAmount = 0, accCycles = 4, mod = 64;
    double probability = 1.0, gate = 0.75;
    const char* condition = "Always";
    bool on = true, accent = false, tie = false, slide = false, skip = false;

    // These setters return the stage itself, so calls chain on one temporary: note (36).acc().g
    // (0.5) changes a single Step, which is then copied into the list of stages. Values are stored
    // as given, with no range check here.
    Step& p (int n)                 { pulses = n; return *this; }
    Step& r (int n)                 { ratchet = n; return *this; }
    Step& vel (int v)               { velocity = v; return *this; }
    Step& g (double fraction)       { gate = fraction; return *this; }
    Step& chance (double c)         { probability = c; return *this; }
    // Keeps the pointer, not a copy of the text, so pass a string literal. The text is looked up
    // later, in apply, and has to match an entry of Choices::condition() exactly.
    Step& when (const char* c)      { condition = c; return *this; }
    // The amount may be negative: climb (-1, 3) is used for stages that move downwards.
    Step& climb (int amount, int cycles) { accAmount = amount; accCycles = cycles; return *this; }
    Step& acc()                     { accent = true; return *this; }
    Step& slid()                    { slide = true; return *this; }
    /** The stage's MOD value, sent on the sequence's controller. */
    Step& m (int value)             { mod = value; return *this; }
    /** Takes no time: the walk leaves the stage out. */
    Step& skipped()                 { skip = true; return *this; }
};

// Pitch is a MIDI note number, 60 being the default. Everything else keeps the defaults of Step
// until a chained setter changes it.
Step note (int pitch)   { Step s; s.pitch = pitch; return s; }
/** A silent stage that keeps its time. */
Step rest()             { Step s; s.on = false; return s; }
/** Holds the note before it through this stage. */
Step hold()             { Step s; s.tie = true; return s; }

/** What a memory slot holds: the walk, the rate, the groove and the stages (the first
    `stages.size()` of eight; the others stay as a new instance has them and are left out). */
struct Sequence
{
    // Direction and rate are kept as the texts of the plug-in's own choice lists and turned into
    // indexes in apply, so the patterns do not depend on the order of those lists.
    const char* direction = "Forward";
    const char* rate = "1/16";
    int swing = 50, humanize = 0;
    // The order of the members matters: patterns are written as { direction, rate, swing,
    // humanize, { stages } }. The two MOD members come last so that a pattern without a MOD lane
    // can leave them out.
    std::vector<Step> stages;
    int modController = -1;             // the MOD lane is off without one
    bool modGlide = false;
};

/** A sequence whose stages' MOD values go to `controller`, ramping on slides when `glide`. */
Sequence withModLane (Sequence sequence, int controller, bool glide)
{
    // The sequence came in by value, so this changes a copy and the same pattern can still be used
    // elsewhere without the lane.
    sequence.modController = controller;
    sequence.modGlide = glide;
    return sequence;
}

// The memory counts from 1, as in M1, while storeMemory counts slots from 0: { 4, 2 } plays what
// was stored in slot 3, with 2 repeats.
struct ChainStep
{
    int memory, repeats;
};

// Filled by position, so reordering or inserting members silently changes the meaning of the table
// below. For example "A", "Natural Minor", false, 36, 36, 60 gives root, scale, ACC SCALE off,
// accent amount 36 and a range from 36 to 60. Members left off the end keep the defaults given
// here.
struct FactoryPreset
{
    const char* name;
    Sequence sequence;

    const char* root = "C";
    const char* scale = nullptr;          // scale quantize off without one
    bool scaleAccumulator = false;        // "ACC SCALE"
    int accentAmount = 20;
    int lowest = 48, highest = 72;        // what RANDOM and MUTATE choose from
    std::vector<int> transpose {};        // semitones per step
    const char* transposeRate = "1 Bar";

    std::vector<Sequence> memories {};    // M1, M2, ...
    std::vector<ChainStep> chain {};      // played when given
};

// The match is exact, case included. A text that the list lacks gives -1, which the assertion
// reports in a debug build, so run one after editing the patterns or renaming a choice.
int choice (const juce::StringArray& list, const char* text)
{
    const auto index = list.indexOf (text);
    jassert (index >= 0);
    return index;
}

// Puts a sequence into the processor as its current pattern. It writes every field of Sequence and
// of its stages, because presetState calls it several times on one processor and nothing may be
// left over from the sequence before.
void apply (StageSequencerAudioProcessor& p, const Sequence& sequence)
{
    p.setGlobalValue (GlobalValueType::direction, choice (Choices::direction(), sequence.direction));
    p.setGlobalValue (GlobalValueType::rate, choice (Choices::rate(), sequence.rate));
    // The length follows from the stages written: a pattern with seven notes gets a main length of
    // 7.
    p.setGlobalValue (GlobalValueType::mainLength, (double) sequence.stages.size());
    p.setGlobalValue (GlobalValueType::swing, sequence.swing);
    p.setGlobalValue (GlobalValueType::humanize, sequence.humanize);
    p.setGlobalValue (GlobalValueType::modOut, sequence.modController >= 0 ? 1 : 0);
    // The -1 that stands for "no MOD lane" is not a controller number and must not reach the
    // setter. Controller 74 is written instead, with the lane switched off above, which also
    // clears the controller of an earlier sequence.
    p.setGlobalValue (GlobalValueType::modController, sequence.modController >= 0 ? sequence.modController : 74);
    p.setGlobalValue (GlobalValueType::modGlide, sequence.modGlide ? 1 : 0);

    for (int i = 0; i < numStages; ++i)
    {
        // Stages past the end of the sequence go back to a default Step. Without this, a memory of
        // five stages stored after one of eight would carry the last three stages of the other: in
        // "Chain Arp Journey", 58, 55 and 51 from the first memory would stay in the second.
        const auto s = i < (int) sequence.stages.size() ? sequence.stages[(size_t) i] : Step {};
        p.setStageValue (i, StageValueType::pitch, s.pitch);
        p.setStageValue (i, StageValueType::pulses, s.pulses);
        p.setStageValue (i, StageValueType::probability, s.probability);
        p.setStageValue (i, StageValueType::gate, s.gate);
        p.setStageValue (i, StageValueType::ratchet, s.ratchet);
        p.setStageValue (i, StageValueType::velocity, s.velocity);
        p.setStageValue (i, StageValueType::condition, choice (Choices::condition(), s.condition));
        p.setStageValue (i, StageValueType::accAmount, s.accAmount);
        p.setStageValue (i, StageValueType::accCycles, s.accCycles);
        p.setStageValue (i, StageValueType::mod, s.mod);
        p.setStageToggle (i, StageToggleType::on, s.on);
        p.setStageToggle (i, StageToggleType::accent, s.accent);
        p.setStageToggle (i, StageToggleType::tie, s.tie);
        p.setStageToggle (i, StageToggleType::slide, s.slide);
        p.setStageToggle (i, StageToggleType::skip, s.skip);
    }
}

// Builds one preset in a processor and returns its saved state. The order counts: the memories are
// filled by way of the current pattern, so the pattern to be shown has to be applied after them,
// and the state is read last.
juce::MemoryBlock presetState (const FactoryPreset& preset)
{
    // A fresh processor for each preset: whatever the preset does not set, such as the transpose
    // steps when it gives none, stays as a new instance has it and not as the previous preset left
    // it.
    StageSequencerAudioProcessor p;

    p.setGlobalValue (GlobalValueType::accentAmount, preset.accentAmount);
    p.setGlobalValue (GlobalValueType::accumulatorMode, preset.scaleAccumulator ? 1 : 0);
    p.setGlobalValue (GlobalValueType::scaleQuantize, preset.scale != nullptr ? 1 : 0);
    p.setGlobalValue (GlobalValueType::scaleRoot, choice (Choices::root(), preset.root));
    // Without a scale the type is set to index 0, while scale quantize is switched off above.
    p.setGlobalValue (GlobalValueType::scaleType, preset.scale != nullptr ? choice (Choices::scale(), preset.scale) : 0);
    p.setGlobalValue (GlobalValueType::pitchRangeLow, preset.lowest);
    p.setGlobalValue (GlobalValueType::pitchRangeHigh, preset.highest);

    // The rate is written only together with steps. The chain presets do name "1 Bar", but just to
    // reach the members that follow it; with no steps given, that text is not used.
    if (! preset.transpose.empty())
    {
        for (size_t step = 0; step < preset.transpose.size(); ++step)
            p.setTransposeStep ((int) step, preset.transpose[step]);

        // The number of steps given is the length of the round: { 0, -4, 3, -2 } makes it 4.
        p.setGlobalValue (GlobalValueType::transposeLength, (double) preset.transpose.size());
        p.setGlobalValue (GlobalValueType::transposeRate, choice (Choices::transposeRate(), preset.transposeRate));
    }

    // storeMemory is given nothing but a slot number, so the sequence has to be the current
    // pattern at that moment. Keep the two calls together and in this order.
    for (size_t slot = 0; slot < preset.memories.size(); ++slot)
    {
        apply (p, preset.memories[slot]);
        p.storeMemory ((int) slot);
    }

    // Steps count from 0 here, but the memory number is passed on as written in the table,
    // counting from 1.
    for (size_t step = 0; step < preset.chain.size(); ++step)
    {
        p.setChainStepMemory ((int) step, preset.chain[step].memory);
        p.setChainStepRepeats ((int) step, preset.chain[step].repeats);
    }

    p.setGlobalValue (GlobalValueType::memoryChainEnabled, preset.chain.empty() ? 0 : 1);

    // The pattern shown on loading; a chain replaces it with its first memory at the first beat.
    apply (p, preset.sequence);
    p.setCurrentPresetName (preset.name);

    juce::MemoryBlock state;
    // Takes the state as it stands now, so any new setting has to be made above this line to end
    // up in the preset.
    p.getPresetState (state);
    return state;
}

//==============================================================================
// GM drum notes, for the drum patterns.
constexpr int kick = 36, rim = 37, snare = 38, clap = 39, closedHat = 42, pedalHat = 44, openHat = 46, lowTom = 45, highTom = 50, cowbell = 56;

// The table of presets, in the order in which main writes them. Where a scale is given, pitches
// are written from C: a 36 in a preset with root A is the low root and sounds as an A.
std::vector<FactoryPreset> factoryPresets()
{
    std::vector<FactoryPreset> presets;

    //============================================================================== bass
    presets.push_back ({ "Bass Acid Slide",
        { "Forward", "1/16", 50, 0, {
            note (36).acc().g (0.5), note (48).slid(), note (36).g (0.3), note (39).acc().slid(),
            note (36).g (0.4), note (43).slid(), hold(), note (46).acc().slid().when ("1:2") } },
        "A", "Natural Minor", false, 36, 36, 60 });

    // Eight sixteenths fill two quarter notes, and the rests sit on stages 1 and 5, where the
    // quarters begin. The notes therefore fall between the beats.
    presets.push_back ({ "Bass Rolling Offbeat",
        { "Forward", "1/16", 54, 12, {
            rest(), note (36).g (0.45), note (36).g (0.45).vel (84), note (36).g (0.45).acc(),
            rest(), note (36).g (0.45), note (43).g (0.45).vel (88), note (39).g (0.45).acc() } },
        "F", "Natural Minor", false, 24, 36, 55 });

    // Each hold() lengthens the note on the stage before it, so the first note lasts two eighths.
    // The range starts at 34 and not at 36 because the last note goes down to 34.
    presets.push_back ({ "Bass Dub Ties",
        { "Forward", "1/8", 50, 0, {
            note (36).g (0.9).vel (110), hold(), note (36).g (0.3).vel (80), note (43).g (0.6),
            hold(), note (41).slid().g (0.8), note (39).g (0.5).vel (90), note (34).slid().g (0.7) } },
        "D", "Dorian", false, 20, 34, 55 });

    // No scale here, so the pitches sound as written and the transpose steps are plain semitones.
    // The opening 33 becomes 33, 29, 36 and 31 over four bars, and the eight sixteenths run twice
    // in each 4/4 bar.
    presets.push_back ({ "Bass Octave Progression",
        { "Forward", "1/16", 57, 10, {
            note (33).g (0.5).acc(), note (45).g (0.35), note (33).g (0.5), note (45).g (0.35).acc(),
            note (33).g (0.5), note (45).g (0.35), note (40).g (0.5), note (45).g (0.35).acc() } },
        "C", nullptr, false, 24, 33, 57, { 0, -4, 3, -2 }, "1 Bar" });

    // The 37 is a semitone above the root written as 36. Phrygian has that note, so scale quantize
    // leaves it where it is.
    presets.push_back ({ "Bass Ratchet Stomp",
        { "Forward", "1/16", 50, 0, {
            note (36).acc().g (0.6), rest(), note (36).g (0.4), note (48).g (0.3).vel (80),
            note (36).r (2).g (0.5), rest(), note (37).slid().g (0.5), note (36).r (3).g (0.6).when ("2:4") } },
        "E", "Phrygian", false, 30, 36, 55 });

    // The MOD lane on controller 74, the one synths commonly give their filter cutoff.
    presets.push_back ({ "Bass Filter Sweep",
        withModLane ({ "Forward", "1/16", 52, 6, {
            note (36).acc().g (0.5).m (20), note (36).g (0.35).m (34), note (48).slid().g (0.5).m (52), note (36).g (0.35).m (64),
            note (39).acc().g (0.5).m (78), note (36).g (0.35).m (92), note (43).slid().g (0.6).m (110), note (46).slid().g (0.6).m (127) } },
            74, true),
        "F", "Natural Minor", false, 26, 36, 58 });

    // The MOD values follow the accents: 100, 120 and 112 on the accented stages against 30, 36
    // and 28 on the short notes between them. With glide on, the slid stages ramp to their value.
    presets.push_back ({ "Bass Acid Squelch",
        withModLane ({ "Forward", "1/16", 50, 0, {
            note (36).acc().g (0.5).m (100), note (36).g (0.3).m (30), note (48).slid().acc().m (120), note (36).g (0.3).m (36),
            note (41).slid().m (84), note (36).g (0.3).m (28), note (43).acc().g (0.5).m (112), note (46).slid().when ("1:2").m (64) } },
            74, true),
        "A", "Natural Minor", false, 30, 36, 60 });

    //============================================================================== arpeggios
    presets.push_back ({ "Arp Minor Up Down",
        { "Ping-Pong", "1/16", 50, 8, {
            note (48).acc(), note (51), note (55), note (60), note (63), note (67), note (72).acc() } },
        "A", "Natural Minor", false, 16, 48, 72 });

    // The `true` after the scale switches "ACC SCALE" on. It is set here and in "Generative Scale
    // Climber", the two presets whose stages use climb.
    presets.push_back ({ "Arp Dorian Climb",
        { "Forward", "1/16", 52, 0, {
            note (48).acc().g (0.6), note (51).g (0.5), note (55).g (0.5).climb (1, 4), note (57).g (0.5),
            note (60).g (0.6).climb (2, 4), note (55).g (0.5), note (51).g (0.5).climb (-1, 3), note (53).g (0.5) } },
        "D", "Dorian", true, 18, 50, 74 });

    // Six stages at a triplet rate, three to a quarter note, so the pattern lasts two quarters.
    // The two unused stages are left out by the main length.
    presets.push_back ({ "Arp Pentatonic Triplets",
        { "Forward", "1/8T", 50, 14, {
            note (48).acc(), note (51), note (53), note (55), note (58), note (60).g (0.5) } },
        "E", "Minor Pentatonic", false, 18, 52, 76 });

    // The stages are written from 72 down to 48, but the direction is "Backward", so the line
    // rises.
    presets.push_back ({ "Arp Harmonic Minor Run",
        { "Backward", "1/16", 50, 0, {
            note (72).acc().g (0.7), note (71).g (0.5), note (67).g (0.5), note (63).g (0.5),
            note (62).g (0.5), note (59).g (0.5), note (55).g (0.5), note (48).acc().g (0.6) } },
        "C", "Harmonic Minor", false, 16, 48, 76 });

    // The 66 and the 78 are the raised fourth above a root written as C, the note that sets Lydian
    // apart from major. In another scale they would be moved by scale quantize.
    presets.push_back ({ "Arp Lydian Sparkle",
        { "Forward", "1/16", 50, 18, {
            note (60).acc(), note (67), note (71).chance (0.7), note (74), note (78).chance (0.6).g (0.4),
            note (76), note (71).chance (0.8), note (66).g (0.9) } },
        "F", "Lydian", false, 15, 60, 84 });

    // MOD rises with the pitch, from 24 at note 48 to 124 at note 72, and falls again on the way
    // back of the ping-pong. Glide is off, and no stage slides.
    presets.push_back ({ "Arp Filter Opening",
        withModLane ({ "Ping-Pong", "1/16", 50, 8, {
            note (48).acc().m (24), note (51).m (40), note (55).m (56), note (60).m (72),
            note (63).m (88), note (67).m (104), note (72).acc().m (124) } },
            74, false),
        "C", "Natural Minor", false, 16, 48, 72 });

    //============================================================================== drums and stabs
    presets.push_back ({ "Drums Four On The Floor",
        { "Forward", "1/16", 54, 16, {
            note (kick).vel (118).g (0.4), note (closedHat).vel (60).g (0.2), note (openHat).vel (90).g (0.4), note (closedHat).vel (70).g (0.2),
            note (kick).vel (118).g (0.4), note (closedHat).vel (60).g (0.2), note (openHat).vel (90).g (0.4), note (closedHat).r (3).vel (64).g (0.3) } },
        "C", nullptr, false, 20, 36, 46 });

    // Drum patterns name no scale, because adding a root or moving pitches into a scale would turn
    // one drum into another. Their RANDOM range runs from the kick on 36 up to a drum of the kit.
    presets.push_back ({ "Drums Broken Beat",
        { "Forward", "1/16", 58, 20, {
            note (kick).vel (120).g (0.3), note (closedHat).vel (58).g (0.2), note (snare).vel (108).g (0.3).when ("1:2"),
            note (kick).vel (96).g (0.3), note (closedHat).vel (64).g (0.2).chance (0.75), note (clap).vel (110).g (0.3),
            note (closedHat).vel (54).g (0.2), note (snare).r (2).vel (80).g (0.4).when ("4:4") } },
        "C", nullptr, false, 20, 36, 46 });

    // Four stages are skipped and take no time. The others have 1, 1, 2 and 1 pulses, so a round
    // lasts five sixteenths against the four of a beat and meets the beat again after 20. The
    // skipped stages still count in the main length of 8, ready to be switched in.
    presets.push_back ({ "Drums Five Over Four",
        { "Forward", "1/16", 50, 12, {
            note (rim).vel (112).g (0.2).acc(), note (closedHat).vel (60).g (0.2), note (lowTom).vel (90).g (0.3).p (2),
            note (cowbell).vel (80).g (0.2).skipped(), note (closedHat).vel (66).g (0.2), note (highTom).vel (84).g (0.3).skipped(),
            note (cowbell).vel (76).g (0.2).skipped(), note (kick).vel (110).g (0.3).skipped() } },
        "C", nullptr, false, 30, 36, 56 });

    // The stabs are pitched notes, so transposing makes sense here: a 60 sounds as 60, 60, 58 and
    // 63. With two bars to a step the round takes eight bars.
    presets.push_back ({ "Drums Techno Stabs",
        { "Forward", "1/16", 50, 6, {
            rest(), rest(), note (60).g (0.25).acc(), rest(),
            rest(), note (60).g (0.2).vel (84), note (60).g (0.25).acc(), note (63).r (4).g (0.5).vel (72).when ("1:4") } },
        "C", nullptr, false, 27, 48, 72, { 0, 0, -2, 3 }, "2 Bars" });

    // The range ends at 50, not at 46 as in other drum patterns, so that it takes in the high tom
    // on 50.
    presets.push_back ({ "Drums Ratchet Rolls",
        { "Forward", "1/16", 50, 10, {
            note (kick).vel (120).g (0.4), note (pedalHat).vel (50).g (0.2), note (closedHat).r (2).vel (70).g (0.4), note (snare).vel (104).g (0.3),
            note (kick).vel (110).g (0.4), note (closedHat).r (3).vel (60).g (0.4), note (highTom).r (2).vel (90).g (0.4).when ("1:2"), note (snare).r (4).vel (96).g (0.5) } },
        "C", nullptr, false, 20, 36, 50 });

    // The louder the drum, the higher its MOD value, from 36 on the soft hats to 112 and more on
    // the accented kick and snare.
    presets.push_back ({ "Drums Accent Brightness",
        withModLane ({ "Forward", "1/16", 56, 12, {
            note (kick).vel (120).g (0.4).acc().m (112), note (closedHat).vel (58).g (0.2).m (36), note (closedHat).vel (70).g (0.2).m (52), note (snare).vel (104).g (0.3).acc().m (120),
            note (kick).vel (110).g (0.4).m (96), note (closedHat).vel (58).g (0.2).m (36), note (openHat).vel (86).g (0.4).m (80), note (snare).r (2).vel (92).g (0.4).m (127) } },
            74, false),
        "C", nullptr, false, 22, 36, 46 });

    //============================================================================== generative
    presets.push_back ({ "Generative Random Pentatonic",
        { "Random", "1/16", 56, 24, {
            note (60).acc(), note (63).chance (0.8), note (65).chance (0.6), note (67),
            note (70).chance (0.7), note (72).chance (0.5), note (75).chance (0.4).g (0.4), note (55).g (0.9) } },
        "E", "Minor Pentatonic", false, 18, 55, 79 });

    // The pitches rise from stage to stage by at most four semitones, so a move to a neighbouring
    // stage is a small step in the melody.
    presets.push_back ({ "Generative Walker Dorian",
        { "Walker", "1/8", 50, 16, {
            note (48).g (0.9), note (50).slid(), note (51).chance (0.8), note (55).slid(),
            note (57).chance (0.9), note (58).slid().chance (0.7), note (62), note (63).chance (0.6).slid() } },
        "G", "Dorian", false, 14, 48, 67 });

    presets.push_back ({ "Generative Changing Cycles",
        { "Forward", "1/16", 50, 10, {
            note (60).acc(), note (63), note (67), note (70).when ("1:2"),
            note (72).when ("2:4"), note (74).when ("3:4"), note (75).when ("4:4").r (2), note (65).when ("2:3") } },
        "C", "Natural Minor", false, 20, 55, 79 });

    presets.push_back ({ "Generative Scale Climber",
        { "Forward", "1/16", 50, 12, {
            note (48).acc().g (0.5), note (52).climb (1, 7), note (55).climb (2, 4), note (48).g (0.5),
            note (59).climb (1, 5), note (55).climb (-1, 3), note (60).climb (3, 3), note (52).climb (1, 8) } },
        "C", "Major", true, 16, 48, 72 });

    // The chances add up to 2.5. If the eight stages come up equally often, about 2.5 of every
    // eight visits sound and the rest stay silent.
    presets.push_back ({ "Generative Rain Drops",
        { "Random", "1/16", 50, 30, {
            note (60).chance (0.35).g (0.3), note (64).chance (0.25).g (0.3), note (67).chance (0.4).g (0.3), note (69).chance (0.2).g (0.3),
            note (72).chance (0.3).g (0.3), note (76).chance (0.2).g (0.2), note (62).chance (0.3).g (0.3), note (55).chance (0.5).g (0.4) } },
        "A", "Major Pentatonic", false, 10, 55, 79 });

    // The lowest note, 31, sets the lower end of the range.
    presets.push_back ({ "Generative Walker Bass",
        { "Walker", "1/16", 54, 14, {
            note (36).acc().g (0.6), note (39).slid().g (0.5), note (41).g (0.4), note (43).chance (0.8).g (0.5),
            note (46).slid().g (0.5), note (48).acc().g (0.4), note (34).slid().g (0.6), note (31).chance (0.7).g (0.5) } },
        "B", "Natural Minor", false, 28, 31, 55 });

    //============================================================================== chains (song forms)
    {
        // The parts of a song are named once and used twice: the first is both the pattern shown
        // on loading and memory M1.
        const Sequence verse { "Forward", "1/16", 52, 10, {
            note (36).acc().g (0.5), note (36).g (0.4), note (48).slid(), note (36).g (0.4),
            note (39).g (0.5), note (36).g (0.4), note (43).slid(), note (41).g (0.5) } };
        const Sequence chorus { "Forward", "1/16", 52, 10, {
            note (32).acc().g (0.5), note (32).g (0.4), note (44).slid(), note (32).g (0.4),
            note (34).acc().g (0.5), note (34).g (0.4), note (46).slid(), note (31).g (0.6) } };
        // Pairs of a note and a hold: at 1/8 each note lasts a quarter, and the part fills one 4/4
        // bar.
        const Sequence bridge { "Forward", "1/8", 50, 6, {
            note (41).g (0.9), hold(), note (39).g (0.9), hold(), note (38).g (0.9), hold(), note (43).slid().g (0.9), hold() } };
        // The ratchets grow from 2 to 3 to 4. Together with the single last note that makes 19
        // hits in half a bar.
        const Sequence fill { "Forward", "1/16", 50, 0, {
            note (48).r (2).acc(), note (46).r (2), note (43).r (2), note (41).r (2),
            note (39).r (3), note (38).r (3), note (36).r (4).acc(), note (43).slid() } };

        // The empty list and "1 Bar" stand in for the transpose members so that memories and chain
        // can follow. The chain numbers refer to the list of memories: 1 is verse, 2 chorus, 3
        // bridge and 4 fill. Changing the order of that list changes the song.
        presets.push_back ({ "Chain Verse Chorus Bass", verse,
            "A", "Natural Minor", false, 26, 29, 57, {}, "1 Bar",
            { verse, chorus, bridge, fill },
            { { 1, 4 }, { 2, 4 }, { 1, 4 }, { 2, 2 }, { 4, 2 }, { 3, 2 }, { 2, 4 }, { 4, 2 } } });
    }

    {
        const Sequence intro { "Forward", "1/16", 50, 8, {
            note (kick).vel (120).g (0.4), rest(), note (pedalHat).vel (44).g (0.2), rest(),
            note (kick).vel (120).g (0.4), rest(), note (pedalHat).vel (52).g (0.2), note (pedalHat).vel (36).g (0.2).chance (0.5) } };
        const Sequence groove { "Forward", "1/16", 54, 14, {
            note (kick).vel (120).g (0.4), note (closedHat).vel (56).g (0.2), note (openHat).vel (88).g (0.4), note (closedHat).vel (64).g (0.2),
            note (kick).vel (120).g (0.4), note (closedHat).vel (56).g (0.2), note (openHat).vel (88).g (0.4), note (clap).vel (100).g (0.3) } };
        // A snare roll that gets denser and louder: ratchets of 1, 1, 2, 2, 3, 3, 4 and 4 make 20
        // hits, while the velocity climbs by 8 a stage and ends at 127, the highest that MIDI has.
        const Sequence build { "Forward", "1/16", 50, 10, {
            note (snare).vel (70).g (0.3), note (snare).vel (78).g (0.3), note (snare).r (2).vel (86).g (0.4), note (snare).r (2).vel (94).g (0.4),
            note (snare).r (3).vel (102).g (0.4), note (snare).r (3).vel (110).g (0.4), note (snare).r (4).vel (118).g (0.5), note (snare).r (4).vel (127).g (0.5) } };
        const Sequence breakdown { "Forward", "1/16", 50, 20, {
            rest(), note (closedHat).vel (50).g (0.2), note (rim).vel (80).g (0.2).chance (0.6), note (closedHat).vel (58).g (0.2),
            rest(), note (closedHat).vel (50).g (0.2), note (rim).vel (70).g (0.2).when ("1:2"), note (openHat).vel (76).g (0.4) } };

        // Memory 2 stands in two steps running, 8 repeats each, to hold the groove for 16. The
        // repeats add up to 48; counted as passes of half a bar they make 24 bars.
        presets.push_back ({ "Chain Techno Build", intro,
            "C", nullptr, false, 20, 36, 46, {}, "1 Bar",
            { intro, groove, build, breakdown },
            { { 1, 8 }, { 2, 8 }, { 4, 8 }, { 3, 2 }, { 2, 8 }, { 2, 8 }, { 4, 4 }, { 3, 2 } } });
    }

    {
        const Sequence rise { "Forward", "1/16", 50, 12, {
            note (48).acc(), note (51), note (55), note (58), note (60), note (58), note (55), note (51) } };
        const Sequence turn { "Ping-Pong", "1/16", 50, 12, {
            note (46).acc(), note (50), note (53), note (58), note (62) } };
        // Six triplet sixteenths last one quarter note, so this memory is much shorter than the
        // others.
        const Sequence sky { "Forward", "1/16T", 50, 16, {
            note (60).acc(), note (63), note (67), note (72), note (75), note (79) } };
        const Sequence ground { "Forward", "1/8", 50, 8, {
            note (44).g (0.9), note (48), note (51), note (55), note (43).g (0.9), note (46), note (50), note (55).slid() } };
        // The hold on the last stage carries the low 48 on to the end of the part.
        const Sequence outro { "Forward", "1/16", 50, 12, {
            note (72).acc(), note (67), note (63), note (60), note (55), note (51), note (48).g (0.95), hold() } };

        // The range reaches up to 79 for the highest note of sky. It does not limit the written
        // notes: ground goes below 48.
        presets.push_back ({ "Chain Arp Journey", rise,
            "D", "Natural Minor", false, 16, 48, 79, {}, "1 Bar",
            { rise, turn, sky, ground, outro },
            { { 1, 4 }, { 2, 4 }, { 1, 4 }, { 3, 3 }, { 4, 2 }, { 3, 3 }, { 4, 2 }, { 5, 2 } } });
    }

    {
        const Sequence a { "Forward", "1/8", 50, 10, {
            note (60).acc().g (0.6), note (63), note (67).g (0.5), note (65),
            note (63).g (0.9), hold(), note (62), note (59).g (0.6) } };
        const Sequence b { "Forward", "1/8", 50, 10, {
            note (60).acc().g (0.6), note (63), note (67).g (0.5), note (71),
            note (72).g (0.9), hold(), note (71).slid(), note (67).g (0.6) } };
        const Sequence c { "Forward", "1/8", 52, 14, {
            note (68).acc(), note (67), note (65), note (63),
            note (65).g (0.9), hold(), note (63).slid(), note (62) } };
        // The melody comes to rest on the root: the 60 is held over the next two stages and lasts
        // almost three eighths, then a rest fills the bar.
        const Sequence ending { "Forward", "1/8", 50, 6, {
            note (67).g (0.6), note (63).g (0.6), note (62).g (0.6), note (59).g (0.6),
            note (60).g (0.95), hold(), hold(), rest() } };

        // Played out, the memories come in the order 1, 2, 1, 2, 3, 3, 1, 4. Each has eight stages
        // at 1/8, so the form takes eight bars, a repeat being one pass.
        presets.push_back ({ "Chain AABA Melody", a,
            "G", "Harmonic Minor", false, 18, 55, 79, {}, "1 Bar",
            { a, b, c, ending },
            { { 1, 1 }, { 2, 1 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 1, 1 }, { 4, 1 } } });
    }

    return presets;
}
} // namespace

// Writes one file per preset and stops at the first failure with exit code 1; files written before
// that stay. Paths of written files go to the standard output, messages about failures to the
// error output.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Usage: quorva-factory-presets FOLDER\n"
                     "Writes the factory presets into FOLDER (the project's assets/presets), replacing files of the same names.\n";
        return 1;
    }

    // Sets up JUCE's message handling before the first processor is made and has to outlive them
    // all, so it stays at the top of main.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        std::cerr << "quorva-factory-presets: cannot make the folder " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& preset : factoryPresets())
    {
        // The preset's name is also its file name, so it may hold nothing that a file name cannot.
        // After a preset is renamed, the file of the old name stays in the folder until someone
        // removes it.
        const auto file = folder.getChildFile (juce::String (preset.name) + ".quorvapreset");
        const auto state = presetState (preset);

        // JUCE writes to a temporary file and then swaps it in, so a write that fails part of the
        // way leaves the earlier preset whole.
        if (! file.replaceWithData (state.getData(), state.getSize()))
        {
            std::cerr << "quorva-factory-presets: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
