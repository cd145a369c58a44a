/*
 * Keeps the undo and redo stacks and decides which changes share an undo step. record first pulls
 * in waiting attribute writes from stash, then joins the newest entry or pushes a new one. The
 * take methods hand an entry over to the caller, and the push methods put one on a stack without
 * any grouping.
 */
#include "editor/core/undo_history.h"

#include <QElapsedTimer>

namespace ltt::editor {

namespace {

// Gives 0 for an empty list, for edits of two nodes or for a step of another kind; 0 never joins
// automatically.
NodeId typingNodeOf(const std::vector<Step>& steps)
{
    NodeId node = 0;
    for (const Step& step : steps) {
        if (step.kind != Step::Kind::editText || (node != 0 && node != step.target))
            return 0;
        node = step.target;
    }
    return node;
}

qint64 monotonicNow()
{
    // Shared by all histories and started at the first call; only differences between readings
    // matter.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

UndoHistory::UndoHistory() : m_clock(monotonicNow) {}

void UndoHistory::record(std::vector<Step> steps, const std::optional<Selection>& before,
                         const std::optional<Selection>& after, HistoryGrouping grouping)
{
    // Comes before typingNodeOf, so absorbed attribute writes make the change count as something
    // other than typing.
    absorbStashed(steps);
    if (steps.empty())
        return;
    // The redo entries continue from a state that this change has replaced.
    m_redo.clear();
    const qint64 now = m_clock();
    const NodeId typing = typingNodeOf(steps);
    bool join = false;
    if (!m_undo.empty()) {
        const HistoryEntry& top = m_undo.back();
        // With the interval at 500 and the last change at 1000, typing at 1499 joins and at 1500
        // does not. Each join renews lastChange, so steady typing stays one entry, while a caret
        // moved in between breaks it.
        if (grouping == HistoryGrouping::mergeWithPrevious)
            join = true;
        else if (grouping == HistoryGrouping::automatic)
            join = typing != 0 && top.typingNode == typing && now - top.lastChange < m_interval
                && before == top.selectionAfter;
    }
    // selectionBefore is left alone, so it still describes the start of the whole group.
    if (join) {
        HistoryEntry& top = m_undo.back();
        for (Step& step : steps)
            top.steps.push_back(std::move(step));
        top.selectionAfter = after;
        top.lastChange = now;
        if (top.typingNode != typing)
            top.typingNode = 0;
        return;
    }
    HistoryEntry entry;
    entry.steps = std::move(steps);
    entry.selectionBefore = before;
    entry.selectionAfter = after;
    entry.lastChange = now;
    entry.typingNode = typing;
    m_undo.push_back(std::move(entry));
    while (int(m_undo.size()) > m_limit)
        m_undo.pop_front();
}

// Only attribute writes are kept; steps of other kinds are dropped.
void UndoHistory::stash(std::vector<Step> steps)
{
    for (Step& step : steps) {
        if (step.kind != Step::Kind::setAttributes)
            continue;
        auto it = m_stashed.find(step.target);
        if (it == m_stashed.end()) {
            const NodeId target = step.target;
            m_stashed.emplace(target, std::move(step));
            continue;
        }
        // One write per key: the value before the first stashed write, the value after the last.
        for (AttributeWrite& write : step.writes) {
            // Writes of 1 to 2 and then 2 to 3 end up as 1 to 3.
            auto known = std::find_if(it->second.writes.begin(), it->second.writes.end(),
                                      [&](const AttributeWrite& w) { return w.key == write.key; });
            if (known == it->second.writes.end())
                it->second.writes.push_back(std::move(write));
            else
                known->after = std::move(write.after);
        }
    }
}

void UndoHistory::absorbStashed(std::vector<Step>& steps)
{
    if (m_stashed.empty())
        return;
    std::vector<Step> earlier;
    for (const Step& step : steps) {
        std::vector<NodeId> touched = step.touchedNodes();
        // Nodes below a removed one may have waiting writes too, so the whole subtree is searched.
        if (step.kind == Step::Kind::removeNodes) {
            for (const NodePtr& node : step.held) {
                std::vector<const Node*> stack{node.get()};
                while (!stack.empty()) {
                    const Node* n = stack.back();
                    stack.pop_back();
                    touched.push_back(n->id());
                    for (const NodePtr& child : n->children())
                        stack.push_back(child.get());
                }
            }
        }
        for (NodeId id : touched) {
            auto it = m_stashed.find(id);
            if (it != m_stashed.end()) {
                earlier.push_back(std::move(it->second));
                // Erased once taken, so a write enters one entry only, even if its node is touched
                // twice.
                m_stashed.erase(it);
            }
        }
    }
    if (earlier.empty())
        return;
    // The stashed writes happened first, so they go in front of the new steps.
    for (Step& step : steps)
        earlier.push_back(std::move(step));
    steps = std::move(earlier);
}

std::unique_ptr<HistoryEntry> UndoHistory::takeUndo()
{
    if (m_undo.empty())
        return nullptr;
    auto entry = std::make_unique<HistoryEntry>(std::move(m_undo.back()));
    m_undo.pop_back();
    return entry;
}

std::unique_ptr<HistoryEntry> UndoHistory::takeRedo()
{
    if (m_redo.empty())
        return nullptr;
    auto entry = std::make_unique<HistoryEntry>(std::move(m_redo.back()));
    m_redo.pop_back();
    return entry;
}

// Unlike record, this keeps the redo stack, so further redos remain possible.
void UndoHistory::pushUndo(HistoryEntry entry)
{
    entry.typingNode = 0;  // a redone step never joins the typing that follows
    m_undo.push_back(std::move(entry));
}

void UndoHistory::pushRedo(HistoryEntry entry)
{
    m_redo.push_back(std::move(entry));
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    // Otherwise the next recorded change could absorb writes from before the clearing.
    m_stashed.clear();
}

} // namespace ltt::editor
