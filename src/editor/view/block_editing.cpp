/*
 * Carries out editing commands as transactions on an EditorState. Most commands ask caretNode for
 * the block at the start of the normalized selection, gather their node and text operations in one
 * transaction with the selection to leave behind, and hand it to apply. They also build on one
 * another: Backspace at a block's start can end in an outdent or a merge, and Enter over a range
 * deletes it first. The reading-order helpers pick the neighbour to merge with and do not climb
 * out of a table cell or page. Other functions only read the document, to find its ends, copy
 * blocks or gather text.
 */
#include "editor/view/block_editing.h"

#include "editor/core/block_types.h"
#include "editor/view/editor_hooks.h"

#include <QTextBoundaryFinder>

namespace ltt::editor::editing {

namespace {

// The editable check here is what keeps the commands that call this from changing a read-only
// state. The selection is written only once both checks pass, so callers use it only after a node
// came back.
const Node* caretNode(const EditorState& state, Selection* normalized)
{
    if (!state.selection() || !state.isEditable())
        return nullptr;
    *normalized = state.selection()->normalized();
    return state.document().nodeAtPath(normalized->start.path);
}

// Null counts as a boundary, so callers can pass parent() unchecked. A node without a parent is
// the root, which no block may be merged into or lifted out of.
bool isContainerBoundary(const Node* node)
{
    return !node || !node->parent() || node->type() == blocks::kTableCell || node->type() == blocks::kPage;
}

// Types a block may be nested under, and types that may be nested with Tab.
bool holdsNestedBlocks(const QString& type)
{
    return type == blocks::kParagraph || isListType(type) || type == blocks::kQuote;
}

// Steps over a whole visible character rather than one UTF-16 unit: behind an emoji stored as a
// surrogate pair at offset 2 this gives 0, not 1, so no half pair is left behind.
int graphemeBefore(const QString& text, int offset)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    const qsizetype p = finder.toPreviousBoundary();
    return p < 0 ? std::max(0, offset - 1) : int(p);
}

int graphemeAfter(const QString& text, int offset)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    const qsizetype p = finder.toNextBoundary();
    return p < 0 ? std::min(int(text.size()), offset + 1) : int(p);
}

// The start of the word before the offset, spaces before it skipped first.
int wordBefore(const QString& text, int offset)
{
    int i = offset;
    while (i > 0 && text.at(i - 1).isSpace())
        --i;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(i);
    // Without i < offset, a caret at a word start with no space before it, as in "a-|b", would get
    // its own offset back and nothing would be deleted.
    if (finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) && i < offset)
        return i;
    // In "foo bar  " with the caret at 9, the spaces take i back to 7 and the boundary before that
    // is 4, so "bar" goes together with the spaces.
    const qsizetype p = finder.toPreviousBoundary();
    return p < 0 ? 0 : int(p);
}

int wordAfter(const QString& text, int offset)
{
    // Leading spaces go with the word: in "foo bar" from offset 3, i moves to 4 and the boundary
    // after it is 7, so " bar" is the range.
    int i = offset;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(i);
    const qsizetype p = finder.toNextBoundary();
    return p < 0 ? int(text.size()) : int(p);
}

// The attributes a block keeps when it turns into another type: where it stands and reads.
Json keptBlockAttributes(const Node& node)
{
    // Attributes that belong to one type, such as a heading's level or a to-do's checked flag, are
    // left out and so do not reach the new type.
    Json kept = Json::object();
    for (const char* key : {attrs::kBgColor, attrs::kAlign, attrs::kTextDirection}) {
        if (node.hasAttribute(key))
            kept[key] = node.attribute(key);
    }
    return kept;
}

// The block before `node` in reading order, within the same cell or page: the deepest last
// descendant of the previous sibling, or the parent.
const Node* previousInReadingOrder(const Node& node)
{
    if (const Node* prev = node.previousSibling())
        return prev->deepestLastDescendant();
    const Node* parent = node.parent();
    return isContainerBoundary(parent) ? nullptr : parent;
}

