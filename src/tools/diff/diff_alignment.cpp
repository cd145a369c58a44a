#include "tools/diff/diff_alignment.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ltt::diff {

namespace {

static_assert(sizeof(DiffSegment) == sizeof(std::uint32_t) && std::is_trivially_copyable_v<DiffSegment>);

// What a unit adds to the bits of a segment: where its 16 bits lie depends on the byte order.
constexpr std::uint32_t kUnitScale = std::bit_cast<std::uint32_t>(DiffSegment::unit(1, DiffBlockType::unchanged))
    - std::bit_cast<std::uint32_t>(DiffSegment::unit(0, DiffBlockType::unchanged));

// Room for `count` segments that the caller writes before anything reads them: sizing the array
// by constructing its segments first would write every one of them twice.
std::shared_ptr<DiffSegment[]> segmentArray(qsizetype count)
{
    if (count == 0)
        return {};
    auto* room = static_cast<DiffSegment*>(::operator new(sizeof(DiffSegment) * std::size_t(count)));
    return std::shared_ptr<DiffSegment[]>(room, [](DiffSegment* segments) { ::operator delete(segments); });
}

} // namespace

// Fills one side in two passes over its text, the equalities and the operations of its own kind:
// the first finds where its lines end, so that the segments go into an array of their final size
// in the second. Every unit is one segment in text order, a "\n" the opener of the line it begins
// (not stored as a unit), a "\r" an ordinary unit.
class DiffLinesWriter {
public:
    DiffLinesWriter(const DiffOperations& operations, DiffOperation::Kind own, DiffBlockType ownType)
        : m_operations(operations)
        , m_own(own)
        , m_ownType(ownType)
    {
        qsizetype offset = 0;
        for (const auto& op : m_operations) {
            if (!isOwn(op))
                continue;
            const QStringView text(op.text);
            for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
                m_lines.m_ends.append(offset + at);
            offset += text.size();
        }
        // A text that is not empty has one line more than it has line breaks.
        if (offset > 0)
            m_lines.m_ends.append(offset);
        m_units = offset;
    }

    [[nodiscard]] int lineCount() const { return m_lines.lineCount(); }

    // Lines past the side's own last one until it has `lineCount` lines: one placeholder each.
    [[nodiscard]] DiffLines finish(int lineCount)
    {
        const qsizetype placeholders = std::max(0, lineCount - m_lines.lineCount());
        std::shared_ptr<DiffSegment[]> segments = segmentArray(m_units + placeholders);
        DiffSegment* out = segments.get();
        for (const auto& op : m_operations) {
            if (isOwn(op))
                out = fill(out, op.text, op.kind == DiffOperation::Kind::Equal ? DiffBlockType::unchanged : m_ownType);
        }
        m_lines.m_ends.reserve(m_lines.m_ends.size() + placeholders);
        for (qsizetype n = 0; n < placeholders; ++n) {
            new (out++) DiffSegment(DiffSegment::placeholder());
            m_lines.m_ends.append(m_units + n + 1);
        }
        m_lines.m_segments = std::move(segments);
        return std::move(m_lines);
    }

private:
    [[nodiscard]] bool isOwn(const DiffOperation& op) const { return op.kind == DiffOperation::Kind::Equal || op.kind == m_own; }

    static DiffSegment* fill(DiffSegment* out, QStringView text, DiffBlockType type)
    {
        const std::uint32_t unitBits = std::bit_cast<std::uint32_t>(DiffSegment::unit(0, type));
        const std::uint32_t openerBits = std::bit_cast<std::uint32_t>(DiffSegment::opener());
        const char16_t* units = text.utf16();
        const qsizetype size = text.size();
        const auto bitsOf = [&](char16_t unit) { return unit == u'\n' ? openerBits : unitBits + unit * kUnitScale; };
        // Blocks of a fixed size, which the optimiser turns into vector instructions: the segments
        // of a long text are millions.
        constexpr qsizetype kBlock = 16;
        std::uint32_t block[kBlock];
        qsizetype i = 0;
        for (; i + kBlock <= size; i += kBlock) {
            for (qsizetype k = 0; k < kBlock; ++k)
                block[k] = bitsOf(units[i + k]);
            std::memcpy(static_cast<void*>(out + i), block, sizeof block);
        }
        for (; i < size; ++i) {
            const std::uint32_t bits = bitsOf(units[i]);
            std::memcpy(static_cast<void*>(out + i), &bits, sizeof bits);
        }
        return out + size;
    }

    const DiffOperations& m_operations;
    const DiffOperation::Kind m_own;
    const DiffBlockType m_ownType;
    DiffLines m_lines;
    qsizetype m_units = 0;
};

DiffLines DiffLines::fromLines(const std::vector<std::vector<DiffSegment>>& lines)
{
    DiffLines out;
    qsizetype count = 0;
    for (const auto& line : lines)
        out.m_ends.append(count += qsizetype(line.size()));
    std::shared_ptr<DiffSegment[]> segments = segmentArray(count);
    DiffSegment* at = segments.get();
    for (const auto& line : lines)
        at = std::uninitialized_copy(line.begin(), line.end(), at);
    out.m_segments = std::move(segments);
    return out;
}

std::span<const DiffSegment> DiffLines::segments() const
{
    return {m_segments.get(), m_ends.isEmpty() ? 0 : std::size_t(m_ends.back())};
}

std::span<const DiffSegment> DiffLines::line(int number) const
{
    if (number < 1 || number > lineCount())
        return {};
    const qsizetype begin = number == 1 ? 0 : m_ends[number - 2];
    return {m_segments.get() + begin, std::size_t(m_ends[number - 1] - begin)};
}

bool operator==(const DiffLines& a, const DiffLines& b)
{
    return a.m_ends == b.m_ends && std::ranges::equal(a.segments(), b.segments());
}

int lastLineNumber(const DiffLines& lines)
{
    return lines.lineCount();
}

std::pair<DiffLines, DiffLines> alignDiffLines(const DiffOperations& operations)
{
    DiffLinesWriter left(operations, DiffOperation::Kind::Delete, DiffBlockType::removed);
    DiffLinesWriter right(operations, DiffOperation::Kind::Insert, DiffBlockType::added);
    const int lines = std::max(left.lineCount(), right.lineCount());
    return {left.finish(lines), right.finish(lines)};
}

DiffResult computeFileDiff(const QString& left, const QString& right, std::stop_token stop)
{
    if (left.isEmpty() && right.isEmpty())
        return {};
    auto [leftLines, rightLines] = alignDiffLines(DiffEngine::shared().cleanedDiff(left, right, std::move(stop)));
    return {std::move(leftLines), std::move(rightLines)};
}

} // namespace ltt::diff
