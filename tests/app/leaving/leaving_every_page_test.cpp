// Leaving every page of the application while its first answer is held back, as a user who clicks
// another sidebar entry while something loads: the late answer, as it comes or refused, crashes
// nothing, shows no toast on the page the user went to and asks the back end for nothing more.
// The same holds for a page left while a save, a delete or a toggle it sent waits for its answer.

#include "account/recharge_dialog.h"
#include "app/application.h"
#include "app/application_view_task.h"
#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "core/user_bloc.h"
#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/hot_records.h"
#include "creation/hot_lists/index_bloc.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "creation/templates/ui/template_picker_dialog.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "local-backend/studio_routes.h"
#include "settings/settings_dialog.h"
#include "settings/settings_dialog_bloc.h"
#include "shell/home_shell_screen.h"
#include "shell/main_window.h"
#include "shell/provided_holders.h"
#include "shell/root_app.h"
#include "shell/router.h"
#include "studio/notifications/notification_cubit.h"
#include "studio/notifications/ui/notification_center.h"
#include "studio/studios/ui/detail/system_capability_section.h"
#include "support/backend_test.h"
#include "support/left_mid_call.h"
#include "support/network_quiet.h"
#include "tasks/task_runner_controller.h"
#include "kit/toggle_switch.h"
#include "virtual_humans/ui/memory_section.h"
#include "virtual_humans/ui/virtual_human_card_grid.h"
#include "virtual_humans/ui/virtual_human_detail_view.h"
#include "virtual_humans/ui/virtual_human_page.h"
#include "virtual_humans/ui/virtual_human_profile_form.h"

#include "desktop/run_to_end.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt {
namespace {

class LeavingEveryPageTest : public test::BackendTest {
protected:
    // Where the user goes: a page that asks the back end for nothing.
    static inline const QString kQuietPath = QStringLiteral("/diff_comparison");

    static void SetUpTestSuite() { installFeatures(); }

    void SetUp() override
    {
        BackendTest::SetUp();
        ServiceRegistry& registry = ServiceRegistry::instance();
        registry.reset();
        registry.registerSingleton<KeyValueStorage>(
            std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini"))));
        registry.runRegistrations();
        signInDemoUser();
        ThemeController::instance().setBrightness(Brightness::light, false);

        m_window = new MainWindow;
        m_window->resize(1280, 820);
        m_window->show();
        StartupContext context {registry, IntegrationMode::unitTest, WindowMode::main, std::nullopt, m_window.data()};
        ApplicationViewTask step;
        test::runToEnd(step.run(context));
        m_root = qobject_cast<RootApp*>(m_window->centralWidget());
        ASSERT_TRUE(m_root);
        auto* shell = qobject_cast<HomeShellScreen*>(m_root->shellHost());
        ASSERT_TRUE(shell);
        ASSERT_TRUE(test::spinUntil([&] { return shell->phase() == HomeShellScreen::Phase::shell; }));
        // The planned-task runner asks for the day's tasks when it is made, with the first shell, and
        // its controller asks once more a moment later: those are the shell's own calls, not late
        // steps of a page, so the rows start once both have gone out.
        static bool runnerAsked = false;
        if (!std::exchange(runnerAsked, true)) {
            ASSERT_TRUE(test::spinUntil([&] { return !m_backend.requests("/api/v1/ai/today-tasks").empty(); }));
            ASSERT_TRUE(test::spinUntil([] {
                const auto controller = tasks::liveTaskRunnerController();
                return controller && !controller->isStartupRefreshPending();
            }));
        }
        ASSERT_TRUE(test::waitForNetworkQuiet());
    }
    void TearDown() override
    {
        delete m_window.data();
        QApplication::processEvents();
        ServiceRegistry::instance().reset();
        BackendTest::TearDown();
    }

    Router& router() { return *m_root->router(); }

    // The centre over a holder of its own, loading as the bell has it load.
    QWidget* openNotificationCentre()
    {
        auto holder = std::make_shared<studio::NotificationCubit>();
        ModalPanel* panel = studio::openNotificationCenter(pageArea(), holder);
        (void)holder->loadNotifications();
        return panel->content();
    }
    QWidget* templatePicker(std::shared_ptr<UserBloc> points)
    {
        templates::TemplatePickerParams params;
        params.domainId = QStringLiteral("1");
        params.subDomain = virtual_humans::CreationSubDomain {};
        params.subDomain->id = QStringLiteral("11");
        return new templates::TemplatePickerDialog(std::move(params), std::make_shared<templates::AIArticleTemplateBloc>(),
                                                   std::move(points), pageArea());
    }

    // Shows `path` and answers a handle whose end leaves the page for one that loads nothing,
    // once the router has let the page go.
    std::shared_ptr<void> openPage(const QString& path, const QVariant& extra = {})
    {
        router().go(path, extra);
        QPointer<QWidget> page = router().currentPage();
        return std::shared_ptr<void>(nullptr, [this, page](void*) {
            router().go(kQuietPath);
            test::spinUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return page.isNull();
            });
        });
    }

