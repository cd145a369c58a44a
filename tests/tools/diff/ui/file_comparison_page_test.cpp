/*
 * Drives the comparison page and its views in real windows: which view shows at each stage, the
 * shortcuts, the back button, links, and how long rendered text is laid out. The page tests open a
 * page through the fixture, often with a diff function that blocks or throws, then spin the event
 * loop until the expected view is current. Comparison, conversion and layout finish after the call
 * that starts them, so results are awaited before they are read. The rendered view tests build
 * DiffRenderedView directly, without a page or controller.
 */
#include "tools/diff/ui/file_comparison_page.h"

#include "settings/url_opener.h"
#include "shell/navigation_history.h"
#include "support/spin.h"
#include "tools/diff/file_comparison_controller.h"
#include "tools/diff/ui/diff_compare_view.h"
#include "tools/diff/ui/diff_rendered_view.h"
#include "tools/diff/ui/diff_state_views.h"
#include "tools/diff/ui/file_list_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace ltt::diff {
namespace {

DiffFileInfo file(const QString& name, const QString& content)
{
    return {name, content, QStringLiteral("markdown"), QDateTime::currentDateTimeUtc()};
}

// A focusable child that records the keys it gets.
class KeyRecorder : public QWidget {
public:
    explicit KeyRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int presses = 0; // of the letter keys

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest::keyClick sends a press of Control itself before the letter; leaving it out makes
        // Ctrl+O count as one press.
        if (event->key() != Qt::Key_Control)
            ++presses;
        // An accepted key does not travel on to the parent, so the page has to notice its
        // shortcuts by another way than a bubbling key event.
        event->accept();
    }
};

class FileComparisonPageTest : public ::testing::Test {
protected:
    // Makes the page, hands it to beforeShown while it is still hidden, then shows it and waits
    // for the window. The fixture owns the page, so a second call destroys the first one and the
    // returned pointer must not be deleted.
    FileComparisonPage* open(DiffComparisonArgs args, FileComparisonController::DiffFunction diff = computeFileDiff,
                             std::function<void(FileComparisonPage*)> beforeShown = {})
    {
        m_page = std::make_unique<FileComparisonPage>(args, std::move(diff));
        if (beforeShown)
            beforeShown(m_page.get());
        m_page->resize(1200, 760);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        return m_page.get();
    }
    template <typename View>
    View* viewAs() const
    {
        // Null while another kind of view is current, so a test waits with waitFor before it uses
        // the result.
        return qobject_cast<View*>(m_page->currentView());
    }
    template <typename View>
    bool waitFor() const
    {
        return test::spinUntil([this] { return viewAs<View>() != nullptr; });
    }
    // Gives the left file as a variant map and the right one as a DiffFileInfo inside a QVariant,
    // so that both forms the page accepts are covered.
    static DiffComparisonArgs twoFiles(const DiffFileInfo& left, const DiffFileInfo& right)
    {
        DiffComparisonArgs args;
        args.files = {left.toVariantMap(), QVariant::fromValue(right)};
        args.initialLeftFile = left.toVariantMap();
        args.initialRightFile = QVariant::fromValue(right);
        return args;
    }

    // The two files share their heading and differ in the second line, so a comparison finds a
    // difference and ends in the compare view.
    const DiffFileInfo a = file("a.md", "# 标题\n第一段");
    const DiffFileInfo b = file("b.md", "# 标题\n第二段");
    std::unique_ptr<FileComparisonPage> m_page;
};

