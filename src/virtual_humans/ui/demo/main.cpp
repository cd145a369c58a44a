// abilities-demo: the ability management page of the seeded persona "林晓", or with --centre the
// ability management centre of that persona as a member of the seeded studio, over an in-process
// local back end with its demo user signed in, in a data folder of its own that is removed at
// the end.
//
//   abilities-demo [--dark] [--size 1440x900] [--batch] [--create] [--empty] [--centre [--mounts]]
//                  [--screenshot out.png]
//
// --batch selects the first two abilities, --create opens the create dialog, --empty starts the
// persona without abilities (the welcome view), --mounts opens the centre on its mount tab. With
// --screenshot the window is painted once into the PNG, once the list has loaded, and the
// program ends.

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/user_session.h"
#include "local-backend/capability_routes.h"
#include "local-backend/local_backend.h"
#include "models/user_profile.h"
#include "shell/kit/modal_panel.h"
#include "shell/kit/overlay.h"
#include "shell/kit/theme.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/ui/capability_grid.h"
#include "virtual_humans/ui/capability_management_center.h"
#include "virtual_humans/ui/capability_management_page.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace ltt;
using namespace ltt::virtual_humans;

// Sets up the folder, the back end, the signed-in user and the theme, then takes one of two paths:
// the centre laid out inside the window, or the management page opened as a modal panel over it.
// Each path has its own event loop run and stops the back end after it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dark"), QStringLiteral("Dark theme.")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"), QStringLiteral("1440x900")});
    parser.addOption({QStringLiteral("batch"), QStringLiteral("Select the first two abilities.")});
    parser.addOption({QStringLiteral("create"), QStringLiteral("Open the create dialog.")});
    parser.addOption({QStringLiteral("empty"), QStringLiteral("Start without abilities.")});
    parser.addOption({QStringLiteral("centre"), QStringLiteral("The studio member's ability centre.")});
    parser.addOption({QStringLiteral("mounts"), QStringLiteral("Open the centre on its mount tab.")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Paint once into a PNG and end."), QStringLiteral("file")});
    parser.process(app);

    // Declared before the server and so destroyed after it, on the early returns as well: the
    // folder is still there while the server shuts down.
    QTemporaryDir dataDir;
    // Set ahead of the back end and of storeUser(), so that whatever they keep under the data
    // folder lands in the temporary one.
    AppPaths::setDataDirectory(dataDir.path());
    backend::LocalBackend server;
    if (server.start() < 0) {
        std::fprintf(stderr, "abilities-demo: the local back end did not start\n");
        return 1;
    }
    // Done before a page exists, so the first load already finds the empty list.
    if (parser.isSet(QStringLiteral("empty")))
        backend::CapabilityRoutes::setCapabilities(server, backend::CapabilityRoutes::kDemoPersonaId, backend::Json::array());
    // The address is read from the server once it has started, and is in place before a page makes
    // its first request.
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + QString::fromStdString(server.baseUrl()));
    auto profile = UserProfile::fromJson(server.userProfile(backend::LocalBackend::kDemoUserId));
    if (!profile) {
        std::fprintf(stderr, "abilities-demo: the demo user cannot be read\n");
        return 1;
    }
    // The token is put on the profile before it is stored, so the stored user carries it.
    profile->token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
    (void)storeUser(*profile);

    ThemeController::instance().setBrightness(parser.isSet(QStringLiteral("dark")) ? Brightness::dark : Brightness::light,
                                              false);
    QWidget window;
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // Each side falls back by itself: "800x" gives 800 by 900, since a missing or unreadable
    // number counts as 0.
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1440, size.value(1).toInt() > 0 ? size.value(1).toInt() : 900);
    window.setWindowTitle(QStringLiteral("abilities-demo"));
    window.show();
    Overlay::setDefaultWindow(&window);

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    if (parser.isSet(QStringLiteral("centre"))) {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        auto* centre = new CapabilityManagementCenter(
            {QString::fromLatin1(backend::CapabilityRoutes::kDemoPersonaId), QStringLiteral("林晓"), QStringLiteral("林晓")},
            {QString::fromLatin1(backend::CapabilityRoutes::kDemoStudioId), QStringLiteral("林晓的内容工作室")},
            [] { std::puts("members changed"); });
        column->addWidget(centre);
        if (parser.isSet(QStringLiteral("mounts")))
            centre->switchManagementMode(CapabilityManagementMode::enable);
        if (!screenshot.isEmpty()) {
            auto* wait = new QTimer(&app);
            wait->setInterval(50);
            // `wait` and `centre` are captured by value because they are locals of blocks that end
            // before or apart from the timer's ticks; the references reach objects of main(),
            // which outlive app.exec().
            QObject::connect(wait, &QTimer::timeout, &app, [&, wait, centre] {
                const auto& mounts = centre->mountHolder()->state();
                // The ability list and the mounts load separately, so the picture waits until none
                // of the three flags is set.
                if (centre->listHolder()->state().isLoading || mounts.isLoadingEnables || mounts.isLoadingCapabilities)
                    return;
                // Stopped first, so that no later tick plans a second picture. The 400 ms give
                // what still moves time to settle; a card entrance takes 250 ms by default.
                wait->stop();
                QTimer::singleShot(400, &app, [&] {
                    window.grab().save(screenshot);
                    app.quit();
                });
            });
            wait->start();
        }
        const int code = app.exec();
        // Deleted by hand while the back end still runs and before `window` is destroyed, which
        // would otherwise delete it as its child after the stop.
        delete centre;
        server.stop();
        return code;
    }

    auto page = openCapabilityManagementPage(&window, QString::fromLatin1(backend::CapabilityRoutes::kDemoPersonaId),
                                             QStringLiteral("林晓"), [] { std::puts("members changed"); },
                                             [] { std::puts("abilities changed"); }, nullptr,
                                             parser.isSet(QStringLiteral("create")));
    auto* poll = new QTimer(&app);
    poll->setInterval(50);
    // Runs without --screenshot too, since it also carries out --batch. The page widget is not at
    // hand here, so each tick looks for it among the open panels.
    QObject::connect(poll, &QTimer::timeout, &app, [&] {
        const auto panels = ModalPanel::openPanels();
        auto* shown = panels.empty() ? nullptr : qobject_cast<CapabilityManagementPage*>(panels.front()->content());
        if (!shown) {
            // No open panel means that the page has been closed, so the demo ends; another kind of
            // panel in front just means waiting for the next tick.
            if (panels.empty())
                app.quit();
            return;
        }
        if (shown->holder()->state().isLoading)
            return;
        // Toggling a selected ability again would unselect it, hence the check for batch mode.
        // With a single ability the loop selects that one.
        if (parser.isSet(QStringLiteral("batch")) && !shown->batchMode()) {
            const auto& list = shown->holder()->state().filteredCapabilities;
            for (std::size_t i = 0; i < std::min<std::size_t>(2, list.size()); ++i)
                shown->toggleCapabilitySelection(list[i].id);
        }
        // Without a picture to take, the polling ends here and the window stays for the user.
        if (screenshot.isEmpty()) {
            poll->stop();
            return;
        }
        poll->stop();
        QTimer::singleShot(400, &app, [&] {
            window.grab().save(screenshot);
            app.quit();
        });
    });
    poll->start();
    const int code = app.exec();
    server.stop();
    return code;
}
