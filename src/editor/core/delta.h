#pragma once

#include "editor/core/shared_json.h"
#include "models/json.h"

#include <QString>

#include <climits>
#include <optional>
#include <vector>

namespace ltt::editor {

class TextChange;

// One insert of a text's content: a piece of text, or one non-text embed, with its inline
// attributes ("bold": true, "href": "https://…", "font_color": "0xff2196f3", …).
struct DeltaOp {
    QString text;           // the text of a text insert; empty for an embed
    SharedJson embed;       // the value of a non-text insert; null for text
    SharedJson attributes;  // an object, or null when the op carries none
    SharedJson extra;       // keys of the stored op other than "insert" and "attributes", kept as read

    [[nodiscard]] bool isEmbed() const { return !embed.is_null(); }
    // An embed counts as one code unit, so offsets stay consistent with the plain text.
    [[nodiscard]] int length() const { return isEmbed() ? 1 : int(text.size()); }

    friend bool operator==(const DeltaOp&, const DeltaOp&) = default;
};

// A part of a text with one set of attributes, as `runs` hands them out.
struct TextRun {
    int start = 0;    // offset of the run in the whole text
    QString text;     // embeds show as U+FFFC
    SharedJson attributes;  // object or null

    [[nodiscard]] int end() const { return start + int(text.size()); }
    [[nodiscard]] bool hasAttribute(std::string_view key) const;
    [[nodiscard]] const Json& attribute(std::string_view key) const;
};

// A replacement of consecutive ops of a delta: what a text edit did, exactly. Applying it and
// then its inverse gives back the very same op list, however the text was split into ops.
struct DeltaSplice {
    int firstOp = 0;
    std::vector<DeltaOp> removed;
    std::vector<DeltaOp> inserted;

    [[nodiscard]] bool isEmpty() const { return removed.empty() && inserted.empty(); }
    [[nodiscard]] DeltaSplice inverted() const { return {firstOp, inserted, removed}; }
};

// The content of a text block: a list of inserts. Offsets and lengths are UTF-16 code units,
// the unit of QString and of the selection; the plain text is kept with the delta, so reading
// it costs nothing.
class Delta {
public:
    Delta() = default;
    explicit Delta(const QString& text, const Json& attributes = Json());

    // Reads the stored form [{"insert": "…", "attributes": {…}}, …]; none for anything that
    // is not such a list (the caller keeps the value as it was).
    [[nodiscard]] static std::optional<Delta> fromJson(const Json& value);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] const std::vector<DeltaOp>& ops() const { return m_ops; }
    [[nodiscard]] int length() const { return int(m_plainText.size()); }
    [[nodiscard]] bool isEmpty() const { return m_plainText.isEmpty(); }
    // The text of all inserts joined; an embed stands as U+FFFC.
    [[nodiscard]] const QString& plainText() const { return m_plainText; }

    // Appends an insert, joining it to the last op when the attributes are the same.
    Delta& insert(QString text, const Json& attributes = Json());
    Delta& insert(QString text, const SharedJson& attributes);
    Delta& insertEmbed(const Json& value, const Json& attributes = Json());
    Delta& append(const DeltaOp& op);
    Delta& append(DeltaOp&& op);
    // Empties the delta and keeps the room its ops took, for a delta built up again and again.
    void clear();

    [[nodiscard]] Delta slice(int start, int end = INT_MAX) const;
    [[nodiscard]] Delta concat(const Delta& other) const;
    [[nodiscard]] std::vector<TextRun> runs(int start = 0, int end = INT_MAX) const;
    // The attributes of the character at `offset` (null beyond the end).
    [[nodiscard]] Json attributesAt(int offset) const;
    // The attributes of the first op (null for an empty delta).
    [[nodiscard]] Json firstAttributes() const;

    [[nodiscard]] Delta compose(const TextChange& change) const;
    // Sets (or, with a null value, removes) inline attributes on [start, end).
    [[nodiscard]] Delta formatted(int start, int end, const Json& attributes) const;

    // The smallest op replacement that performs `change`; empty when nothing would change.
    [[nodiscard]] DeltaSplice spliceFor(const TextChange& change) const;
    // Replaces the ops the splice removes by those it inserts; false (and no change) when the
    // ops at that place are not the ones it expects.
    bool applySplice(const DeltaSplice& splice);

    friend bool operator==(const Delta& a, const Delta& b) { return a.m_ops == b.m_ops; }

    static constexpr char16_t kEmbedCharacter = u'\uFFFC';

private:
    friend class DeltaBuilder;
    void recomputeText();

    std::vector<DeltaOp> m_ops;
    QString m_plainText;
};

// Gathers the inserts of one text, joined as `Delta::insert` joins them, and makes the plain
// text once at the end: a text read from many small pieces does not grow it piece by piece.
// Cleared, it keeps its room for the next text.
class DeltaBuilder {
public:
    void insert(QString text, const SharedJson& attributes);
    [[nodiscard]] bool isEmpty() const { return m_ops.empty(); }
    // The delta of what was inserted, which takes no more room than it needs; the builder is
    // empty again.
    [[nodiscard]] Delta take();
    void clear() { m_ops.clear(); }

private:
    std::vector<DeltaOp> m_ops;
};

// The number of Unicode code points of a text (a character outside the basic plane counts
// once), for statistics; everything else counts UTF-16 code units.
[[nodiscard]] int codePointCount(const QString& text);

// Attributes as the editor stores them: an object without null members, or null when empty.
[[nodiscard]] Json normalizedAttributes(const Json& attributes);
// The same, sharing the object when it is already normalised.
[[nodiscard]] SharedJson normalizedAttributes(const SharedJson& attributes);
// `base` with `change` laid over it: members set to null are removed.
[[nodiscard]] Json mergeAttributes(const Json& base, const Json& change);

} // namespace ltt::editor
