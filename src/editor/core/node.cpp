/*
 * Builds document blocks from stored JSON, writes them back in the shape they were read, walks the
 * tree they form and guards changes to them. A block's data is held in two parts, the text as a
 * Delta and the other members as JSON; m_deltaKey recalls where the text stood, and data() joins
 * the two again. Apart from the untracked write, the setters first ask refuseLiveWrite(), then
 * change the node and step the version of its document, if it has one. Child changes pass through
 * insertChildren() and takeChildren(), which keep parent links, owner and id index in step with
 * the list.
 */
#include "editor/core/node.h"

#include "editor/core/document.h"
#include "editor/core/editor_log.h"

#include <atomic>

namespace ltt::editor {

Q_LOGGING_CATEGORY(lcEditorCore, "ltt.editor.core")

namespace {

// Relaxed ordering is enough where this is incremented, because ids only have to differ from each
// other; no other data is published through the counter.
std::atomic<NodeId> g_nextId{1};

// True when the keys appear in the order of kOrder, with gaps allowed: type, children passes. An
// unknown key runs `next` to 3 and gives false, and so does data before type, since `next` never
// moves back. A node with extra members therefore always gets its key order recorded by read().
bool isCanonicalOrder(const std::vector<std::string>& keys)
{
    static const char* const kOrder[] = {"type", "data", "children"};
    size_t next = 0;
    for (const std::string& key : keys) {
        while (next < 3 && key != kOrder[next])
            ++next;
        if (next == 3)
            return false;
        ++next;
    }
    return true;
}

} // namespace

Node::Node(Json attributes)
    : m_id(g_nextId.fetch_add(1, std::memory_order_relaxed)), m_attributes(std::move(attributes))
{
}

// Destroying a node destroys its subtree through the child list, but does not take the ids out of
// the owner's index. That is the work of detach(), which has to run first while the document lives
// on.
Node::~Node() = default;

const Json& Node::emptyAttributes()
{
    // One shared object, so that attributes() can return a reference even for a node that stores
    // null.
    static const Json empty = Json::object();
    return empty;
}

NodePtr Node::create(const QString& type, Json data, std::vector<NodePtr> children)
{
    NodePtr node(new Node(Json()));
    node->m_type = type;
    node->assignData(std::move(data));
    node->insertChildren(0, std::move(children));
    return node;
}

NodePtr Node::create(const QString& type, Delta text, Json attributes, std::vector<NodePtr> children)
{
    NodePtr node(new Node);
    node->m_type = type;
    if (attributes.is_object() && !attributes.empty()) {
        node->assignData(std::move(attributes));
        // assignData() has already removed a readable "delta"; this drops an unreadable one that
        // stayed as an attribute, since the text given by the caller takes that key. The type
        // check is needed because erasing a key from a null Json throws.
        if (node->m_attributes.is_object())
            node->m_attributes.erase("delta");
    }
    node->m_delta = std::move(text);
    // Place 0 makes data() write the text ahead of the attributes.
    node->m_deltaKey = 0;
    node->insertChildren(0, std::move(children));
    return node;
}

namespace {
// Deeper documents are refused rather than read with a recursion that could exhaust the stack.
constexpr int kMaxNodeDepth = 512;
} // namespace

NodePtr Node::fromJson(const Json& value, QString* error)
{
    return read(value, error, 0);
}

NodePtr Node::read(const Json& value, QString* error, int depth)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return NodePtr();
    };
    // The root is read at depth 0, so a node at depth 512 is still accepted and one at 513 is
    // refused.
    if (depth > kMaxNodeDepth)
        return fail(QStringLiteral("the document nests deeper than %1 levels").arg(kMaxNodeDepth));
    if (!value.is_object())
        return fail(QStringLiteral("a node is not an object"));
    const Json& type = jsonMember(value, "type");
    if (!type.is_string())
        return fail(QStringLiteral("a node has no type"));
    const Json& data = jsonMember(value, "data");
    if (!data.is_null() && !data.is_object())
        return fail(QStringLiteral("the data of a \"%1\" node is not an object").arg(toQString(type.get<std::string>())));
    const Json& children = jsonMember(value, "children");
    if (!children.is_null() && !children.is_array())
        return fail(QStringLiteral("the children of a \"%1\" node are not a list").arg(toQString(type.get<std::string>())));

    NodePtr node(new Node);
    node->m_type = toQString(type.get_ref<const std::string&>());
    // Remembering whether the members were present lets toJson() tell an empty "data" or
    // "children" that was stored from one that was absent.
    node->m_writeData = value.contains("data");
    node->m_writeChildren = value.contains("children");
    if (data.is_object())
        node->assignData(data);

    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it) {
        keys.push_back(it.key());
        if (it.key() != "type" && it.key() != "data" && it.key() != "children") {
            if (node->m_extraMembers.is_null())
                node->m_extraMembers = Json::object();
            node->m_extraMembers[it.key()] = it.value();
        }
    }
    if (!isCanonicalOrder(keys))
        node->m_keyOrder = std::move(keys);

    if (children.is_array()) {
        std::vector<NodePtr> list;
        list.reserve(children.size());
        for (const Json& item : children) {
            // A failing descendant has already set the error, so the null is just passed up. The
            // partly built nodes are freed on the way by their owning pointers.
            NodePtr child = read(item, error, depth + 1);
            if (!child)
                return nullptr;
            list.push_back(std::move(child));
        }
        node->insertChildren(0, std::move(list));
    }
    return node;
}

