/*
 * Drives the feedback page and its form with mouse, key and input-method events against a test
 * back end, then checks the rows on screen, the requests that arrived and the cubit's state.
 * Records and route overrides go into m_backend first, because the page loads its list as soon as
 * showPage() puts it up; openForm() then clicks through to the form. The fixture keeps the cubit
 * that the page works on, so a draft can be inspected after its form has closed. Waits follow
 * loadsFinished() and request counts, with short fixed waits where a test must show that nothing
 * was sent.
 */
#include "account/feedback_cubit.h"
#include "account/feedback_form.h"
#include "account/feedback_page.h"
#include "account_fixture.h"
#include "core/formatting.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/text_fields.h"
#include "kit/toasts.h"
#include "support/file_open_gate.h"
#include "support/spin.h"
#include "support/tool_tip.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace ltt::account {
namespace {

using backend::AccountRoutes;

// GoogleTest builds a new fixture for each test, and the cubit with it, so no draft passes from
// one test to the next. The picture uploader is not part of the fixture and has to be reset by
// hand.
class FeedbackPageTest : public test::AccountTest {
protected:
    static constexpr const char* kList = "/api/v1/get-feedbacks";
    static constexpr const char* kCreate = "/api/v1/create-feedback";
    static constexpr const char* kDelete = "/api/v1/delete-feedback";

    void SetUp() override
    {
        test::AccountTest::SetUp();
        // The tests seed records under demoUserId(), so this user must be signed in before the
        // page asks for its list.
        signInDemoUser();
    }
    void TearDown() override
    {
        // The uploader is set through a free function and would outlive the test. One test
        // installs a lambda that refers to a local list, and that same test first expects a form
        // without a picture field, which a leftover uploader would break when tests are repeated.
        setFeedbackPictureUploader({});
        test::AccountTest::TearDown();
    }

    // Returns once the first load has ended, so a test that causes one reload can wait for
    // loadsFinished() to reach 2. The check is an EXPECT because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value.
    FeedbackPage* showPage()
    {
        auto* page = host(new FeedbackPage(m_cubit));
        EXPECT_TRUE(test::spinUntil([&] { return page->loadsFinished() >= 1; }));
        return page;
    }

    // Yields null when no panel opened or when the panel holds something other than a feedback
    // form, so callers assert the result before using it.
    FeedbackForm* openForm(FeedbackPage* page)
    {
        QTest::mouseClick(page->newButton(), Qt::LeftButton);
        ModalPanel* panel = test::topPanel();
        EXPECT_TRUE(panel);
        return panel ? qobject_cast<FeedbackForm*>(panel->content()) : nullptr;
    }

    // Chinese arrives through the input method, as a committed string.
    static void commit(QWidget* field, const QString& text)
    {
        field->setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        // sendEvent() delivers synchronously, so the event can live on the stack and the field's
        // text can be read as soon as commit() returns.
        QApplication::sendEvent(field, &event);
    }

    static AppButton* button(QWidget* in, const char* name) { return in->findChild<AppButton*>(QString::fromLatin1(name)); }

