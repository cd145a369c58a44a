/*
 * Keeps a text as a list of inserts with its plain text beside it, and works out and applies edits
 * to that list. An edit runs through spliceFor, which finds the ops a change touches and has
 * composeOps rewrite just those, and then applySplice, which swaps the old ops for the new.
 * Lengths come from the cached m_plainText, so whatever alters m_ops must bring it up to date,
 * piece by piece as append does or through recomputeText. Ops are joined by comparing attributes
 * for equality, which is why inserted attributes are first brought to one form: null, or an object
 * without null members.
 */
#include "editor/core/delta.h"

#include "editor/core/text_change.h"

#include <algorithm>
#include <iterator>

namespace ltt::editor {

namespace {

// Walks the ops of a delta, handing out pieces of a requested length.
class OpCursor {
public:
    // Holds a reference only, so the list must outlive the cursor and stay unchanged while it is
    // walked.
    explicit OpCursor(const std::vector<DeltaOp>& ops) : m_ops(ops) {}

    [[nodiscard]] bool atEnd() const { return m_index >= m_ops.size(); }
    [[nodiscard]] int peekLength() const { return atEnd() ? 0 : m_ops[m_index].length() - m_offset; }

    // Must not be called at the end. Hands out no more than the rest of the current op, so callers
    // loop: in "hello" at offset 2, take(10) gives "llo" and moves to the next op.
    DeltaOp take(int count)
    {
        const DeltaOp& op = m_ops[m_index];
        const int available = op.length() - m_offset;
        const int n = std::min(count, available);
        DeltaOp piece;
        // When an op is split, every piece carries its full attributes and extra keys.
        piece.attributes = op.attributes;
        piece.extra = op.extra;
        if (op.isEmbed())
            piece.embed = op.embed;
        else
            piece.text = op.text.mid(m_offset, n);
        m_offset += n;
        // Also true for a zero-length op (0 >= 0), so take moves past it instead of standing
        // still.
        if (m_offset >= op.length()) {
            ++m_index;
            m_offset = 0;
        }
        return piece;
    }

