/*
 * Tests the panel where the user picks the two files to compare, by click, drop, clear button or
 * swap button. A change shows on the panel at once, but its report to the owner comes later from
 * the event loop; the fixture collects those reports, and tests wait for a count or spin briefly
 * to show that none came. Further tests cover new inputs from the page, the wording of file ages
 * and the choice of icons.
 */
#include "tools/diff/ui/file_list_panel.h"

#include "support/spin.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::diff {
namespace {

DiffFileInfo file(const QString& name)
{
    return {name, QStringLiteral("正文 ") + name, QStringLiteral("markdown"), QDateTime::currentDateTimeUtc().addSecs(-3600)};
}

struct Report {
    std::optional<DiffFileInfo> left;
    std::optional<DiffFileInfo> right;
};

class FileListPanelTest : public ::testing::Test {
protected:
    // Replaces the panel of an earlier call, while the reports gathered so far stay in the list.
    FileListPanel* make(QList<DiffFileInfo> files, std::optional<DiffFileInfo> left = {}, std::optional<DiffFileInfo> right = {})
    {
        FileListPanelInputs inputs;
        inputs.files = std::move(files);
        inputs.leftFile = std::move(left);
        inputs.rightFile = std::move(right);
        inputs.onFilesSelected = [this](const std::optional<DiffFileInfo>& l, const std::optional<DiffFileInfo>& r) {
            reports.push_back({l, r});
        };
        m_panel = std::make_unique<FileListPanel>(std::move(inputs));
        m_panel->resize(320, 900);
        m_panel->show();
        return m_panel.get();
    }
    // Drops as the drag of a listed row does: the private data over the slot's middle.
    static bool drop(FileListSlot* slot, const QMimeData* data)
    {
        const QPoint at = slot->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slot, &enter);
        // Qt sends a drop only to a widget that accepted the drag, so a refused enter event ends
        // the attempt here.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slot, &dropped);
        return dropped.isAccepted();
    }
    static bool dropFile(FileListSlot* slot, const DiffFileInfo& file)
    {
        // No QDrag takes the data over, so it is owned here and outlives both events.
        std::unique_ptr<QMimeData> data(makeDiffFileMimeData(file));
        return drop(slot, data.get());
    }
    bool waitForReports(std::size_t count)
    {
        return test::spinUntil([&] { return reports.size() >= count; });
    }

    // Declared before the panel so that it is destroyed after it; the panel's callback writes into
    // this list.
    std::vector<Report> reports;
    std::unique_ptr<FileListPanel> m_panel;
};

TEST_F(FileListPanelTest, statusTipChipAndSwapFollowTheFilledSlots)
{
    const DiffFileInfo a = file("a.md");
    struct Case {
        std::optional<DiffFileInfo> left, right;
        QString status;
        // Without a value the tip box must be hidden, as it is once both slots are filled.
        std::optional<QString> tip;
        QString chip;
        QColor chipColor;
        QString swapTip;
    };
    // The last case puts the same file in both slots. That counts as two chosen files and makes
    // the swap button available.
    const std::vector<Case> cases {
        {{}, {}, "请选择要对比的文件", QStringLiteral("拖拽文件到选择区域，或从下方列表中点击选择文件开始对比"), "0/2", QColor(0xF59E0B),
         "请选择两个文件后可互换"},
        {a, {}, "已选择 1 个文件，请选择右侧文件", QStringLiteral("选择右侧文件完成对比设置，或使用交换按钮调整文件位置"), "1/2",
         QColor(0xF59E0B), "请选择两个文件后可互换"},
        {{}, a, "已选择 1 个文件，请选择左侧文件", QStringLiteral("选择左侧文件完成对比设置，或使用交换按钮调整文件位置"), "1/2",
         QColor(0xF59E0B), "请选择两个文件后可互换"},
        {a, a, "已选择 2 个文件，可以开始对比", std::nullopt, "2/2", QColor(0x10B981), "互换左右文件"},
    };
    for (const Case& c : cases) {
        FileListPanel* panel = make({a}, c.left, c.right);
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(panel->statusText(), c.status);
        EXPECT_EQ(panel->tipText(), c.tip);
        EXPECT_EQ(panel->tipBox()->isVisible(), c.tip.has_value());
        EXPECT_EQ(panel->chipText(), c.chip);
        EXPECT_EQ(panel->chipColor(), c.chipColor);
        EXPECT_EQ(panel->swapButton()->isEnabled(), c.left && c.right);
        EXPECT_EQ(panel->swapButton()->toolTip(), c.swapTip);
        // A filled slot shows its side's badge first, an empty one the invitation to drop a file.
        EXPECT_EQ(panel->slot(SlotSide::left)->shownTexts().first(),
                  c.left ? QStringLiteral("左") : QStringLiteral("拖拽文件到此处"));
        EXPECT_EQ(panel->slot(SlotSide::right)->borderColor(), c.right ? QColor(0x0066CC) : QColor(0xE5E7EB));
    }
}