    std::shared_ptr<FeedbackCubit> m_cubit = std::make_shared<FeedbackCubit>();
};

TEST_F(FeedbackPageTest, threeFeedbacksAreNumberedFromOneWithTheirLocalTimes)
{
    const char* times[] = {"2024-05-08T09:00:00+08:00", "2024-05-07T18:30:05+08:00", "2024-05-06T10:20:30+08:00"};
    // Counts down so that record 0, which has the newest time, is also the last one added. Newest
    // first and last added first therefore give the same expected order: 标题0, 标题1, 标题2.
    for (int i = 2; i >= 0; --i)
        AccountRoutes::addFeedback(m_backend, demoUserId(), "标题" + std::to_string(i), "内容" + std::to_string(i), times[i]);
    FeedbackPage* page = showPage();
    ASSERT_EQ(page->rows().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page->rows()[std::size_t(i)].index, QString::number(i + 1));
        EXPECT_EQ(page->rows()[std::size_t(i)].title, QStringLiteral("标题%1").arg(i));
        // The expectation goes through formatDateTime() as well, so no time zone is written into
        // the test.
        EXPECT_EQ(page->rows()[std::size_t(i)].createdAt, formatDateTime(QString::fromLatin1(times[i])));
        EXPECT_NE(page->rowWidget(i), nullptr);
    }
    EXPECT_FALSE(page->showsEmptyState());
    ASSERT_EQ(page->columns().size(), 5u);
    EXPECT_EQ(page->columns()[1].paddingLeft, 10);
    EXPECT_EQ(page->columns()[1].alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(page->columns()[0].alignment, Qt::AlignCenter);
}

TEST_F(FeedbackPageTest, anEmptyListShowsTheEmptyState)
{
    FeedbackPage* page = showPage();
    EXPECT_TRUE(page->rows().empty());
    EXPECT_TRUE(page->showsEmptyState());
    bool shown = false;
    // findChildren() also returns hidden labels, so the text counts only when its label is
    // visible.
    for (const AppText* text : page->findChildren<AppText*>())
        shown = shown || (text->isVisible() && text->text() == QStringLiteral("👂你的意见对我们很重要！"));
    EXPECT_TRUE(shown);
}

TEST_F(FeedbackPageTest, aTitleAndContentHoldingMarkupAreShownAsWrittenInTheirTooltips)
{
    // Qt tool tips treat text that looks like markup as rich text. Passed on unescaped, this title
    // would read 加粗的标题 without its tags and would differ from the cell's text.
    const std::string title = "<b>加粗的标题</b>";
    const std::string content = "<img src=\"http://127.0.0.1:1/x.png\">内容";
    AccountRoutes::addFeedback(m_backend, demoUserId(), title, content, "2024-05-08T09:00:00+08:00");
    FeedbackPage* page = showPage();
    ASSERT_EQ(page->rows().size(), 1u);
    int checked = 0;
    for (const AppText* cell : page->rowWidget(0)->findChildren<AppText*>()) {
        if (cell->text() == QString::fromStdString(title) || cell->text() == QString::fromStdString(content)) {
            EXPECT_EQ(test::toolTipAsRead(cell), cell->text());
            ++checked;
        }
    }
    // Without this count the loop would pass when no cell matched. Two stands for the title cell
    // and the content cell.
    EXPECT_EQ(checked, 2);
}

TEST_F(FeedbackPageTest, aConfirmedDeletePostsTheIdAndReloadsEvenWhenRefused)
{
    const std::string id = AccountRoutes::addFeedback(m_backend, demoUserId(), "t", "c");
    // The replaced route answers with an error and removes nothing, so the record is still there
    // for the reload and the last check expects one row.
    m_backend.route("POST", kDelete, [](const backend::Call&) { return backend::Reply::fail(1, "删除失败"); });
    FeedbackPage* page = showPage();
    ASSERT_EQ(page->rows().size(), 1u);

    auto* remove = page->rowWidget(0)->findChild<QWidget*>(QStringLiteral("feedbackDelete"));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    ModalPanel* dialog = test::topPanel();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(button(dialog, "deleteCancel"), Qt::LeftButton);
    // A request that must not happen cannot be waited for, so the event loop gets a short while in
    // which a stray one would show up.
    test::spinFor(50);
    EXPECT_EQ(requestCount(kDelete), 0u);

    // The row's widget is used a second time, which works because cancelling does not reload the
    // list: the final count of two list requests covers the first load and the reload after the
    // refused delete.
    QTest::mouseClick(remove, Qt::LeftButton);
    dialog = test::topPanel();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(button(dialog, "deleteOk"), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return page->loadsFinished() == 2; }));
    ASSERT_EQ(requestCount(kDelete), 1u);
    EXPECT_EQ(m_backend.requests(kDelete)[0].json(), (backend::Json {{"id", id}}));
    EXPECT_EQ(requestCount(kList), 2u);
    EXPECT_EQ(page->rows().size(), 1u);
}