TEST_F(FileComparisonPageTest, twoInitialFilesShowTheIdenticalViewThenAnalyseThenTheDiff)
{
    // Holds the comparison open so that the analysing view stays up long enough to be checked.
    QSemaphore release;
    bool firstFrameIdentical = false;
    FileComparisonPage* page = open(
        twoFiles(a, b),
        [&](const QString& l, const QString& r, std::stop_token) {
            // Blocks until the test releases it. The event loop keeps turning meanwhile, which
            // works because the comparison runs on another thread.
            release.acquire();
            return computeFileDiff(l, r);
        },
        [&](FileComparisonPage* made) { firstFrameIdentical = qobject_cast<DiffIdenticalView*>(made->currentView()); });
    EXPECT_EQ(page->title(), QStringLiteral("文件对比"));
    EXPECT_TRUE(firstFrameIdentical) << "the first frame, before the comparison";
    ASSERT_TRUE(waitFor<DiffAnalyzingView>());
    EXPECT_EQ(viewAs<DiffAnalyzingView>()->message(), QStringLiteral("正在分析\"a.md\" 和 \"b.md\" 的差异"));
    release.release();
    ASSERT_TRUE(waitFor<DiffCompareView>());
    EXPECT_EQ(page->viewToggleText(), QStringLiteral("显示渲染"));
    ASSERT_TRUE(page->viewToggle());

    // With one slot empty the page falls back to the tips and drops the toggle, although the
    // controller still has the old result.
    page->panel()->clearSlot(SlotSide::right);
    ASSERT_TRUE(waitFor<DiffTipsView>());
    EXPECT_TRUE(page->controller()->comparisonResult()) << "the result stays stored";
    EXPECT_FALSE(page->viewToggle());
}

TEST_F(FileComparisonPageTest, anEngineFailureShowsItsTextAndRetryComputesAgain)
{
    // Atomic because the diff function counts on its own thread while the test reads here.
    std::atomic<int> calls = 0;
    open(twoFiles(a, b), [&](const QString& l, const QString& r, std::stop_token) {
        // Only the first call fails, so the compare view can appear only if retry really ran the
        // function again.
        if (++calls == 1)
            throw std::runtime_error("boom");
        return computeFileDiff(l, r);
    });
    ASSERT_TRUE(waitFor<DiffErrorView>());
    EXPECT_EQ(viewAs<DiffErrorView>()->message(), QStringLiteral("计算差异时出错: boom"));
    EXPECT_EQ(viewAs<DiffErrorView>()->title(), QStringLiteral("对比计算失败"));
    QTest::mouseClick(viewAs<DiffErrorView>()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor<DiffCompareView>());
    EXPECT_EQ(calls, 2);
}

TEST_F(FileComparisonPageTest, ctrlOTogglesOnlyWithBothFilesEvenWithoutTheButtonAndTheFocusedWidgetStillGetsIt)
{
    DiffComparisonArgs args = twoFiles(a, b);
    // Takes the button away, which must leave the shortcut working.
    args.showOriginalTextToggle = false;
    FileComparisonPage* page = open(args);
    ASSERT_TRUE(waitFor<DiffCompareView>());
    EXPECT_FALSE(page->viewToggle());
    // A child of the page, which therefore deletes it.
    auto* recorder = new KeyRecorder(page);
    recorder->show();
    recorder->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return recorder->hasFocus(); }));
    QTest::keyClick(recorder, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(recorder->presses, 1);
    ASSERT_TRUE(waitFor<DiffRenderedView>());
    // The last argument marks the event as an auto-repeat, as from a key held down. Were it taken
    // as a press, the view would toggle back to the differences.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(recorder, &repeat);
    EXPECT_TRUE(page->controller()->showRenderedView()) << "a repeat is no press";

    page->panel()->clearSlot(SlotSide::left);
    ASSERT_TRUE(waitFor<DiffTipsView>());
    // With the left slot empty the shortcut does nothing, so the rendered mode chosen before is
    // still set.
    QTest::keyClick(recorder, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(page->controller()->showRenderedView());
}

TEST_F(FileComparisonPageTest, ctrlTRunsTheThemeToggleWhenGivenAndNothingWithout)
{
    for (const bool withToggle : {false, true}) {
        int toggles = 0;
        DiffComparisonArgs args;
        if (withToggle)
            args.onThemeToggle = [&] { ++toggles; };
        FileComparisonPage* page = open(args);
        auto* recorder = new KeyRecorder(page);
        recorder->show();
        recorder->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return recorder->hasFocus(); }));
        QTest::keyClick(recorder, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(toggles, withToggle ? 1 : 0);
        // The page may hold the callback, which refers to toggles, so the page goes before that
        // variable does.
        m_page.reset();
    }
}