const Node* nextInReadingOrder(const Node& node)
{
    if (const Node* first = node.firstChild())
        return first;
    // Without children, the next block is the next sibling of the node or of its nearest ancestor
    // that has one. The climb stops below a cell, page or root, so the last block in a cell has no
    // next one.
    for (const Node* n = &node; n && !isContainerBoundary(n); n = n->parent()) {
        if (const Node* next = n->nextSibling())
            return next;
        if (isContainerBoundary(n->parent()))
            break;
    }
    return nullptr;
}

// The transaction is moved from, so it must not be used after this call.
bool apply(EditorState& state, Transaction& t)
{
    return state.apply(std::move(t)).isApplied();
}

// Appends the text of `from` to `into` at `at`, leaves `from`'s children where it stood and puts
// the caret at the seam.
bool joinBlocks(EditorState& state, Transaction& t, const Node& into, int at, const Node& from)
{
    // The children go right behind the old block before it is deleted, since deleting it first
    // would take them with it. With the block at index 2, two children move to 3 and 4, and the
    // deletion leaves them at 2 and 3.
    const Path intoPath = into.path();
    const Path fromPath = from.path();
    if (from.delta() && !from.delta()->isEmpty())
        t.insertDelta(into, at, *from.delta());
    // The children are moved, not copied, so they keep their ids.
    for (int i = 0; i < from.childCount(); ++i)
        t.moveNode(*from.child(i), fromPath.parent().child(fromPath.last() + 1 + i));
    t.deleteNode(from);
    t.setSelectionAfter(Selection::collapsed(intoPath, at));
    return apply(state, t);
}

} // namespace

int endOffset(const Node& node)
{
    // The two offsets of a textless block mark its sides: splitBlock opens a paragraph above it at
    // 0 and below it at 1.
    return node.hasText() ? node.textLength() : 1;
}

Json carriedAttributes(const Node& node, int offset)
{
    // Nothing stands before offset 0, so text typed at a block's start carries no attributes over.
    // A null answer, not an empty object, means there is nothing to carry.
    if (!node.delta() || offset <= 0)
        return Json();
    const Json before = node.delta()->attributesAt(offset - 1);
    if (!before.is_object())
        return Json();
    Json carried = Json::object();
    for (const QString& key : carriedOverInlineAttributes()) {
        const std::string k = key.toStdString();
        if (auto it = before.find(k); it != before.end() && !it->is_null())
            carried[k] = *it;
    }
    return carried.empty() ? Json() : carried;
}

bool insertText(EditorState& state, const QString& text, const Json& attributes)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node || text.isEmpty())
        return false;
    Transaction t = state.transaction();
    if (!node->hasText()) {
        // Typing on a selected divider or picture starts a paragraph after it.
        const Path at = sel.start.path.next();
        t.insertNode(at, paragraphNode(Delta(text, attributes)));
        t.setSelectionAfter(Selection::collapsed(at, int(text.size())));
        return apply(state, t);
    }
    const int offset = sel.start.offset;
    // Only null asks for carried-over attributes; an empty object types plain text. They come from
    // the character before the range, so typing over "XY" in "abXY" takes the style of "b", not
    // that of the replaced text.
    const Json attrs = attributes.is_null() ? carriedAttributes(*node, offset) : attributes;
    if (!sel.isCollapsed())
        t.deleteSelection(sel);
    // The start offset still holds after the deletion, which only removes text behind it. Typing
    // two characters at offset 3 leaves the caret at 5.
    t.insertText(*node, offset, text, attrs);
    t.setSelectionAfter(Selection::collapsed(sel.start.path, offset + int(text.size())));
    return apply(state, t);
}

bool deleteSelection(EditorState& state)
{
    Selection sel;
    if (!caretNode(state, &sel) || sel.isCollapsed())
        return false;
    Transaction t = state.transaction();
    t.deleteSelection(sel);
    return apply(state, t);
}

