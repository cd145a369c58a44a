/*
 * Records touched node ids in pairs of a public list and a private set: the list keeps the order
 * of first mention, the set answers the lookups, and both agree only while ids enter through the
 * add methods.
 */
#include "editor/core/transaction_event.h"

namespace ltt::editor {

bool DocumentChange::updated(NodeId id) const { return m_updated.contains(id); }
bool DocumentChange::inserted(NodeId id) const { return m_inserted.contains(id); }
bool DocumentChange::removed(NodeId id) const { return m_removed.contains(id); }
bool DocumentChange::moved(NodeId id) const { return m_moved.contains(id); }

namespace {
// Adding 7, 3 and 7 again leaves the list as 7, 3.
void add(std::vector<NodeId>& list, QSet<NodeId>& seen, NodeId id)
{
    if (!seen.contains(id)) {
        seen.insert(id);
        list.push_back(id);
    }
}
} // namespace

void DocumentChange::addUpdated(NodeId id) { add(updatedNodes, m_updated, id); }
void DocumentChange::addInserted(NodeId id) { add(insertedNodes, m_inserted, id); }
void DocumentChange::addRemoved(NodeId id) { add(removedNodes, m_removed, id); }
void DocumentChange::addReordered(NodeId id) { add(reorderedParents, m_reordered, id); }
void DocumentChange::addMoved(NodeId id) { add(movedNodes, m_moved, id); }

} // namespace ltt::editor