Json Node::toJson() const
{
    Json value = Json::object();
    auto writeMember = [&](const std::string& key) {
        if (key == "type") {
            value["type"] = toStd(m_type);
        } else if (key == "data") {
            value["data"] = data();
        } else if (key == "children") {
            Json list = Json::array();
            for (const NodePtr& child : m_children)
                list.push_back(child->toJson());
            value["children"] = std::move(list);
        } else if (m_extraMembers.is_object() && m_extraMembers.contains(key)) {
            value[key] = m_extraMembers[key];
        }
    };
    // A member is written when it was there on reading or when there is now something to put in
    // it. empty() is also true for null attributes.
    const bool needsData = m_writeData || !m_attributes.empty() || m_delta.has_value();
    const bool needsChildren = m_writeChildren || !m_children.empty();
    if (m_keyOrder.empty()) {
        writeMember("type");
        if (needsData)
            writeMember("data");
        if (needsChildren)
            writeMember("children");
        if (m_extraMembers.is_object()) {
            for (auto it = m_extraMembers.begin(); it != m_extraMembers.end(); ++it)
                value[it.key()] = it.value();
        }
        return value;
    }
    bool wroteData = false;
    bool wroteChildren = false;
    // The recorded order is replayed key by key. "type" is among the keys, because read() refuses
    // a node without one.
    for (const std::string& key : m_keyOrder) {
        if (key == "data") {
            if (!needsData)
                continue;
            wroteData = true;
        }
        if (key == "children") {
            if (!needsChildren)
                continue;
            wroteChildren = true;
        }
        writeMember(key);
    }
    // Members gained since reading go to the end. A node read with the order children, type that
    // later gets an attribute is written as children, type, data.
    if (needsData && !wroteData)
        writeMember("data");
    if (needsChildren && !wroteChildren)
        writeMember("children");
    return value;
}

