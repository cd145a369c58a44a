// task-wizard-demo: the task creation wizard over an in-process local back end with its demo
// user signed in, in a data folder of its own that is removed at the end. "创建任务" creates the
// task on that back end and prints it.
//
//   task-wizard-demo [--dark] [--size 1280x820] [--fixed] [--title T] [--description D]
//                    [--step 1] [--primary] [--screenshot out.png]
//
// --fixed opens it for the seeded studio alone; --step 1 presses "下一步" once the texts are
// valid; --primary switches the advanced model on. With --screenshot the window is painted once
// into the PNG and the program ends.

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/user_session.h"
#include "local-backend/local_backend.h"
#include "local-backend/studio_routes.h"
#include "models/user_profile.h"
#include "shell/kit/overlay.h"
#include "shell/kit/studio_palette.h"
#include "shell/kit/theme.h"
#include "shell/kit/toasts.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/global_task_api_service.h"
#include "studio/tasks/wizard/task_creation_view.h"
#include "studio/tasks/wizard/task_wizard_parts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace ltt;
using namespace ltt::studio;

namespace {

// A plain backdrop behind the wizard. The colour is chosen at each paint from the palette's
// brightness, so nothing has to be stored for a theme.
class DemoWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), studioPalette().dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xF2, 0xF2, 0xF7));
    }
};

// The request is taken by value because it has to live in the coroutine's frame across the await.
// A refused creation ends as a toast and a normal return, so the wizard's own branch for
// exceptions is not taken for it.
QCoro::Task<> createOnBackend(CreateGlobalTaskRequest request, QWidget* window)
{
    GlobalTaskApiService service;
    Result<GlobalTask> created = co_await service.createTask(std::move(request));
    if (created.ok()) {
        std::printf("task-wizard-demo: created %s\n", qPrintable(created.value().id));
        showSuccessToast(window, QStringLiteral("任务创建成功"));
    } else {
        showErrorToast(window, QStringLiteral("创建任务失败: ") + created.error().message);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dark"), QStringLiteral("Dark theme.")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"), QStringLiteral("1280x820")});
    parser.addOption({QStringLiteral("fixed"), QStringLiteral("Fixed-studio mode for the seeded studio.")});
    parser.addOption({QStringLiteral("title"), QStringLiteral("Initial title."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("description"), QStringLiteral("Initial description."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("step"), QStringLiteral("1 presses 下一步."), QStringLiteral("step"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("primary"), QStringLiteral("Advanced model on.")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Paint once into a PNG and end."), QStringLiteral("file")});
    parser.process(app);

    // Declared before the back end and the window, so it is destroyed, and the folder removed,
    // after them. The path is set before the server starts and the user is stored.
    QTemporaryDir dataDir;
    AppPaths::setDataDirectory(dataDir.path());
    backend::LocalBackend server;
    if (server.start() < 0) {
        std::fprintf(stderr, "task-wizard-demo: the local back end did not start\n");
        return 1;
    }
    // The address is known only once the server runs, so the configuration is loaded after start()
    // and before the services below are made.
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + QString::fromStdString(server.baseUrl()));
    auto profile = UserProfile::fromJson(server.userProfile(backend::LocalBackend::kDemoUserId));
    if (!profile) {
        std::fprintf(stderr, "task-wizard-demo: the demo user cannot be read\n");
        return 1;
    }
    // The token is put on the profile before it is stored, so that the stored user is a signed-in
    // one.
    profile->token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
    (void)storeUser(*profile);
    ThemeController::instance().setBrightness(parser.isSet(QStringLiteral("dark")) ? Brightness::dark : Brightness::light,
                                              false);

    // The wizard gets only a plain pointer to this holder, so it has to outlive the view; the end
    // of main keeps that order.
    auto page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                std::make_shared<VirtualHumanApiService>());
    DemoWindow window;
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // Each side falls back by itself when it is absent, unreadable or not positive: "1000" gives
    // 1000x820 and "x700" gives 1280x700.
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1280, size.value(1).toInt() > 0 ? size.value(1).toInt() : 820);
    window.setWindowTitle(QStringLiteral("task-wizard-demo"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    Overlay::setDefaultWindow(&window);

    TaskCreationView* view = nullptr;
    // Makes the wizard, for one studio when it is given and with the studio step otherwise. It
    // captures main's locals by reference, so it may run only while main does, which holds for the
    // event loop below.
    const auto open = [&](std::optional<Studio> studio) {
        TaskCreationInputs in;
        in.onCancel = [&app] { app.quit(); };
        in.onCreate = [&window](CreateGlobalTaskRequest request) { return createOnBackend(std::move(request), &window); };
        in.studioCubit = page.get();
        if (parser.isSet(QStringLiteral("title")))
            in.initialTitle = parser.value(QStringLiteral("title"));
        if (parser.isSet(QStringLiteral("description")))
            in.initialDescription = parser.value(QStringLiteral("description"));
        // Read before the next line moves the studio away.
        in.fixedStudioMode = studio.has_value();
        in.studio = std::move(studio);
        view = new TaskCreationView(std::move(in));
        column->addWidget(view);
        if (parser.isSet(QStringLiteral("primary")))
            view->applyState(view->updateForm({.isPrimaryModel = true}));
        // The constructor has already put the initial texts into the state, so the check in
        // nextStep sees them; with invalid texts it returns without moving.
        if (parser.value(QStringLiteral("step")) == QLatin1String("1"))
            (void)view->nextStep();
    };
    window.show();
    if (parser.isSet(QStringLiteral("fixed"))) {
        // Subscribed before the load starts so that its answer is not missed. Later states of the
        // holder find `view` set and open no second wizard.
        page->detailCubit().subscribe(&window, [&](const StudioDetailState& state) {
            if (state.studio && !view)
                open(*state.studio);
        });
        (void)page->detailCubit().loadStudio(QString::fromLatin1(backend::StudioRoutes::kDemoStudioId));
    } else {
        open(std::nullopt);
    }

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    if (!screenshot.isEmpty()) {
        // The wait of 2.5 seconds leaves room for the panel's 400 ms entrance, the 300 ms page
        // slide and the local loads before the window is painted.
        QTimer::singleShot(2500, &app, [&] {
            window.grab().save(screenshot);
            app.quit();
        });
    }
    const int code = app.exec();
    // The view goes first because it uses the holder, then the holder is closed and released, and
    // the server it talks to stops last. In fixed mode `view` is still null when the studio never
    // arrived, which delete accepts.
    delete view;
    page->close();
    page.reset();
    server.stop();
    return code;
}
