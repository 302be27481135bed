/*
 * Records edits as steps and moves them between an undo and a redo deque; writing a step's values
 * back to the model is left to the caller. Bulk edits are diffed from two snapshots and pushed at
 * once, while single writes gather in `open` until closeOpenStep drops the ones that cancel out
 * and pushes the rest. Recording a bulk edit, beginning a gesture, undoing and redoing each close
 * the open step first, so steps stay in the order they were made.
 */
#include "EditHistory.h"
#include "ModelFields.h"

#include <algorithm>
#include <set>

namespace quorva
{
namespace
{
    /** Moves the latest step of `from` onto `to`; the step, or null when `from` is empty. */
    const EditStep* moveLatestStep (std::deque<EditStep>& from, std::deque<EditStep>& to)
    {
        if (from.empty())
            return nullptr;

        // Moving a step leaves the total of both deques unchanged, so redoing cannot exceed the
        // capacity that push enforces. The returned pointer refers to the step inside `to` and
        // lasts only until that step is moved on, dropped or cleared.
        to.push_back (std::move (from.back()));
        from.pop_back();
        return &to.back();
    }

    size_t textBytes (const juce::String& text) noexcept
    {
        // Counts the terminating zero and an allowance of two size_t: four ASCII letters take 4 +
        // 1 + 16 = 21 bytes where size_t has 8.
        return text.isEmpty() ? 0 : text.getNumBytesAsUTF8() + 1 + 2 * sizeof (size_t);
    }
} // namespace

namespace
{
    template <typename Visitor>
    void forEachSlotText (const EditStep& step, Visitor&& visit)
    {
        for (const auto& change : step.slots)
        {
            visit (change.before.text);
            visit (change.after.text);
        }
    }
} // namespace

size_t EditStep::memoryUsage() const noexcept
{
    // Capacity is counted rather than size, because reserved but unused elements occupy the heap
    // too.
    size_t bytes = sizeof (EditStep) + textBytes (name)
                 + fields.capacity() * sizeof (FieldChange) + slots.capacity() * sizeof (SlotChange);

    forEachSlotText (*this, [&] (const juce::String& text) { bytes += textBytes (text); });

    if (presetName.has_value())
        bytes += textBytes (presetName->first) + textBytes (presetName->second);

    return bytes;
}

EditStep diffSnapshots (const juce::String& name, const EditSnapshot& before, const EditSnapshot& after)
{
    EditStep step;
    step.name = name;

    for (int number = 0; number < numModelFields; ++number)
    {
        const auto from = readModelField (before.values, number);
        const auto to = readModelField (after.values, number);

        if (from != to)
            step.fields.push_back ({ number, from, to });
    }

    for (int slot = 0; slot < numMemorySlots; ++slot)
        if (! (before.slots[slot] == after.slots[slot]))
            step.slots.push_back ({ slot, before.slots[slot], after.slots[slot] });

    if (before.presetName != after.presetName)
        step.presetName.emplace (before.presetName, after.presetName);

    // Always set, even when the mark did not change; isEmpty ignores it.
    step.presetEdited.emplace (before.presetEdited, after.presetEdited);

    step.fields.shrink_to_fit();
    step.slots.shrink_to_fit();
    return step;
}

//==============================================================================
EditHistory::EditHistory (Clock c) : clock (std::move (c)) {}

void EditHistory::recordStep (const juce::String& name, const EditSnapshot& before, const EditSnapshot& after)
{
    // Pending writes came before this edit, so they must be pushed before it.
    closeOpenStep();
    push (diffSnapshots (name, before, after));
}

bool EditHistory::mayJoinOpenStep (const std::vector<EditStep::FieldChange>& writes) const
{
    if (! open.has_value())
        return false;

    if (openIsGesture)
        return true;

    // The unsigned difference survives the counter's wrap: from 4294967290 to 10 is 16 ms. A gap
    // of exactly 500 ms still joins.
    if (clock() - lastWriteTime > quietMilliseconds)
        return false;

    // Outside a gesture only repeated writes of the same values join: a wheel burst on one knob.
    return std::all_of (writes.begin(), writes.end(), [this] (const EditStep::FieldChange& write)
    {
        return ! isSwitchField (write.field)
            && std::any_of (open->fields.begin(), open->fields.end(), [&] (const auto& held) { return held.field == write.field; });
    });
}

void EditHistory::recordWrites (const std::vector<EditStep::FieldChange>& writes)
{
    if (writes.empty())
        return;

    if (! mayJoinOpenStep (writes))
    {
        closeOpenStep();
        open.emplace();
        open->name = modelFieldName (writes.front().field);
    }

    // A value already held keeps its first `before` and takes the newest `after`: 10 to 12 and
    // then 12 to 15 becomes 10 to 15.
    for (const auto& write : writes)
    {
        auto held = std::find_if (open->fields.begin(), open->fields.end(), [&] (const auto& h) { return h.field == write.field; });

        if (held != open->fields.end())
            held->after = write.after;
        else
            open->fields.push_back (write);
    }

    lastWriteTime = clock();

    // Closing at once keeps a later write from joining a switch's step. During a gesture the
    // switch stays with the other values.
    if (! openIsGesture && std::any_of (writes.begin(), writes.end(), [] (const auto& w) { return isSwitchField (w.field); }))
        closeOpenStep();
}

void EditHistory::beginGesture()
{
    closeOpenStep();
    // The name stays empty here, since no value has been written yet.
    open.emplace();
    openIsGesture = true;
}

void EditHistory::endGesture()
{
    // Without a gesture this does nothing, so a wheel burst stays open.
    if (openIsGesture)
        closeOpenStep();
}

bool EditHistory::openHasChanges() const noexcept
{
    return open.has_value()
        && std::any_of (open->fields.begin(), open->fields.end(), [] (const auto& change) { return change.before != change.after; });
}

void EditHistory::closeOpenStep()
{
    if (! open.has_value())
        return;

    auto step = std::move (*open);
    open.reset();
    openIsGesture = false;

    // A value moved away and back, such as 10 to 12 to 10, is no change.
    step.fields.erase (std::remove_if (step.fields.begin(), step.fields.end(), [] (const auto& c) { return c.before == c.after; }),
                       step.fields.end());
    step.fields.shrink_to_fit();

    // A gesture is named after the first value it changed.
    if (step.name.isEmpty() && ! step.fields.empty())
        step.name = modelFieldName (step.fields.front().field);

    push (std::move (step));
}

void EditHistory::push (EditStep&& step)
{
    // Returning before the redo steps are cleared means that an edit without effect does not cost
    // the user their redo.
    if (step.isEmpty())
        return;

    redoSteps.clear();
    undoSteps.push_back (std::move (step));

    // The oldest steps are dropped first.
    while ((int) undoSteps.size() > capacity)
        undoSteps.pop_front();
}

bool EditHistory::canUndo() const noexcept
{
    return ! undoSteps.empty() || openHasChanges();
}

bool EditHistory::canRedo() const noexcept
{
    // Closing an open step with changes clears the redo steps, so none is offered while one is
    // pending.
    return ! redoSteps.empty() && ! openHasChanges();
}

juce::String EditHistory::nextUndoName() const
{
    if (openHasChanges())
        return open->name.isNotEmpty() ? open->name : modelFieldName (open->fields.front().field);

    return undoSteps.empty() ? juce::String() : undoSteps.back().name;
}

juce::String EditHistory::nextRedoName() const
{
    return canRedo() ? redoSteps.back().name : juce::String();
}

const EditStep* EditHistory::takeUndo()
{
    // Pushes pending writes first, which makes them the step that is undone.
    closeOpenStep();
    return moveLatestStep (undoSteps, redoSteps);
}

const EditStep* EditHistory::takeRedo()
{
    // If the open step holds changes, this empties the redo steps and the result is null.
    closeOpenStep();
    return moveLatestStep (redoSteps, undoSteps);
}

void EditHistory::clear()
{
    // Pending writes are discarded, not pushed.
    open.reset();
    openIsGesture = false;
    undoSteps.clear();
    redoSteps.clear();
}

size_t EditHistory::memoryUsage() const noexcept
{
    // A slot's text is shared (not copied) by the steps that hold it, before one step and after
    // the previous one: the history holds it once.
    size_t bytes = sizeof (EditHistory);
    std::set<const void*> heldTexts;

    for (const auto* steps : { &undoSteps, &redoSteps })
        for (const auto& step : *steps)
        {
            bytes += step.memoryUsage();

            forEachSlotText (step, [&] (const juce::String& text)
            {
                // step.memoryUsage has already counted this text, so each repeat of the same
                // address is taken off again.
                if (text.isNotEmpty() && ! heldTexts.insert (text.getCharPointer().getAddress()).second)
                    bytes -= textBytes (text);
            });
        }

    return bytes;
}
} // namespace quorva
