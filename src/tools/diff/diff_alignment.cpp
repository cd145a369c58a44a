#include "tools/diff/diff_alignment.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ltt::diff {

namespace {

// Builds one side line by line: a line's segments are gathered in a buffer that keeps its room
// from line to line, and enter the map as one list of the right size when the line ends, where
// the map takes its new largest key at once. A "\n" opens a new line and is not stored; a "\r" is
// an ordinary unit.
class SideBuilder {
public:
    void append(const QString& text, DiffBlockType type)
    {
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        for (qsizetype start = 0; start < size;) {
            if (units[start] == u'\n') {
                endLine();
                ++m_number;
                m_line.push_back(DiffSegment::opener());
                m_open = true;
                ++start;
                continue;
            }
            const qsizetype found = text.indexOf(QLatin1Char('\n'), start);
            const qsizetype end = found < 0 ? size : found;
            // A piece of one line at a time, so the loop that fills it does nothing else.
            const std::size_t needed = m_line.size() + std::size_t(end - start);
            if (needed > m_line.capacity())
                m_line.reserve(std::max(needed, 2 * m_line.capacity()));
            for (qsizetype i = start; i < end; ++i)
                m_line.push_back(DiffSegment::unit(units[i], type));
            m_open = true;
            start = end;
        }
    }

    [[nodiscard]] DiffLines finish()
    {
        endLine();
        return std::move(m_lines);
    }

private:
    void endLine()
    {
        if (!m_open)
            return;
        m_lines.insert(m_lines.cend(), m_number, QList<DiffSegment>(m_line.cbegin(), m_line.cend()));
        m_line.clear();
        m_open = false;
    }

    DiffLines m_lines;
    std::vector<DiffSegment> m_line;
    int m_number = 1;
    bool m_open = false; // the line m_number has a segment (a text may begin with "\n")
};

// The lines of one side: the equalities and the operations of `own` kind.
DiffLines sideOf(const DiffOperations& operations, DiffOperation::Kind own, DiffBlockType ownType)
{
    SideBuilder side;
    for (const auto& op : operations) {
        if (op.kind == DiffOperation::Kind::Equal)
            side.append(op.text, DiffBlockType::unchanged);
        else if (op.kind == own)
            side.append(op.text, ownType);
    }
    return side.finish();
}

void fillWithPlaceholders(DiffLines& lines, int upTo)
{
    for (int n = lastLineNumber(lines) + 1; n <= upTo; ++n)
        lines.insert(lines.cend(), n, QList<DiffSegment> {DiffSegment::placeholder()});
}

} // namespace

int lastLineNumber(const DiffLines& lines)
{
    return lines.isEmpty() ? 0 : lines.lastKey();
}

std::pair<DiffLines, DiffLines> alignDiffLines(const DiffOperations& operations)
{
    DiffLines left = sideOf(operations, DiffOperation::Kind::Delete, DiffBlockType::removed);
    DiffLines right = sideOf(operations, DiffOperation::Kind::Insert, DiffBlockType::added);
    const int leftLast = lastLineNumber(left);
    const int rightLast = lastLineNumber(right);
    if (leftLast < rightLast)
        fillWithPlaceholders(left, rightLast);
    else if (rightLast < leftLast)
        fillWithPlaceholders(right, leftLast);
    return {std::move(left), std::move(right)};
}

DiffResult computeFileDiff(const QString& left, const QString& right, std::stop_token stop)
{
    if (left.isEmpty() && right.isEmpty())
        return {};
    auto [leftLines, rightLines] = alignDiffLines(DiffEngine::shared().cleanedDiff(left, right, std::move(stop)));
    return {std::move(leftLines), std::move(rightLines)};
}

} // namespace ltt::diff
