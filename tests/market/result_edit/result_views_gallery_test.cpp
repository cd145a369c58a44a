// Screenshots of the result views in both themes, for looking at.

#include "result_views_fixture.h"

#include "kit/theme.h"
#include "market/result_edit/ai_response_view.h"
#include "market/result_edit/completion_result_card.h"
#include "market/result_edit/result_edit_dialog.h"
#include "market/result_edit/result_output_card.h"
#include "support/screenshots.h"

#include <QDir>
#include <QEnterEvent>

namespace ltt::market::test {
namespace {

// Runs each test once per brightness. The pictures are saved for a person to look at and are not
// compared with anything, so a test fails only when a view does not come up or a file cannot be
// saved.
class ResultViewsGallery : public ResultViewsTest, public ::testing::WithParamInterface<Brightness> {
protected:
    // Lets the event loop run for 150 ms so that pending layout and painting finish before the
    // grab. The theme becomes part of the file name: "output-card" in the dark theme is saved as
    // result-views/output-card-dark.png, so the two runs do not overwrite each other.
    void shoot(QWidget* view, const QString& name)
    {
        const QString dark = GetParam() == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        ltt::test::spinFor(150);
        EXPECT_TRUE(view->grab().save(ltt::test::galleryFile(QStringLiteral("result-views/%1-%2.png").arg(name, dark))));
    }
    void SetUp() override
    {
        ResultViewsTest::SetUp();
        ThemeController::instance().setBrightness(GetParam(), false);
        QPalette palette = m_window.palette();
        // The colour is looked up after the brightness has been set, so it belongs to the theme
        // under test.
        palette.setColor(QPalette::Window, appColors().surface);
        m_window.setPalette(palette);
        m_window.setAutoFillBackground(true);
    }
    void TearDown() override
    {
        // The theme controller is shared by the process, so it goes back to light whatever this
        // run used.
        ThemeController::instance().setBrightness(Brightness::light, false);
        ResultViewsTest::TearDown();
    }
    // The marker in the text and the image entry share the id i1, which ties them together. The
    // image has the status failed and an error text, so the picture covers a failed image between
    // ordinary headings, bold text, a list and a link.
    static creation::QdwIMAiRagCreation sample()
    {
        creation::QdwIMAiRagCreation c;
        c.id = QStringLiteral("1");
        c.outputText = QString::fromUtf8("# 春日踏青指南\n\n春天来了，**出门走走**吧。\n\n- 带上相机\n- 选一条 [小路](https://example.com)\n\n"
                                         "[type:image,id:i1,prompt:开满桃花的小路]\n\n## 结语\n\n慢慢走，欣赏啊。");
        creation::QdwIMAiRagCreationImage image;
        image.imageId = QStringLiteral("i1");
        image.prompt = QString::fromUtf8("开满桃花的小路");
        image.status = QStringLiteral("failed");
        image.errorMsg = QString::fromUtf8("内容不合规");
        c.images = std::vector {image};
        return c;
    }
};

TEST_P(ResultViewsGallery, hoveredOutputCard)
{
    ResultViewServices services;
    // The callable is set but returns a null cache, so the card has to do without one.
    services.imageCache = [] { return std::shared_ptr<workspace::ImageCacheManager>(); };
    auto r = record();
    r.validGenerateChars = 356;
    r.finalDeductionPower = 5;
    auto* card = place(new ResultOutputCard({{}, r, sample()}, services));
    // No real pointer moves over the window, so the hover is made by sending the enter event
    // directly. sendEvent delivers it before returning and takes no ownership, so it can live on
    // the stack.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(card, &enter);
    ltt::test::spinFor(1000);
    shoot(card, QStringLiteral("output-card"));
}

TEST_P(ResultViewsGallery, completionCard)
{
    // The first answer holds a folded thinking block and the second the actual text; the card gets
    // both as separate events.
    editor::ai::MessageEvent a;
    a.answer = QString::fromUtf8("<details><summary>Thinking...</summary>先想想用户要什么。</details>");
    editor::ai::MessageEvent b;
    b.answer = QString::fromUtf8("## 小红书文案\n\n今天去了**超美**的咖啡店 ☕️\n\n#探店 #周末");
    auto* card = place(new CompletionResultCard({a, b}, record()));
    shoot(card, QStringLiteral("completion-card"));
}

TEST_P(ResultViewsGallery, editDialog)
{
    ResultViewServices services;
    auto* dialog = place(new ResultEditDialog({{}, record(), sample()}, services, [] {}));
    // The editor state is null at first. The assertion ends the test if it never appears, so no
    // picture of an unfinished dialog is saved.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog->editorState() != nullptr; }));
    ltt::test::spinFor(500);
    shoot(dialog, QStringLiteral("edit-dialog"));
}

TEST_P(ResultViewsGallery, historyRecords)
{
    // The page keeps the size the fixture gave it, so both are enlarged to make room for three
    // views below each other.
    m_window.resize(900, 900);
    m_page->resize(900, 900);
    AICard workflowCard;
    workflowCard.renderMode = QStringLiteral("workflow");
    auto flow = record(QStringLiteral("601"), 1);
    // A raw response is stored as an array of events; this one has a single finished event whose
    // outputs mix a text with a list of two texts and a number.
    const Json finished = {{"event", "workflow_finished"}, {"task_id", "t"}, {"workflow_run_id", "w"},
                           {"data", {{"id", "w"}, {"status", "succeeded"}, {"created_at", 1}, {"finished_at", 2},
                                     {"outputs", {{"title", "本周周报"},
                                                  {"items", Json::array({"完成了首页改版，转化率提升 12%。", "整理了三篇选题，下周发布。", 3})}}}}}};
    flow.rawResponse = jsonText(Json::array({finished}));
    auto* first = place(new AIResponseView(flow, workflowCard, [] {}));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(first, &enter);
    AICard completionCard;
    completionCard.renderMode = QStringLiteral("completion");
    auto text = record(QStringLiteral("602"));
    text.rawResponse = jsonText(Json::array({Json {{"event", "message"}, {"answer", "## 小红书文案\n\n周末去了**超美**的咖啡店 ☕️"}}}));
    place(new AIResponseView(text, completionCard, [] {}));
    auto broken = record(QStringLiteral("603"));
    // An object in place of the event array the other two records hold, so this view has no event
    // to show.
    broken.rawResponse = QStringLiteral("{}");
    place(new AIResponseView(broken, completionCard, [] {}));
    // Takes up the height left over, so the three views stay together at the top.
    static_cast<QVBoxLayout*>(m_page->layout())->addStretch(1);
    ltt::test::spinFor(400);
    shoot(m_page, QStringLiteral("history-records"));
}

// Four tests in two themes give eight pictures.
INSTANTIATE_TEST_SUITE_P(Themes, ResultViewsGallery, ::testing::Values(Brightness::light, Brightness::dark));

} // namespace
} // namespace ltt::market::test
