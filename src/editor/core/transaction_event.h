#pragma once

#include "editor/core/node.h"
#include "editor/core/position_map.h"
#include "editor/core/selection.h"

#include <QMetaType>
#include <QSet>

#include <optional>
#include <vector>

namespace ltt::editor {

// Which nodes a change touched, by id, each listed once.
struct DocumentChange {
    std::vector<NodeId> updatedNodes;     // text, attributes or type changed
    std::vector<NodeId> insertedNodes;    // roots of subtrees that came into the document
    std::vector<NodeId> removedNodes;     // roots of subtrees that left it
    std::vector<NodeId> reorderedParents; // nodes whose list of children changed
    std::vector<NodeId> movedNodes;       // roots of subtrees that changed place, ids kept

    [[nodiscard]] bool isEmpty() const
    {
        return updatedNodes.empty() && insertedNodes.empty() && removedNodes.empty() && reorderedParents.empty()
            && movedNodes.empty();
    }
    [[nodiscard]] bool updated(NodeId id) const;
    [[nodiscard]] bool inserted(NodeId id) const;
    [[nodiscard]] bool removed(NodeId id) const;
    [[nodiscard]] bool moved(NodeId id) const;

    void addUpdated(NodeId id);
    void addInserted(NodeId id);
    void addRemoved(NodeId id);
    void addReordered(NodeId id);
    void addMoved(NodeId id);

private:
    QSet<NodeId> m_updated;
    QSet<NodeId> m_inserted;
    QSet<NodeId> m_removed;
    QSet<NodeId> m_reordered;
    QSet<NodeId> m_moved;
};

enum class ChangeOrigin { apply, undo, redo };

// What the editor state announces after each applied transaction, undo and redo.
struct TransactionEvent {
    ChangeOrigin origin = ChangeOrigin::apply;
    // False only for a transaction that set the selection and nothing else: such a transaction
    // is not saved and adds nothing to the history. An update without any new value is a change.
    bool documentChanged = false;
    bool recordedInHistory = false;
    DocumentChange change;
    PositionMap map;
    std::optional<Selection> selectionBefore;
    std::optional<Selection> selectionAfter;
    quint64 documentVersion = 0;
};

} // namespace ltt::editor

Q_DECLARE_METATYPE(ltt::editor::TransactionEvent)