    // Each row left while its held call waits, as it is answered and as it is refused.
    void leaveEach(const std::vector<test::LeftMidCall>& rows)
    {
        for (const test::LeftMidCall& row : rows) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (refused ? ", refused" : ", answered"));
                router().go(kQuietPath);
                ASSERT_TRUE(test::waitForNetworkQuiet());
                const test::AfterLeaving after = test::leaveWhileHeld(m_backend, row, refused);
                // The next rows find the route as it was.
                m_backend.holdAnswers(row.method, row.path, [] { return true; });
                EXPECT_TRUE(after.answered);
                EXPECT_TRUE(after.toasts.isEmpty()) << after.toasts.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(after.requests.empty()) << (after.requests.empty() ? std::string() : after.requests.front());
            }
        }
    }

    // A row left while what the user did on the page waits: the toasts its late steps may show on
    // the page the user went to (as answered; as refused, none when not given, and never the
    // success's).
    struct LeftMidAction {
        test::LeftMidCall call;
        QStringList answeredToasts;
        std::optional<QStringList> refusedToasts;
    };
    void leaveEachAction(const std::vector<LeftMidAction>& rows)
    {
        for (const LeftMidAction& row : rows) {
            // Refused first: an answered delete leaves nothing for the next run to delete.
            for (const bool refused : {true, false}) {
                SCOPED_TRACE(std::string(row.call.name) + (refused ? ", refused" : ", answered"));
                router().go(kQuietPath);
                ASSERT_TRUE(test::waitForNetworkQuiet());
                const test::AfterLeaving after = test::leaveWhileHeld(m_backend, row.call, refused);
                m_backend.holdAnswers(row.call.method, row.call.path, [] { return true; });
                EXPECT_TRUE(after.answered);
                if (!refused)
                    EXPECT_EQ(after.toasts, row.answeredToasts) << after.toasts.join(QLatin1Char('|')).toStdString();
                else if (row.refusedToasts)
                    EXPECT_EQ(after.toasts, *row.refusedToasts) << after.toasts.join(QLatin1Char('|')).toStdString();
                for (const QString& success : row.answeredToasts)
                    EXPECT_TRUE(!refused || !after.toasts.contains(success)) << success.toStdString();
                EXPECT_TRUE(after.requests.empty()) << (after.requests.empty() ? std::string() : after.requests.front());
            }
        }
    }

    // The personas' page showing the user's own persona, its first loads over.
    virtual_humans::VirtualHumanPage* ownPersonaShown()
    {
        auto* page = router().currentPage()->findChild<virtual_humans::VirtualHumanPage*>();
        if (!page)
            page = qobject_cast<virtual_humans::VirtualHumanPage*>(router().currentPage());
        if (!page || !test::spinUntil([&] { return !page->bloc()->state().isLoading && !page->grid()->cards().empty(); }))
            return nullptr;
        const auto& personas = page->bloc()->state().virtualHumans;
        for (std::size_t i = 0; i < personas.size(); ++i) {
            if (!personas[i] || personas[i]->isSystem())
                continue;
            for (virtual_humans::VirtualHumanCard* card : page->grid()->cards())
                if (card->value() == int(i))
                    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
            break;
        }
        if (!test::spinUntil([&] { return page->detailView() && page->detailView()->deleteButton() && test::runningReplies() == 0; }))
            return nullptr;
        return page;
    }

    QWidget* pageArea() { return qobject_cast<HomeShellScreen*>(m_root->shellHost())->pageArea(); }

    // A handle whose end deletes `widget`, as its page does when it goes.
    static std::shared_ptr<void> deleting(QWidget* widget)
    {
        widget->show();
        return std::shared_ptr<void>(nullptr, [widget = QPointer<QWidget>(widget)](void*) { delete widget.data(); });
    }
    // A handle whose end closes the modal panel that shows `content` and waits until it has gone.
    static std::shared_ptr<void> closing(QWidget* content)
    {
        return std::shared_ptr<void>(nullptr, [content = QPointer<QWidget>(content)](void*) {
            if (content)
                closeModalPanel(content);
            test::spinUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return content.isNull();
            });
        });
    }

    QTemporaryDir m_dir;
    QPointer<MainWindow> m_window;
    RootApp* m_root = nullptr;
};

