/*
 * Applies single document steps forward and backward, which is what undo and redo rest on. A step
 * carries what both directions need: a removal hands the nodes to the step, and an insertion takes
 * them from it again. The runner finds nodes by id, changes the tree or the node's content, then
 * records the effect in the change set and, where positions shift, in the position map, and raises
 * the document version. A failing step reports through `error` when one is given and returns
 * false.
 */
#include "editor/core/step.h"

namespace ltt::editor {

bool Step::isNoop() const
{
    switch (kind) {
    case Kind::insertNodes:
    case Kind::removeNodes:
        return ids.empty();
    // A move always counts as a change, even if it would end where it began.
    case Kind::moveNode:
        return false;
    case Kind::setAttributes:
        for (const AttributeWrite& write : writes) {
            // No `before` means the key was absent, so the write adds it whatever the value is.
            if (!write.before || *write.before != write.after)
                return false;
        }
        return true;
    case Kind::replaceContent:
        return before.type == after.type && before.attributes == after.attributes && before.delta == after.delta
            && before.deltaKey == after.deltaKey;
    case Kind::editText:
        return splice.isEmpty() && change.isIdentity();
    }
    return false;
}

std::vector<NodeId> Step::touchedNodes() const
{
    // The nodes that come or go are named here, not their parent, which is the step's `target`.
    if (kind == Kind::insertNodes || kind == Kind::removeNodes)
        return ids;
    return {target};
}

NodeContent StepRunner::contentOf(const Node& node)
{
    return {node.m_type, node.attributes(), node.m_delta, node.m_deltaKey};
}

bool StepRunner::forward(Step& step, QString* error)
{
    switch (step.kind) {
    case Step::Kind::insertNodes:
        return insert(step, error);
    case Step::Kind::removeNodes:
        return remove(step, error);
    case Step::Kind::moveNode:
        return move(step, false, error);
    case Step::Kind::setAttributes:
        return writeAttributes(step, false, error);
    case Step::Kind::replaceContent:
        return replaceContent(step, false, error);
    case Step::Kind::editText:
        return editText(step, false, error);
    }
    return false;
}

// Insertion and removal are each other's reverse and pass the nodes through `step.held`, so a step
// has to be run in alternating directions.
bool StepRunner::backward(Step& step, QString* error)
{
    switch (step.kind) {
    case Step::Kind::insertNodes:
        return remove(step, error);
    case Step::Kind::removeNodes:
        return insert(step, error);
    case Step::Kind::moveNode:
        return move(step, true, error);
    case Step::Kind::setAttributes:
        return writeAttributes(step, true, error);
    case Step::Kind::replaceContent:
        return replaceContent(step, true, error);
    case Step::Kind::editText:
        return editText(step, true, error);
    }
    return false;
}

Node* StepRunner::nodeFor(NodeId id, QString* error, const char* what)
{
    Node* node = m_document.nodeById(id);
    if (!node && error)
        *error = QStringLiteral("the %1 is not in the document").arg(QLatin1String(what));
    return node;
}

bool StepRunner::insert(Step& step, QString* error)
{
    Node* parent = nodeFor(step.target, error, "parent of the inserted nodes");
    if (!parent)
        return false;
    // A finished insertion leaves `held` empty, so running it again without a removal in between
    // stops here: two ids, no nodes.
    if (step.held.size() != step.ids.size()) {
        if (error)
            *error = QStringLiteral("the nodes to insert are not at hand");
        return false;
    }
    // An index out of range is clamped and written back below, so that the reverse removal looks
    // where the nodes really went. With three children, index 7 becomes 3.
    const int index = std::clamp(step.index, 0, parent->childCount());
    const int count = int(step.held.size());
    // Ids and count are read before the nodes are moved into the parent.
    for (const NodePtr& node : step.held)
        m_change.addInserted(node->id());
    parent->insertChildren(index, std::move(step.held));
    step.held.clear();
    step.index = index;
    m_change.addReordered(parent->id());
    m_map.addInsertedNodes(parent->path(), index, count);
    ++m_document.data()->version;
    return true;
}

bool StepRunner::move(Step& step, bool undo, QString* error)
{
    Node* node = nodeFor(step.target, error, "node to move");
    if (!node)
        return false;
    Node* from = node->parent();
    if (!from) {
        if (error)
            *error = QStringLiteral("the root cannot be moved");
        return false;
    }
    // Path and index are read while the node is still attached; the position map and the way back
    // both need them.
    const Path fromPath = node->path();
    const int fromIndex = node->index();
    NodePtr held = std::move(from->takeChildren(fromIndex, 1).front());
    // The destination is looked up with the node out, so a path into the node itself finds nothing.
    Node* to = nullptr;
    int toIndex = 0;
    if (undo) {
        to = m_document.nodeById(step.fromParent);
        toIndex = step.fromIndex;
    } else if (step.toParent) {
        // The first run may only have a path. It stores the parent's id below, so a redo takes
        // this branch and finds the same parent even if its path has changed.
        to = m_document.nodeById(step.toParent);
        toIndex = step.index;
    } else if (!step.toPath.isEmpty()) {
        to = m_document.nodeAtPath(step.toPath.parent());
        toIndex = step.toPath.last();
    }
    // An index equal to the child count appends. Counted without the node: moving the first of
    // three blocks to [2] finds two left, and 2 is still allowed.
    if (!to || toIndex < 0 || toIndex > to->childCount()) {
        // The node goes back to its old place before failing. Nothing has been recorded yet, so
        // step, map and change set stay as they were.
        std::vector<NodePtr> back;
        back.push_back(std::move(held));
        from->insertChildren(fromIndex, std::move(back));
        if (error)
            *error = QStringLiteral("no place at %1 to move the node to").arg(step.toPath.toString());
        return false;
    }
    // Recorded going forward only; undo reads these fields, and a redo needs the destination kept.
    if (!undo) {
        step.fromParent = from->id();
        step.fromIndex = fromIndex;
        step.toParent = to->id();
        step.index = toIndex;
    }
    std::vector<NodePtr> moved;
    moved.push_back(std::move(held));
    to->insertChildren(toIndex, std::move(moved));
    // Moving the owning pointer does not move the node, so `node` is still valid, and its new path
    // can be read only now that it is attached again.
    m_map.addMovedNode(fromPath, node->path());
    m_change.addMoved(node->id());
    m_change.addReordered(from->id());
    m_change.addReordered(to->id());
    ++m_document.data()->version;
    return true;
}

bool StepRunner::remove(Step& step, QString* error)
{
    Node* parent = nodeFor(step.target, error, "parent of the removed nodes");
    if (!parent)
        return false;
    const int count = int(step.ids.size());
    // The quick way needs the whole range to exist and to hold exactly the expected ids in order.
    // The range is tested first because the loop reads children by index.
    bool inPlace = step.index >= 0 && step.index + count <= parent->childCount();
    for (int i = 0; inPlace && i < count; ++i)
        inPlace = parent->child(step.index + i)->id() == step.ids[size_t(i)];
    if (inPlace) {
        step.held = parent->takeChildren(step.index, count);
        m_map.addRemovedNodes(parent->path(), step.index, count);
    } else {
        // Something outside the history moved the nodes: take each from where it is now.
        std::vector<Node*> nodes;
        // All nodes are looked up before the first one is taken, so a missing one fails the step
        // with the tree unchanged.
        for (NodeId id : step.ids) {
            Node* node = m_document.nodeById(id);
            if (!node || !node->parent()) {
                if (error)
                    *error = QStringLiteral("a node to remove is not in the document");
                return false;
            }
            nodes.push_back(node);
        }
        step.held.clear();
        for (Node* node : nodes) {
            // Parent and index are read anew for each node, because earlier removals shift later
            // ones: siblings at 2 and 3 are both taken at 2. The map gets its steps in that same
            // order.
            Node* from = node->parent();
            const int at = node->index();
            m_map.addRemovedNodes(from->path(), at, 1);
            m_change.addReordered(from->id());
            step.held.push_back(std::move(from->takeChildren(at, 1).front()));
        }
    }
    for (NodeId id : step.ids)
        m_change.addRemoved(id);
    // The step's own parent is reported even if the nodes were found elsewhere.
    m_change.addReordered(parent->id());
    ++m_document.data()->version;
    return true;
}

bool StepRunner::writeAttributes(Step& step, bool undo, QString* error)
{
    Node* node = nodeFor(step.target, error, "node to update");
    if (!node)
        return false;
    if (undo) {
        // Undone last to first, since one key may be written twice. For 1 to 2 and then 2 to 3
        // this goes back over 2 to 1; going first to last would end at 2.
        for (auto it = step.writes.rbegin(); it != step.writes.rend(); ++it) {
            if (it->before)
                node->m_attributes[it->key] = *it->before;
            else if (node->m_attributes.is_object())
                node->m_attributes.erase(it->key);
        }
    } else {
        for (const AttributeWrite& write : step.writes)
            node->m_attributes[write.key] = write.after;
    }
    // Attributes do not move positions, so the map gets no step.
    m_change.addUpdated(node->id());
    ++m_document.data()->version;
    return true;
}

bool StepRunner::replaceContent(Step& step, bool undo, QString* error)
{
    Node* node = nodeFor(step.target, error, "node to change");
    if (!node)
        return false;
    const NodeContent& content = undo ? step.before : step.after;
    // Compared before the text is overwritten. A change of type or attributes alone adds no map
    // step, so offsets in the node stay as they are.
    const bool textChanged = node->m_delta != content.delta;
    node->m_type = content.type;
    node->m_attributes = content.attributes;
    node->m_delta = content.delta;
    node->m_deltaKey = content.deltaKey;
    // A node that loses its text counts as length 0, which brings offsets in it down to 0.
    if (textChanged)
        m_map.addTextReplaced(node->path(), content.delta ? content.delta->length() : 0);
    m_change.addUpdated(node->id());
    ++m_document.data()->version;
    return true;
}

bool StepRunner::editText(Step& step, bool undo, QString* error)
{
    Node* node = nodeFor(step.target, error, "node to edit");
    if (!node)
        return false;
    if (!node->m_delta) {
        if (error)
            *error = QStringLiteral("the node has no text");
        return false;
    }
    Delta& delta = *node->m_delta;
    // Undo uses the stored inverse for the fallback and for the map alike, so positions are mapped
    // in the direction the text changes.
    const TextChange& change = undo ? step.inverse : step.change;
    // The exact ops when the text is as the step left it; otherwise (a write from outside the
    // history came in between) the change itself, which keeps the text well formed.
    if (!delta.applySplice(undo ? step.splice.inverted() : step.splice))
        delta = delta.compose(change);
    // The map takes the change whichever way the text was written above.
    m_map.addTextChange(node->path(), change);
    m_change.addUpdated(node->id());
    ++m_document.data()->version;
    return true;
}

} // namespace ltt::editor
