/*
 * Covers the side-by-side view from the text it shows down to the pixels it paints, and the link
 * that keeps two scroll bars together. Most view tests go through the fixture's show(), which
 * diffs two texts, builds the view and waits until it has finished building, so the checks read
 * complete panes. The link is also tested on two bare scroll bars, where exact values can be set.
 * The theme is a shared singleton, so the view fixture sets it to light before and after a test.
 */
#include "tools/diff/ui/diff_compare_view.h"

#include "kit/app_text.h"
#include "kit/theme.h"
#include "support/spin.h"
#include "support/view_lifecycle.h"
#include "tools/diff/ui/diff_compare_metrics.h"
#include "tools/diff/ui/diff_lines_edit.h"
#include "tools/diff/ui/diff_pane.h"
#include "tools/diff/ui/diff_scroll_link.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace ltt::diff {
namespace {

using M = DiffCompareMetrics;

QString numberedLines(int count, const QString& prefix)
{
    // Joined without a trailing newline, so count is the exact number of lines: 3 with "a" gives
    // "a1\na2\na3".
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix + QString::number(i);
    return lines.join(QLatin1Char('\n'));
}

class DiffCompareViewTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeController::instance().setBrightness(Brightness::light, false); }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }

    // The fixture owns the view; the pointer is good until the next show() or the end of the test.
    // The checks are EXPECT because ASSERT needs a function that returns void.
    DiffCompareView* show(const QString& left, const QString& right)
    {
        m_view = std::make_unique<DiffCompareView>(computeFileDiff(left, right), QStringLiteral("left.txt"),
                                                   QStringLiteral("right.txt"));
        m_view->resize(900, 500);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        EXPECT_TRUE(test::spinUntil([this] { return !m_view->isBuilding(); }));
        return m_view.get();
    }

    // The fragments of a block as (text, foreground) pairs: one per run.
    static std::vector<std::pair<QString, QColor>> fragmentsOf(const QTextBlock& block)
    {
        std::vector<std::pair<QString, QColor>> out;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out.emplace_back(it.fragment().text(), it.fragment().charFormat().foreground().color());
        return out;
    }

    std::unique_ptr<DiffCompareView> m_view;
};

TEST_F(DiffCompareViewTest, panesShowOneBlockPerLineWithBandsAndOneFragmentPerRun)
{
    // Aligned by row, the left side reads band, "keep this", empty line, "gone", and the right
    // side reads "x", "keep that", band, band.
    const DiffCompareView* view = show(QStringLiteral("\nkeep this\n\ngone"), QStringLiteral("x\nkeep that"));
    const DiffLinesEdit* left = view->leftPane()->lines();
    const DiffLinesEdit* right = view->rightPane()->lines();
    ASSERT_EQ(left->rowCount(), 4);
    ASSERT_EQ(right->rowCount(), 4);
    EXPECT_EQ(left->document()->blockCount(), 4);
    EXPECT_EQ(right->document()->blockCount(), 4);

    // Left: line 1 is missing (the text begins with "\n"), line 3 is empty but numbered.
    EXPECT_TRUE(left->isBand(0));
    EXPECT_FALSE(left->isBand(2));
    EXPECT_TRUE(left->document()->findBlockByNumber(2).text().isEmpty());
    // Right: the shorter side ends in bands.
    EXPECT_FALSE(right->isBand(1));
    EXPECT_TRUE(right->isBand(2));
    EXPECT_TRUE(right->isBand(3));

    const QColor same = diffTypeColors(DiffBlockType::unchanged, false).text;
    const QColor removed = diffTypeColors(DiffBlockType::removed, false).text;
    const QColor added = diffTypeColors(DiffBlockType::added, false).text;
    const auto leftLine2 = fragmentsOf(left->document()->findBlockByNumber(1));
    const auto rightLine2 = fragmentsOf(right->document()->findBlockByNumber(1));
    // "keep this" and "keep that" share "keep th", which leaves "is" on the left and "at" on the
    // right as the second run.
    ASSERT_EQ(leftLine2.size(), 2u);
    EXPECT_EQ(leftLine2[0], std::make_pair(QStringLiteral("keep th"), same));
    EXPECT_EQ(leftLine2[1], std::make_pair(QStringLiteral("is"), removed));
    ASSERT_EQ(rightLine2.size(), 2u);
    EXPECT_EQ(rightLine2[1], std::make_pair(QStringLiteral("at"), added));
    EXPECT_EQ(left->document()->findBlockByNumber(3).text(), QStringLiteral("gone"));
}