bool deleteBackward(EditorState& state, bool byWord)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node)
        return false;
    if (!sel.isCollapsed())
        return deleteSelection(state);
    Transaction t = state.transaction();
    const Path path = sel.start.path;
    if (!node->hasText()) {
        // A selected box block goes; the caret moves to the end of the block before it.
        const Node* prev = previousInReadingOrder(*node);
        t.deleteNode(*node);
        // For a first child, the block before is its parent. A following sibling is then
        // preferred, as it moves up into the freed path; the parent's end comes next, and with no
        // neighbour at all the selection is cleared.
        if (prev && prev != node->parent())
            t.setSelectionAfter(Selection::collapsed(prev->path(), endOffset(*prev)));
        else if (node->nextSibling())
            t.setSelectionAfter(Selection::collapsed(path, 0));
        else if (prev)
            t.setSelectionAfter(Selection::collapsed(prev->path(), endOffset(*prev)));
        else
            t.clearSelectionAfter();
        return apply(state, t);
    }
    const int offset = sel.start.offset;
    if (offset > 0) {
        const QString& text = node->plainText();
        const int from = byWord ? wordBefore(text, offset) : graphemeBefore(text, offset);
        t.deleteText(*node, from, offset - from);
        t.setSelectionAfter(Selection::collapsed(path, from));
        return apply(state, t);
    }

    // At offset 0 the order of these checks sets what repeated Backspace does: a nested list item
    // first becomes a paragraph, then leaves its parent, and only then merges with the block
    // before it.
    const QString& type = node->type();
    if (type == blocks::kHeading || isListType(type) || type == blocks::kQuote) {
        t.formatNode(*node, blocks::kParagraph, keptBlockAttributes(*node));
        t.setSelectionAfter(Selection::collapsed(path, 0));
        return apply(state, t);
    }
    if (!isContainerBoundary(node->parent()) && node->parent()->type() != blocks::kPage) {
        // outdent opens a transaction of its own; the one begun above is dropped with nothing in
        // it.
        return outdent(state);
    }
    const Node* target = previousInReadingOrder(*node);
    // The first block of a cell or page has nothing to merge with and stays as it is.
    if (!target)
        return false;
    if (!target->hasText()) {
        // An empty block without children goes itself, and the selection lands on the textless
        // block before it, so another Backspace removes that one.
        if (node->textLength() == 0 && node->childCount() == 0) {
            t.deleteNode(*node);
            t.setSelectionAfter(Selection::collapsed(target->path(), endOffset(*target)));
        } else {
            // Backspace after a divider or picture removes it; the text stays where it was.
            t.deleteNode(*target);
            t.setSelectionAfter(Selection::collapsed(target->path(), 0));
        }
        return apply(state, t);
    }
    // The caret ends at the seam: "de" joined to "abc" gives "abcde" with the caret at 3.
    return joinBlocks(state, t, *target, target->textLength(), *node);
}

bool deleteForward(EditorState& state, bool byWord)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node)
        return false;
    if (!sel.isCollapsed())
        return deleteSelection(state);
    Transaction t = state.transaction();
    const Path path = sel.start.path;
    if (!node->hasText()) {
        const Node* next = nextInReadingOrder(*node);
        t.deleteNode(*node);
        if (next)
            t.setSelectionAfter(Selection::collapsed(path, 0));
        else
            t.clearSelectionAfter();
        return apply(state, t);
    }
    const int offset = sel.start.offset;
    const QString& text = node->plainText();
    if (offset < text.size()) {
        // Only text behind the caret goes, so the caret offset stays the same.
        const int to = byWord ? wordAfter(text, offset) : graphemeAfter(text, offset);
        t.deleteText(*node, offset, to - offset);
        t.setSelectionAfter(Selection::collapsed(path, offset));
        return apply(state, t);
    }
    // A nested first child counts as the next block, so Delete at the end of a parent's text pulls
    // the child's text into the parent.
    const Node* next = nextInReadingOrder(*node);
    if (!next)
        return false;
    if (!next->hasText()) {
        t.deleteNode(*next);
        t.setSelectionAfter(Selection::collapsed(path, offset));
        return apply(state, t);
    }
    // Here the caret's block is the one that stays, and offset equals its text length, so the next
    // block's text is appended.
    return joinBlocks(state, t, *node, offset, *next);
}

