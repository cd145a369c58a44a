#pragma once

// The application-view step started on a fresh main window against the local back end, with a
// settings store of its own.

#include "app/application_view_task.h"
#include "app/main_content.h"
#include "core/key_value_storage.h"
#include "kit/theme.h"
#include "shell/main_window.h"
#include "support/backend_test.h"

#include "desktop/run_to_end.h"

#include <QApplication>
#include <QPointer>
#include <QSize>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace ltt::test {

class MainContentFixture : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ServiceRegistry::instance().reset();
        m_store = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
        ServiceRegistry::instance().registerSingleton<KeyValueStorage>(m_store);
        ThemeController::instance().setBrightness(Brightness::light, false);
        ApplicationViewTask::setStarter(startMainContent);
    }
    void TearDown() override
    {
        ApplicationViewTask::setStarter({});
        delete m_window.data();
        QApplication::processEvents();
        ServiceRegistry::instance().reset();
        BackendTest::TearDown();
    }

    // Runs the application-view step on a fresh main window of the given mode (and size).
    void startStep(WindowMode mode, std::optional<QSize> size = std::nullopt)
    {
        m_window = new MainWindow;
        if (size)
            m_window->resize(*size);
        m_window->show();
        StartupContext context {ServiceRegistry::instance(), IntegrationMode::unitTest, mode, std::nullopt, m_window.data()};
        ApplicationViewTask step;
        test::runToEnd(step.run(context));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_store;
    QPointer<MainWindow> m_window;
};

} // namespace ltt::test
