/*
 * Gives list tests a running page whose data they steer through the back end. A test puts studios
 * or a refusal into m_backend, calls showList(), then passes the list holder's refresh to
 * finishListTask, which turns the event loop until the coroutine has ended. The view and the test
 * read the same holder, so after that call the cards can be compared with listState(). The window
 * owns the views and the views refer to m_page, which fixes the order of the teardown.
 */
#pragma once

// The local back end with the demo user signed in, the home's page holder on it and a window
// holding the studios segment; studios made by hand for the card's own tests.

#include "local-backend/studio_routes.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/list/studio_list_view.h"
#include "support/backend_test.h"
#include "support/spin.h"

#include "kit/modal_panel.h"
#include "kit/overlay.h"

#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace ltt::studio::test {

// The flag is shared, not referenced, because this coroutine can outlive finishListTask when the
// wait there gives up first.
inline QCoro::Task<> markListTaskDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

inline void finishListTask(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    (void)markListTaskDone(std::move(task), done);
    // A fatal assertion leaves this helper only; the calling test runs on after a timeout.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return *done; }));
}

inline StudioMember memberNamed(const QString& id, const QString& nickname)
{
    StudioMember member;
    member.id = id;
    member.virtualHumanId = QStringLiteral("vh-") + id;
    member.nickname = nickname;
    member.status = AIStudioMemberStatus::online;
    return member;
}

// Without a type the record keeps its systemCapabilityId but carries no capability, the case of a
// record whose capability is absent.
inline StudioSystemCapabilityEnable enableOf(const QString& id, bool enabled, std::optional<SystemCapabilityType> type)
{
    StudioSystemCapabilityEnable enable;
    enable.id = id;
    enable.systemCapabilityId = QStringLiteral("cap-") + id;
    enable.isEnabled = enabled;
    if (type) {
        SystemCapability capability;
        capability.id = enable.systemCapabilityId;
        capability.displayName = *type == SystemCapabilityType::webSearch ? QStringLiteral("联网搜索")
                                                                          : QStringLiteral("网页抓取");
        capability.type = *type;
        enable.systemCapability = capability;
    }
    return enable;
}

inline Studio studioWith(const QString& id, int members, const QString& description = QStringLiteral("测评与教程"))
{
    Studio studio;
    studio.id = id;
    studio.name = QStringLiteral("科技测评工作室");
    studio.description = description;
    // Two hours back, so a card built moments later still counts two whole hours.
    studio.updatedAt = QDateTime::currentDateTime().addSecs(-2 * 3600);
    studio.completedTasksCount = 12;
    for (int i = 0; i < members; ++i)
        studio.members.push_back(memberNamed(QString::number(i + 1), QStringLiteral("成员%1").arg(i + 1)));
    return studio;
}

class StudioListTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kPath = StudioApiServiceImpl::kStudiosPath;

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 860);
        new QVBoxLayout(m_window.get());
        // Without margins the view is as wide as the window, which the column test relies on.
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        m_page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                 std::make_shared<VirtualHumanApiService>());
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        ltt::test::spinFor(50);
        // The window goes before the page holder, because its views were built on a reference to
        // *m_page. Left to the members' destructors, the order would be the reverse: m_page is
        // declared last and would die first.
        m_page->close();
        m_window.reset();
        m_page.reset();
        BackendTest::TearDown();
    }

    // The layout hands the view to the window, which deletes it in TearDown unless the test
    // deletes it sooner.
    StudioListView* showList()
    {
        auto* view = new StudioListView(*m_page, [this] { ++m_manualCreations; });
        m_window->layout()->addWidget(view);
        return view;
    }
    StudioListState listState() const { return m_page->listCubit().state(); }
    void refuseList(const std::string& message)
    {
        // The message is captured by value since the handler is called long after this function
        // has returned.
        m_backend.route("GET", kPath, [message](const backend::Call&) { return backend::Reply::fail(1, message); });
    }
    void restoreStudioRoutes() { backend::StudioRoutes::install(m_backend); }
    // `count` copies of the demo studio under new ids, so that the list has several pages.
    void storeStudios(int count)
    {
        // Needs at least one stored studio as the template. The copies replace the stored list, so
        // storeStudios(25) leaves 25 studios, not 28.
        const backend::Json stored = backend::StudioRoutes::studios(m_backend);
        backend::Json studios = backend::Json::array();
        for (int i = 0; i < count; ++i) {
            backend::Json s = stored.at(0);
            s["id"] = "studio-many-" + std::to_string(i + 1);
            s["name"] = "工作室 " + std::to_string(i + 1);
            studios.push_back(std::move(s));
        }
        backend::StudioRoutes::setStudios(m_backend, studios);
    }
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AIStudioCubit> m_page;
    int m_manualCreations = 0;
};

} // namespace ltt::studio::test