bool splitBlock(EditorState& state)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node)
        return false;
    bool deleted = false;
    if (!sel.isCollapsed()) {
        if (!deleteSelection(state))
            return false;
        deleted = true;
        // The deletion may have removed or replaced the node, so the block and selection are read
        // again instead of reusing the old pointer.
        node = caretNode(state, &sel);
        // The range is already deleted, so the answer is true although no split follows.
        if (!node)
            return true;
    }
    Transaction t = state.transaction();
    // Deleting the selection and splitting are one step for undo.
    if (deleted)
        t.setHistoryGrouping(HistoryGrouping::mergeWithPrevious);
    const Path path = sel.start.path;
    if (!node->hasText()) {
        // At offset 0 the new paragraph goes above and the selection stays with the box block, now
        // one path further on; at offset 1 it goes below and takes the caret.
        const Path at = sel.start.offset == 0 ? path : path.next();
        t.insertNode(at, paragraphNode());
        t.setSelectionAfter(Selection::collapsed(sel.start.offset == 0 ? path.next() : at, 0));
        return apply(state, t);
    }
    const QString& type = node->type();
    const int offset = sel.start.offset;
    const int length = node->textLength();
    // Enter on an empty item ends the list: an item nested in another list item moves out one
    // level, any other becomes a paragraph in place.
    if (length == 0 && (isListType(type) || type == blocks::kQuote)) {
        if (!isContainerBoundary(node->parent()) && isListType(node->parent()->type()))
            return outdent(state);
        t.formatNode(*node, blocks::kParagraph, keptBlockAttributes(*node));
        t.setSelectionAfter(Selection::collapsed(path, 0));
        return apply(state, t);
    }

    // Lists and quotes continue with their own type, and a new to-do starts unchecked whatever the
    // old one was. Of the old block's attributes only the text direction is taken over here;
    // alignment and background are not.
    QString newType = blocks::kParagraph;
    Json attributes = Json::object();
    if (isListType(type) || type == blocks::kQuote)
        newType = type;
    if (type == blocks::kTodoList)
        attributes[attrs::kChecked] = false;
    if (node->hasAttribute(attrs::kTextDirection))
        attributes[attrs::kTextDirection] = node->attribute(attrs::kTextDirection);

    // An empty block does not take this branch: it has no text to push down, so the general split
    // below puts the new block after it.
    if (offset == 0 && length > 0) {
        // Enter at the start keeps the block (and its children) together and opens a line above.
        if (type == blocks::kHeading) {
            newType = blocks::kParagraph;
        }
        t.insertNode(path, Node::create(newType, Delta(), attributes));
        t.setSelectionAfter(Selection::collapsed(path.next(), 0));
        return apply(state, t);
    }
    // Splitting the level 2 heading "Title" at offset 3 gives "Tit" and "le", both level 2. At
    // offset 5 nothing is left to carry over and an empty paragraph follows.
    if (type == blocks::kHeading && offset < length) {
        newType = blocks::kHeading;
        attributes[attrs::kLevel] = node->attribute(attrs::kLevel);
    }
    const Delta tail = node->delta()->slice(offset);
    if (offset < length)
        t.deleteText(*node, offset, length - offset);
    // The children move under the new block in their old order, so they still follow the end of
    // the text they stood below.
    t.insertNode(path.next(), Node::create(newType, tail, attributes));
    for (int i = 0; i < node->childCount(); ++i)
        t.moveNode(*node->child(i), path.next().child(i));
    t.setSelectionAfter(Selection::collapsed(path.next(), 0));
    return apply(state, t);
}

