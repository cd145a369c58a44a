// The template editor driven as a user would, over the local back end.

#include "account/account_fixture.h"
#include "core/user_bloc.h"
#include "creation/templates/ui/template_editor.h"
#include "creation/templates/ui/template_editor_dialogs.h"
#include "creation/templates/ui/template_section_list.h"
#include "creation/templates/ui/template_text_input.h"
#include "local-backend/template_routes.h"
#include "template_samples.h"
#include "template_typing.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toasts.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "support/hand_ticker.h"

#include <atomic>
#include <thread>

namespace ltt::templates {
namespace {

using backend::Json;
using test::spinUntil;
using test::topPanel;
using test::HandTicker;

// Opens the editor's panel in the fixture's window, works it with mouse and key events, and checks
// what comes out in the controller's sections, the widgets, the toasts and the requests the back
// end recorded. open() hands the editor a save callback that leaves its template in m_saved, so a
// null there means nothing was saved. It also gives the editor a countdown that moves only when a
// test ticks m_ticker. Together with holdGenerate(), which keeps the back end's answer back until
// m_release is set, this lets a test put the timeout before the answer without real waiting. The
// last test stands apart and tries the text input alone, with no back end.
class TemplateEditorTest : public test::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        signInDemoUser();
        m_store = std::make_shared<AIArticleTemplateBloc>();
        m_points = std::make_shared<UserBloc>();
    }
    void TearDown() override
    {
        // Ends the wait of a generate handler that is still held before the base fixture is taken
        // down. The handler reads this object's m_release and could otherwise go on sleeping for
        // up to ten seconds.
        m_release = true;
        AccountTest::TearDown();
    }

    // A null template opens the editor for a new one, any other opens it for editing. Each call
    // points m_panel at the newest panel, and the ids "1" and "11" given here are the ones tests
    // later look for in saved templates and request queries.
    TemplateEditor* open(ArticleTemplatePtr tpl = nullptr)
    {
        TemplateEditor::Inputs inputs {std::move(tpl), QStringLiteral("1"), QStringLiteral("11"), std::nullopt,
                                       [this](ArticleTemplatePtr t) { m_saved = std::move(t); }};
        m_panel = openTemplateEditor(m_window.get(), std::move(inputs), m_store, m_points);
        QApplication::processEvents();
        auto* editor = m_panel->findChild<TemplateEditor*>();
        // Must be in place before a generation starts, because m_ticker stays null until the
        // editor asks the factory for a ticker. The QPointer goes null by itself if that ticker is
        // deleted.
        editor->setCountdownTickerFactory([this] { return m_ticker = new HandTicker(); });
        return editor;
    }

    static void click(QWidget* widget, QPoint at = {})
    {
        // QPoint(0, 0) counts as null, so it means the centre here; the exact top left corner
        // cannot be asked for.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        QApplication::processEvents();
    }
    static void type(TemplateTextInput* input, const QString& text) { typeInto(input, text); }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const ShownToast& t : shownToasts(m_window.get()))
            texts << t.message;
        return texts;
    }
    // Makes the generate endpoint wait for m_release, then answer as `answer` says.
    void holdGenerate(std::function<backend::Reply()> answer)
    {
        // The route keeps its own copy of `answer`, since it is called long after this method has
        // returned.
        m_backend.route("POST", "/api/v1/article-templates/generate", [this, answer](const backend::Call&) {
            // The ten second limit lets a test that fails before setting m_release still come to
            // an end. The flag is atomic, so the handler may read it from another thread than the
            // one that sets it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!m_release && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return answer();
        });
    }
    AiExtractionDialog* openAiDialog(TemplateEditor* editor)
    {
        // Works only on an editor opened for a new template: for an existing one aiButton() is
        // null.
        click(editor->aiButton());
        return editor->aiDialog();
    }

    std::shared_ptr<AIArticleTemplateBloc> m_store;
    std::shared_ptr<UserBloc> m_points;
    QPointer<ModalPanel> m_panel;
    ArticleTemplatePtr m_saved;
    QPointer<HandTicker> m_ticker;
    std::atomic<bool> m_release {false};
};

ArticleTemplatePtr threeSections()
{
    return sampleThreeSectionTemplate();
}