TEST_F(DiffCompareViewTest, selectingAcrossLinesCopiesTheSidesTextWithBandsAsEmptyLines)
{
    const DiffCompareView* view = show(QStringLiteral("\nkeep this\n\ngone"), QStringLiteral("x\nkeep that"));
    DiffLinesEdit* left = view->leftPane()->lines();
    left->setFocus();
    QTest::keyClick(left, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(left, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\nkeep this\n\ngone"));
    EXPECT_TRUE(left->isReadOnly());
}

TEST_F(DiffCompareViewTest, anEmptyResultShowsTwoEmptyPanes)
{
    const DiffCompareView* view = show({}, {});
    for (const DiffPane* pane : {view->leftPane(), view->rightPane()}) {
        EXPECT_EQ(pane->lines()->rowCount(), 0);
        // A QTextDocument holds one block even when it is empty, so its text is checked here
        // instead of its block count.
        EXPECT_TRUE(pane->lines()->document()->toPlainText().isEmpty());
        EXPECT_TRUE(pane->nameLabel()->isVisible());
    }
}

TEST_F(DiffCompareViewTest, wheelingOnePaneMovesTheOtherToTheSameOffset)
{
    DiffCompareView* view = show(numberedLines(300, QStringLiteral("line ")), numberedLines(300, QStringLiteral("row ")));
    QScrollBar* left = view->leftPane()->lines()->verticalScrollBar();
    QScrollBar* right = view->rightPane()->lines()->verticalScrollBar();
    // Without room to scroll, the offsets below would match at zero and prove nothing.
    ASSERT_GT(left->maximum(), 20);

    QWidget* leftViewport = view->leftPane()->lines()->viewport();
    const QPointF at(leftViewport->width() / 2.0, leftViewport->height() / 2.0);
    // An angle delta of 120 is one wheel notch, so -240 scrolls two notches down.
    QWheelEvent down(at, leftViewport->mapToGlobal(at), {}, QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(leftViewport, &down);
    ASSERT_GT(left->value(), 0);
    EXPECT_EQ(right->value(), left->value());

    right->setValue(right->maximum());
    EXPECT_EQ(left->value(), right->maximum());
}

TEST_F(DiffCompareViewTest, onlyTheLinesInViewAreLaidOut)
{
    DiffCompareView* view = show(numberedLines(10'000, QStringLiteral("left line ")), numberedLines(10'000, QStringLiteral("right line ")));
    view->grab();
    const QTextDocument* document = view->leftPane()->lines()->document();
    ASSERT_EQ(document->blockCount(), 10'000);
    int laidOut = 0;
    // A block's layout has no lines until it is laid out, so lineCount tells the touched blocks
    // apart. The bound of 200 leaves ample room for what a 500 pixel high view can hold.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        laidOut += block.layout()->lineCount() > 0 ? 1 : 0;
    EXPECT_GT(laidOut, 0);
    EXPECT_LT(laidOut, 200);
}

TEST_F(DiffCompareViewTest, aThemeFlipRecoloursTheRunsAndKeepsTheOffset)
{
    // The sides differ in the last row alone, "a300" against "a300x", so the last fragment on the
    // right is the added "x".
    DiffCompareView* view = show(numberedLines(300, QStringLiteral("a")), numberedLines(300, QStringLiteral("a")) + QStringLiteral("x"));
    QScrollBar* left = view->leftPane()->lines()->verticalScrollBar();
    left->setValue(40);
    ThemeController::instance().setBrightness(Brightness::dark, false);
    // The flip starts the rebuild before setBrightness returns, so the colours and the offset are
    // read after waiting for it to end.
    ASSERT_TRUE(view->isBuilding());
    ASSERT_TRUE(test::spinUntil([view] { return !view->isBuilding(); }));
    EXPECT_EQ(left->value(), 40);
    EXPECT_EQ(view->rightPane()->lines()->verticalScrollBar()->value(), 40);
    const auto last = fragmentsOf(view->rightPane()->lines()->document()->lastBlock());
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), std::make_pair(QStringLiteral("x"), diffTypeColors(DiffBlockType::added, true).text));
}

// Whether some pixel of `area` is within `tolerance` of `colour` in every channel.
bool showsColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive bounds; a 1 by 1 area tests a single pixel.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance
                && std::abs(pixel.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

TEST_F(DiffCompareViewTest, aPaintedPaneShowsTheRowTintTheRunColoursAndTheSelection)
{
    const DiffCompareView* view = show(QStringLiteral("gone gone gone\nsame same same"), QStringLiteral("same same same"));
    DiffLinesEdit* left = view->leftPane()->lines();
    const auto rowOf = [left](int number) {
        // The caret rectangle gives the row's top and height in viewport coordinates; the full
        // viewport width is used because the tint reaches past the text.
        const QRect caret = left->cursorRect(QTextCursor(left->document()->findBlockByNumber(number)));
        return QRect(0, caret.top(), left->viewport()->width(), caret.height());
    };
    const QRect removedRow = rowOf(0);
    const QRect sameRow = rowOf(1);
    ASSERT_FALSE(removedRow.intersects(sameRow));

    QImage image = left->viewport()->grab().toImage();
    const DiffTypeColors removed = diffTypeColors(DiffBlockType::removed, false);
    const QColor surface = appColors().surface;
    // Mixes colour over the surface at opacity a, channel by channel: 100 over 200 at 0.25 gives
    // 200 * 0.75 + 100 * 0.25 = 175.
    const auto over = [&surface](const QColor& colour, double a) {
        return QColor(qRound(surface.red() * (1 - a) + colour.red() * a), qRound(surface.green() * (1 - a) + colour.green() * a),
                      qRound(surface.blue() * (1 - a) + colour.blue() * a));
    };
    const QColor tint = over(removed.background, M::kRowTintOpacity);
    // Right of the text the row shows its tint; the text shows its run's colour.
    EXPECT_TRUE(showsColour(image, QRect(removedRow.right() - 3, removedRow.center().y(), 1, 1), tint, 2));
    // Antialiased glyph edges blend into the row behind them, so text colours get a looser
    // tolerance than the flat tint.
    EXPECT_TRUE(showsColour(image, removedRow, removed.text, 12));
    EXPECT_TRUE(showsColour(image, sameRow, diffTypeColors(DiffBlockType::unchanged, false).text, 12));
    const QColor highlightColour = left->palette().color(QPalette::Highlight);
    const QColor highlight = over(highlightColour, highlightColour.alphaF());
    // The highlight must be absent before anything is selected, so that finding it after
    // select-all points to the selection.
    EXPECT_FALSE(showsColour(image, sameRow, highlight, 3));

    left->setFocus();
    QTest::keyClick(left, Qt::Key_A, Qt::ControlModifier);
    image = left->viewport()->grab().toImage();
    EXPECT_TRUE(showsColour(image, sameRow, highlight, 3));
}

TEST_F(DiffCompareViewTest, closingTheViewLeavesNoListenerBehind)
{
    // The theme controller outlives the view, so a listener left there would stay behind. The
    // entries found are joined into the failure message.
    const QStringList left = test::leftoversOf({
        [] { return new DiffCompareView(computeFileDiff(QStringLiteral("a\nb"), QStringLiteral("a\nc")), QStringLiteral("l"), QStringLiteral("r")); },
        {&ThemeController::instance()},
        {},
        {},
    });
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral("; ")).toStdString();
}

class DiffScrollLinkTest : public ::testing::Test {
protected:
    DiffScrollLinkTest()
    {
        // setValue clamps to the range and a new bar stops at 99, so values such as 400 need the
        // wider range.
        m_first.setRange(0, 1000);
        m_second.setRange(0, 1000);
    }
    QScrollBar m_first {Qt::Vertical};
    QScrollBar m_second {Qt::Vertical};
};

TEST_F(DiffScrollLinkTest, theOtherBarJumpsOnlyWhenMoreThanOnePixelAway)
{
    struct Case {
        int moveTo;
        int expectedOther;
    };
    // The bars keep their positions between rows, so the order matters: 1 is one away from 0 and
    // leaves the other bar, 2 is two away and moves it, 3 is one away from 2 and leaves it, 400
    // moves it again.
    const Case cases[] = {{1, 0}, {2, 2}, {3, 2}, {400, 400}};
    DiffScrollLink link(&m_first, &m_second, 1.0);
    for (const Case& c : cases) {
        m_first.setValue(c.moveTo);
        EXPECT_EQ(m_second.value(), c.expectedOther) << c.moveTo;
    }
    m_second.setValue(10);
    EXPECT_EQ(m_first.value(), 10);
}

TEST_F(DiffScrollLinkTest, aShorterRangeDoesNotPullTheMovedBarBack)
{
    m_second.setMaximum(100);
    DiffScrollLink link(&m_first, &m_second, 1.0);
    // The second bar stops at 100. If its change were passed back, the first would jump from 150
    // to 100.
    m_first.setValue(150);
    EXPECT_EQ(m_first.value(), 150);
    EXPECT_EQ(m_second.value(), 100);
}

TEST_F(DiffScrollLinkTest, theLinkRemovesItsListenersWhenItGoes)
{
    // A bar's own style listens once it has moved.
    m_first.setValue(1);
    m_second.setValue(1);
    const int firstBefore = test::detail::ReceiverCount::of(&m_first);
    const int secondBefore = test::detail::ReceiverCount::of(&m_second);
    // Held in a unique_ptr so that the link can end while both bars live on; moving the first to
    // 500 then leaves the second at 1.
    auto link = std::make_unique<DiffScrollLink>(&m_first, &m_second, 1.0);
    ASSERT_EQ(test::detail::ReceiverCount::of(&m_first), firstBefore + 1);
    link.reset();
    m_first.setValue(500);
    EXPECT_EQ(m_second.value(), 1);
    EXPECT_EQ(test::detail::ReceiverCount::of(&m_first), firstBefore);
    EXPECT_EQ(test::detail::ReceiverCount::of(&m_second), secondBefore);
}

} // namespace
} // namespace ltt::diff