    // Zero-length ops (an empty insert) are dropped where a change passes over them.
    void skipEmpty()
    {
        while (!atEnd() && m_ops[m_index].length() == 0) {
            ++m_index;
            m_offset = 0;
        }
    }

private:
    const std::vector<DeltaOp>& m_ops;
    size_t m_index = 0;
    int m_offset = 0;
};

// Extra keys belong to one stored op, so an op that has them is never merged; nor is an embed,
// which has no text to extend.
bool canJoin(const DeltaOp& a, const DeltaOp& b)
{
    return !a.isEmbed() && !b.isEmbed() && a.extra.is_null() && b.extra.is_null() && a.attributes == b.attributes;
}

// Normalises before comparing, so that {"bold": null} and no attributes count as equal. An empty
// text is dropped unless it carries extra keys.
void pushNormalized(std::vector<DeltaOp>& ops, DeltaOp op)
{
    op.attributes = normalizedAttributes(op.attributes);
    if (!op.isEmbed() && op.text.isEmpty() && op.extra.is_null())
        return;
    if (!ops.empty() && canJoin(ops.back(), op)) {
        ops.back().text += op.text;
        return;
    }
    ops.push_back(std::move(op));
}

// The ops of `ops` composed with `change`, normalised (joined where the attributes agree).
std::vector<DeltaOp> composeOps(const std::vector<DeltaOp>& ops, const TextChange& change)
{
    // Old text that the change retains goes to the result, removed text is taken and dropped, and
    // inserts use up no old text. With "abc", retain 1, insert "X", remove 1 gives "a", "X" and
    // "c", joined to "aXc" if their attributes agree.
    std::vector<DeltaOp> result;
    OpCursor cursor(ops);
    for (const TextChangeOp& c : change.ops()) {
        switch (c.kind) {
        case TextChangeOp::Kind::insert: {
            DeltaOp op;
            op.text = c.text;
            op.embed = c.embed;
            op.attributes = c.attributes;
            pushNormalized(result, std::move(op));
            break;
        }
        case TextChangeOp::Kind::retain: {
            int left = c.count;
            // One retain can span several ops, and each piece is merged with its own attributes. A
            // count that runs past the end of the text is cut off there.
            while (left > 0 && !cursor.atEnd()) {
                cursor.skipEmpty();
                // skipEmpty may have reached the end, where take would read beyond the list.
                if (cursor.atEnd())
                    break;
                DeltaOp piece = cursor.take(left);
                left -= piece.length();
                if (c.attributes.is_object())
                    piece.attributes = mergeAttributes(piece.attributes, c.attributes);
                pushNormalized(result, std::move(piece));
            }
            break;
        }
        case TextChangeOp::Kind::remove: {
            int left = c.count;
            while (left > 0 && !cursor.atEnd()) {
                cursor.skipEmpty();
                if (cursor.atEnd())
                    break;
                left -= cursor.take(left).length();
            }
            break;
        }
        }
    }
    // What lies after the last op of the change is kept without an explicit retain. skipEmpty is
    // not called here, so an empty op with extra keys survives in this part.
    while (!cursor.atEnd()) {
        const int n = cursor.peekLength();
        DeltaOp piece = cursor.take(std::max(n, 1));
        pushNormalized(result, std::move(piece));
    }
    return result;
}

} // namespace

bool TextRun::hasAttribute(std::string_view key) const
{
    return attributes.is_object() && attributes.contains(key);
}

const Json& TextRun::attribute(std::string_view key) const
{
    // The result refers into the run's attributes or to the shared null value, so it should not be
    // kept longer than the run.
    if (!attributes.is_object())
        return nullJson();
    auto it = attributes.find(key);
    return it == attributes.end() ? nullJson() : *it;
}

int codePointCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is two code units but one code point: "a", an emoji and "b" are 4 units
        // and count as 3. A surrogate without its partner counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

Json normalizedAttributes(const Json& attributes)
{
    // An empty object becomes null, leaving a single form for "no attributes".
    if (!attributes.is_object() || attributes.empty())
        return Json();
    if (std::none_of(attributes.begin(), attributes.end(), [](const Json& value) { return value.is_null(); }))
        return attributes;
    Json result = Json::object();
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (!it.value().is_null())
            result[it.key()] = it.value();
    }
    // {"bold": null, "href": "x"} becomes {"href": "x"}, while {"bold": null} alone loses its only
    // member and becomes null.
    return result.empty() ? Json() : result;
}

SharedJson normalizedAttributes(const SharedJson& attributes)
{
    const Json& value = attributes.json();
    if (!value.is_object() || value.empty())
        return SharedJson();
    // Returns the handle it was given when there is nothing to strip; a new object is built only
    // if some member is null.
    if (std::none_of(value.begin(), value.end(), [](const Json& member) { return member.is_null(); }))
        return attributes;
    return normalizedAttributes(value);
}

// Over {"bold": true, "href": "x"}, the change {"bold": null} leaves {"href": "x"}. Nulls already
// in the base stay unless the change names them; composeOps strips those afterwards in
// pushNormalized.
Json mergeAttributes(const Json& base, const Json& change)
{
    Json result = base.is_object() ? base : Json::object();
    if (change.is_object()) {
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (it.value().is_null())
                result.erase(it.key());
            else
                result[it.key()] = it.value();
        }
    }
    return result.empty() ? Json() : result;
}

Delta::Delta(const QString& text, const Json& attributes)
{
    insert(text, attributes);
}

