#include "tools/diff/diff_alignment.h"

#include <QStringView>

#include <algorithm>
#include <utility>

namespace ltt::diff {

// Builds one side from the equalities and the operations of its own kind: their texts joined, the
// stretches of one type and the line breaks found in them. `sideText`, when given, is that text
// already joined (the text the operations were made from), and is shared instead of copied.
class DiffLinesWriter {
public:
    DiffLinesWriter(const DiffOperations& operations, DiffOperation::Kind own, DiffBlockType ownType, const QString* sideText)
    {
        const auto isOwn = [own](const DiffOperation& op) { return op.kind == DiffOperation::Kind::Equal || op.kind == own; };
        qsizetype size = 0;
        for (const auto& op : operations)
            size += isOwn(op) ? op.text.size() : 0;
        if (sideText) {
            Q_ASSERT(sideText->size() == size);
            m_lines.m_text = *sideText;
        } else {
            m_lines.m_text.reserve(size);
        }
        qsizetype offset = 0;
        for (const auto& op : operations) {
            if (!isOwn(op))
                continue;
            const QStringView text(op.text);
            for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
                m_lines.m_ends.append(offset + at);
            if (!sideText)
                m_lines.m_text.append(op.text);
            offset += text.size();
            const DiffBlockType type = op.kind == DiffOperation::Kind::Equal ? DiffBlockType::unchanged : ownType;
            if (!m_lines.m_stretches.isEmpty() && m_lines.m_stretches.back().type == type)
                m_lines.m_stretches.back().end = offset;
            else
                m_lines.m_stretches.append({offset, type});
        }
        // A text that is not empty has one line more than it has line breaks.
        if (size > 0)
            m_lines.m_ends.append(size);
        m_lines.m_lineCount = int(m_lines.m_ends.size());
    }

    [[nodiscard]] int lineCount() const { return m_lines.m_lineCount; }

    // Placeholder lines past the side's own last one until it has `lineCount` lines.
    [[nodiscard]] DiffLines finish(int lineCount)
    {
        m_lines.m_lineCount = std::max(m_lines.m_lineCount, lineCount);
        return std::move(m_lines);
    }

private:
    DiffLines m_lines;
};

std::vector<DiffSegment> DiffLines::line(int number) const
{
    std::vector<DiffSegment> segments;
    if (number < 1 || number > m_lineCount)
        return segments;
    if (number > m_ends.size()) {
        segments.push_back(DiffSegment::placeholder());
        return segments;
    }
    const qsizetype begin = number == 1 ? 0 : m_ends[number - 2];
    const qsizetype end = m_ends[number - 1];
    segments.reserve(std::size_t(end - begin));
    auto stretch = std::upper_bound(m_stretches.cbegin(), m_stretches.cend(), begin,
                                    [](qsizetype at, const Stretch& s) { return at < s.end; });
    for (qsizetype at = begin; at < end; ++at) {
        while (stretch->end <= at)
            ++stretch;
        const char16_t unit = m_text.constData()[at].unicode();
        segments.push_back(unit == u'\n' ? DiffSegment::opener() : DiffSegment::unit(unit, stretch->type));
    }
    return segments;
}

int lastLineNumber(const DiffLines& lines)
{
    return lines.lineCount();
}

namespace {

std::pair<DiffLines, DiffLines> alignSides(const DiffOperations& operations, const QString* left, const QString* right)
{
    DiffLinesWriter leftSide(operations, DiffOperation::Kind::Delete, DiffBlockType::removed, left);
    DiffLinesWriter rightSide(operations, DiffOperation::Kind::Insert, DiffBlockType::added, right);
    const int lines = std::max(leftSide.lineCount(), rightSide.lineCount());
    return {leftSide.finish(lines), rightSide.finish(lines)};
}

} // namespace

std::pair<DiffLines, DiffLines> alignDiffLines(const DiffOperations& operations)
{
    return alignSides(operations, nullptr, nullptr);
}

DiffResult computeFileDiff(const QString& left, const QString& right, std::stop_token stop)
{
    if (left.isEmpty() && right.isEmpty())
        return {};
    // The engine's operations rebuild both texts, so each side shares its text with the caller's.
    auto [leftLines, rightLines] = alignSides(DiffEngine::shared().cleanedDiff(left, right, std::move(stop)), &left, &right);
    return {std::move(leftLines), std::move(rightLines)};
}

} // namespace ltt::diff