TEST_F(FileListPanelTest, anEmptyListShowsItsEmptyState)
{
    FileListPanel* panel = make({});
    ASSERT_TRUE(panel->emptyState());
    EXPECT_TRUE(panel->emptyState()->isVisible());
    EXPECT_TRUE(panel->rows().isEmpty());
    EXPECT_EQ(panel->chipText(), QStringLiteral("0/2"));
}

TEST_F(FileListPanelTest, clicksFillLeftThenRightAndAThirdReplacesTheLeft)
{
    const DiffFileInfo a = file("a.md"), b = file("b.md"), c = file("c.md");
    FileListPanel* panel = make({a, b, c});
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton);
    QTest::mouseClick(panel->rows()[1], Qt::LeftButton);
    // The event loop has not turned since the clicks, so the reports are still pending.
    EXPECT_TRUE(reports.empty()) << "reported after the frame, not at once";
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports.back().left, a);
    EXPECT_EQ(reports.back().right, b);

    // The slots hold a and b. Clicking b and then a changes nothing, and c then takes the left
    // slot, so just one more report is due.
    QTest::mouseClick(panel->rows()[1], Qt::LeftButton);
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton);
    QTest::mouseClick(panel->rows()[2], Qt::LeftButton);
    ASSERT_TRUE(waitForReports(3));
    // Gives a surplus report time to arrive before the exact count is checked.
    test::spinFor(50);
    EXPECT_EQ(reports.size(), 3u) << "clicks on chosen files change nothing";
    EXPECT_EQ(reports.back().left, c);
    EXPECT_EQ(reports.back().right, b);
    EXPECT_EQ(panel->rows()[2]->trailingText(), QStringLiteral("左"));
    EXPECT_EQ(panel->rows()[1]->trailingText(), QStringLiteral("右"));
    EXPECT_EQ(panel->rows()[0]->trailingText(), QStringLiteral("点击选择"));
}

TEST_F(FileListPanelTest, theLeftFileClickedAgainFillsTheRightTooAndEqualNamesMarkBothRows)
{
    const DiffFileInfo a = file("same.md");
    // Same name but other content: rows are marked by file name, so choosing one marks its twin as
    // well.
    DiffFileInfo twin = file("same.md");
    twin.content = QStringLiteral("另一份");
    FileListPanel* panel = make({a, twin});
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton);
    EXPECT_EQ(panel->rows()[1]->trailingText(), QStringLiteral("左"));
    // The left slot holds this file and the right one is empty, so the second click puts it on the
    // right too instead of taking it out.
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton);
    EXPECT_EQ(panel->chipText(), QStringLiteral("2/2"));
    EXPECT_EQ(panel->leftFile(), a);
    EXPECT_EQ(panel->rightFile(), a);
}

TEST_F(FileListPanelTest, dropsSwapFillBothOrReplaceAndOutsideDropsAreRefused)
{
    const DiffFileInfo a = file("a.md"), b = file("b.md"), c = file("c.md");
    FileListPanel* panel = make({a, b, c}, a, b);
    // b is already on the right, so dropping it on the left swaps the two: a, b becomes b, a.
    EXPECT_TRUE(dropFile(panel->slot(SlotSide::left), b));
    EXPECT_EQ(panel->leftFile(), b);
    EXPECT_EQ(panel->rightFile(), a);
    // c is in neither slot, so it simply replaces a on the right and the left keeps b.
    EXPECT_TRUE(dropFile(panel->slot(SlotSide::right), c));
    EXPECT_EQ(panel->rightFile(), c);
    EXPECT_TRUE(dropFile(panel->slot(SlotSide::right), c)) << "a slot takes its own file";
    // One report for each of the three drops, including the last, which left the slots as they
    // were.
    ASSERT_TRUE(waitForReports(3));

    panel->clearSlot(SlotSide::left);
    // The left slot is empty and c sits on the right. There is nothing to swap with, so c ends up
    // in both slots.
    EXPECT_TRUE(dropFile(panel->slot(SlotSide::left), c));
    EXPECT_EQ(panel->leftFile(), c);
    EXPECT_EQ(panel->rightFile(), c);

    QMimeData uris;
    // A file dragged in from outside, as a file manager would offer it, has no entry in the list
    // and is refused.
    uris.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))});
    EXPECT_FALSE(drop(panel->slot(SlotSide::left), &uris));
    QMimeData forged;
    // Carries the panel's own format name with a payload that makeDiffFileMimeData did not write,
    // so the name alone must not be enough.
    forged.setData(QStringLiteral("application/x-lantuotuo-diff-file"), QByteArray("not from this process"));
    EXPECT_FALSE(drop(panel->slot(SlotSide::left), &forged));
    EXPECT_EQ(panel->leftFile(), c);
}