// Takes the ops as stored, neither joining nor normalising them, so that toJson gives back the
// same split. One malformed item rejects the whole list.
std::optional<Delta> Delta::fromJson(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    Delta delta;
    delta.m_ops.reserve(value.size());
    for (const Json& item : value) {
        if (!item.is_object())
            return std::nullopt;
        DeltaOp op;
        bool hasInsert = false;
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (it.key() == "insert") {
                if (it.value().is_string())
                    op.text = toQString(it.value().get_ref<const std::string&>());
                else if (it.value().is_object())
                    op.embed = it.value();
                else
                    return std::nullopt;
                hasInsert = true;
            } else if (it.key() == "attributes") {
                if (!it.value().is_object())
                    return std::nullopt;
                op.attributes = it.value();
            } else {
                // Created only when such a key turns up: extra has to stay null on ordinary ops,
                // or canJoin would refuse them.
                if (op.extra.is_null())
                    op.extra = Json::object();
                op.extra.edit()[it.key()] = it.value();
            }
        }
        if (!hasInsert)
            return std::nullopt;
        delta.m_ops.push_back(std::move(op));
    }
    // The ops were pushed directly and not through append, so the plain text is still empty here.
    delta.recomputeText();
    return delta;
}

Json Delta::toJson() const
{
    Json list = Json::array();
    for (const DeltaOp& op : m_ops) {
        Json item = Json::object();
        if (op.isEmbed())
            item["insert"] = op.embed;
        else
            item["insert"] = toStd(op.text);
        if (op.attributes.is_object())
            item["attributes"] = op.attributes;
        if (op.extra.is_object()) {
            for (auto it = op.extra.begin(); it != op.extra.end(); ++it)
                item[it.key()] = it.value();
        }
        list.push_back(std::move(item));
    }
    return list;
}

Delta& Delta::insert(QString text, const Json& attributes)
{
    return insert(std::move(text), SharedJson(attributes));
}

Delta& Delta::insert(QString text, const SharedJson& attributes)
{
    // An empty text adds no op, so a Delta constructed from an empty string has none either.
    if (text.isEmpty())
        return *this;
    DeltaOp op;
    op.text = std::move(text);
    op.attributes = normalizedAttributes(attributes);
    return append(std::move(op));
}

Delta& Delta::insertEmbed(const Json& value, const Json& attributes)
{
    if (!value.is_object())
        return *this;
    DeltaOp op;
    op.embed = value;
    op.attributes = normalizedAttributes(attributes);
    return append(op);
}

Delta& Delta::append(const DeltaOp& op)
{
    return append(DeltaOp(op));
}

Delta& Delta::append(DeltaOp&& op)
{
    // The plain text is extended first, because op may be moved from further down.
    if (op.isEmbed())
        m_plainText += QChar(kEmbedCharacter);
    else if (m_plainText.isEmpty())
        m_plainText = op.text;  // shared until either changes: a text of one op is stored once
    else
        m_plainText += op.text;
    // Attributes are compared as given, without normalising them here. An op with empty text is
    // not merged away but becomes an entry of its own.
    if (!m_ops.empty() && canJoin(m_ops.back(), op) && !op.text.isEmpty())
        m_ops.back().text += op.text;
    else
        m_ops.push_back(std::move(op));
    return *this;
}

void Delta::clear()
{
    m_ops.clear();
    m_plainText = QString();
}

Delta Delta::slice(int start, int end) const
{
    Delta result;
    // end is clamped against the clamped start, so a reversed range such as slice(4, 2) gives an
    // empty delta.
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    if (start == end)
        return result;
    OpCursor cursor(m_ops);
    int pos = 0;
    while (!cursor.atEnd() && pos < end) {
        const int available = cursor.peekLength();
        // An empty op would not advance pos; it is stepped over and left out of the slice.
        if (available == 0) {
            cursor.take(1);
            continue;
        }
        // Moves up to start, at most one op at a time. For "abc", "def" and slice(2, 5), "ab" is
        // skipped, then "c" and "de" are appended.
        if (pos < start) {
            pos += cursor.take(start - pos).length();
            continue;
        }
        DeltaOp piece = cursor.take(end - pos);
        pos += piece.length();
        result.append(piece);
    }
    return result;
}

Delta Delta::concat(const Delta& other) const
{
    Delta result = *this;
    // append joins the ops at the seam if they agree. The loop fills a copy, so a delta can be
    // concatenated with itself.
    for (const DeltaOp& op : other.m_ops)
        result.append(op);
    return result;
}

