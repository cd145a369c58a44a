#pragma once

#include "models/json.h"

#include <QString>

#include <compare>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ltt::editor {

// The address of a node: the child indexes from the root down to it. The root's path is empty,
// the first top-level block is [0], its second child [0, 1]. Paths compare in document order: a
// parent comes before its children, and [0, 5] before [1].
class Path {
public:
    Path() = default;
    Path(std::initializer_list<int> indexes) : m_indexes(indexes) {}
    explicit Path(std::vector<int> indexes) : m_indexes(std::move(indexes)) {}

    [[nodiscard]] bool isEmpty() const { return m_indexes.empty(); }
    [[nodiscard]] int size() const { return int(m_indexes.size()); }
    [[nodiscard]] int operator[](int i) const { return m_indexes[size_t(i)]; }
    [[nodiscard]] int last() const { return m_indexes.empty() ? -1 : m_indexes.back(); }
    [[nodiscard]] const std::vector<int>& indexes() const { return m_indexes; }

    // The path of the parent; the root's parent is the root.
    [[nodiscard]] Path parent() const;
    [[nodiscard]] Path child(int index) const;
    // The next sibling position (last index + 1): where a block goes "after" this one.
    [[nodiscard]] Path next() const;
    // The previous sibling position (last index - 1, never below 0); an empty path stays empty.
    [[nodiscard]] Path previous() const;
    // The path cut to its first `length` indexes; top() is the top-level block that holds it.
    [[nodiscard]] Path truncated(int length) const;
    [[nodiscard]] Path top() const { return truncated(1); }
    // The same path with its last index replaced.
    [[nodiscard]] Path withLast(int index) const;

    // True when this path lies strictly above `other` (a proper prefix of it).
    [[nodiscard]] bool isAncestorOf(const Path& other) const;
    // True when `other` is this path or lies below it.
    [[nodiscard]] bool contains(const Path& other) const;
    [[nodiscard]] bool isSiblingOf(const Path& other) const;

    friend bool operator==(const Path&, const Path&) = default;
    friend std::strong_ordering operator<=>(const Path& a, const Path& b) { return a.m_indexes <=> b.m_indexes; }

    [[nodiscard]] Json toJson() const;
    // A list of integers; anything else gives none.
    [[nodiscard]] static std::optional<Path> fromJson(const Json& value);
    [[nodiscard]] QString toString() const;

private:
    std::vector<int> m_indexes;
};

} // namespace ltt::editor
