/*
 * Owns a tree of nodes, reads and writes it as JSON, and finds nodes by path, by id or within a
 * selection. The root is attached to the DocumentData behind d, whose address survives a move
 * because only the pointer changes hands; a moved-from document has no data and must be assigned
 * to before it is used again. Lookups by id fill an index on first use, while paths are followed
 * child by child and ranges are walked in document order. Positions that no longer name a block
 * are led to one nearby by validPosition.
 */
#include "editor/core/document.h"

#include "editor/core/block_types.h"

#include <QSet>

namespace ltt::editor {

namespace {

NodePtr emptyPage()
{
    return Node::create(blocks::kPage);
}

} // namespace

Document::Document() : Document(emptyPage()) {}

Document::Document(NodePtr root) : d(std::make_unique<DocumentData>())
{
    // A null root is replaced by an empty page, so the other methods use d->root without a check.
    d->root = root ? std::move(root) : emptyPage();
    d->root->attach(d.get());
}

Document::~Document() = default;

Document::Document(Document&&) noexcept = default;

Document& Document::operator=(Document&& other) noexcept
{
    d = std::move(other.d);
    return *this;
}

std::optional<Document> Document::fromJson(const Json& value, QString* error)
{
    auto fail = [&](const QString& message) -> std::optional<Document> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!value.is_object())
        return fail(QStringLiteral("the document is not a JSON object"));
    const Json& root = jsonMember(value, "document");
    if (!root.is_object())
        return fail(QStringLiteral("the JSON object has no \"document\""));
    QString nodeError;
    NodePtr rootNode = Node::fromJson(root, &nodeError);
    if (!rootNode)
        return fail(nodeError);
    Document document(std::move(rootNode));
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Every key is recorded, "document" included, so that toJson can write the members in the
        // order they were read.
        document.d->keyOrder.push_back(it.key());
        if (it.key() != "document") {
            if (document.d->extraMembers.is_null())
                document.d->extraMembers = Json::object();
            document.d->extraMembers[it.key()] = it.value();
        }
    }
    return document;
}

std::optional<Document> Document::fromJsonText(const QByteArray& utf8, QString* error)
{
    auto value = parseJson(utf8);
    if (!value) {
        if (error)
            *error = QStringLiteral("the document is not valid JSON");
        return std::nullopt;
    }
    return fromJson(*value, error);
}

std::optional<Document> Document::fromJsonText(const QString& text, QString* error)
{
    return fromJsonText(text.toUtf8(), error);
}

Json Document::toJson() const
{
    Json value = Json::object();
    // A document that was not read from JSON has no recorded keys and is written with "document"
    // alone.
    if (d->keyOrder.empty()) {
        value["document"] = d->root->toJson();
        return value;
    }
    for (const std::string& key : d->keyOrder) {
        if (key == "document")
            value["document"] = d->root->toJson();
        else if (d->extraMembers.is_object() && d->extraMembers.contains(key))
            value[key] = d->extraMembers[key];
    }
    return value;
}