std::vector<TextRun> Delta::runs(int start, int end) const
{
    std::vector<TextRun> result;
    // The clamped start is also the offset of the first run; slice clamps end.
    int pos = start = std::clamp(start, 0, length());
    // Naming the member directly keeps the temporary slice alive for the whole loop.
    for (const DeltaOp& op : slice(start, end).m_ops) {
        TextRun run;
        run.start = pos;
        run.text = op.isEmbed() ? QString(QChar(kEmbedCharacter)) : op.text;
        run.attributes = op.attributes;
        pos += op.length();
        result.push_back(std::move(run));
    }
    return result;
}

Json Delta::attributesAt(int offset) const
{
    int pos = 0;
    for (const DeltaOp& op : m_ops) {
        // At a boundary the op that begins there wins: with "ab" and "cd", offset 2 gives the
        // attributes of "cd". A negative offset gives those of the first op.
        if (offset < pos + op.length())
            return op.attributes;
        pos += op.length();
    }
    return Json();
}

Json Delta::firstAttributes() const
{
    return m_ops.empty() ? Json() : m_ops.front().attributes.json();
}

Delta Delta::compose(const TextChange& change) const
{
    Delta result = *this;
    // The splice was just taken from the same ops, so they are bound to match and the result needs
    // no check.
    result.applySplice(spliceFor(change));
    return result;
}

Delta Delta::formatted(int start, int end, const Json& attributes) const
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    return compose(TextChange::formatting(start, end - start, attributes));
}

DeltaSplice Delta::spliceFor(const TextChange& change) const
{
    // The range of the old text that the change touches: [first, last].
    const int total = length();
    // Counts in the old text: retains and removals advance it, inserts do not.
    int pos = 0;
    int first = -1;
    int last = -1;
    auto touch = [&](int from, int to) {
        from = std::clamp(from, 0, total);
        to = std::clamp(to, 0, total);
        if (first < 0 || from < first)
            first = from;
        last = std::max(last, to);
    };
    for (const TextChangeOp& op : change.ops()) {
        switch (op.kind) {
        case TextChangeOp::Kind::retain:
            // A retain without attributes changes nothing, so it moves pos but does not widen the
            // range.
            if (op.attributes.is_object() && !op.attributes.empty())
                touch(pos, pos + op.count);
            pos += op.count;
            break;
        case TextChangeOp::Kind::insert:
            if (op.length() > 0)
                touch(pos, pos);
            break;
        case TextChangeOp::Kind::remove:
            if (pos < total && op.count > 0)
                touch(pos, pos + op.count);
            pos += op.count;
            break;
        }
    }
    // Nothing was touched. applySplice accepts the empty splice and leaves the ops alone.
    if (first < 0)
        return {};

    // The ops around that range, with the neighbours at its edges, so that a typed character
    // joins the op before it instead of starting an op of its own.
    int firstOp = -1;
    int lastOp = -1;
    int regionStart = 0;
    int opStart = 0;
    for (int i = 0; i < int(m_ops.size()); ++i) {
        const int opEnd = opStart + m_ops[size_t(i)].length();
        // The comparisons include the edges. For "ab", "cd", "ef" and an insert at 2, the first op
        // ends at 2 and the second starts there, so both are taken and "ef" is left out.
        if (firstOp < 0 && opEnd >= first) {
            firstOp = i;
            regionStart = opStart;
        }
        if (opStart <= last)
            lastOp = i;
        opStart = opEnd;
    }
    // first never exceeds total, so this happens only in a delta without ops. The region is then
    // empty and lies at op 0.
    if (firstOp < 0) {
        firstOp = int(m_ops.size());
        lastOp = firstOp - 1;
        regionStart = total;
    }

    DeltaSplice splice;
    splice.firstOp = firstOp;
    for (int i = firstOp; i <= lastOp; ++i)
        splice.removed.push_back(m_ops[size_t(i)]);

    // The change, seen from the start of the region.
    TextChange local;
    // Only plain retains can lie before the region, so its start is taken off them. With ops of
    // length 4 and 6 and an insert at 7, the region starts at 4 and "retain 7" becomes "retain 3".
    int skip = regionStart;
    for (const TextChangeOp& op : change.ops()) {
        if (skip > 0) {
            if (op.kind == TextChangeOp::Kind::retain) {
                const int n = std::min(skip, op.count);
                skip -= n;
                if (op.count > n)
                    local.retain(op.count - n, op.attributes);
                continue;
            }
            skip = 0;
        }
        switch (op.kind) {
        case TextChangeOp::Kind::retain:
            local.retain(op.count, op.attributes);
            break;
        case TextChangeOp::Kind::insert:
            if (op.embed.is_null())
                local.insert(op.text, op.attributes);
            else
                local.insertEmbed(op.embed, op.attributes);
            break;
        case TextChangeOp::Kind::remove:
            local.remove(op.count);
            break;
        }
    }
    splice.inserted = composeOps(splice.removed, local);
    // Making bold text bold again ends here, for example, and yields no edit.
    if (splice.inserted == splice.removed)
        return {};
    return splice;
}