// The switch of a built-in capability the studio has not turned on, on the settings tab shown.
struct SystemCapabilityRowFinder {
    QPointer<QWidget> page;
    ToggleSwitch* offSwitch() const
    {
        if (!page)
            return nullptr;
        for (auto* section : page->findChildren<studio::SystemCapabilitySection*>()) {
            if (section->isLoading())
                continue;
            for (studio::SystemCapabilityRow* row : section->rows())
                if (row->toggle() && !row->toggle()->value() && row->toggle()->isVisibleTo(page->window()))
                    return row->toggle();
        }
        return nullptr;
    }
};

// A page of the table: the route shown and its extras, and the call of its first load held back.
struct PageRow {
    const char* name;
    std::string method;
    std::string path;
    QString route;
    QVariant extra;
};

TEST_F(LeavingEveryPageTest, aLateFirstAnswerReachesNoPageAndAsksForNothingMore)
{
    auto list = std::make_shared<hotlists::HotList>();
    list->name = QStringLiteral("weibo");
    list->title = QStringLiteral("微博");
    list->source = QStringLiteral("weibo");
    auto item = std::make_shared<hotlists::HotItem>();
    item->id = QStringLiteral("1");
    item->title = QStringLiteral("热点");
    item->url = baseUrl() + QStringLiteral("/hot/page?id=1");
    item->source = QStringLiteral("weibo");
    const QVariantMap hotList {{"hotData", QVariant::fromValue(hotlists::HotListPtr(list))}};
    const QVariantMap hotItem {{"item", QVariant::fromValue(hotlists::HotItemPtr(item))}};
    const QString studio = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);
    const auto detail = [&](const char* panel) { return QVariantMap {{"studioId", studio}, {"initialPanel", panel}}; };
    const QVariantMap taskBoard {{"activeSegment", "tasks"}};
    const QVariantMap knowledge {{"taskId", "1"}};
    const std::string studios = "/api/v1/ai/studio-v2/studios";
    const std::string personas = "/api/v1/ai/virtual-humans";
    const std::string globalTasks = "/api/v1/ai/global-tasks/tasks";

    const std::vector<PageRow> rows = {
        {"hot list", "GET", "/api/v1/hot/data", "/my/paginated_list", hotList},
        // The item's page is asked for by the browser view's own network stack, which the
        // running-reply count does not see: the row shows the view goes without harm.
        {"hot item", "GET", "/hot/page", "/my/hot_detail", hotItem},
        {"data centre", "GET", "/api/v1/data-analytics/overview", "/data", {}},
        {"accounts", "GET", "/api/v1/user-platforms", "/platform", {}},
        {"publish page", "POST", "/api/v1/user-all-platforms", "/creationII", {}},
        {"personas", "GET", personas, "/ai_virtual_human", {}},
        {"personas' domains", "GET", "/api/v1/ai/get-all-creation-domains", "/ai_virtual_human", {}},
        {"studios home", "GET", studios, "/ai_studio_v2", {}},
        {"studios home's notifications", "GET", "/api/v1/notifications", "/ai_studio_v2", {}},
        {"studios home's unread count", "GET", "/api/v1/notifications/unread-count", "/ai_studio_v2", {}},
        {"task board", "GET", globalTasks, "/ai_studio_v2", taskBoard},
        {"studio detail", "GET", studios + "/:id", "/ai_studio_detail", detail("overview")},
        {"studio members", "GET", studios + "/:id/members", "/ai_studio_detail", detail("members")},
        {"studio tasks", "GET", globalTasks, "/ai_studio_detail", detail("tasks")},
        {"studio settings", "GET", "/api/v1/ai/capabilities/system/built-in", "/ai_studio_detail", detail("settings")},
        {"studio's enabled abilities", "GET", studios + "/:id/system-capabilities", "/ai_studio_detail", detail("settings")},
        {"task knowledge", "GET", "/api/v1/ai/knowledge/tasks/:taskId/artifacts", "/ai_studio_v2/task_knowledge_detail", knowledge},
        {"market", "GET", "/api/v1/llm/get-categories", "/ai_market", {}},
        {"instant creation's personas", "GET", personas, "/ai_agent", {}},
        {"instant creation's settings", "GET", "/api/v1/rag/get-config", "/ai_agent", {}},
        {"instant creation's history", "POST", "/api/v1/rag/get-history", "/ai_agent", {}},
        {"publish history", "GET", "/api/v1/get-publish-jobs", "/history", {}},
        {"feedback", "GET", "/api/v1/get-feedbacks", "/feedback", {}},
        {"file manager", "POST", "/api/v1/get-resource", "/files", {}},
        {"file manager's user", "GET", "/api/v1/get-user", "/files", {}},
        {"planned tasks' personas", "GET", personas, "/planned_creation", {}},
        {"planned tasks' accounts", "GET", "/api/v1/user-platforms", "/planned_creation", {}},
        // Last of the calendar's rows: the task store is the process's, and a refused month
        // keeps its message for the next visit to show instead of loading.
        {"planned tasks calendar", "GET", "/api/v1/ai/tasks", "/planned_creation", {}},
    };
    std::vector<test::LeftMidCall> calls;
    for (const PageRow& row : rows)
        calls.push_back({row.name, row.method, row.path, [this, row] { return openPage(row.route, row.extra); }});
    leaveEach(calls);
}