TEST_F(TemplateEditorTest, opensNewOrEditedAndNeitherEscapeNorATapOutsideClosesIt)
{
    TemplateEditor* fresh = open();
    EXPECT_EQ(fresh->titleText(), "新建模版");
    EXPECT_TRUE(fresh->aiButton());
    EXPECT_EQ(fresh->controller()->iconField()->text(), "📝");
    EXPECT_TRUE(fresh->nameInput()->text().isEmpty());
    EXPECT_TRUE(fresh->emptySections()->isVisible());
    // The opener's box: 70 % of the window each way.
    EXPECT_EQ(fresh->parentWidget()->size(), QSize(700, 490));
    // The name field gets the focus first, so Escape is pressed where a typing user would press
    // it.
    fresh->nameInput()->focusInput();
    QTest::keyClick(fresh->nameInput()->lineEdit(), Qt::Key_Escape);
    // (5, 5) is in the panel's corner, beside the editor's box, so this is the tap outside.
    click(m_panel, QPoint(5, 5));
    ASSERT_TRUE(m_panel && !m_panel->isClosed());
    click(fresh->cancelButton());
    // Either outcome counts as closed: the panel may already be deleted, which leaves the QPointer
    // null, or still exist with its closed flag set.
    EXPECT_TRUE(m_panel.isNull() || m_panel->isClosed());

    TemplateEditor* edited = open(threeSections());
    EXPECT_EQ(edited->titleText(), "编辑模版");
    EXPECT_EQ(edited->aiButton(), nullptr);
    EXPECT_FALSE(edited->emptySections()->isVisible());
    ASSERT_EQ(edited->sectionList()->cards().size(), 3);
    // The heading counts positions from 1 while the sample's titles count from 0, so the card at
    // index 1 reads "章节 2" above the title "章节1".
    EXPECT_EQ(edited->sectionList()->cards()[1]->heading()->text(), "章节 2");
    EXPECT_EQ(edited->sectionList()->cards()[1]->titleInput()->text(), "章节1");
}

TEST_F(TemplateEditorTest, draggingTheFirstSectionBelowTheLastMovesItToTheEndAndDeleteDropsTheMiddle)
{
    TemplateEditor* editor = open(threeSections());
    TemplateSectionList* list = editor->sectionList();
    QWidget* handle = list->cards()[0]->dragHandle();
    const QPoint start = handle->rect().center();
    // Mouse events go to the handle, so the target, two pixels above the last card's lower edge,
    // is converted from the list's coordinates to the handle's.
    const QPoint below = handle->mapFrom(list, QPoint(10, list->cards()[2]->geometry().bottom() - 2));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The move is built by hand so that it carries the left button as held down. This first one
    // goes only 20 pixels, enough to see the card lifted before it travels on to the end.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 20)), handle->mapToGlobal(QPointF(start + QPoint(0, 20))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    EXPECT_TRUE(list->liftedCard() && list->liftedCard()->isVisible());
    QMouseEvent further(QEvent::MouseMove, QPointF(below), handle->mapToGlobal(QPointF(below)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &further);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, below);
    QApplication::processEvents();
    QStringList order;
    // Joins id and sort order, so "s10" is section s1 at order 0. The sections s0, s1, s2 become
    // s1, s2, s0, and their orders are numbered afresh as 0, 1, 2.
    for (const TemplateSection& s : editor->controller()->sections())
        order << s.id + QString::number(s.sortOrder);
    EXPECT_EQ(order, QStringList({"s10", "s21", "s02"}));
    EXPECT_EQ(list->cards()[2]->titleInput()->text(), "章节0");

    // After the drag the middle card is s2, so its "s2_title" field has to go with it. The card of
    // s0 moves up from third to second place and its heading is renumbered to match.
    click(list->cards()[1]->deleteButton());
    EXPECT_EQ(editor->controller()->sections().size(), 2u);
    EXPECT_FALSE(editor->controller()->sectionFields().contains("s2_title"));
    EXPECT_EQ(list->cards()[1]->heading()->text(), "章节 2");
}