TEST_F(FileComparisonPageTest, backGoesBackOnlyWithMoreThanOneEntry)
{
    // The page is not handed this history; its back button has to find it by itself. It starts
    // with one entry, and one entry is nothing to go back from.
    NavigationHistory history(nullptr);
    FileComparisonPage* page = open({});
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    EXPECT_EQ(history.backStack().size(), 1u);
    EXPECT_TRUE(history.forwardStack().empty());
    // Now there are two entries: going back leaves one behind and moves the other to the forward
    // stack.
    history.navigate(QStringLiteral("/diff_comparison"));
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    EXPECT_EQ(history.backStack().size(), 1u);
    EXPECT_EQ(history.forwardStack().size(), 1u);
}

TEST_F(FileComparisonPageTest, theRenderedModeSurvivesANewChoiceAndTheToggleNamesIt)
{
    const DiffFileInfo c = file("c.md", "另一份");
    DiffComparisonArgs args = twoFiles(a, b);
    args.files.append(c.toVariantMap());
    FileComparisonPage* page = open(args);
    ASSERT_TRUE(waitFor<DiffCompareView>());
    QTest::mouseClick(page->viewToggle(), Qt::LeftButton);
    ASSERT_TRUE(waitFor<DiffRenderedView>());
    EXPECT_EQ(page->viewToggleText(), QStringLiteral("显示差异"));
    // Both slots are full, so the new file replaces the left one and b.md stays on the right.
    page->panel()->selectFile(c);
    // The rendered view is already current, so waiting for it alone would pass before the new
    // choice had arrived.
    ASSERT_TRUE(test::spinUntil([&] { return page->controller()->leftFile() == c && page->controller()->comparisonResult(); }));
    ASSERT_TRUE(waitFor<DiffRenderedView>());
    EXPECT_TRUE(page->controller()->showRenderedView());
}

TEST(DiffStateTexts, namesStandBetweenQuotesAndMissingOnesAreTheSlotLabels)
{
    EXPECT_EQ(analyzingText(QStringLiteral("a.md"), QStringLiteral("b.md")), QStringLiteral("正在分析\"a.md\" 和 \"b.md\" 的差异"));
    EXPECT_EQ(identicalText(QStringLiteral("a.md"), QStringLiteral("b.md")),
              QStringLiteral("选中的两个文件 \"a.md\" 和 \"b.md\" 内容完全相同，没有发现任何差异"));
    // An absent name is replaced by the label of its own slot: nullopt on the right reads 右侧文件,
    // and on the left, below, 左侧文件.
    EXPECT_EQ(analyzingText(QString(), std::nullopt), QStringLiteral("正在分析\"\" 和 \"右侧文件\" 的差异"));
    EXPECT_EQ(identicalText(std::nullopt, QString()), QStringLiteral("选中的两个文件 \"左侧文件\" 和 \"\" 内容完全相同，没有发现任何差异"));
}

TEST(DiffTips, showTheTitleTheLineAndTheTipWithItsLeadingBlankAndBullet)
{
    DiffTipsView view(false);
    EXPECT_EQ(view.title(), QStringLiteral("文件对比"));
    EXPECT_EQ(view.message(), QStringLiteral("在左侧双击选择文件进行对比，选择两个文件后将显示详细的差异对比"));
    EXPECT_EQ(view.tipText(), QStringLiteral(" 支持切换渲染模式和差异视图\n• 单击文件智能选择对比位置"));
}

class RenderedLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records the links instead of starting a browser, and answers true as an opener that
        // succeeded would.
        settings::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    // The opener captures this fixture, so it has to be taken out before the fixture is destroyed.
    void TearDown() override { settings::setUrlOpener({}); }
    QStringList opened;
};

TEST_F(RenderedLinkTest, onlyWebLinksOpen)
{
    EXPECT_TRUE(openExternalLink(QStringLiteral("https://example.com/a")));
    EXPECT_FALSE(openExternalLink(QStringLiteral("file:///x.txt")));
    EXPECT_FALSE(openExternalLink(QStringLiteral("javascript:x")));
    EXPECT_FALSE(openExternalLink(QStringLiteral("not a url")));
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://example.com/a")});
}

