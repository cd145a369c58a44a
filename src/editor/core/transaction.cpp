/*
 * Turns editing requests into a queue of commands; nothing here changes the document. Simple calls
 * append one command each, and the text helpers build a TextChange and pass it to applyTextChange.
 * The selection helpers read the document through m_document while they are called and split the
 * selection into commands for single blocks. Commands name existing nodes by id and keep no
 * pointer to them. The order of calls is the order of the queue, so a helper made of several
 * commands depends on the sequence in which it adds them.
 */
#include "editor/core/transaction.h"

#include "editor/core/block_types.h"

#include <QSet>

namespace ltt::editor {

// Only the address is stored, so the document must outlive the transaction. The version records
// which state the commands were built against.
Transaction::Transaction(const Document& document) : m_document(&document), m_version(document.version()) {}

Transaction::~Transaction() = default;
Transaction::Transaction(Transaction&&) noexcept = default;
Transaction& Transaction::operator=(Transaction&&) noexcept = default;

Transaction::Command& Transaction::add(Command::Kind kind)
{
    // The reference holds until the next add, which may reallocate the vector, so callers fill the
    // command at once.
    Command& command = m_commands.emplace_back();
    command.kind = kind;
    return command;
}

Transaction& Transaction::insertNode(const Path& path, NodePtr node)
{
    // Built by moving: the elements of a braced list are const and could only be copied.
    std::vector<NodePtr> nodes;
    nodes.push_back(std::move(node));
    return insertNodes(path, std::move(nodes));
}

Transaction& Transaction::insertNodes(const Path& path, std::vector<NodePtr> nodes)
{
    Command& command = add(Command::Kind::insertNodes);
    command.path = path;
    command.nodes = std::move(nodes);
    return *this;
}

Transaction& Transaction::moveNode(const Node& node, const Path& toPath)
{
    Command& command = add(Command::Kind::move);
    command.node = node.id();
    command.path = toPath;
    return *this;
}

Transaction& Transaction::deleteNode(const Node& node)
{
    add(Command::Kind::deleteNode).node = node.id();
    return *this;
}

Transaction& Transaction::deleteNodes(const std::vector<const Node*>& nodes)
{
    for (const Node* node : nodes) {
        if (node)
            deleteNode(*node);
    }
    return *this;
}

Transaction& Transaction::deleteNodesAt(const Path& path, int count)
{
    Command& command = add(Command::Kind::deleteAt);
    command.path = path;
    command.count = count;
    return *this;
}

Transaction& Transaction::updateNode(const Node& node, const Json& attributes)
{
    Command& command = add(Command::Kind::update);
    command.node = node.id();
    // Anything but an object becomes an empty one, and the command is still queued.
    command.attributes = attributes.is_object() ? attributes : Json::object();
    return *this;
}

Transaction& Transaction::formatNode(const Node& node, const QString& type, const Json& attributes)
{
    Command& command = add(Command::Kind::format);
    command.node = node.id();
    command.type = type;
    command.attributes = attributes.is_object() ? attributes : Json::object();
    return *this;
}

Transaction& Transaction::insertText(const Node& node, int offset, const QString& text, const Json& attributes)
{
    return applyTextChange(node, TextChange::insertion(offset, text, attributes));
}

Transaction& Transaction::insertDelta(const Node& node, int offset, const Delta& delta)
{
    return applyTextChange(node, TextChange::insertion(offset, delta));
}

Transaction& Transaction::deleteText(const Node& node, int offset, int length)
{
    return applyTextChange(node, TextChange::deletion(offset, length));
}

Transaction& Transaction::replaceText(const Node& node, int offset, int length, const QString& text,
                                      const std::optional<Json>& attributes)
{
    // No attributes given means inherit, while a given null value means none. The inherited ones
    // come from the node's text as it is now, before the queued commands run.
    Json attrs;
    if (attributes)
        attrs = *attributes;
    else if (const Delta* delta = node.delta())
        attrs = delta->attributesAt(offset);
    return applyTextChange(node, TextChange::replacement(offset, length, Delta(text, attrs)));
}

Transaction& Transaction::formatText(const Node& node, int offset, int length, const Json& attributes)
{
    return applyTextChange(node, TextChange::formatting(offset, length, attributes));
}

Transaction& Transaction::applyTextChange(const Node& node, const TextChange& change)
{
    Command& command = add(Command::Kind::text);
    command.node = node.id();
    command.change = change;
    return *this;
}

namespace {

// The text range of each touched block that lies inside the selection.
struct TextPart {
    const Node* node;
    int start;
    int end;
};

// Blocks between the two ends count whole. From offset 3 in a first block of length 8, over a
// block of length 5, to offset 2 in a third, the parts are 3..8, 0..5 and 0..2. Offsets past a
// block's end are clamped, and blocks without text are left out.
std::vector<TextPart> textParts(const Document& document, const Selection& selection)
{
    std::vector<TextPart> parts;
    const Selection s = selection.normalized();
    for (const Node* node : document.nodesInSelection(s)) {
        if (!node->hasText())
            continue;
        const int start = node->path() == s.start.path ? s.start.offset : 0;
        const int end = node->path() == s.end.path ? s.end.offset : node->textLength();
        parts.push_back({node, std::clamp(start, 0, node->textLength()), std::clamp(end, 0, node->textLength())});
    }
    return parts;
}

} // namespace

Transaction& Transaction::formatSelection(const Selection& selection, const Json& attributes)
{
    if (selection.isCollapsed())
        return *this;
    for (const TextPart& part : textParts(*m_document, selection)) {
        // A selection that ends at offset 0 of its last block gives an empty part there, which
        // needs no command.
        if (part.end > part.start)
            formatText(*part.node, part.start, part.end - part.start, attributes);
    }
    return *this;
}

Transaction& Transaction::toggleAttribute(const Selection& selection, const std::string& key)
{
    if (selection.isCollapsed())
        return *this;
    // With "ab" bold and "cd" plain, one run lacks the key, so all turns false and everything
    // becomes bold; toggling again once that is applied finds it everywhere and removes it. A
    // value other than true counts as not set.
    bool any = false;
    bool all = true;
    for (const TextPart& part : textParts(*m_document, selection)) {
        // delta() is used unchecked because textParts lists only blocks with text.
        for (const TextRun& run : part.node->delta()->runs(part.start, part.end)) {
            any = true;
            if (run.attribute(key) != Json(true))
                all = false;
        }
    }
    Json attributes = Json::object();
    attributes[key] = any && all ? Json() : Json(true);
    return formatSelection(selection, attributes);
}

Transaction& Transaction::deleteSelection(const Selection& selection)
{
    const Selection s = selection.normalized();
    const Node* first = m_document->nodeAtPath(s.start.path);
    const Node* last = m_document->nodeAtPath(s.end.path);
    // A path that leads nowhere, or to the root, leaves the transaction as it was.
    if (!first || !last || first->parent() == nullptr || last->parent() == nullptr)
        return *this;
    if (s.isCollapsed())
        return setSelectionAfter(s);
    // Inside one block only text is deleted; the block stays even when all of its text was
    // selected.
    if (first == last) {
        if (first->hasText()) {
            const int start = std::clamp(s.start.offset, 0, first->textLength());
            const int end = std::clamp(s.end.offset, start, first->textLength());
            deleteText(*first, start, end - start);
        }
        return setSelectionAfter(Selection::collapsed(s.start.path, s.start.offset));
    }

    const std::vector<const Node*> touched = m_document->nodesBetween(s.start.path, s.end.path);
    QSet<const Node*> inRange(touched.begin(), touched.end());

    // What follows the selection inside blocks that go away: the last block's children, then
    // the later siblings at each level up to the first block or the common ancestor.
    std::vector<const Node*> survivors;
    for (const NodePtr& child : last->children())
        survivors.push_back(child.get());
    const Node* branch = last;
    // branch is the child of up that leads to the last block, so only siblings after it are
    // collected. If a removed block holds the last block, then Y and Z, the survivors are the last
    // block's children, Y and Z, in document order.
    for (const Node* up = last->parent(); up && up != first && inRange.contains(up); up = up->parent()) {
        for (int i = branch->index() + 1; i < up->childCount(); ++i)
            survivors.push_back(up->child(i));
        branch = up;
    }

    const Delta tail = last->hasText() ? last->delta()->slice(std::clamp(s.end.offset, 0, last->textLength())) : Delta();
    std::vector<const Node*> removed;
    QSet<const Node*> removedSet;
    // Keeps only the topmost blocks to delete, as a deletion takes the children along. If B holds
    // C and C holds D, only B is listed; C still enters the set so that D is skipped too. This
    // relies on touched listing parents before their children.
    for (const Node* node : touched) {
        if (node == first || (node->parent() && removedSet.contains(node->parent()))) {
            if (node != first)
                removedSet.insert(node);
            continue;
        }
        removed.push_back(node);
        removedSet.insert(node);
    }

    // The survivors still sit inside blocks about to be deleted, so copies are what gets inserted.
    std::vector<NodePtr> moved;
    for (const Node* node : survivors)
        moved.push_back(node->clone());

    if (first->hasText()) {
        const int start = std::clamp(s.start.offset, 0, first->textLength());
        TextChange change;
        // With "Hello world" cut at 5 and " bar" left of the last block, this keeps 5, removes 6
        // and inserts the tail, giving "Hello bar".
        change.retain(start).remove(first->textLength() - start).insert(tail);
        applyTextChange(*first, change);
        deleteNodes(removed);
        // Index 0 puts them ahead of children the first block keeps, which come later in the
        // document. The path still holds after the deletions as long as the removed blocks all lie
        // after the first one.
        if (!moved.empty())
            insertNodes(s.start.path.child(0), std::move(moved));
        return setSelectionAfter(Selection::collapsed(s.start.path, start));
    }

    // The selection starts in a block without text (an image): it goes too, and a paragraph
    // with the rest of the last block's text takes its place.
    removed.insert(removed.begin(), first);
    deleteNodes(removed);
    // Queued after the deletion, so the paragraph takes the path the first block has just left.
    insertNode(s.start.path, paragraphNode(tail, std::move(moved)));
    return setSelectionAfter(Selection::collapsed(s.start.path, 0));
}

Transaction& Transaction::setSelectionAfter(const Selection& selection)
{
    m_selectionAfter = std::optional<Selection>(selection);
    return *this;
}

Transaction& Transaction::clearSelectionAfter()
{
    // The outer optional says that a choice was made, the inner one that it is no selection.
    // Assigning nullopt directly would empty the outer one and so mean no choice.
    m_selectionAfter = std::optional<Selection>();
    return *this;
}

Transaction& Transaction::setSelectionExtraInfo(const Json& extraInfo)
{
    m_selectionExtraInfo = extraInfo;
    return *this;
}

Transaction& Transaction::setRecordInHistory(bool record)
{
    m_recordInHistory = record;
    return *this;
}

Transaction& Transaction::setHistoryGrouping(HistoryGrouping grouping)
{
    m_grouping = grouping;
    return *this;
}

} // namespace ltt::editor
