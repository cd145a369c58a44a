#pragma once

// The undo and redo stacks of an editor state. Internal to the editor core.

#include "editor/core/selection.h"
#include "editor/core/step.h"
#include "editor/core/transaction.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ltt::editor {

struct HistoryEntry {
    std::vector<Step> steps;
    std::optional<Selection> selectionBefore;
    std::optional<Selection> selectionAfter;
    qint64 lastChange = 0;  // milliseconds of the monotonic clock
    NodeId typingNode = 0;  // the one node all steps edited the text of, else 0
};

class UndoHistory {
public:
    UndoHistory();

    void setGroupingInterval(int milliseconds) { m_interval = milliseconds; }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void setLimit(int entries) { m_limit = std::max(1, entries); }

    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
    [[nodiscard]] int undoDepth() const { return int(m_undo.size()); }
    [[nodiscard]] int redoDepth() const { return int(m_redo.size()); }

    // A recorded change; the steps' held nodes (removed ones) move into the history.
    void record(std::vector<Step> steps, const std::optional<Selection>& before, const std::optional<Selection>& after,
                HistoryGrouping grouping);
    // A change that stays out of the history: its attribute writes wait for the next recorded
    // change of the same node.
    void stash(std::vector<Step> steps);

    std::unique_ptr<HistoryEntry> takeUndo();
    std::unique_ptr<HistoryEntry> takeRedo();
    void pushUndo(HistoryEntry entry);
    void pushRedo(HistoryEntry entry);
    void clear();

private:
    void absorbStashed(std::vector<Step>& steps);

    std::deque<HistoryEntry> m_undo;
    std::vector<HistoryEntry> m_redo;
    std::unordered_map<NodeId, Step> m_stashed;
    std::function<qint64()> m_clock;
    int m_interval = 500;
    int m_limit = 1000;
};

} // namespace ltt::editor