bool insertLineBreak(EditorState& state)
{
    // The newline is ordinary text to insertText, so it replaces a selected range and takes the
    // carried-over attributes, and the block remains one node.
    return insertText(state, QStringLiteral("\n"));
}

bool indent(EditorState& state)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node || !node->hasText() || !holdsNestedBlocks(node->type()))
        return false;
    const Node* prev = node->previousSibling();
    // A block without a previous sibling has nothing to nest under, so the first child of a parent
    // cannot go deeper.
    if (!prev || !holdsNestedBlocks(prev->type()))
        return false;
    const Path prevPath = prev->path();
    // The child count as index appends behind the existing children. The previous sibling stands
    // before the moved block, so its path holds when the block is taken out.
    const Path target = prevPath.child(prev->childCount());
    // A move keeps the block's id (an AI block keeps its state) and carries the selection along.
    Transaction t = state.transaction();
    t.moveNode(*node, target);
    return apply(state, t);
}

bool outdent(EditorState& state)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node)
        return false;
    const Node* parent = node->parent();
    if (isContainerBoundary(parent) || parent->type() == blocks::kPage)
        return false;
    // The siblings after the block become its last children; all of them keep their ids.
    const Path target = parent->path().next();
    Transaction t = state.transaction();
    t.moveNode(*node, target);
    // Counting starts behind the block's own children, which keeps the reading order. If the
    // parent is at [1] and its first child has one child and two siblings, the child moves to [2]
    // and the siblings to [2, 1] and [2, 2].
    int index = node->childCount();
    for (const Node* s = node->nextSibling(); s; s = s->nextSibling())
        t.moveNode(*s, target.child(index++));
    return apply(state, t);
}

bool formatSelection(EditorState& state, const Json& format)
{
    const auto sel = state.selection();
    // caretNode is not used here, so the editable check has to be made again.
    if (!sel || sel->isCollapsed() || !state.isEditable())
        return false;
    Transaction t = state.transaction();
    t.formatSelection(*sel, format);
    // The selection goes back as it was, not normalized, so one made backwards keeps its
    // direction.
    t.setSelectionAfter(*sel);
    return apply(state, t);
}

bool toggleAttribute(EditorState& state, const QString& key)
{
    Selection sel;
    if (!caretNode(state, &sel) || sel.isCollapsed())
        return false;
    Transaction t = state.transaction();
    t.toggleAttribute(sel, key.toStdString());
    t.setSelectionAfter(*state.selection());
    return apply(state, t);
}

std::optional<QString> selectionAttributeText(const EditorState& state, std::string_view key)
{
    const auto& sel = state.selection();
    if (!sel || sel->isCollapsed())
        return std::nullopt;
    // Normalizing puts start before end, which the per-block bounds below rely on. Blocks between
    // the two ends are read over their whole text.
    const Selection n = sel->normalized();
    QString last;
    for (const Node* node : state.document().nodesInSelection(n)) {
        if (!node->delta())
            continue;
        const Path p = node->path();
        const int from = p == n.start.path ? n.start.offset : 0;
        const int to = p == n.end.path ? n.end.offset : node->textLength();
        for (const TextRun& run : node->delta()->runs(from, to)) {
            const Json& v = run.attribute(key);
            // One run without a text value settles the answer as none. If no run is met at all,
            // the result is an empty text instead.
            if (!v.is_string())
                return std::nullopt;
            last = toQString(v.get<std::string>());
        }
    }
    return last;
}

std::optional<Position> documentStart(const Document& document)
{
    const Node& root = document.root();
    if (root.childCount() == 0)
        return std::nullopt;
    const Node* n = root.firstChild();
    // Containers (a table, its cells) hold no position of their own: go down to a block.
    while (n && (n->type() == blocks::kTable || n->type() == blocks::kTableCell) && n->firstChild())
        n = n->firstChild();
    return Position{n->path(), 0};
}

