/*
 * Derives new paths from a list of child indexes and converts them to and from JSON. A path is not
 * changed by these methods; each returns a fresh value. The empty path, the root, has no last
 * index, so the sibling methods give it back empty. Nothing here looks at a document, so a derived
 * path need not lead to a node.
 */
#include "editor/core/path.h"

#include <QStringList>

#include <cmath>

namespace ltt::editor {

Path Path::parent() const
{
    if (m_indexes.empty())
        return {};
    // end() - 1 needs at least one index, hence the test above.
    return Path(std::vector<int>(m_indexes.begin(), m_indexes.end() - 1));
}

Path Path::child(int index) const
{
    std::vector<int> indexes = m_indexes;
    indexes.push_back(index);
    return Path(std::move(indexes));
}

Path Path::next() const
{
    if (m_indexes.empty())
        return {};
    return withLast(m_indexes.back() + 1);
}

Path Path::previous() const
{
    if (m_indexes.empty())
        return {};
    // [3, 0] gives [3, 0] again, so the result alone does not tell that there was no earlier
    // sibling.
    return withLast(std::max(0, m_indexes.back() - 1));
}

Path Path::truncated(int length) const
{
    if (length >= size())
        return *this;
    // [2, 1, 4] cut to 2 is [2, 1]; a negative length gives the root.
    return Path(std::vector<int>(m_indexes.begin(), m_indexes.begin() + std::max(0, length)));
}

Path Path::withLast(int index) const
{
    if (m_indexes.empty())
        return {};
    std::vector<int> indexes = m_indexes;
    indexes.back() = index;
    return Path(std::move(indexes));
}

bool Path::isAncestorOf(const Path& other) const
{
    // The size test must come first, since std::equal reads as many indexes from `other` as this
    // path has. The root is an ancestor of every path but itself.
    return size() < other.size() && std::equal(m_indexes.begin(), m_indexes.end(), other.m_indexes.begin());
}

bool Path::contains(const Path& other) const
{
    return *this == other || isAncestorOf(other);
}

bool Path::isSiblingOf(const Path& other) const
{
    // A path counts as its own sibling; the root is nobody's.
    return !isEmpty() && size() == other.size() && parent() == other.parent();
}

Json Path::toJson() const
{
    Json list = Json::array();
    for (int i : m_indexes)
        list.push_back(i);
    return list;
}

std::optional<Path> Path::fromJson(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<int> indexes;
    indexes.reserve(value.size());
    for (const Json& item : value) {
        if (item.is_number_integer()) {
            indexes.push_back(item.get<int>());
        } else if (item.is_number_float() && std::isfinite(item.get<double>())) {
            // Fractions are cut off, so 2.7 reads as 2.
            indexes.push_back(int(item.get<double>()));
        } else {
            return std::nullopt;
        }
        // One bad index rejects the whole path rather than shortening it.
        if (indexes.back() < 0)
            return std::nullopt;
    }
    return Path(std::move(indexes));
}

QString Path::toString() const
{
    QStringList parts;
    for (int i : m_indexes)
        parts << QString::number(i);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace ltt::editor
