#pragma once

#include "PatternModel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace quorva
{
/** One memory slot as an edit sees it: its text, the pattern it plays, and whether it plays. */
struct MemorySlotContent
{
    juce::String text;
    Pattern pattern {};
    bool playable = false;

    bool operator== (const MemorySlotContent& other) const noexcept
    {
        return playable == other.playable && text == other.text && pattern == other.pattern;
    }
};

/** Everything an edit in the editor may change: the model, the memory slots, the preset name. */
struct EditSnapshot
{
    ModelValues values;
    MemorySlotContent slots[numMemorySlots];
    juce::String presetName;
    bool presetEdited = false;
};

/** One undoable edit: the values it changed, each with its value before and after. */
struct EditStep
{
    struct FieldChange
    {
        int32_t field;
        double before, after;
    };

    struct SlotChange
    {
        int slot;
        MemorySlotContent before, after;
    };

    juce::String name;
    std::vector<FieldChange> fields;
    std::vector<SlotChange> slots;
    std::optional<std::pair<juce::String, juce::String>> presetName;
    /** The preset's edited mark before and after, when the step knows it; a step that changes
        nothing but the mark is no step. */
    std::optional<std::pair<bool, bool>> presetEdited;

    bool isEmpty() const noexcept   { return fields.empty() && slots.empty() && ! presetName.has_value(); }
    /** Heap and object bytes; a text shared with another step is counted each time. */
    size_t memoryUsage() const noexcept;
};

/** The steps of the editor's edits, oldest first, and the steps undone since the last edit.
    Message thread only.

    A bulk edit is recorded whole from two snapshots. Values written one by one by the editor's
    controls gather into an open step: everything written during a gesture (a mouse drag), or
    else consecutive writes of the same values that follow each other within `quietMilliseconds`
    (a wheel burst, keys held down). A switch's click is a step of its own. The open step is
    closed by the end of its gesture, by another edit, or by an undo or redo. */
class EditHistory
{
public:
    static constexpr int capacity = 200;
    static constexpr uint32_t quietMilliseconds = 500;

    using Clock = std::function<uint32_t()>;
    explicit EditHistory (Clock clock = [] { return juce::Time::getMillisecondCounter(); });

    /** Records a bulk edit; an edit that changed nothing is no step. */
    void recordStep (const juce::String& name, const EditSnapshot& before, const EditSnapshot& after);

    /** Records what one call of a control's setter wrote. */
    void recordWrites (const std::vector<EditStep::FieldChange>& writes);
    void beginGesture();
    void endGesture();

    bool canUndo() const noexcept;
    bool canRedo() const noexcept;
    juce::String nextUndoName() const;
    juce::String nextRedoName() const;

    /** The step to write back (its before values), moved to the redo steps; nullptr for none. */
    const EditStep* takeUndo();
    /** The step to write again (its after values), moved back to the undo steps; nullptr for none. */
    const EditStep* takeRedo();

    void clear();
    int numUndoSteps() const noexcept       { return std::min (capacity, (int) undoSteps.size() + (openHasChanges() ? 1 : 0)); }
    size_t memoryUsage() const noexcept;

private:
    void closeOpenStep();
    void push (EditStep&& step);
    bool openHasChanges() const noexcept;
    bool mayJoinOpenStep (const std::vector<EditStep::FieldChange>& writes) const;

    Clock clock;
    std::deque<EditStep> undoSteps, redoSteps;
    std::optional<EditStep> open;
    bool openIsGesture = false;
    uint32_t lastWriteTime = 0;
};

/** The step from one snapshot to another, with every value that differs. */
EditStep diffSnapshots (const juce::String& name, const EditSnapshot& before, const EditSnapshot& after);
} // namespace quorva