QByteArray Document::toJsonText(int indent) const
{
    // With the replace handler, invalid UTF-8 in a string is written as U+FFFD; the default
    // handler would throw.
    const std::string text = toJson().dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Document Document::clone() const
{
    // Only the tree and the stored members are carried over. The copy starts with its own data:
    // not live, version 0 and no index yet.
    Document copy(d->root->clone(true));
    copy.d->extraMembers = d->extraMembers;
    copy.d->keyOrder = d->keyOrder;
    return copy;
}

const Node* Document::nodeAtPath(const Path& path) const
{
    const Node* node = d->root.get();
    for (int index : path.indexes()) {
        node = node->child(index);
        if (!node)
            return nullptr;
    }
    return node;
}

Node* Document::nodeAtPath(const Path& path)
{
    // Calls the const overload to share its walk. Dropping const is sound, as this document is not
    // const itself.
    return const_cast<Node*>(std::as_const(*this).nodeAtPath(path));
}

void Document::index() const
{
    // The first lookup writes to the shared data even through a const method; later ones return
    // here.
    if (d->indexed)
        return;
    // A first walk counts the nodes, so that the table is sized once before the second fills it.
    qsizetype count = 0;
    for (const Node* node = d->root.get(); node; node = node->nextInDocument())
        ++count;
    d->nodes.reserve(count);
    for (const Node* node = d->root.get(); node; node = node->nextInDocument())
        d->nodes.insert(node->id(), const_cast<Node*>(node));
    d->indexed = true;
}

const Node* Document::nodeById(NodeId id) const
{
    index();
    return d->nodes.value(id, nullptr);
}

Node* Document::nodeById(NodeId id)
{
    index();
    return d->nodes.value(id, nullptr);
}

int Document::nodeCount() const
{
    index();
    return int(d->nodes.size());
}

void Document::forEachNode(const std::function<void(const Node&)>& visit) const
{
    for (const Node* node = d->root->firstChild(); node; node = node->nextInDocument())
        visit(*node);
}

std::vector<const Node*> Document::nodesBetween(const Path& from, const Path& to) const
{
    std::vector<const Node*> list;
    const Node* first = nodeAtPath(from);
    const Node* last = nodeAtPath(to);
    // With the ends reversed, the walk below would never meet last and would run to the end of the
    // tree.
    if (!first || !last || to < from)
        return list;
    for (const Node* node = first; node; node = node->nextInDocument()) {
        list.push_back(node);
        if (node == last)
            break;
    }
    return list;
}

std::vector<const Node*> Document::nodesInSelection(const Selection& selection) const
{
    // nodesBetween needs the earlier end first, and a selection may run backwards.
    const Selection s = selection.normalized();
    return nodesBetween(s.start.path, s.end.path);
}

std::vector<const Node*> Document::selectedBlocks(const Selection& selection) const
{
    std::vector<const Node*> touched = nodesInSelection(selection);
    QSet<const Node*> seen;
    std::vector<const Node*> blocks;
    for (const Node* node : touched) {
        seen.insert(node);
        // Parents precede their children in document order, so a touched parent is already in
        // seen. That set holds all touched nodes, not just the chosen ones: for A, its child and
        // its grandchild, only A is returned.
        if (!node->parent() || !seen.contains(node->parent()))
            blocks.push_back(node);
    }
    return blocks;
}

std::optional<Position> Document::validPosition(const Position& position) const
{
    if (const Node* node = nodeAtPath(position.path); node && node != d->root.get())
        return Position{position.path, std::clamp(position.offset, 0, node->endOffset())};
    // The node is gone: take the block now at that place, else the end of the one before it,
    // else go up a level.
    Path path = position.path;
    while (!path.isEmpty()) {
        const Node* parent = nodeAtPath(path.parent());
        if (parent && parent->childCount() > 0) {
            // In a page of 3 blocks, path [4] gives index 2 and so the end of the last block's
            // deepest descendant. Path [1, 0] under a childless block 1 goes up to [1], which
            // exists, and gives its offset 0.
            const int index = std::min(path.last(), parent->childCount() - 1);
            const Node* node = parent->child(index);
            if (index == path.last())
                return Position{node->path(), 0};
            const Node* end = node->deepestLastDescendant();
            return Position{end->path(), end->endOffset()};
        }
        path = path.parent();
    }
    // Reached when no level has a child left to offer, and for the empty path, which names the
    // root and not a block.
    return std::nullopt;
}

std::optional<Selection> Document::validSelection(const Selection& selection) const
{
    auto start = validPosition(selection.start);
    auto end = validPosition(selection.end);
    if (!start || !end)
        return std::nullopt;
    // Each end is corrected on its own and they are not reordered here.
    return Selection{*start, *end};
}

bool Document::contentEquals(const Document& other) const
{
    return d->root->contentEquals(*other.d->root);
}

Document blankDocument()
{
    std::vector<NodePtr> children;
    children.push_back(paragraphNode());
    return Document(Node::create(blocks::kPage, Json::object(), std::move(children)));
}

} // namespace ltt::editor