TEST_F(FeedbackPageTest, blankContentIsRefusedWithAToastAndNothingIsSent)
{
    FeedbackForm* form = openForm(showPage());
    ASSERT_TRUE(form);
    // Builds three spaces, a line break and two spaces. The content is not empty and spans two
    // lines, so a test for an empty string alone would let it through.
    QTest::keyClicks(form->contentField(), QStringLiteral("   "));
    QTest::keyClick(form->contentField(), Qt::Key_Return);
    QTest::keyClicks(form->contentField(), QStringLiteral("  "));
    ASSERT_EQ(form->contentField()->toPlainText(), QStringLiteral("   \n  "));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    const auto toasts = shownToasts(m_window.get());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].kind, ToastKind::error);
    EXPECT_EQ(toasts[0].message, translate(QStringLiteral("feedback.form.contentEmpty")));
    test::spinFor(50);
    EXPECT_EQ(requestCount(kCreate), 0u);
    // The refusal leaves the same form on top, so the user can go on typing.
    EXPECT_EQ(test::topPanel()->content(), form);
}

TEST_F(FeedbackPageTest, typingInAFullContentBoxKeepsTheTextAfterTheCaret)
{
    FeedbackForm* form = openForm(showPage());
    ASSERT_TRUE(form);
    // Exactly kMaxContent characters: one less than the limit in "a", then a different last
    // character, so that losing the tail would be noticed.
    const QString full = QString(FeedbackForm::kMaxContent - 1, QLatin1Char('a')) + QStringLiteral("尾");
    commit(form->contentField(), full);
    ASSERT_EQ(form->contentField()->toPlainText(), full);
    QTextCursor caret = form->contentField()->textCursor();
    // Places the caret inside the text. A box that inserted the key and then cut the text to its
    // limit would drop 尾 and move the caret to 11.
    caret.setPosition(10);
    form->contentField()->setTextCursor(caret);
    QTest::keyClicks(form->contentField(), QStringLiteral("x"));
    EXPECT_EQ(form->contentField()->toPlainText(), full) << "the key is refused and the last character stays";
    EXPECT_EQ(form->contentField()->textCursor().position(), 10);
}

TEST_F(FeedbackPageTest, cancelKeepsWhatWasTypedForTheNextOpening)
{
    FeedbackPage* page = showPage();
    FeedbackForm* form = openForm(page);
    ASSERT_TRUE(form);
    // The title goes to the inner QLineEdit, the widget that takes input-method events.
    commit(form->titleField()->lineEdit(), QStringLiteral("导出"));
    commit(form->contentField(), QStringLiteral("导出 Word 时图片丢失"));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    // openForm() takes whichever panel is on top, so the cancelled one has to be gone before the
    // form is opened again.
    ASSERT_TRUE(test::spinUntil([] { return ModalPanel::openPanels().empty(); }));
    EXPECT_EQ(m_cubit->state().title, QStringLiteral("导出"));

    // Putting the unsent feedback back into the fields tells the holder nothing.
    QSignalSpy changes(m_cubit.get(), &StateHolderBase::stateChanged);
    // The spy is connected before the form is built, so a change signalled while the fields are
    // being refilled would be counted.
    form = openForm(page);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("导出"));
    EXPECT_EQ(form->contentField()->toPlainText(), QStringLiteral("导出 Word 时图片丢失"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(requestCount(kCreate), 0u);
}

TEST_F(FeedbackPageTest, aSentFeedbackReloadsTheListAndTheNextOpeningIsEmpty)
{
    FeedbackPage* page = showPage();
    FeedbackForm* form = openForm(page);
    ASSERT_TRUE(form);
    commit(form->titleField()->lineEdit(), QStringLiteral("建议"));
    commit(form->contentField(), QStringLiteral("希望支持深色主题的代码块"));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return page->loadsFinished() == 2; }));
    // Without pictures the request still carries "images", as an empty array.
    EXPECT_EQ(m_backend.requests(kCreate).at(0).json(),
              (backend::Json {{"title", "建议"}, {"content", "希望支持深色主题的代码块"}, {"images", backend::Json::array()}}));
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows()[0].content, QStringLiteral("希望支持深色主题的代码块"));
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    // Sending clears the draft in the cubit, in contrast to cancelling, and this is why the next
    // form starts out empty.
    EXPECT_EQ(m_cubit->state(), FeedbackState {});

    form = openForm(page);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->titleField()->text().isEmpty());
    EXPECT_TRUE(form->contentField()->toPlainText().isEmpty());
    EXPECT_TRUE(form->images().isEmpty());
}

