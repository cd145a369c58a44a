/*
 * Checks computeFileDiff by the lines it yields for each side. A table compares both sides with
 * hand-written segments, a second test runs the same diff on several threads, and a third diffs
 * random texts, joins each side's lines back into a text and compares it with the input. Line
 * numbers start at 1 throughout.
 */
#include "tools/diff/diff_alignment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <ostream>
#include <thread>
#include <utility>

namespace ltt::diff {

// GoogleTest finds this by argument-dependent lookup when an assertion fails, so it has to stay in
// the namespace of DiffSegment, outside the unnamed one. An added "b" prints as "+U+62".
void PrintTo(const DiffSegment& segment, std::ostream* out)
{
    // Indexed by the numeric value of DiffBlockType, so the order here must follow that enum.
    static const char* const types[] = {"+", "-", "="};
    *out << (segment.isPlaceholder() ? "placeholder" : segment.isEmpty() ? "opener" : "")
         << (segment.isEmpty() ? "" : types[int(segment.type())]);
    // std::hex sticks to the stream, hence the return to std::dec for whatever is printed next.
    if (!segment.isEmpty())
        *out << "U+" << std::hex << int(segment.codeUnit()) << std::dec;
}

namespace {

using Lines = std::map<int, std::vector<DiffSegment>>;

// The lines that have segments.
Lines plain(const DiffLines& lines)
{
    Lines out;
    for (int n = 1; n <= lines.lineCount(); ++n) {
        if (auto segments = lines.line(n); !segments.empty())
            out[n] = std::move(segments);
    }
    return out;
}

// One segment per character of `text`, all of one type, after an opener when asked.
std::vector<DiffSegment> line(const char* text, DiffBlockType type, bool opener = true)
{
    std::vector<DiffSegment> out;
    if (opener)
        out.push_back(DiffSegment::opener());
    // Iterating a QString visits UTF-16 units, so "😀" gives two segments, one for each surrogate.
    for (const QChar c : QString::fromUtf8(text))
        out.push_back(DiffSegment::unit(c.unicode(), type));
    return out;
}

const std::vector<DiffSegment> kPlaceholderLine {DiffSegment::placeholder()};
constexpr auto added = DiffBlockType::added;
constexpr auto removed = DiffBlockType::removed;
constexpr auto unchanged = DiffBlockType::unchanged;

TEST(DiffAlignmentTest, computeFileDiffAlignsLinesByNumberAndFillsOnlyTheShorterSidesEnd)
{
    struct Row {
        const char* name;
        const char* left;
        const char* right;
        Lines leftLines;
        Lines rightLines;
    };
    const Row rows[] = {
        {"both empty", "", "", {}, {}},
        {"changed second line", "a\nb", "a\nc",
         {{1, line("a", unchanged, false)}, {2, line("b", removed)}},
         {{1, line("a", unchanged, false)}, {2, line("c", added)}}},
        {"empty left", "", "ab\ncd",
         {{1, kPlaceholderLine}, {2, kPlaceholderLine}},
         {{1, line("ab", added, false)}, {2, line("cd", added)}}},
        {"leading newline has no line 1", "\nx", "\nx",
         {{2, line("x", unchanged)}},
         {{2, line("x", unchanged)}}},
        {"trailing newline ends with an opener", "x\n", "x\n",
         {{1, line("x", unchanged, false)}, {2, line("", unchanged)}},
         {{1, line("x", unchanged, false)}, {2, line("", unchanged)}}},
        {"inserted block shifts later lines", "a\nz", "a\nb\nc\nz",
         {{1, line("a", unchanged, false)}, {2, line("z", unchanged)}, {3, kPlaceholderLine}, {4, kPlaceholderLine}},
         {{1, line("a", unchanged, false)}, {2, line("b", added)}, {3, line("c", added)}, {4, line("z", unchanged)}}},
        {"equal texts", "甲\r\n乙", "甲\r\n乙",
         {{1, line("甲\r", unchanged, false)}, {2, line("乙", unchanged)}},
         {{1, line("甲\r", unchanged, false)}, {2, line("乙", unchanged)}}},
        {"emoji gives one segment per unit", "😀", "😀",
         {{1, line("😀", unchanged, false)}},
         {{1, line("😀", unchanged, false)}}},
    };
    for (const auto& row : rows) {
        const DiffResult result = computeFileDiff(QString::fromUtf8(row.left), QString::fromUtf8(row.right));
        EXPECT_EQ(plain(result.leftLines), row.leftLines) << row.name;
        EXPECT_EQ(plain(result.rightLines), row.rightLines) << row.name;
    }
    // The expected rows split text by unit through line(), so this count of 2 is checked without
    // that helper.
    EXPECT_EQ(computeFileDiff(QStringLiteral("😀"), QStringLiteral("😀")).leftLines.line(1).size(), 2u);
}

// One engine serves every thread at once: it holds no state that a diff changes.
TEST(DiffAlignmentTest, computeFileDiffGivesTheSameResultOnManyThreadsAtOnce)
{
    QString left;
    QString right;
    for (int i = 0; i < 2000; ++i) {
        left += QStringLiteral("第%1行😀\n").arg(i);
        right += QStringLiteral("第%1行%2\n").arg(i).arg(i % 7 ? QStringLiteral("😀") : QStringLiteral("😁"));
    }
    // Sized before the threads start: each writes through a reference to its own element, which a
    // reallocation would leave dangling.
    std::vector<DiffResult> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] { result = computeFileDiff(left, right); });
    for (auto& thread : threads)
        thread.join();
    const DiffResult expected = computeFileDiff(left, right);
    for (const auto& result : results)
        EXPECT_TRUE(result == expected);
}

