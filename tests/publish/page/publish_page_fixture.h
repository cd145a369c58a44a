/*
 * Sets up the publish page over a local back end and drives it. SetUp makes the settings store,
 * the view list and the publish holder; seed() writes views to the back end and has the list load
 * them; openPage() then builds the page on those same shared objects. A test therefore seeds
 * first, opens second, and afterwards changes state through handle() or the holders while the page
 * follows. TearDown takes the page away before it closes the holders the page listens to.
 */
#pragma once

// The publish page against the local back end: a signed-in user, the window's view list and
// appearance settings, and a publish holder whose states a test can set directly.

#include "backend_fixture.h"

#include "core/key_value_storage.h"
#include "kit/theme.h"
#include "publish/page/creation_ii_page.h"
#include "publish/state/publish_bloc.h"
#include "shell/appearance_settings.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace ltt::publish::test {

using workspace::test::BackendTest;
using workspace::test::spinUntil;
namespace ve = workspace::views_event;

// A holder whose state the test writes, as a run would leave it.
class SettablePublishBloc : public PublishIIBloc {
public:
    using PublishIIBloc::PublishIIBloc;
    // Passes the change to the inherited update, so the page is told of it in the same way as of a
    // change the holder makes itself.
    void set(const std::function<void(PublishIIState&)>& change) { update(change); }
};

class PublishPageTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ThemeController::instance().setBrightness(Brightness::light, false);
        // The file lies in this test's own temporary folder, so a grid or panel choice made in one
        // test is not found by the next.
        m_store = std::make_shared<KeyValueStorage>(m_settings.filePath(QStringLiteral("settings.ini")));
        m_appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_views = std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
        m_publish = std::make_shared<SettablePublishBloc>(m_registry);
    }
    void TearDown() override
    {
        m_page.reset();
        m_publish->close();
        m_views->close();
        BackendTest::TearDown();
    }

    void handle(const workspace::ViewsEvent& event)
    {
        // The spy is in place before the event is added, so a quick answer still counts. A failed
        // ASSERT leaves this helper and not the calling test.
        QSignalSpy handled(m_views.get(), &workspace::ViewListBloc::eventHandled);
        m_views->add(event);
        ASSERT_TRUE(spinUntil([&] { return handled.count() >= 1; }));
    }

    // Views on the back end with their local rows, loaded into the list.
    void seed(const std::vector<backend::Json>& views)
    {
        for (const backend::Json& view : views)
            backend::WorkspaceRoutes::addView(m_backend, view);
        handle(ve::Initial {});
    }

    PublishContentPanelOptions contentOptions()
    {
        PublishContentPanelOptions options;
        options.views = m_views;
        options.appearance = m_appearance;
        options.publish = m_publish;
        options.documents = std::make_shared<workspace::DocumentService>(m_registry);
        const QString folder = m_shortcuts.path();
        options.editor.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        options.editor.autoFocus = true;
        options.videoField.player = {QStringLiteral("null"), QStringLiteral("null"), true, true};
        options.videoField.showVideo = false;
        // Does nothing by default; a test that wants to see the alerts puts its own function here
        // before it makes the page.
        options.videoField.alert = [](const QString&, const QString&) {};
        return options;
    }

    CreationIIPage* openPage(int width = 1280, int height = 800)
    {
        // The page belongs to m_page, so the returned pointer is good until the page is reset or
        // opened again.
        CreationIIPageOptions options;
        options.views = m_views;
        options.appearance = m_appearance;
        options.publish = m_publish;
        options.content = contentOptions();
        m_page = std::make_unique<CreationIIPage>(options);
        m_page->resize(width, height);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        return m_page.get();
    }

    // Members are destroyed in reverse order, so the folders declared first outlast the store and
    // the page that use files in them.
    QTemporaryDir m_settings;
    QTemporaryDir m_shortcuts;
    std::shared_ptr<KeyValueStorage> m_store;
    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    std::shared_ptr<SettablePublishBloc> m_publish;
    std::unique_ptr<CreationIIPage> m_page;
};

} // namespace ltt::publish::test