bool Delta::applySplice(const DeltaSplice& splice)
{
    if (splice.isEmpty())
        return true;
    const size_t first = size_t(splice.firstOp);
    // A negative firstOp is rejected before the sum made from its converted value is looked at.
    if (splice.firstOp < 0 || first + splice.removed.size() > m_ops.size())
        return false;
    // Guards against a splice made for another state of the text; nothing has been modified yet.
    if (!std::equal(splice.removed.begin(), splice.removed.end(), m_ops.begin() + qsizetype(first)))
        return false;
    // Erasing invalidates iterators from that place on, so the insertion uses the one erase
    // returns.
    auto at = m_ops.erase(m_ops.begin() + qsizetype(first), m_ops.begin() + qsizetype(first + splice.removed.size()));
    m_ops.insert(at, splice.inserted.begin(), splice.inserted.end());
    recomputeText();
    return true;
}

void DeltaBuilder::insert(QString text, const SharedJson& attributes)
{
    if (text.isEmpty())
        return;
    SharedJson normalized = normalizedAttributes(attributes);
    // The same rule as canJoin, tested before an op is built. No plain text is kept here; take
    // makes it.
    if (!m_ops.empty() && !m_ops.back().isEmbed() && m_ops.back().extra.is_null() && m_ops.back().attributes == normalized) {
        m_ops.back().text += text;
        return;
    }
    // The members in order are text, embed, attributes and extra.
    m_ops.push_back(DeltaOp{std::move(text), {}, std::move(normalized), {}});
}

Delta DeltaBuilder::take()
{
    Delta delta;
    delta.m_ops.reserve(m_ops.size());
    // The ops are moved one by one into a list reserved to their number. Moving the vector itself
    // would hand over its spare capacity and leave the builder without it.
    std::move(m_ops.begin(), m_ops.end(), std::back_inserter(delta.m_ops));
    m_ops.clear();
    delta.recomputeText();
    return delta;
}

void Delta::recomputeText()
{
    // The text of one op is stored once, shared with the op.
    if (m_ops.size() == 1 && !m_ops.front().isEmbed()) {
        m_plainText = m_ops.front().text;
        return;
    }
    qsizetype size = 0;
    for (const DeltaOp& op : m_ops)
        size += op.length();
    // The buffer starts without content, so the loop below must write exactly size units: "ab", an
    // embed and "c" make 2 + 1 + 1 = 4.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (const DeltaOp& op : m_ops) {
        if (op.isEmbed()) {
            *out++ = QChar(kEmbedCharacter);
        } else {
            std::copy(op.text.constBegin(), op.text.constEnd(), out);
            out += op.text.size();
        }
    }
    m_plainText = std::move(text);
}

} // namespace ltt::editor