// A side read back: its lines joined by "\n" up to the first placeholder line.
QString sideText(const DiffLines& lines)
{
    QStringList out;
    for (int n = 1; n <= lastLineNumber(lines); ++n) {
        const auto segments = lines.line(n);
        // Stopping here drops the filler at the end of the shorter side. A line with no segments
        // still adds an empty string, which keeps its newline in the join.
        if (!segments.empty() && segments.front().isPlaceholder())
            break;
        QString text;
        for (const DiffSegment& segment : segments)
            text += segment.text();
        out << text;
    }
    return out.join(QLatin1Char('\n'));
}

TEST(DiffAlignmentTest, bothSidesReadBackAsTheirTextsAndEndAtTheSameLine)
{
    const QStringList pieces = {QStringLiteral("的"), QStringLiteral("一"), QStringLiteral("😀"), QStringLiteral("😁"),
                                QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("a")};
    // The fixed seed makes a failing round repeatable.
    QRandomGenerator random(24);
    const auto text = [&] {
        QString out;
        for (int i = random.bounded(30); i > 0; --i)
            out += pieces[random.bounded(int(pieces.size()))];
        return out;
    };
    for (int round = 0; round < 200; ++round) {
        const QString left = text();
        // Even rounds append to the left text, so an empty addition yields equal texts and reaches
        // the last check; odd rounds draw an independent text.
        const QString right = round % 2 ? text() : left + text();
        const DiffResult result = computeFileDiff(left, right);
        ASSERT_EQ(sideText(result.leftLines), left) << "round " << round;
        ASSERT_EQ(sideText(result.rightLines), right) << "round " << round;
        // sideText stops at a placeholder and cannot notice missing filler, so the end lines are
        // compared separately.
        ASSERT_EQ(lastLineNumber(result.leftLines), lastLineNumber(result.rightLines)) << "round " << round;
        if (left == right) {
            for (int n = 1; n <= result.leftLines.lineCount(); ++n)
                for (const DiffSegment& segment : result.leftLines.line(n))
                    ASSERT_TRUE(segment.type() == unchanged && !segment.isPlaceholder());
        }
    }
}

} // namespace
} // namespace ltt::diff
