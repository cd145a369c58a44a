#pragma once

#include "editor/core/delta.h"

#include <vector>

namespace ltt::editor {

struct TextChangeOp {
    enum class Kind { retain, insert, remove };

    Kind kind = Kind::retain;
    int count = 0;    // retain and remove: how many code units
    QString text;     // insert: the text
    Json embed;       // insert: a non-text value instead of text
    Json attributes;  // retain: attributes to set (null members remove); insert: the new text's

    [[nodiscard]] int length() const;
    friend bool operator==(const TextChangeOp&, const TextChangeOp&) = default;
};

// A change of a text: keep (and maybe format) k units, insert a text, remove k units, in order
// from the start. What is not mentioned at the end is kept.
class TextChange {
public:
    TextChange& retain(int count, const Json& attributes = Json());
    TextChange& insert(const QString& text, const Json& attributes = Json());
    TextChange& insertEmbed(const Json& value, const Json& attributes = Json());
    TextChange& insert(const Delta& delta);
    TextChange& remove(int count);

    [[nodiscard]] static TextChange insertion(int offset, const QString& text, const Json& attributes = Json());
    [[nodiscard]] static TextChange insertion(int offset, const Delta& delta);
    [[nodiscard]] static TextChange deletion(int offset, int length);
    [[nodiscard]] static TextChange formatting(int offset, int length, const Json& attributes);
    [[nodiscard]] static TextChange replacement(int offset, int length, const Delta& with);

    [[nodiscard]] const std::vector<TextChangeOp>& ops() const { return m_ops; }
    // True when applying it changes nothing (no inserts, removals or formatting).
    [[nodiscard]] bool isIdentity() const;
    // The same change for a text of `length` units: what reaches beyond the end is cut, and an
    // insert beyond the end goes at the end.
    [[nodiscard]] TextChange clampedTo(int length) const;
    // The change that takes the result of applying this to `base` back to `base`.
    [[nodiscard]] TextChange inverted(const Delta& base) const;
    // Where an offset of the old text lands in the new one. At an insertion point, assoc > 0
    // moves the offset behind the inserted text and assoc < 0 keeps it in front.
    [[nodiscard]] int mapOffset(int offset, int assoc = 1) const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<TextChange> fromJson(const Json& value);

    friend bool operator==(const TextChange&, const TextChange&) = default;

private:
    std::vector<TextChangeOp> m_ops;
};

} // namespace ltt::editor