// The constructor draws the new id, and owner and parent stay unset, so the copy can be written
// directly even when the source is live. The stored shape is copied too: without its children, a
// copy of a node that was read with a "children" member still writes an empty list.
NodePtr Node::clone(bool withChildren) const
{
    NodePtr copy(new Node);
    copy->m_type = m_type;
    copy->m_attributes = m_attributes;
    copy->m_delta = m_delta;
    copy->m_deltaKey = m_deltaKey;
    copy->m_extraInfo = m_extraInfo;
    copy->m_extraMembers = m_extraMembers;
    copy->m_keyOrder = m_keyOrder;
    copy->m_writeData = m_writeData;
    copy->m_writeChildren = m_writeChildren;
    if (withChildren) {
        std::vector<NodePtr> children;
        children.reserve(m_children.size());
        for (const NodePtr& child : m_children)
            children.push_back(child->clone(true));
        copy->insertChildren(0, std::move(children));
    }
    return copy;
}

const Json& Node::attribute(std::string_view key) const
{
    // Looking up a key in a null Json yields end(), so a node without attributes needs no special
    // case. An absent key and a stored null look alike to the caller; hasAttribute() tells them
    // apart.
    auto it = m_attributes.find(key);
    return it == m_attributes.end() ? nullJson() : *it;
}

QString Node::stringAttribute(std::string_view key) const
{
    const Json& value = attribute(key);
    return value.is_string() ? toQString(value.get_ref<const std::string&>()) : QString();
}

bool Node::hasAttribute(std::string_view key) const
{
    return m_attributes.contains(key);
}

Json Node::data() const
{
    if (!m_delta)
        return attributes();
    Json value = Json::object();
    int index = 0;
    bool wrote = false;
    // The text goes in just before the attribute that now holds its old index. For stored keys
    // align, delta, color the attributes are align, color and m_deltaKey is 1: align is written,
    // then the text, then color.
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it, ++index) {
        if (index == m_deltaKey) {
            value["delta"] = m_delta->toJson();
            wrote = true;
        }
        value[it.key()] = it.value();
    }
    // The place lies at or past the last attribute, or there are no attributes, so the text comes
    // last.
    if (!wrote)
        value["delta"] = m_delta->toJson();
    return value;
}

const Node* Node::child(int index) const
{
    return index >= 0 && index < childCount() ? m_children[size_t(index)].get() : nullptr;
}

Node* Node::child(int index)
{
    return index >= 0 && index < childCount() ? m_children[size_t(index)].get() : nullptr;
}

int Node::index() const
{
    // A node without a parent also gives 0, the same as a first child.
    return m_parent ? int(m_parent->m_children.indexOf(*this)) : 0;
}

const Node* Node::nextSibling() const
{
    return m_parent ? m_parent->m_children.after(*this) : nullptr;
}

const Node* Node::previousSibling() const
{
    return m_parent ? m_parent->m_children.before(*this) : nullptr;
}

const Node* Node::deepestLastDescendant() const
{
    const Node* node = this;
    while (!node->m_children.empty())
        node = node->m_children.back().get();
    return node;
}

const Node* Node::nextInDocument() const
{
    if (!m_children.empty())
        return m_children.front().get();
    // The climb starts with the node itself and stops at the first level that has a following
    // sibling. The top node has no siblings, so running out of parents means the end was reached.
    for (const Node* node = this; node; node = node->m_parent) {
        if (const Node* next = node->nextSibling())
            return next;
    }
    return nullptr;
}

Path Node::path() const
{
    std::vector<int> indexes;
    // Indexes are gathered from the node upwards and then reversed: the third child of the root's
    // first child collects 2, 0 and becomes 0, 2. The top node adds nothing, so its own path is
    // empty, and in a detached subtree paths are relative to the subtree's top.
    for (const Node* node = this; node->m_parent; node = node->m_parent)
        indexes.push_back(node->index());
    std::reverse(indexes.begin(), indexes.end());
    return Path(std::move(indexes));
}

int Node::depth() const
{
    int depth = 0;
    for (const Node* node = m_parent; node; node = node->m_parent)
        ++depth;
    return depth;
}

std::vector<const Node*> Node::ancestors() const
{
    std::vector<const Node*> list;
    for (const Node* node = m_parent; node; node = node->m_parent)
        list.push_back(node);
    return list;
}

