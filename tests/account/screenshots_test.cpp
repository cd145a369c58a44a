// Pictures of the account pages in both themes, for a person to look at. Runs only when
// LTT_ACCOUNT_SCREENSHOTS names a folder to write them to.

#include "account/feedback_cubit.h"
#include "account/feedback_page.h"
#include "account/qr_code_view.h"
#include "account/qr_login_view.h"
#include "account/recharge_dialog.h"
#include "account/sign_in_form.h"
#include "account/sign_in_page.h"
#include "account/sign_in_screen.h"
#include "account/sign_in_text_field.h"
#include "account/sign_up_form.h"
#include "account/sign_up_screen.h"
#include "account/workspace_error_screen.h"
#include "account_fixture.h"
#include "core/user_bloc.h"
#include "kit/theme.h"
#include "shell/root_app.h"
#include "support/screenshots.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace ltt::account {
namespace {

// Steps through the account pages once per theme, bringing each into a chosen state before its
// picture is taken. The state comes from the local back end or from text typed into the fields,
// and most pages are deleted before the next one is hosted in the shared window.
class AccountScreenshots : public ltt::test::NamedFolderScreenshots<test::AccountTest> {
protected:
    AccountScreenshots()
        : NamedFolderScreenshots("LTT_ACCOUNT_SCREENSHOTS")
    {
    }

    void SetUp() override
    {
        NamedFolderScreenshots::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // about here. Otherwise the style would be applied for a test that is not going to run.
        if (IsSkipped())
            return;
        applyApplicationStyle();
    }

    void save(QWidget* widget, const QString& name)
    {
        // Lets the event loop run for 400 ms first, so that pending layouts, paints and short
        // transitions have a chance to finish before the widget is grabbed.
        test::spinFor(400);
        widget->grab().save(shotPath(name));
    }
};

TEST_F(AccountScreenshots, accountPagesInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        m_window->resize(960, 640);

        auto* signIn = host(new SignInScreen);
        // The picture needs a code, and the code arrives from the back end only after the screen
        // is shown.
        ASSERT_TRUE(test::spinUntil([&] { return signIn->page()->qrBloc()->state().phase == QrLoginPhase::waiting; }));
        save(m_window.get(), QStringLiteral("sign-in-qr-") + theme);
        ASSERT_TRUE(backend::AccountRoutes::scanScene(m_backend));
        // Shortens the poll only after the first picture is saved. The next status check then soon
        // finds the scan, and the page moves on to the scanned phase.
        signIn->page()->pollTimer()->setInterval(50);
        ASSERT_TRUE(test::spinUntil([&] { return signIn->page()->qrBloc()->state().phase == QrLoginPhase::scanned; }));
        save(m_window.get(), QStringLiteral("sign-in-qr-scanned-") + theme);
        signIn->page()->showQrView(false);
        // An address without a dot after the @ is refused by the form, so submitting sends nothing
        // and leaves the error under the field for the picture.
        signIn->page()->form()->emailField()->lineEdit()->setText(QStringLiteral("demo@lantuotuo"));
        signIn->page()->form()->passwordField()->lineEdit()->setText(QStringLiteral("secret"));
        signIn->page()->form()->submit();
        save(m_window.get(), QStringLiteral("sign-in-email-") + theme);
        delete signIn;

        auto* signUp = host(new SignUpScreen(std::make_shared<SignUpService>()));
        signUp->form()->emailField()->lineEdit()->setText(QStringLiteral("new@example.com"));
        signUp->form()->passwordField()->lineEdit()->setText(QStringLiteral("secret1"));
        // The repeated password differs in its last character and the code field stays empty, so
        // one submit brings up several field errors at once.
        signUp->form()->repeatField()->lineEdit()->setText(QStringLiteral("secret2"));
        signUp->form()->submit();
        save(m_window.get(), QStringLiteral("sign-up-") + theme);
        delete signUp;

        signInDemoUser();
        m_window->resize(1000, 700);
        // A plain widget to open the dialog over. It is deleted only after the dialog has been
        // closed.
        auto* background = host(new QWidget);
        auto userBloc = std::make_shared<UserBloc>();
        userBloc->add(UserEvent::refresh());
        RechargeDialog* recharge = showRechargeDialog(background, userBloc);
        ASSERT_TRUE(test::spinUntil([&] { return recharge->qrCode()->hasCode() && recharge->qrCode()->isVisible(); }));
        save(m_window.get(), QStringLiteral("recharge-") + theme);
        recharge->closeDialog();
        delete background;

        backend::AccountRoutes::addFeedback(m_backend, demoUserId(), "编辑器粘贴图片失败", "从网页复制的图片粘贴到文档里之后显示为空白，需要重新上传才行。",
                                            "2024-05-06T10:20:30+08:00");
        backend::AccountRoutes::addFeedback(m_backend, demoUserId(), "希望支持更多平台", "建议增加对小红书视频笔记的定时发布支持。",
                                            "2024-05-07T09:02:11+08:00");
        auto* feedback = host(new FeedbackPage(std::make_shared<FeedbackCubit>()));
        // Waits for both entries added above, so that the picture does not catch the list half
        // loaded.
        ASSERT_TRUE(test::spinUntil([&] { return feedback->rows().size() >= 2; }));
        save(m_window.get(), QStringLiteral("feedback-") + theme);
        feedback->openForm();
        save(m_window.get(), QStringLiteral("feedback-form-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        delete feedback;
        // Goes back to the seed state, which drops the two entries added above, and signs in again
        // on that state before the empty page loads.
        m_backend.setState(backend::LocalBackend::seedState());
        signInDemoUser();
        auto* empty = host(new FeedbackPage(std::make_shared<FeedbackCubit>()));
        // An empty list gives no rows to wait for, so the end of a load is what tells "nothing
        // there" from "not loaded yet".
        ASSERT_TRUE(test::spinUntil([&] { return empty->loadsFinished() > 0; }));
        save(m_window.get(), QStringLiteral("feedback-empty-") + theme);
        delete empty;

        auto* error = host(new WorkspaceErrorScreen(ApiError(ErrorCode::InvalidEncryptSecret, QStringLiteral("本地数据库无法解密")),
                                                    UserFolder {QStringLiteral("u"), QStringLiteral("1")}));
        save(m_window.get(), QStringLiteral("workspace-error-") + theme);
        delete error;
        (void)clearStoredUser();
    }
    // The theme controller is shared by the whole process, so the dark theme of the last round
    // would otherwise carry over into tests that run after this one.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::account