TEST_F(FileListPanelTest, aDragOverASlotMarksItGreenUntilItLeaves)
{
    FileListPanel* panel = make({file("a.md")});
    FileListSlot* slot = panel->slot(SlotSide::right);
    std::unique_ptr<QMimeData> data(makeDiffFileMimeData(file("a.md")));
    QDragEnterEvent enter(slot->rect().center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slot, &enter);
    EXPECT_EQ(panel->dragOverSide(), SlotSide::right);
    EXPECT_EQ(slot->borderWidth(), 2);
    EXPECT_EQ(slot->borderColor(), QColor(0x22C55E));
    // Leaving without a drop must undo the marking, or the slot would stay green.
    QDragLeaveEvent leave;
    QApplication::sendEvent(slot, &leave);
    EXPECT_EQ(panel->dragOverSide(), std::nullopt);
    EXPECT_EQ(slot->borderWidth(), 1);
}

TEST_F(FileListPanelTest, clearingASlotReportsTheOtherAloneAndBringsTheTipBack)
{
    const DiffFileInfo a = file("a.md"), b = file("b.md");
    FileListPanel* panel = make({a, b}, a, b);
    EXPECT_FALSE(panel->tipBox()->isVisible());
    QTest::mouseClick(panel->slot(SlotSide::left)->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports.back().left, std::nullopt);
    // The cleared side is reported as nullopt and the other file keeps its side; it does not move
    // over.
    EXPECT_EQ(reports.back().right, b);
    EXPECT_TRUE(panel->tipBox()->isVisible());
    // One slot is empty, so the click must neither move b nor add a report.
    QTest::mouseClick(panel->swapButton(), Qt::LeftButton);
    test::spinFor(50);
    EXPECT_EQ(reports.size(), 1u) << "the swap waits for two files";
}

TEST_F(FileListPanelTest, aPanelGoneBeforeTheFrameReportsNothing)
{
    FileListPanel* panel = make({file("a.md")});
    panel->selectFile(file("a.md"));
    // Destroyed before the event loop turns, while the report of the selection is pending; that
    // report must go with the panel.
    m_panel.reset();
    test::spinFor(50);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileListPanelTest, newSlotsFromThePageReplaceThePanelsOwnSameOnesKeepThem)
{
    const DiffFileInfo a = file("a.md"), b = file("b.md");
    FileListPanel* panel = make({a, b}, a, std::nullopt);
    // The panel now holds a and b, while the inputs it was made with still say a and nothing.
    panel->selectFile(b);
    FileListPanelInputs same;
    same.files = {a, b};
    same.leftFile = a;
    // These slots equal the earlier inputs, so the page has not changed its mind and the user's b
    // stays. Comparing with the panel's current slots would lose it.
    panel->setInputs(same);
    EXPECT_EQ(panel->rightFile(), b);
    FileListPanelInputs other = same;
    other.leftFile = b;
    // The left slot differs from the last inputs, so both slots are taken from the new ones and
    // the right becomes empty.
    panel->setInputs(other);
    EXPECT_EQ(panel->leftFile(), b);
    EXPECT_EQ(panel->rightFile(), std::nullopt);
}

TEST(FileAge, countsWholeUnitsAndReadsAFutureTimeAsNow)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Units are cut, not rounded: 23 hours 59 minutes reads as 23 hours, and exactly 24 hours as
    // one day. Days are the largest unit, so 400 days stay days.
    const std::vector<std::pair<qint64, QString>> cases {
        {30, "0分钟前"},          {59 * 60, "59分钟前"},      {60 * 60, "1小时前"},       {(23 * 60 + 59) * 60, "23小时前"},
        {24 * 3600, "1天前"},     {400LL * 24 * 3600, "400天前"}, {-5 * 60, "0分钟前"},
    };
    for (const auto& [secondsAgo, text] : cases)
        EXPECT_EQ(formatFileAge(now.addSecs(-secondsAgo), now), text) << secondsAgo;
}

TEST(FileIcon, picksByLanguageInAnyCase)
{
    EXPECT_EQ(fileIconForLanguage("Markdown"), fileIconForLanguage("md"));
    // python and dart share one icon, and the upper-case spelling must reach it as well.
    EXPECT_EQ(fileIconForLanguage("PYTHON"), fileIconForLanguage("dart"));
    EXPECT_EQ(fileIconForLanguage("rust"), fileIconForLanguage(""));
    EXPECT_NE(fileIconForLanguage("json"), fileIconForLanguage("rust"));
}

} // namespace
} // namespace ltt::diff