const Node* Node::ancestorOfType(const QString& type) const
{
    // The search starts at the parent, so the node's own type does not count and the nearest match
    // wins.
    for (const Node* node = m_parent; node; node = node->m_parent) {
        if (node->m_type == type)
            return node;
    }
    return nullptr;
}

bool Node::isAncestorOf(const Node& other) const
{
    for (const Node* node = other.m_parent; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

bool Node::isLive() const
{
    return m_owner && m_owner->live;
}

// Returns true when the write must not happen, so callers leave at once on true.
bool Node::refuseLiveWrite(const char* what) const
{
    if (!isLive())
        return false;
    qCWarning(lcEditorCore) << "refused a direct" << what << "on a node of a live document; use a transaction";
    return true;
}

bool Node::setType(const QString& type)
{
    if (refuseLiveWrite("type change"))
        return false;
    m_type = type;
    // The version steps on each accepted write, even if the value is the same as before.
    if (m_owner)
        ++m_owner->version;
    return true;
}

bool Node::setAttribute(std::string_view key, const Json& value)
{
    if (refuseLiveWrite("attribute write"))
        return false;
    putAttribute(std::string(key), value);
    if (m_owner)
        ++m_owner->version;
    return true;
}

bool Node::updateAttributes(const Json& attributes)
{
    // A value that is not an object is turned down without a warning. The keys are merged into the
    // existing attributes, and the version steps once for the whole set.
    if (!attributes.is_object() || refuseLiveWrite("attribute write"))
        return false;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        putAttribute(it.key(), it.value());
    if (m_owner)
        ++m_owner->version;
    return true;
}

bool Node::setDelta(std::optional<Delta> delta)
{
    if (refuseLiveWrite("text write"))
        return false;
    if (delta && !m_delta) {
        // A node that gains a text has it placed after the present attributes. Attributes added
        // later follow it, because the index stays fixed: with one attribute the place is 1, and a
        // second one is written after the text.
        m_deltaKey = int(m_attributes.size());
        if (m_attributes.is_object())
            m_attributes.erase("delta");
    }
    m_delta = std::move(delta);
    if (m_owner)
        ++m_owner->version;
    return true;
}

bool Node::insertChild(int index, NodePtr child)
{
    // The child is owned by this call from here on, so a refused child is destroyed when the call
    // returns.
    if (!child || refuseLiveWrite("child insertion"))
        return false;
    std::vector<NodePtr> list;
    list.push_back(std::move(child));
    insertChildren(std::clamp(index, 0, childCount()), std::move(list));
    if (m_owner)
        ++m_owner->version;
    return true;
}

bool Node::appendChild(NodePtr child)
{
    return insertChild(childCount(), std::move(child));
}

NodePtr Node::takeChild(int index)
{
    // The range is tested first, so an index outside it returns null without a warning, and
    // takeChildren() below is sure to return one node.
    if (index < 0 || index >= childCount() || refuseLiveWrite("child removal"))
        return nullptr;
    std::vector<NodePtr> taken = takeChildren(index, 1);
    if (m_owner)
        ++m_owner->version;
    return std::move(taken.front());
}

void Node::writeAttributeUntracked(std::string_view key, const Json& value)
{
    if (key == "delta") {
        qCWarning(lcEditorCore) << "refused an untracked write of a node's text";
        return;
    }
    // No version change: a transaction made before this write stays valid.
    m_attributes[std::string(key)] = value;
}

bool Node::contentEquals(const Node& other) const
{
    // attributes() is compared rather than m_attributes, so that null and an empty object count as
    // equal. The sizes must match before the loop below, which tests only one iterator for the
    // end.
    if (m_type != other.m_type || attributes() != other.attributes() || m_delta != other.m_delta
        || m_children.size() != other.m_children.size())
        return false;
    for (auto a = m_children.begin(), b = other.m_children.begin(); a != m_children.end(); ++a, ++b) {
        if (!(*a)->contentEquals(**b))
            return false;
    }
    return true;
}

void Node::attach(DocumentData* owner)
{
    m_owner = owner;
    // The id index is kept only when the document asks for it; the owner is set on the whole
    // subtree in either case.
    if (owner->indexed)
        owner->nodes.insert(m_id, this);
    for (const NodePtr& child : m_children)
        child->attach(owner);
}

void Node::detach()
{
    // The id has to leave the index before the owner is cleared, as the index is reached through
    // the owner. Parent links inside the subtree stay, so a removed branch keeps its shape.
    if (m_owner && m_owner->indexed)
        m_owner->nodes.remove(m_id);
    m_owner = nullptr;
    for (const NodePtr& child : m_children)
        child->detach();
}

void Node::insertChildren(int index, std::vector<NodePtr> nodes)
{
    if (nodes.empty())
        return;
    // The entries must not be null. Parent and owner are set before the list takes the pointers,
    // because the vector is empty afterwards. Under a node without an owner nothing is attached;
    // the branch is attached as a whole when it joins a document.
    for (NodePtr& node : nodes) {
        node->m_parent = this;
        if (m_owner)
            node->attach(m_owner);
    }
    m_children.insert(size_t(std::clamp(index, 0, childCount())), nodes);
}

std::vector<NodePtr> Node::takeChildren(int index, int count)
{
    // A range that does not fit entirely is refused as a whole, not cut short.
    if (index < 0 || count <= 0 || index + count > childCount())
        return {};
    std::vector<NodePtr> taken = m_children.take(size_t(index), size_t(count));
    for (NodePtr& node : taken) {
        node->detach();
        node->m_parent = nullptr;
    }
    return taken;
}

void Node::assignData(Json data)
{
    m_delta.reset();
    m_deltaKey = 0;
    if (!data.is_object()) {
        m_attributes = Json();
        return;
    }
    // The place is measured before the key is erased: in align, delta it is 1. A "delta" that
    // cannot be read as text stays in the data as an ordinary attribute.
    if (const auto it = data.find("delta"); it != data.end()) {
        if (auto delta = Delta::fromJson(*it)) {
            m_delta = std::move(*delta);
            m_deltaKey = int(std::distance(data.begin(), it));
            data.erase("delta");
        }
    }
    m_attributes = data.empty() ? Json() : std::move(data);
}

void Node::putAttribute(const std::string& key, const Json& value)
{
    if (key == "delta") {
        if (auto delta = Delta::fromJson(value)) {
            if (!m_delta) {
                auto it = m_attributes.find(key);
                // The text takes the place of an unreadable "delta" attribute if there is one, and
                // otherwise goes last. When the node already has a text, this is skipped and the
                // new one keeps the old place.
                m_deltaKey = it == m_attributes.end() ? int(m_attributes.size()) : int(std::distance(m_attributes.begin(), it));
                if (m_attributes.is_object())
                    m_attributes.erase(key);
            }
            m_delta = std::move(*delta);
            return;
        }
        // A value that is no text (null, a string) stays an ordinary attribute in the text's place.
        if (m_delta) {
            // Plain assignment would put the key at the end, so the object is rebuilt with the
            // value where the text stood.
            Json reordered = Json::object();
            int index = 0;
            bool wrote = false;
            for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it, ++index) {
                if (index == m_deltaKey) {
                    reordered[key] = value;
                    wrote = true;
                }
                reordered[it.key()] = it.value();
            }
            if (!wrote)
                reordered[key] = value;
            m_attributes = std::move(reordered);
            m_delta.reset();
            return;
        }
    }
    // Also reached by an unreadable "delta" on a node without text. Writing a key to a null Json
    // turns it into an object.
    m_attributes[key] = value;
}

} // namespace ltt::editor