TEST_F(LeavingEveryPageTest, aLateFirstAnswerReachesNoDialogSectionOrHolderThatWentAndAsksForNothingMore)
{
    const auto points = [this] { return findHolder<UserBloc>(pageArea()); };
    const std::vector<test::LeftMidCall> rows = {
        {"persona memory", "GET", "/api/v1/ai/memory/documents",
         [&] { return deleting(new virtual_humans::VirtualHumanMemorySection(QStringLiteral("vh-own-1"), pageArea())); }},
        {"recharge", "GET", "/api/v1/get-recharge-info",
         [&] { return closing(account::showRechargeDialog(pageArea(), points())); }},
        {"notification centre", "GET", "/api/v1/notifications",
         [&] { return closing(openNotificationCentre()); }},
        // The home's lists and favourites are the root view's, reloaded by a tap on the home entry.
        {"home's favourites", "GET", "/api/v1/get-hot-collection",
         [&] {
             auto handle = openPage(QStringLiteral("/my"));
             if (const auto bloc = hotlists::indexBlocOf(pageArea()))
                 bloc->add(hotlists::index_event::Init {});
             return handle;
         }},
        // The settings open on their appearance page, which asks for nothing; the user page asks.
        {"settings' user page", "GET", "/api/v1/get-user",
         [&] {
             const auto user = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
             auto* dialog = qobject_cast<settings::SettingsDialog*>(settings::showSettingsDialog(pageArea(), *user)->content());
             dialog->bloc()->add(settings::SettingsDialogSetSelectedPage {settings::SettingsPage::user});
             return closing(dialog);
         }},
        {"system templates", "GET", "/api/v1/system-article-templates",
         [&] { return deleting(templatePicker(points())); }},
        {"own templates", "GET", "/api/v1/user-article-templates",
         [&] { return deleting(templatePicker(points())); }},
    };
    leaveEach(rows);
}