TEST_F(TemplateEditorTest, typedTextsReachTheSectionsAndWhiteSpaceOnlyTextsGetTheirMessages)
{
    TemplateEditor* editor = open();
    click(editor->findChild<QWidget*>("addSectionButton"));
    ASSERT_EQ(editor->sectionList()->cards().size(), 1);
    TemplateSectionEditorCard* card = editor->sectionList()->cards()[0];
    type(card->titleInput(), QStringLiteral("   "));
    type(editor->nameInput(), QStringLiteral("  "));
    // All three messages are expected from a single save, so checking does not stop at the first
    // bad field. The description was never typed into, while the other two hold only spaces.
    click(editor->saveButton());
    EXPECT_EQ(m_saved, nullptr);
    EXPECT_EQ(editor->nameInput()->error(), QStringLiteral("请输入模版名称"));
    EXPECT_EQ(editor->descriptionInput()->error(), QStringLiteral("请输入模版描述"));
    EXPECT_EQ(card->titleInput()->error(), QStringLiteral("请输入章节标题"));

    type(editor->nameInput(), QStringLiteral(" 周报 "));
    type(editor->descriptionInput(), QStringLiteral("每周的总结"));
    type(card->titleInput(), QStringLiteral("本周进展"));
    type(card->exampleInput(), QStringLiteral("完成了三件事"));
    // Checked before saving: typing alone already brings the text to the controller's section.
    EXPECT_EQ(editor->controller()->sections()[0].title, "本周进展");
    click(editor->saveButton());
    ASSERT_TRUE(m_saved);
    // A template that was not opened from an existing one is handed over with the id "new", and
    // the name " 周报 " arrives without its outer spaces.
    EXPECT_EQ(m_saved->id, "new");
    EXPECT_EQ(m_saved->name, "周报");
    EXPECT_TRUE(m_saved->isCustom);
    EXPECT_EQ(m_saved->domainId, "1");
    EXPECT_EQ(m_saved->sections[0].example, QStringLiteral("完成了三件事"));
    EXPECT_FALSE(editor->nameInput()->error());
}

TEST_F(TemplateEditorTest, theKeyPointDialogAddsKeywordsAsTypedAndEditsAPointInPlace)
{
    TemplateEditor* editor = open(threeSections());
    TemplateSectionEditorCard* card = editor->sectionList()->cards()[0];
    // The section has one key point; the second chip is the one that adds another. That is why the
    // last chip opens an empty dialog and the first opens one for editing.
    ASSERT_EQ(card->keyPoints()->chips().size(), 2);
    click(card->keyPoints()->chips().last());
    auto* dialog = qobject_cast<KeyPointDialog*>(topPanel()->content());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->confirmButton()->text(), "添加");
    type(dialog->titleInput(), QStringLiteral(" "));
    click(dialog->confirmButton());
    EXPECT_EQ(dialog->titleInput()->error(), QStringLiteral("请输入关键点标题"));
    type(dialog->titleInput(), QStringLiteral("数据"));
    // Four entries leave three keywords: the repeated "增长" is kept, the empty entry is dropped,
    // and the two spaces are kept because keywords are neither trimmed nor compared.
    for (const QString& entry : {QStringLiteral("增长"), QStringLiteral("增长"), QString(), QStringLiteral("  ")}) {
        type(dialog->keywordInput(), entry);
        if (entry.isEmpty())
            dialog->keywordInput()->lineEdit()->clear();
        QTest::keyClick(dialog->keywordInput()->lineEdit(), Qt::Key_Return);
    }
    EXPECT_EQ(dialog->keywords(), QStringList({"增长", "增长", "  "}));
    EXPECT_TRUE(dialog->keywordInput()->text().isEmpty());
    click(dialog->confirmButton());
    // The dialog's result may reach the section only after more events have run, so the test waits
    // for it instead of reading at once.
    ASSERT_TRUE(spinUntil([&] { return editor->controller()->sections()[0].points.size() == 2; }));
    EXPECT_EQ(editor->controller()->sections()[0].points[1].keywords.size(), 3);
    ASSERT_EQ(card->keyPoints()->chips().size(), 3);

    click(card->keyPoints()->chips().first(), QPoint(8, 8));
    auto* edit = qobject_cast<KeyPointDialog*>(topPanel()->content());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->confirmButton()->text(), "保存");
    EXPECT_EQ(edit->titleInput()->text(), "要点0");
    type(edit->titleInput(), QStringLiteral("改过"));
    click(edit->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return editor->controller()->sections()[0].points[0].title == "改过"; }));
    // The unchanged id shows that the point was edited where it stood and not replaced by a new
    // one.
    EXPECT_EQ(editor->controller()->sections()[0].points[0].id, "p0");
}

