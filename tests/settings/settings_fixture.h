/*
 * Gives each settings test fresh state and replaces the process-wide hooks that would otherwise
 * reach outside the test. SetUp() installs the recording hooks, then builds the store, the holders
 * on it and the window. Tests place pages with host() or open panels over the window, act through
 * click(), and read results from the holders, the counters and the toast list. TearDown() removes
 * the panels and the window first and then resets the hooks and the theme, so that no test
 * inherits state from the one before.
 */
#pragma once

// The settings tests' ground: the local back end with the demo user signed in, a shown window
// for the dialogs and toasts, a relaunch handler that counts, the window's two settings holders
// on a settings store of the test's own, and a data folder of the test's own.

#include "core/key_value_storage.h"
#include "core/relaunch.h"
#include "core/translator.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/popover.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "settings/data_folder.h"
#include "settings/url_opener.h"
#include "shell/appearance_settings.h"
#include "shell/notification_settings.h"
#include "support/backend_test.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace ltt::test {

class SettingsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_relaunches = std::make_shared<int>(0);
        // The handler owns a share of the counter rather than capturing this, so a late call stays
        // valid even if the fixture is gone.
        setRelaunchHandler([count = m_relaunches] { ++*count; });
        m_opened = std::make_shared<QList<QUrl>>();
        // Returning true reports success to the caller, while the URL is only kept in a list.
        settings::setUrlOpener([opened = m_opened](const QUrl& url) {
            opened->append(url);
            return true;
        });
        m_store = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        m_notifications = std::make_shared<NotificationSettingsCubit>(m_store);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        // host() relies on this layout. Its margins are set to zero so that a hosted page can fill
        // the window.
        new QVBoxLayout(m_window.get());
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
    }

    void TearDown() override
    {
        // Pop-ups and panels are closed while the window still exists, and the overlay forgets the
        // window before it is destroyed.
        closePopovers();
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        Overlay::setDefaultWindow(nullptr);
        m_window.reset();
        setRelaunchHandler({});
        settings::setUrlOpener({});
        // Widgets waiting on deleteLater() are destroyed now, before the base class takes the back
        // end down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    UserProfile demoProfile() const
    {
        auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
        // An unreadable profile yields an empty one, so a broken back end shows up as failed
        // comparisons in the tests.
        return profile.value_or(UserProfile {});
    }

    // The data folder of this test.
    QString dataFolder() const { return m_dir.path(); }
    settings::DataFolderSource dataFolderSource() const
    {
        // The path is captured by value, so the source does not depend on the fixture.
        return [path = m_dir.path()]() -> QCoro::Task<QString> { co_return path; };
    }

    template <typename W>
    W* host(W* page)
    {
        // The layout makes the window the page's parent and thereby its owner, so the page must be
        // created with new and not deleted by the test.
        m_window->layout()->addWidget(page);
        page->show();
        return page;
    }

    static ModalPanel* topPanel()
    {
        const auto panels = ModalPanel::openPanels();
        // The panel opened last is at the back of the list. Null means that none is open, which
        // the tests use as proof of closing.
        return panels.empty() ? nullptr : panels.back();
    }

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    static bool hasToast(ToastKind kind, const QString& message)
    {
        for (const ShownToast& toast : shownToasts())
            if (toast.kind == kind && toast.message == message)
                return true;
        return false;
    }

    int relaunches() const { return *m_relaunches; }

    // Holds settings.ini and also serves as the data folder. Being declared first, it is destroyed
    // last, after the store that uses a file in it.
    QTemporaryDir m_dir;
    std::shared_ptr<int> m_relaunches;
    std::shared_ptr<QList<QUrl>> m_opened;
    std::shared_ptr<KeyValueStorage> m_store;
    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    std::shared_ptr<NotificationSettingsCubit> m_notifications;
    std::unique_ptr<QWidget> m_window;
};

} // namespace ltt::test
