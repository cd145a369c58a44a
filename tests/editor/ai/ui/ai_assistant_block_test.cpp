// The AI assistant block reached the way a writer reaches it: a paragraph selected with the mouse,
// the floating toolbar's "AI改文", a scene of the input panel, the answer from the back end.

#include "ai_block_fixture.h"

#include "editor/editor_toolbar.h"
#include "editor/toolbar_controls.h"
#include "editor/view/document_layout.h"
#include "editor/view/floating_toolbar.h"

#include <QStyleHints>

namespace ltt::editor::ai {
namespace {

// Plays a writer's mouse through the editor and checks the assistant block that results. A triple
// click selects a paragraph, the floating toolbar offers its AI chip, the chip opens the input
// panel, and a scene there sends the request whose scripted answer ends in the result view. Each
// stage appears some time after the one before, so the tests wait for it before they tap. The last
// test starts from a finished block and records which parts of the viewport are painted after it
// is discarded.
class AIAssistantBlockTest : public AIBlockTest {
protected:
    void SetUp() override
    {
        AIBlockTest::SetUp();
        installEditorToolbar();
        // Three presses count as one triple click however slowly a loaded machine delivers them.
        m_interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(60'000);
    }
    void TearDown() override
    {
        // The style hints belong to the whole application, so the long interval would otherwise
        // carry over into later tests.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_interval);
        AIBlockTest::TearDown();
    }

    // Returns null while the toolbar is missing or hidden, or the chip is not visible, so it can
    // be called again and again inside a wait.
    [[nodiscard]] ToolbarAIChip* floatingChip(const QString& label) const
    {
        FloatingToolbar* toolbar = editor().floatingToolbar();
        if (!toolbar || !toolbar->isVisible())
            return nullptr;
        for (ToolbarAIChip* chip : toolbar->findChildren<ToolbarAIChip*>())
            if (chip->label() == label && chip->isVisible())
                return chip;
        return nullptr;
    }

    // The three clicks hit the same point without a pause; together with the long interval they
    // count as one triple click, which selects the paragraph.
    void tripleClick(QWidget* target, QPoint at)
    {
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    int m_interval = 400;
};

TEST_F(AIAssistantBlockTest, anImmediateSceneOnATripleClickedParagraphRunsToItsResult)
{
    openDocument(Json::array({paragraph("第一段文字"), paragraph("第二段需要润色的文字"), paragraph("第三段文字")}));
    QApplication::setActiveWindow(m_page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    // The answer is scripted before the scene is tapped, as the tap sends the request at once. The
    // text comes from the chunk; the record that follows has no events and only adds the status
    // and figures, such as 6 for the six characters.
    AIWritingRoutes::scriptNextAnswer(m_backend, {started("t1"), chunk("润色后的文字"), finished(),
                                                  "CallRecord: " + AIWritingRoutes::taskRecord("t1", "succeeded", Json::array(), 6, 0.06).dump()});

    const Node& second = *m_state->document().nodeAtPath(Path {1});
    BlockView* view = editor().documentLayout().viewFor(second);
    ASSERT_NE(view, nullptr);
    // The rectangle goes from the view's own coordinates to the editor's and then to the
    // viewport's, because the clicks are sent to the viewport.
    const QRectF box = editor().documentToViewport(view->localToEditor(view->contentRect()));
    // A little in from the left edge and halfway down, so that the click lands on the text and not
    // on the margin.
    const QPoint inText(int(box.left()) + 20, int(box.center().y()));
    tripleClick(editor().viewport(), inText);
    ASSERT_TRUE(m_state->selection().has_value());
    // The second paragraph has ten characters, so the whole of it is 0 to 10. Normalizing makes
    // the check independent of the direction of the selection.
    EXPECT_EQ(m_state->selection()->normalized(), (Selection {{Path {1}, 0}, {Path {1}, 10}}));

    ASSERT_TRUE(test::spinUntil([&] { return floatingChip(kAIRewriteLabel) != nullptr; }));
    tap(floatingChip(kAIRewriteLabel));
    ASSERT_TRUE(test::spinUntil([&] { return panel() != nullptr && panel()->isVisible(); }));
    EXPECT_EQ(data().nodeScenario, AINodeScenario::selectedText);

    QWidget* polish = panel()->itemFor(AIOperationType::contentPolish);
    ASSERT_NE(polish, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return polish->isVisible(); }));
    tap(polish);

    ASSERT_TRUE(test::spinUntil([&] { return block() && block()->resultView() && data().isCompleted; }));
    // The scene's own type must reach the back end, not just some request.
    EXPECT_EQ(workflowRequests().at(0).json()["type"], "contentPolish");
    EXPECT_EQ(block()->resultView()->shownContent(), QStringLiteral("润色后的文字"));
}

TEST_F(AIAssistantBlockTest, theFloatingToolbarLeavesThePromptOfTheBlockItOpenedInSight)
{
    // The first paragraph: no room above it, so the bar stood below the selection, where the block goes.
    openDocument(Json::array({paragraph("第一段需要改写的文字"), paragraph("第二段文字"), paragraph("第三段文字")}));
    QApplication::setActiveWindow(m_page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    const Node& first = *m_state->document().nodeAtPath(Path {0});
    BlockView* view = editor().documentLayout().viewFor(first);
    ASSERT_NE(view, nullptr);
    const QRectF box = editor().documentToViewport(view->localToEditor(view->contentRect()));
    tripleClick(editor().viewport(), QPoint(int(box.left()) + 20, int(box.center().y())));
    ASSERT_TRUE(test::spinUntil([&] { return floatingChip(kAIRewriteLabel) != nullptr; }));
    tap(floatingChip(kAIRewriteLabel));
    ASSERT_TRUE(test::spinUntil([&] { return panel() != nullptr && panel()->isVisible() && panel()->promptField()->isVisible(); }));
    // Lets a late show or move of the bar happen before its place is judged.
    test::spinFor(50);

    FloatingToolbar* bar = editor().floatingToolbar();
    const QRect prompt(panel()->promptField()->mapTo(editor().viewport(), QPoint(0, 0)), panel()->promptField()->size());
    // The overlap is checked apart from the visibility below, since its message gives the
    // positions needed to see what was covered.
    EXPECT_FALSE(bar->isVisible() && bar->geometry().intersects(prompt))
        << "the bar covers the prompt at " << prompt.y() << " with its " << bar->geometry().y() << ".." << bar->geometry().bottom();
    EXPECT_FALSE(bar->isVisible()) << "the block took the bar's work over";
}

// Collects what the viewport repaints.
class PaintRecorder : public QObject {
public:
    // Qt drops the filter when the recorder is destroyed, so it may live on the stack of a test.
    explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The regions add up over several paint events, so an area may be covered piece by piece.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on; true would stop the viewport from painting at all.
        return false;
    }
};

TEST_F(AIAssistantBlockTest, discardRepaintsTheBlocksThatMovedIntoItsPlace)
{
    // The block is created already completed with its text, so it shows a result view without any
    // request.
    open(Json::array({paragraph("第一段"), assistant({{"nodeScenario", "selectedText"}, {"isCompleted", true},
                                                    {"resultText", "结果"}}),
                      paragraph("第二段"), paragraph("第三段")}));
    ASSERT_TRUE(test::spinUntil([&] { return block()->resultView() && block()->isVisible(); }));
    DocumentLayout& layout = editor().documentLayout();
    // Measured before the discard, while the block still has its height: from its top down to the
    // end of the content, over the full width. Rounding outwards keeps pixels that are only partly
    // covered.
    const QRect gone = editor().documentToViewport(QRectF(0, layout.blockTop(1), editor().viewport()->width(),
                                                          layout.contentBottom() - layout.blockTop(1))).toAlignedRect();
    PaintRecorder recorder(editor().viewport());
    test::spinFor(50);
    // Drops what was painted while the document opened, so that only the repaint after the discard
    // counts. If the area is 300 px high and only the upper 200 are painted, 100 remain and the
    // test fails.
    recorder.painted = QRegion();

    tap(block()->resultView()->actionBar()->button(AIResultAction::discard));
    ASSERT_TRUE(test::spinUntil([&] { return assistantNode() == nullptr; }));
    // The two paragraphs below moved up: their old and new places are drawn again, not left as they were.
    EXPECT_TRUE(test::spinUntil([&] { return (QRegion(gone) - recorder.painted).isEmpty(); }, 3000))
        << "left unpainted: " << (QRegion(gone) - recorder.painted).boundingRect().height() << " px";
    EXPECT_EQ(topLevelTexts(), (QStringList {QStringLiteral("第一段"), QStringLiteral("第二段"), QStringLiteral("第三段")}));
}

} // namespace
} // namespace ltt::editor::ai