TEST_F(FeedbackPageTest, picturesAreUploadedAndSentByTheirKeysOnlyWhenAnUploaderIsThere)
{
    FeedbackPage* page = showPage();
    FeedbackForm* form = openForm(page);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pictureField(), nullptr);
    // The first form was built without an uploader, so it is closed and a new one is opened after
    // the uploader has been set.
    closeModalPanel(form);

    QStringList uploaded;
    // Records each path and answers with a key numbered by the list's new length, so the first
    // path yields user/2024/05/1.png. The path is taken by value, which gives the coroutine its
    // own copy.
    setFeedbackPictureUploader([&uploaded](QString path) -> QCoro::Task<std::optional<QString>> {
        uploaded << path;
        co_return QStringLiteral("user/2024/05/%1.png").arg(uploaded.size());
    });
    QTemporaryDir folder;
    QStringList pictures;
    for (int i = 0; i < 7; ++i) {
        pictures << folder.filePath(QStringLiteral("p%1.png").arg(i));
        QImage(8, 8, QImage::Format_RGB32).save(pictures.back());
    }
    form = openForm(page);
    ASSERT_TRUE(form);
    ASSERT_NE(form->pictureField(), nullptr);
    form->addPictures(pictures.mid(0, 2));
    EXPECT_EQ(m_cubit->state().images, pictures.mid(0, 2));
    // Two pictures are already in the form. Adding seven would make nine, or seven if the repeated
    // two were skipped; in both cases the limit of six applies.
    form->addPictures(pictures);
    EXPECT_EQ(form->images().size(), 6) << "at most six pictures";
    // Removes from the highest index down, so the remaining indexes do not shift, and leaves the
    // pictures at 0 and 1.
    form->removePicture(5);
    form->removePicture(4);
    form->removePicture(3);
    form->removePicture(2);
    commit(form->contentField(), QStringLiteral("截图如下"));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRequests(kCreate, 1));
    EXPECT_EQ(uploaded, pictures.mid(0, 2));
    EXPECT_EQ(m_backend.requests(kCreate)[0].json()["images"], (backend::Json {"user/2024/05/1.png", "user/2024/05/2.png"}));
}

// A picked picture's thumbnail is decoded on a worker: the window answers while its file waits.
TEST_F(FeedbackPageTest, aPickedPicturesThumbnailIsDecodedWhileTheWindowAnswers)
{
    setFeedbackPictureUploader([](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("k.png"); });
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("red.png"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    FeedbackPage* page = showPage();
    FeedbackForm* form = openForm(page);
    ASSERT_TRUE(form && form->pictureField());
    // The gate is set up after save(), which opens the file itself, and before addPictures(),
    // whose reading of the file it has to catch.
    ltt::test::FileOpenGate gate(picture);
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    form->addPictures({picture});
    // The condition can be seen only while this thread keeps turning. If the picture were opened
    // here, the thread would be stuck in that open and could not report the gate as holding.
    const bool turnedWhileHeld = ltt::test::spinUntil([&] { return gate.isHolding(); }, 30'000);
    // Released before the assertions that may end the test, so the waiting reader is let go either
    // way.
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "the picture was decoded on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    auto* tile = form->findChild<QWidget*>(QStringLiteral("pictureTile"));
    ASSERT_TRUE(tile);
    // The thumbnail arrives some time after the release, so the tile is painted anew until its
    // middle pixel is red. PNG is lossless, which allows an exact colour comparison.
    EXPECT_TRUE(ltt::test::spinUntil([&] {
        const QImage shown = tile->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    }));
}

} // namespace
} // namespace ltt::account