// The Parts ask for a persona's success toast whether or not its view is still there; every other
// late step of a page that went shows nothing and sends nothing.
TEST_F(LeavingEveryPageTest, aSaveDeleteOrToggleAnsweredAfterItsPageWentReachesNothingOfThePage)
{
    const QString studio = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);
    const std::string studios = "/api/v1/ai/studio-v2/studios";
    const std::vector<LeftMidAction> rows = {
        {{"persona save", "POST", "/api/v1/ai/update-simple-virtual-human",
          [this] {
              auto handle = openPage(QStringLiteral("/ai_virtual_human"));
              virtual_humans::VirtualHumanPage* page = ownPersonaShown();
              if (!page)
                  return handle;
              QTest::mouseClick(page->detailView()->editButton(), Qt::LeftButton);
              virtual_humans::VirtualHumanProfileForm* form = nullptr;
              test::spinUntil([&] {
                  form = page->findChild<virtual_humans::VirtualHumanEditForm*>();
                  return form && form->saveButton() && test::runningReplies() == 0;
              });
              if (form)
                  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
              return handle;
          }},
         {QStringLiteral("虚拟人更新成功")},
         std::nullopt},
        {{"persona delete", "POST", "/api/v1/ai/delete-simple-virtual-human",
          [this] {
              auto handle = openPage(QStringLiteral("/ai_virtual_human"));
              virtual_humans::VirtualHumanPage* page = ownPersonaShown();
              if (!page)
                  return handle;
              QTest::mouseClick(page->detailView()->deleteButton(), Qt::LeftButton);
              DangerConfirmPrompt* prompt = nullptr;
              test::spinUntil([&] {
                  for (ModalPanel* panel : ModalPanel::openPanels())
                      if (auto* shown = qobject_cast<DangerConfirmPrompt*>(panel->content()))
                          prompt = shown;
                  return prompt != nullptr;
              });
              if (prompt)
                  QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
              return handle;
          }},
         {QStringLiteral("虚拟人删除成功")},
         QStringList {QStringLiteral("Exception: refused while away")}},
        {{"studio capability toggle", "POST", studios + "/:id/system-capabilities",
          [this, studio] {
              auto handle = openPage(QStringLiteral("/ai_studio_detail"),
                                     QVariantMap {{"studioId", studio}, {"initialPanel", "settings"}});
              SystemCapabilityRowFinder find {router().currentPage()};
              ToggleSwitch* toggle = nullptr;
              test::spinUntil([&] {
                  toggle = find.offSwitch();
                  return toggle && test::runningReplies() == 0;
              });
              if (toggle)
                  QTest::mouseClick(toggle, Qt::LeftButton);
              return handle;
          }},
         {},
         QStringList {}},
    };
    leaveEachAction(rows);
}

} // namespace
} // namespace ltt