TEST_F(TemplateEditorTest, theIconPickerOffersItsEmojiAndPutsTheTappedOneIntoTheIcon)
{
    // Pins the list's length and a few positions, so an emoji lost or moved on the way shows up.
    // The picker offers one choice per entry, and its second is the "📚" tapped below.
    EXPECT_EQ(templateIconChoices().size(), 271);
    EXPECT_EQ(templateIconChoices()[0], "📝");
    EXPECT_EQ(templateIconChoices()[243], "▪️");
    TemplateEditor* editor = open();
    click(editor->iconBox());
    auto* picker = qobject_cast<TemplateIconPicker*>(topPanel()->content());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->choices().size(), 271);
    click(picker->choices()[1]);
    EXPECT_EQ(editor->controller()->iconField()->text(), "📚");
    EXPECT_EQ(qobject_cast<TemplateIconPicker*>(topPanel()->content()), nullptr);
}

TEST_F(TemplateEditorTest, aSuccessfulExtractionClosesDialogAndEditorThenReloadsPointsAndTemplates)
{
    TemplateEditor* editor = open();
    AiExtractionDialog* dialog = openAiDialog(editor);
    ASSERT_TRUE(dialog);
    // With no text the click must end in a toast alone; the request count proves that nothing was
    // sent.
    click(dialog->generateButton());
    EXPECT_TRUE(toastTexts().contains("请先输入文本内容"));
    EXPECT_EQ(m_backend.requests("/api/v1/article-templates/generate").size(), 0u);

    type(dialog->sampleInput(), QStringLiteral(" 第一段 "));
    dialog->sampleInput()->textEdit()->appendPlainText(QStringLiteral("第二段"));
    // Read now because a successful extraction closes the dialog. The request must carry exactly
    // this text, outer space and line break included.
    const QString typed = dialog->sampleInput()->text();
    click(dialog->generateButton());
    EXPECT_TRUE(editor->isGenerating());
    EXPECT_EQ(dialog->generateButton()->text(), "生成中...请不要关闭当前页面");
    ASSERT_TRUE(editor->generationOverlay());
    ASSERT_TRUE(spinUntil([&] { return toastTexts().contains("AI 创建模版成功"); })) << toastTexts().join(", ").toStdString();
    EXPECT_TRUE(m_panel.isNull() || m_panel->isClosed());
    // The progress overlay is an entry of the window's overlay, so the closed editor panel alone
    // would not prove that it is gone.
    for (QWidget* entry : Overlay::of(m_window.get())->entries())
        EXPECT_EQ(qobject_cast<GenerationProgressOverlay*>(entry), nullptr);
    const Json body = m_backend.requests("/api/v1/article-templates/generate").at(0).json();
    EXPECT_EQ(body, (Json {{"content", typed.toStdString()}, {"domain_id", "1"}}));
    ASSERT_TRUE(waitForRequests("/api/v1/user-article-templates", 1));
    EXPECT_EQ(m_backend.requests("/api/v1/user-article-templates")[0].query, "domain_id=1&sub_domain_id=11&page=1&page_size=100");
    EXPECT_TRUE(waitForRequests("/api/v1/llm/ai-check-power", 1));
    ASSERT_TRUE(spinUntil([&] { return m_store->state().userTemplates.size() == 1; }));
    EXPECT_EQ(m_store->state().userTemplates[0]->sections.size(), 2u);
}

TEST_F(TemplateEditorTest, aRefusedExtractionTellsNothingWasChargedAndLetsTheUserTryAgain)
{
    backend::TemplateRoutes::refuse(m_backend, "article-templates/generate", "服务繁忙");
    TemplateEditor* editor = open();
    AiExtractionDialog* dialog = openAiDialog(editor);
    type(dialog->sampleInput(), QStringLiteral("一段文字"));
    // The spy is set up before the click, so the end of the generation cannot slip past it.
    QSignalSpy ended(editor, &TemplateEditor::generationEnded);
    click(dialog->generateButton());
    ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }));
    EXPECT_TRUE(toastTexts().contains("AI 提取失败，本次操作不消耗积分"));
    EXPECT_FALSE(editor->generationOverlay());
    EXPECT_FALSE(editor->isGenerating());
    EXPECT_EQ(dialog->generateButton()->text(), "消耗 10 点积分生成");
    EXPECT_TRUE(m_panel && !m_panel->isClosed());
}

