/*
 * Checks how diff segments become the rows a view paints. The first test feeds hand-made segments
 * to diffLineRuns; the others run computeFileDiff on two texts and read single lines back through
 * rowOf. A row is either a band, filler on the side with no line there, or a numbered line with
 * runs of text, and both sides must end at the same row number.
 */
#include "tools/diff/ui/diff_rows.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ltt::diff {

void PrintTo(const DiffRun& run, std::ostream* out)
{
    // Indexed by the enum's value, so the labels must stay in the order added, removed, unchanged.
    static const char* const types[] = {"+", "-", "="};
    *out << types[int(run.type)] << '"' << run.text.toStdString() << '"';
}

namespace {

constexpr auto added = DiffBlockType::added;
constexpr auto removed = DiffBlockType::removed;
constexpr auto unchanged = DiffBlockType::unchanged;

// Makes one segment per UTF-16 code unit, so an emoji outside the basic plane becomes two segments
// that diffLineRuns has to join again.
QList<DiffSegment> units(const char* text, DiffBlockType type)
{
    QList<DiffSegment> out;
    for (const QChar c : QString::fromUtf8(text))
        out.append(DiffSegment::unit(c.unicode(), type));
    return out;
}

DiffRow rowOf(const DiffLines& lines, int number)
{
    return diffRow(lines.line(number));
}

TEST(DiffRowsTest, runsCloseWhereTheTypeChangesAndOpenersAddNothing)
{
    struct Case {
        const char* name;
        QList<DiffSegment> segments;
        QList<DiffRun> runs;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"opener only", {DiffSegment::opener()}, {}},
        {"one type", QList {DiffSegment::opener()} + units("abc", unchanged), {{QStringLiteral("abc"), unchanged}}},
        {"type changes", units("ab", unchanged) + units("cd", removed) + units("e", unchanged),
         {{QStringLiteral("ab"), unchanged}, {QStringLiteral("cd"), removed}, {QStringLiteral("e"), unchanged}}},
        {"opener before an insertion", QList {DiffSegment::opener()} + units("新行", added), {{QStringLiteral("新行"), added}}},
        {"surrogate pair stays in its run", units("x", unchanged) + units("😀", added),
         {{QStringLiteral("x"), unchanged}, {QStringLiteral("😀"), added}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diffLineRuns(c.segments), c.runs) << c.name;
}

TEST(DiffRowsTest, rowsOfComputedDiffsAreBandsOrNumberedLines)
{
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        int rows;
        std::vector<bool> leftBands;
        std::vector<bool> rightBands;
    };
    // For "\nx" against "y" the left side is a band then x, and the right side is y then a band:
    // two rows on both sides.
    const Case cases[] = {
        {"empty result", "", "", 0, {}, {}},
        {"empty line is numbered", "a\n\nb", "a\n\nb", 3, {false, false, false}, {false, false, false}},
        {"leading newline bands line 1", "\nx", "y", 2, {true, false}, {false, true}},
        {"shorter side ends in bands", "a\nb\nc\nd", "a", 4, {false, false, false, false}, {false, true, true, true}},
    };
    for (const Case& c : cases) {
        const DiffResult result = computeFileDiff(QString::fromUtf8(c.left), QString::fromUtf8(c.right));
        EXPECT_EQ(lastLineNumber(result.leftLines), c.rows) << c.name;
        EXPECT_EQ(lastLineNumber(result.rightLines), c.rows) << c.name;
        // Line numbers start at 1 and the expected vectors at 0, hence n - 1.
        for (int n = 1; n <= c.rows; ++n) {
            EXPECT_EQ(rowOf(result.leftLines, n).isBand, c.leftBands[n - 1]) << c.name << " left " << n;
            EXPECT_EQ(rowOf(result.rightLines, n).isBand, c.rightBands[n - 1]) << c.name << " right " << n;
        }
    }
    // An empty line that exists in the file has no runs either, so isBand is what tells it from
    // filler.
    const DiffResult empty = computeFileDiff(QStringLiteral("a\n\nb"), QStringLiteral("a\n\nb"));
    EXPECT_TRUE(rowOf(empty.leftLines, 2).runs.isEmpty());
}

TEST(DiffRowsTest, onlyLineOneTakesTheLeadTypeOfAnEdit)
{
    const DiffResult result = computeFileDiff(QStringLiteral("old\nsame\nx"), QStringLiteral("new\nsame\ny"));
    EXPECT_EQ(rowOf(result.leftLines, 1).leadType, removed);
    EXPECT_EQ(rowOf(result.rightLines, 1).leadType, added);
    const DiffRow third = rowOf(result.rightLines, 3);
    EXPECT_EQ(third.leadType, unchanged);
    EXPECT_EQ(third.runs, (QList<DiffRun> {{QStringLiteral("y"), added}}));
}

} // namespace
} // namespace ltt::diff