std::optional<Position> documentEnd(const Document& document)
{
    const Node& root = document.root();
    if (root.childCount() == 0)
        return std::nullopt;
    // Blocks nest, so the last position is in the deepest last descendant of the last top-level
    // block, not at the end of that block's own text.
    const Node* last = root.lastChild()->deepestLastDescendant();
    return Position{last->path(), endOffset(*last)};
}

bool selectAll(EditorState& state)
{
    const auto start = documentStart(state.document());
    const auto end = documentEnd(state.document());
    if (!start || !end)
        return false;
    // Only the selection changes, so no transaction is made and the editable state is not checked
    // here.
    state.updateSelection(Selection{*start, *end});
    return true;
}

bool turnInto(EditorState& state, const QString& type, const Json& attributes)
{
    Selection sel;
    const Node* node = caretNode(state, &sel);
    if (!node)
        return false;
    Json merged = keptBlockAttributes(*node);
    // The caller's attributes are laid over the kept ones and win: a background given here
    // replaces the block's old one.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        merged[it.key()] = it.value();
    Transaction t = state.transaction();
    t.formatNode(*node, type, merged);
    t.setSelectionAfter(*state.selection());
    return apply(state, t);
}

Document copySelection(const Document& document, const Selection& selection)
{
    Document copy;
    const Selection n = selection.normalized();
    const std::vector<const Node*> blocksInSelection = document.selectedBlocks(n);
    for (size_t i = 0; i < blocksInSelection.size(); ++i) {
        const Node& original = *blocksInSelection[i];
        NodePtr clone = original.clone(true);
        const Path base = original.path();
        const bool single = n.start.path == n.end.path;
        // The first block loses the text before the selection; INT_MAX stands for "to the end"
        // when the selection goes on into another block.
        if (base == n.start.path && clone->delta())
            clone->setDelta(clone->delta()->slice(n.start.offset, single ? n.end.offset : INT_MAX));
        if (!single && i + 1 == blocksInSelection.size() && (base == n.end.path || base.isAncestorOf(n.end.path))) {
            // Walk down to the copy of the node the selection ends in; what follows it goes.
            Node* target = clone.get();
            // With the block at [2] and the end at [2, 0, 1], the first step drops the children
            // after index 0 and goes into it, the next drops those after 1. Taking children from
            // the back leaves the lower indexes unchanged.
            for (int d = base.size(); d < n.end.path.size() && target; ++d) {
                const int index = n.end.path[d];
                while (target->childCount() > index + 1)
                    target->takeChild(target->childCount() - 1);
                target = target->child(index);
            }
            if (target) {
                // The end node's own children come after its text in reading order, so they lie
                // outside the selection.
                while (target->childCount() > 0)
                    target->takeChild(target->childCount() - 1);
                if (target->delta())
                    target->setDelta(target->delta()->slice(0, n.end.offset));
            }
        }
        copy.root().appendChild(std::move(clone));
    }
    return copy;
}

QString selectedPlainText(const Document& document, const Selection& selection)
{
    const Selection n = selection.normalized();
    QStringList parts;
    for (const Node* node : document.nodesInSelection(n)) {
        // Blocks without text add no line, but a text block that is empty still adds an empty one.
        if (!node->hasText())
            continue;
        const QString& text = node->plainText();
        const Path p = node->path();
        const int from = p == n.start.path ? n.start.offset : 0;
        const int to = p == n.end.path ? n.end.offset : int(text.size());
        // A length of -1 means "to the end" to QString::mid, so it is held at 0 or above to keep
        // unselected text out.
        parts << text.mid(from, std::max(0, to - from));
    }
    return parts.join(u'\n');
}

} // namespace ltt::editor::editing