TEST_F(TemplateEditorTest, aFailureAfterTheTimeoutShowsBothToastsAndNoOverlayOutlivesTheEditor)
{
    holdGenerate([] { return backend::Reply::fail(1, "太慢了"); });
    TemplateEditor* editor = open();
    AiExtractionDialog* dialog = openAiDialog(editor);
    type(dialog->sampleInput(), QStringLiteral("一段文字"));
    QSignalSpy ended(editor, &TemplateEditor::generationEnded);
    click(dialog->generateButton());
    ASSERT_TRUE(m_ticker);
    // The limit is checked from both sides: after 120 ticks the overlay still stands, and the
    // 121st brings the timeout. The back end has not answered yet, so everything up to the release
    // is the timeout's own doing.
    m_ticker->tick(120);
    EXPECT_TRUE(editor->generationOverlay());
    m_ticker->tick(1);
    EXPECT_FALSE(editor->generationOverlay());
    EXPECT_TRUE(toastTexts().contains("AI生成任务超时，请稍后重试"));
    EXPECT_FALSE(editor->isGenerating());
    EXPECT_EQ(dialog->generateButton()->text(), "消耗 10 点积分生成");
    m_release = true;
    ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }));
    // The timeout's warning was shown above; the late failure adds its own toast.
    EXPECT_TRUE(toastTexts().contains("AI 提取失败，本次操作不消耗积分"));

    // A second request is under way when the editor's panel goes: its overlay goes with it.
    m_release = false;
    click(dialog->generateButton());
    // Held in a QPointer because the overlay is expected to be deleted, and only such a pointer
    // can be asked about that afterwards.
    QPointer<GenerationProgressOverlay> overlay = editor->generationOverlay().data();
    ASSERT_TRUE(overlay);
    m_panel->close();
    // Objects given to deleteLater() go only when their deferred delete event is delivered;
    // sending those events here makes the check below possible at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
    m_release = true;
    spinUntil([&] { return m_backend.requests("/api/v1/article-templates/generate").size() == 2; });
}

// A template written elsewhere may hold more than an input takes: the input shows it whole and
// refuses only what would be typed past its limit.
TEST(TemplateTextInputLimit, aTextLongerThanTheLimitIsShownWholeAndOnlyTypingPastItIsRefused)
{
    // One line and three lines are tried because the two kinds of input are edited by different
    // widgets.
    for (const int lines : {1, 3}) {
        QWidget window;
        auto* input = new TemplateTextInput(QStringLiteral("标题"), QString(), 10, lines, &window);
        window.show();
        const QString stored = QStringLiteral("十五个字的模版标题十五个字的模");
        ASSERT_EQ(stored.size(), 15);
        input->setText(stored);
        EXPECT_EQ(input->text(), stored) << lines;
        QSignalSpy edited(input, &TemplateTextInput::edited);
        input->focusInput();
        QWidget* keys = input->input();
        // In a text of several lines End goes only to the end of the current line, so Ctrl+End is
        // needed to reach the end of the text.
        QTest::keyClick(keys, Qt::Key_End, lines == 1 ? Qt::NoModifier : Qt::ControlModifier);
        QTest::keyClicks(keys, QStringLiteral("x"));
        EXPECT_EQ(input->text(), stored) << lines;
        // Removing a character must work even above the limit: 15 characters become 14, still more
        // than 10, and are accepted.
        QTest::keyClick(keys, Qt::Key_Backspace);
        EXPECT_EQ(input->text(), stored.chopped(1)) << lines;
        ASSERT_FALSE(edited.isEmpty());
        EXPECT_EQ(edited.last().at(0).toString(), stored.chopped(1)) << "the field hears the text as the user left it, never a cut one";

        input->setText(QString());
        // Starting from empty, twelve letters are typed and the first ten stay; "k" and "l" are
        // refused.
        QTest::keyClicks(keys, QStringLiteral("abcdefghijkl"));
        EXPECT_EQ(input->text(), QStringLiteral("abcdefghij")) << lines;
    }
}

} // namespace
} // namespace ltt::templates
