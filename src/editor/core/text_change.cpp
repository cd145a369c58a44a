/*
 * Describes an edit to rich text as a list of retain, insert and remove operations, and builds,
 * inverts, serialises and maps offsets through it. Retain and remove advance through the old text,
 * while insert adds to the new text without advancing; clampedTo, inverted and mapOffset all walk
 * the list with `pos` as the offset in the old text. The builder methods drop empty operations and
 * merge like neighbours, and the named constructors, clampedTo, inverted and fromJson go through
 * them to get the same compact form. Text after the last operation counts as retained.
 */
#include "editor/core/text_change.h"

#include <algorithm>

namespace ltt::editor {

// Text counts in QString's UTF-16 units and an embed counts as 1, whatever its value holds.
int TextChangeOp::length() const
{
    if (kind != Kind::insert)
        return count;
    return embed.is_null() ? int(text.size()) : 1;
}

TextChange& TextChange::retain(int count, const Json& attributes)
{
    if (count <= 0)
        return *this;
    // Empty attributes become null, so that all plain retains compare equal and isIdentity can
    // recognise them. Others are kept as given, without the normalising that inserts get.
    const Json attrs = attributes.is_object() && !attributes.empty() ? attributes : Json();
    // retain(2) followed by retain(3) with equal attributes becomes one retain of 5.
    if (!m_ops.empty() && m_ops.back().kind == TextChangeOp::Kind::retain && m_ops.back().attributes == attrs) {
        m_ops.back().count += count;
        return *this;
    }
    TextChangeOp op;
    op.kind = TextChangeOp::Kind::retain;
    op.count = count;
    op.attributes = attrs;
    m_ops.push_back(std::move(op));
    return *this;
}

// Joins the previous operation only if that is a text insert with equal attributes; an embed in
// between keeps the two texts apart.
TextChange& TextChange::insert(const QString& text, const Json& attributes)
{
    if (text.isEmpty())
        return *this;
    const Json attrs = normalizedAttributes(attributes);
    if (!m_ops.empty() && m_ops.back().kind == TextChangeOp::Kind::insert && m_ops.back().embed.is_null()
        && m_ops.back().attributes == attrs) {
        m_ops.back().text += text;
        return *this;
    }
    TextChangeOp op;
    op.kind = TextChangeOp::Kind::insert;
    op.text = text;
    op.attributes = attrs;
    m_ops.push_back(std::move(op));
    return *this;
}

TextChange& TextChange::insertEmbed(const Json& value, const Json& attributes)
{
    // A null embed is what marks an insert as text, so a null value can't be stored as an embed.
    if (value.is_null())
        return *this;
    TextChangeOp op;
    op.kind = TextChangeOp::Kind::insert;
    op.embed = value;
    op.attributes = normalizedAttributes(attributes);
    m_ops.push_back(std::move(op));
    return *this;
}

// Goes through the two inserts above, so the delta's first text may merge with text already at the
// end of this change.
TextChange& TextChange::insert(const Delta& delta)
{
    for (const DeltaOp& op : delta.ops()) {
        if (op.isEmbed())
            insertEmbed(op.embed, op.attributes);
        else
            insert(op.text, op.attributes);
    }
    return *this;
}

TextChange& TextChange::remove(int count)
{
    if (count <= 0)
        return *this;
    if (!m_ops.empty() && m_ops.back().kind == TextChangeOp::Kind::remove) {
        m_ops.back().count += count;
        return *this;
    }
    TextChangeOp op;
    op.kind = TextChangeOp::Kind::remove;
    op.count = count;
    m_ops.push_back(std::move(op));
    return *this;
}

// With offset 0 the retain is dropped and the change starts with the insert.
TextChange TextChange::insertion(int offset, const QString& text, const Json& attributes)
{
    TextChange change;
    change.retain(offset).insert(text, attributes);
    return change;
}

TextChange TextChange::insertion(int offset, const Delta& delta)
{
    TextChange change;
    change.retain(offset).insert(delta);
    return change;
}

TextChange TextChange::deletion(int offset, int length)
{
    TextChange change;
    change.retain(offset).remove(length);
    return change;
}

// With empty attributes the two retains merge into a plain one, and the result is an identity.
TextChange TextChange::formatting(int offset, int length, const Json& attributes)
{
    TextChange change;
    change.retain(offset).retain(length, attributes);
    return change;
}

TextChange TextChange::replacement(int offset, int length, const Delta& with)
{
    TextChange change;
    // The new text goes in first, so a caret at the end of the old range lands after it.
    change.retain(offset).insert(with).remove(length);
    return change;
}

// An empty list counts as identity. A retain with attributes does not, even if the text already
// has those values.
bool TextChange::isIdentity() const
{
    return std::all_of(m_ops.begin(), m_ops.end(), [](const TextChangeOp& op) {
        return op.kind == TextChangeOp::Kind::retain && op.attributes.is_null();
    });
}

// Cuts retains and removes to a text of `length` units. With length 5, retain 3 and remove 4
// become retain 3 and remove 2. Inserts are kept whole, so one that lay past the end lands at the
// end.
TextChange TextChange::clampedTo(int length) const
{
    TextChange result;
    int pos = 0;
    for (const TextChangeOp& op : m_ops) {
        switch (op.kind) {
        case TextChangeOp::Kind::retain: {
            const int n = std::max(0, std::min(op.count, length - pos));
            result.retain(n, op.attributes);
            pos += n;
            break;
        }
        case TextChangeOp::Kind::insert:
            if (op.embed.is_null())
                result.insert(op.text, op.attributes);
            else
                result.insertEmbed(op.embed, op.attributes);
            break;
        case TextChangeOp::Kind::remove: {
            const int n = std::max(0, std::min(op.count, length - pos));
            result.remove(n);
            pos += n;
            break;
        }
        }
    }
    return result;
}

// Builds the change that undoes this one; `base` must be the text before the change. For "hello"
// with retain 1, remove 2, insert "X", the result is "hXlo" and the inverse is retain 1, insert
// "el", remove 1.
TextChange TextChange::inverted(const Delta& base) const
{
    // Operations reaching past the text are cut first. The recursion goes one level deep, since
    // clamping a clamped change alters nothing.
    if (*this != clampedTo(base.length()))
        return clampedTo(base.length()).inverted(base);
    TextChange inverse;
    int pos = 0;
    for (const TextChangeOp& op : m_ops) {
        switch (op.kind) {
        case TextChangeOp::Kind::retain:
            if (op.attributes.is_null()) {
                inverse.retain(op.count);
            } else {
                // Old values can differ from run to run, so one formatted retain may need several
                // in the inverse: a retain of 4 over two runs of 2 becomes two retains of 2, each
                // with its run's values for the changed keys.
                for (const TextRun& run : base.runs(pos, pos + op.count)) {
                    Json back = Json::object();
                    for (auto it = op.attributes.begin(); it != op.attributes.end(); ++it) {
                        const Json& old = run.attribute(it.key());
                        back[it.key()] = old;
                    }
                    inverse.retain(int(run.text.size()), back);
                }
                const int covered = std::max(0, std::min(base.length(), pos + op.count) - pos);
                inverse.retain(op.count - covered);
            }
            pos += op.count;
            break;
        case TextChangeOp::Kind::insert:
            // `pos` stays where it is, because inserted content has no place in the base.
            inverse.remove(op.length());
            break;
        case TextChangeOp::Kind::remove:
            inverse.insert(base.slice(pos, pos + op.count));
            pos += op.count;
            break;
        }
    }
    return inverse;
}

// Translates an offset in the old text to the new one. `assoc` matters where an insert sits
// exactly at the offset: with "ab" inserted at 3, offset 3 stays 3 for a negative `assoc` and
// becomes 5 otherwise.
int TextChange::mapOffset(int offset, int assoc) const
{
    int pos = 0;
    int mapped = 0;
    for (const TextChangeOp& op : m_ops) {
        switch (op.kind) {
        case TextChangeOp::Kind::retain:
            // Strictly greater, so an offset at the very end of the retain goes on to meet an
            // insert at that point.
            if (pos + op.count > offset)
                return mapped + (offset - pos);
            pos += op.count;
            mapped += op.count;
            break;
        case TextChangeOp::Kind::insert:
            if (pos == offset && assoc < 0)
                return mapped;
            mapped += op.length();
            break;
        case TextChangeOp::Kind::remove:
            // Offsets inside a removed range fall to its start: with retain 2 and remove 3, offset
            // 4 becomes 2. An offset at the range's end passes on.
            if (pos + op.count > offset)
                return mapped;
            pos += op.count;
            break;
        }
    }
    return mapped + (offset - pos);
}

Json TextChange::toJson() const
{
    Json list = Json::array();
    for (const TextChangeOp& op : m_ops) {
        Json item = Json::object();
        switch (op.kind) {
        case TextChangeOp::Kind::retain:
            item["retain"] = op.count;
            break;
        case TextChangeOp::Kind::insert:
            if (op.embed.is_null())
                item["insert"] = toStd(op.text);
            else
                item["insert"] = op.embed;
            break;
        case TextChangeOp::Kind::remove:
            item["delete"] = op.count;
            break;
        }
        if (op.attributes.is_object())
            item["attributes"] = op.attributes;
        list.push_back(std::move(item));
    }
    return list;
}

// One malformed item rejects the whole list. Items pass through the builders, so zero counts
// vanish and neighbours merge, and writing the result back may give a shorter list.
std::optional<TextChange> TextChange::fromJson(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    TextChange change;
    for (const Json& item : value) {
        if (!item.is_object())
            return std::nullopt;
        const Json& attributes = jsonMember(item, "attributes");
        if (!attributes.is_null() && !attributes.is_object())
            return std::nullopt;
        // The keys are tried in the order retain, delete, insert, and the first usable one wins. A
        // negative or fractional count is not usable, so an item with nothing else is rejected.
        if (const Json& n = jsonMember(item, "retain"); n.is_number_integer() && n.get<int>() >= 0) {
            change.retain(n.get<int>(), attributes);
        } else if (const Json& d = jsonMember(item, "delete"); d.is_number_integer() && d.get<int>() >= 0) {
            change.remove(d.get<int>());
        } else if (const Json& text = jsonMember(item, "insert"); text.is_string()) {
            change.insert(toQString(text.get_ref<const std::string&>()), attributes);
        } else if (text.is_object()) {
            change.insertEmbed(text, attributes);
        } else {
            return std::nullopt;
        }
    }
    return change;
}

} // namespace ltt::editor