TEST_F(RenderedLinkTest, aLinkInTheRenderedTextOpensThroughTheOpener)
{
    DiffRenderedView view(false, file("a.md", "[站点](https://example.com/x) 与 [本地](file:///x.txt)"), file("b.md", "纯文本\n第二行"));
    view.resize(900, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The panes are filled only when building ends, so their text is read after that.
    ASSERT_TRUE(test::spinUntil([&] { return !view.isBuilding(); }));
    // Emits the pane's signal directly, which stands in for a click without having to find the
    // link on screen.
    Q_EMIT view.leftPane()->anchorClicked(QUrl(QStringLiteral("https://example.com/x")));
    Q_EMIT view.leftPane()->anchorClicked(QUrl(QStringLiteral("file:///x.txt")));
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://example.com/x")});
    EXPECT_TRUE(view.leftPane()->toPlainText().contains(QStringLiteral("站点")));
    EXPECT_EQ(view.rightPane()->toPlainText().trimmed(), QStringLiteral("纯文本 第二行")) << "a single break stays in the paragraph";
}

TEST(DiffRenderedViewTest, bothFilesAreConvertedOffTheUiThreadAndShownWhenReady)
{
    QString long_;
    // The last section is number 1999, and finding it below shows that the text arrived whole.
    for (int i = 0; i < 2000; ++i)
        long_ += QStringLiteral("## 第%1节\n\n段落 **加粗** 与 [链接](https://example.com/%1)\n\n").arg(i);
    DiffRenderedView view(false, file("a.md", long_), file("b.md", "# 标题\n\n正文"));
    // The view is made at once; the documents come later.
    EXPECT_TRUE(view.isBuilding());
    // No turn of the event loop lies between making the view and these checks, so a finished
    // conversion cannot have been delivered yet.
    EXPECT_TRUE(view.leftPane()->toPlainText().isEmpty());
    view.resize(900, 500);
    view.show();
    ASSERT_TRUE(test::spinUntil([&] { return !view.isBuilding(); }));
    EXPECT_TRUE(view.leftPane()->toPlainText().contains(QStringLiteral("第1999节")));
    EXPECT_EQ(view.rightPane()->toPlainText().trimmed(), QStringLiteral("标题\n正文"));
    // A view closed while its documents are still made leaves nothing running behind.
    { DiffRenderedView closedAtOnce(false, file("a.md", long_), file("b.md", long_)); }
}

// A long file as people write them: a heading every hundred lines, a list item every ten, and
// the lines between running on as paragraphs.
QString tenThousandLines()
{
    QString text;
    // Headings fall on 0, 100, 200 and so on, list items on 5, 15, 25. No blank lines part the
    // rest, so Markdown joins neighbouring lines and the document has fewer blocks than the text
    // has lines.
    for (int i = 0; i < 10'000; ++i) {
        if (i % 100 == 0)
            text += QStringLiteral("## 第%1节 小标题\n").arg(i / 100);
        else if (i % 10 == 5)
            text += QStringLiteral("- 列表项 %1 [链接](https://example.com/%1)\n").arg(i);
        else
            text += QStringLiteral("第%1行：段落文字，*强调* 与 **加粗**，以及一些用来填满行宽的词语。\n").arg(i);
    }
    return text;
}

// The text engine lays a document out as a run of blocks from the top: those with lines.
int blocksLaidOut(const QTextDocument* document)
{
    int count = 0;
    // A block the engine has not reached yet has a layout without lines, so this tells progress
    // without waiting for the end.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0 ? 1 : 0;
    return count;
}

struct LayoutCase {
    const char* name;
    // The view is made narrower once a quarter is laid out, which has the engine start again.
    bool narrowedMidway;
    // GoogleTest finds this by argument lookup and prints the case's name instead of its bytes.
    friend void PrintTo(const LayoutCase& row, std::ostream* out) { *out << row.name; }
};

class RenderedLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RenderedLayoutTest, aLongFileIsLaidOutAStretchPerTurnAndScrollsToItsLastLine)
{
    DiffRenderedView view(false, file("a.md", tenThousandLines()), file("b.md", "# 标题"));
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    RenderedTextPane* pane = view.leftPane();
    // Turns with the event loop and keeps the most blocks laid out between two of its turns.
    int seen = 0;
    int largestStep = 0;
    bool narrowed = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Counts as 0 until the document is in place, so whatever is laid out on its arrival is
        // measured as a step too.
        const int now = pane->isBuilding() ? 0 : blocksLaidOut(pane->document());
        // When narrowing starts the layout again the count falls. The difference is then negative
        // and max ignores it, and the next step is measured from the lower count.
        largestStep = std::max(largestStep, now - seen);
        seen = now;
        // More than a quarter: with 1,000 blocks the view narrows once 251 are laid out. The flag
        // keeps it to one time.
        if (GetParam().narrowedMidway && !narrowed && now * 4 > pane->document()->blockCount()) {
            narrowed = true;
            view.resize(700, 600);
        }
    });
    // Started before the wait, so that the first stretch of layout is seen as well.
    probe.start();
    ASSERT_TRUE(test::spinUntil([&] { return !pane->isBuilding(); }, 60'000));
    QTextDocument* document = pane->document();
    ASSERT_TRUE(test::spinUntil([&] { return blocksLaidOut(document) == document->blockCount(); }, 120'000))
        << blocksLaidOut(document) << " of " << document->blockCount() << " blocks laid out";
    probe.stop();
    // Guards the case itself: had the layout passed the quarter mark unseen, the narrowing would
    // never have happened.
    EXPECT_EQ(narrowed, GetParam().narrowedMidway);
    // The largest step must stay under a tenth of the document; of 1,000 blocks, at most 99 in one
    // turn.
    EXPECT_LT(largestStep * 10, document->blockCount())
        << "one turn of the event loop laid out " << largestStep << " of " << document->blockCount() << " blocks";
    QScrollBar* bar = pane->verticalScrollBar();
    const int height = qRound(document->size().height());
    // A scroll bar's maximum is the height less one page: a document of 10,000 px with a page of
    // 600 gives 9,400.
    EXPECT_TRUE(test::spinUntil([&] { return bar->maximum() + bar->pageStep() == height; }))
        << "the scroll bar reaches " << bar->maximum() + bar->pageStep() << " of " << height << " px";
    bar->setValue(bar->maximum());
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // The cursor's rectangle is in viewport coordinates, so being inside the viewport's rectangle
    // means being visible.
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect(end))) << "the last line is in sight at the end";
}

INSTANTIATE_TEST_SUITE_P(Widths, RenderedLayoutTest,
                         ::testing::Values(LayoutCase {"atOneWidth", false}, LayoutCase {"narrowedMidway", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiffRenderedViewTest, aLineFoundBeforeTheLayoutReachesItIsShownSelectedAndCopied)
{
    DiffRenderedView view(false, file("a.md", tenThousandLines()), file("b.md", "# 标题"));
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    RenderedTextPane* pane = view.leftPane();
    ASSERT_TRUE(test::spinUntil([&] { return !pane->isBuilding(); }, 60'000));
    QTextDocument* document = pane->document();
    // A precondition: with the layout already finished, the search below would not show that it
    // can jump ahead.
    ASSERT_LT(blocksLaidOut(document), document->blockCount()) << "the layout is still on its way down";
    const QString line = QStringLiteral("第9998行：段落文字");
    ASSERT_TRUE(pane->find(line));
    EXPECT_EQ(pane->textCursor().selectedText(), line);
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect())) << "the found line is scrolled into sight";
    pane->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), line);
    // The jump must not stop the remaining layout, so the blocks are counted once more up to the
    // last.
    EXPECT_TRUE(test::spinUntil([&] { return blocksLaidOut(document) == document->blockCount(); }, 120'000))
        << "the layout goes on to the end after the jump";
}

} // namespace
} // namespace ltt::diff
