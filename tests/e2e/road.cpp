#include "e2e/road.h"

#include "app/app_launcher.h"
#include "app/application.h"
#include "core/app_config.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/service_registry.h"
#include "local-backend/ai_image_routes.h"
#include "local-backend/creation_routes.h"
#include "local-backend/task_routes.h"
#include "local-backend/virtual_human_routes.h"
#include "editor/toolbar_controls.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "shell/page_transition.h"
#include "support/spin.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QPushButton>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace ltt::e2e {

namespace {

// Reads the bucket name out of the back end's state through a JSON pointer; when the path is
// missing, value() falls back to "local-bucket" instead of throwing.
std::string bucketOfDemo(backend::LocalBackend& backend)
{
    const std::string pointer = std::string("/users/") + backend::LocalBackend::kDemoUserId + "/profile/configs/aliyun_bucket";
    return backend.withState(
        [&](backend::Json& state) { return state.value(backend::Json::json_pointer(pointer), std::string("local-bucket")); });
}

QString kindName(ToastKind kind)
{
    switch (kind) {
    case ToastKind::success: return QStringLiteral("success");
    case ToastKind::error: return QStringLiteral("error");
    case ToastKind::info: return QStringLiteral("info");
    case ToastKind::warning: return QStringLiteral("warning");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

// The visible top-level widgets, the active one and popups first: what lies on top is found first.
std::vector<QWidget*> visibleWindows()
{
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            windows.push_back(w);
    }
    // A stable sort, so windows of equal rank keep the order in which Qt lists them and repeated
    // searches visit them alike.
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        const auto rank = [](QWidget* w) { return w == QApplication::activePopupWidget() ? 0 : w->isActiveWindow() ? 2 : 1; };
        return rank(a) < rank(b);
    });
    return windows;
}

} // namespace

// Carries the widget's rectangle up through its parents, cutting it to each parent's bounds, until
// it reaches the window. Any remaining part counts as visible. It looks at clipping by ancestors,
// not at siblings or other windows lying on top.
bool reallyVisible(const QWidget* w)
{
    if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return false;
    QRect area(QPoint(0, 0), w->size());
    for (const QWidget* at = w; at->parentWidget() && !at->isWindow(); at = at->parentWidget()) {
        // For example, a widget 100 wide at x = 350 in a parent 400 wide keeps 50 columns; at x =
        // 400 nothing is left and the widget counts as out of sight.
        area = area.translated(at->pos()).intersected(QRect(QPoint(0, 0), at->parentWidget()->size()));
        if (area.isEmpty())
            return false;
    }
    return true;
}

Road& Road::instance()
{
    static Road road;
    return road;
}

QString Road::shotsFolder() const
{
    return test::buildPath(QStringLiteral("tests/e2e/shots"));
}

void Road::start()
{
    // The walk's data folder and log lie in the build folder, beside its screenshots, so that
    // a failed walk can be read afterwards; each walk starts afresh.
    const QString data = test::buildPath(QStringLiteral("tests/e2e/run"));
    QDir(data).removeRecursively();
    QDir(shotsFolder()).removeRecursively();
    QDir().mkpath(data);
    QDir().mkpath(shotsFolder());
    m_dataFolder = data;

    // The same stand-ins and seeds as `make run` (tools/local-backend/main.cpp).
    backend::TaskRoutes::planDemoTaskIfNone(m_backend);
    m_storage = std::make_unique<backend::ObjectStorageStandIn>(bucketOfDemo(m_backend));
    backend::VirtualHumanRoutes::setAnswerDelayMs(m_backend, backend::VirtualHumanRoutes::kRunAnswerDelayMs);
    m_storage->setAccountSource(backend::ObjectStorageStandIn::handedOutBy(m_backend));
    // The callback below holds this plain pointer, so the storage object must stay alive for as
    // long as the back end may publish pictures.
    backend::ObjectStorageStandIn* storage = m_storage.get();
    backend::AIImageRoutes::publishPicturesTo(
        m_backend, [storage](const std::string& key, const std::string& bytes) { storage->putObject(key, bytes); });
    m_storage->putPublic(backend::CreationRoutes::kDemoPicturePath, backend::CreationRoutes::demoPicture());
    // A result of zero or less counts as failure. The checks short-circuit, so a server after the
    // failed one is not started, and the exception leaves m_started false.
    if (m_backend.start() <= 0 || m_storage->start() <= 0 || m_sites.start() <= 0)
        throw std::runtime_error("the local back end or a stand-in did not start");
    // Done after the servers have started, since the storage's origin is written into the users
    // here. Users without a configs object are left as they are; the contains() checks come first
    // because operator[] on a missing key would add it to the state.
    m_backend.withState([&](backend::Json& state) {
        for (auto& [id, user] : state["users"].items()) {
            if (user.contains("profile") && user["profile"].contains("configs") && user["profile"]["configs"].is_object())
                user["profile"]["configs"]["aliyun_domain"] = m_storage->origin();
        }
    });

    const QString base = QString::fromStdString(m_backend.baseUrl());
    // All five values go into one arg() call, which replaces the markers in a single pass: a
    // percent sign inside a path or address is not mistaken for a marker, and %1 can serve several
    // lines.
    const QString env = QStringLiteral("BASE_URL=%1\nOBJECT_STORAGE_URL=%2\nCREATOR_SITES_URL=%3\n"
                                       "SIGNING_SERVICE_URL=http://kuaishou-sign.test\nWEBSITE_URL=%1/website\n"
                                       "HELP_DOCUMENT_URL=%1/local/help\nREADER_SERVICE_URL=%1/local/reader/\n"
                                       "DETECTION_PAGE_URL=%1/local/detection\nLOG_COLLECTOR_HOST=\n"
                                       "COOKIE_KEY_PIECE=3c9d1e7a5b2f4\nTOUTIAO_SIGNING_SCRIPT=%4\nXHS_SIGNING_SCRIPT=%5\n")
                            .arg(base, QString::fromStdString(m_storage->origin()), QString::fromStdString(m_sites.origin()),
                                 test::sourcePath(QStringLiteral("tools/local-backend/signing/toutiao-sign.js")),
                                 test::sourcePath(QStringLiteral("tools/local-backend/signing/xhs-sign.js")));
    // The configuration is taken from the string, before the launch reads it. The file written
    // next holds the same text, and failing to open it does not stop the walk.
    AppConfig::instance().loadText(env);
    QFile envFile(QDir(data).filePath(QStringLiteral(".env")));
    if (envFile.open(QIODevice::WriteOnly))
        envFile.write(env.toUtf8());

    // Set before the launch, so that toasts shown during start-up are recorded too. Each is stored
    // with the step current when it appears, not the one current when it is read. The observer
    // captures this object, and stop() removes it.
    setToastObserver([this](ToastKind kind, const QString& message) {
        m_toasts.push_back({kind, message, m_step});
        logInfo(QStringLiteral("[Walk] toast %1 in %2: %3").arg(kindName(kind), QString::fromStdString(m_step), message));
    });

    // What runApplication does after reading its environment file, in a run mode that keeps
    // the data in the walk's own folder.
    QApplication::setApplicationName(QStringLiteral("lantuotuo"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚拓拓"));
    // The sign-in window gives way to the main window, and a moment with no window open must not
    // end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // The walk answers Qt's own file dialog; a desktop's dialog in another process is out of its reach.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    setCurrentIntegrationMode(IntegrationMode::integrationTest);
    installFeatures();
    installRelaunchHandler();
    AppLauncher::Hooks hooks = defaultLauncherHooks();
    // Only this hook is replaced; the others stay as defaultLauncherHooks() made them. It also
    // directs the log into the walk's folder, so the log file is set by the time the launcher
    // learns its data folder.
    hooks.resolveDataDirectory = [data](IntegrationMode) {
        LogSink::setLocalFile(QDir(data).absoluteFilePath(QStringLiteral("logs/app.log")));
        return data;
    };
    (void)launchApp(std::make_shared<AppLauncher>(std::move(hooks)), IntegrationMode::integrationTest);
    // Set last, so that stop() has something to undo only after start() has run to its end. The
    // launch may still be going on: callers wait for the window they expect.
    m_started = true;
}

void Road::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // As runApplication's shut-down: the steps' dispose, then the services'.
    if (auto launcher = registeredLauncher()) {
        bool done = false;
        // The lambda captures nothing, because a coroutine outlives the temporary lambda object
        // but keeps its parameters in its own frame. The launcher is passed by value and so stays
        // alive until disposeTasks() has finished.
        [[maybe_unused]] auto disposal = [](std::shared_ptr<AppLauncher> launcher, bool& done) -> QCoro::Task<void> {
            co_await launcher->disposeTasks();
            done = true;
        }(launcher, done);
        // Runs the event loop, which the disposal needs in order to proceed. The result is not
        // looked at: after ten seconds the shut-down goes on regardless.
        test::spinUntil([&] { return done; }, 10'000);
        clearRegisteredLauncher();
    }
    // From here on a relaunch request finds no handler, so no new launch can begin while the old
    // one is being taken down.
    setRelaunchHandler(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        w->deleteLater();
    // deleteLater() takes effect in the event loop, so the loop runs briefly here to let the
    // windows go before the services they may use are reset.
    test::spinFor(200);
    ServiceRegistry::instance().reset();
    setToastObserver({});
    LogSink::flush();
    m_sites.stop();
    m_storage->stop();
    m_backend.stop();
}

// Asked anew at each call, because the launch can replace its window. Null before a launcher is
// registered, while it has no context, and after stop() has cleared it.
QWidget* Road::window() const
{
    auto launcher = registeredLauncher();
    if (!launcher || !launcher->context())
        return nullptr;
    return launcher->context()->window.data();
}

std::vector<RecordedToast> Road::takeBadToasts()
{
    std::vector<RecordedToast> bad;
    // The index moves past good toasts as well as bad ones, so each is examined once, while
    // m_toasts keeps the full list for toasts(). With five recorded and three taken, only the last
    // two are looked at.
    for (; m_toastsTaken < m_toasts.size(); ++m_toastsTaken) {
        const RecordedToast& toast = m_toasts[m_toastsTaken];
        if (toast.kind == ToastKind::error || toast.kind == ToastKind::warning)
            bad.push_back(toast);
    }
    return bad;
}

bool Road::badToastWaiting() const
{
    // Starts from the same index as takeBadToasts() but does not move it, so a wait can ask
    // repeatedly and the toast is still there to be taken afterwards.
    return std::any_of(m_toasts.begin() + std::ptrdiff_t(m_toastsTaken), m_toasts.end(),
                       [](const RecordedToast& toast) { return toast.kind == ToastKind::error || toast.kind == ToastKind::warning; });
}

QStringList Road::takeRefusals()
{
    QStringList lines;
    const auto sites = m_sites.requests();
    // Each server's list has its own index, which also passes over requests that were not refused.
    // A second call without new requests therefore gives an empty list.
    for (; m_siteRequestsSeen < sites.size(); ++m_siteRequestsSeen) {
        const auto& r = sites[m_siteRequestsSeen];
        if (!r.refusal.empty())
            lines << QStringLiteral("creator site %1 %2%3 -> %4: %5")
                         .arg(QString::fromStdString(r.method), QString::fromStdString(r.host), QString::fromStdString(r.path))
                         .arg(r.status)
                         .arg(QString::fromStdString(r.refusal));
    }
    const auto stored = m_storage->requests();
    for (; m_storageRequestsSeen < stored.size(); ++m_storageRequestsSeen) {
        const auto& r = stored[m_storageRequestsSeen];
        if (!r.refusal.empty())
            lines << QStringLiteral("object storage %1 %2 -> %3: %4")
                         .arg(QString::fromStdString(r.method), QString::fromStdString(r.path))
                         .arg(r.status)
                         .arg(QString::fromStdString(r.refusal));
    }
    return lines;
}

bool Road::transitionRunning() const
{
    QWidget* shown = window();
    if (!shown)
        return false;
    for (QWidget* page : shown->findChildren<QWidget*>()) {
        // Route pages are recognised by the prefix of their object name. A hidden page is ignored,
        // since it may rest at any opacity without a fade going on.
        if (page->objectName().startsWith(QLatin1String("routePage:")) && page->isVisible() && pageTransitionOpacity(page) < 1.0)
            return true;
    }
    return false;
}

QString Road::screenshot(const QString& name)
{
    QWidget* shown = window();
    if (!shown)
        return {};
    // The result is not looked at: a page still fading after ten seconds is pictured as it is,
    // which is better for reading a failure than no picture.
    waitFor([this] { return !transitionRunning(); }, 10'000);
    // The counter rises before use and is padded to two digits, so the first picture named "login"
    // becomes "01-login.png" and the files sort in the order they were taken.
    const QString path = QDir(shotsFolder()).filePath(QStringLiteral("%1-%2.png").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name));
    // Popups and dialogs of their own lie over the window as the user sees them.
    QPixmap picture = shown->grab();
    {
        // The painter lives in its own block because it must have finished with the pixmap before
        // the pixmap is saved.
        QPainter painter(&picture);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == shown || !w->isVisible() || w->windowType() == Qt::ToolTip)
                continue;
            // The offset between the two top-left corners on screen: a popup at (150, 300) over a
            // window at (100, 100) is drawn at (50, 200).
            const QPoint at = w->mapToGlobal(QPoint(0, 0)) - shown->mapToGlobal(QPoint(0, 0));
            if (QRect(at, w->size()).intersects(shown->rect()))
                painter.drawPixmap(at, w->grab());
        }
    }
    picture.save(path);
    return path;
}

QString Road::dumpWidgets(const QString& name)
{
    const QString path = QDir(shotsFolder()).filePath(QStringLiteral("%1-widgets.txt").arg(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QTextStream out(&file);
    // A std::function, because the lambda has to call itself by name. A hidden widget ends its
    // branch, so nothing below it is listed.
    const std::function<void(QWidget*, int)> walk = [&](QWidget* w, int depth) {
        if (!w->isVisible())
            return;
        const QRect g(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        out << QString(depth * 2, QLatin1Char(' ')) << w->metaObject()->className() << " '" << w->objectName() << "' ["
            << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << "]";
        // Cut to 80 characters and with line breaks escaped, so that each widget stays on one line
        // of the dump.
        const QString text = shownText(w);
        if (!text.isEmpty())
            out << " \"" << text.left(80).replace(QLatin1Char('\n'), QStringLiteral("\\n")) << "\"";
        out << "\n";
        for (QObject* child : w->children()) {
            // Child windows are skipped here, as visibleWindows() hands them to the walk as roots
            // of their own.
            if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow())
                walk(c, depth + 1);
        }
    };
    for (QWidget* window : visibleWindows())
        walk(window, 0);
    return path;
}

// --- the user's hands --------------------------------------------------------------------------

QString shownText(const QWidget* widget)
{
    // The application's own kinds are asked before the general Qt ones, so that their own text()
    // or label() answers. A widget of no known kind gives an empty text, which the searches treat
    // as showing nothing.
    if (auto* text = qobject_cast<const AppText*>(widget))
        return text->text();
    // The editor's AI chips paint their labels.
    if (auto* chip = qobject_cast<const editor::ToolbarAIChip*>(widget))
        return chip->label();
    if (auto* button = dynamic_cast<const AppButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    // This is the content of the field; a placeholder is not part of it, so an empty field cannot
    // be found by its hint.
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return {};
}

std::vector<QWidget*> widgetsShowing(const QString& text, bool contains)
{
    std::vector<QWidget*> found;
    for (QWidget* window : visibleWindows()) {
        const auto matches = [&](QWidget* w) {
            const QString shown = shownText(w);
            // A widget without text does not match even an empty `text`. The visibility check
            // comes last because it climbs the parents, and most widgets already drop out on their
            // text.
            return !shown.isEmpty() && (contains ? shown.contains(text) : shown == text) && reallyVisible(w);
        };
        // findChildren() gives descendants only, so the window itself is tested separately.
        if (matches(window))
            found.push_back(window);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (matches(w))
                found.push_back(w);
        }
    }
    return found;
}

QWidget* childShowing(QWidget* root, const QString& text)
{
    if (!root)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (shownText(w) == text && reallyVisible(w))
            return w;
    }
    return nullptr;
}

QWidget* widgetShowing(const QString& text, bool contains)
{
    const auto found = widgetsShowing(text, contains);
    return found.empty() ? nullptr : found.front();
}

std::vector<QWidget*> widgetsNamed(const QString& objectName)
{
    // "routePage:*" matches any name beginning with "routePage:", while the same text without the
    // star must equal the whole name.
    const bool prefix = objectName.endsWith(QLatin1Char('*'));
    const QString name = prefix ? objectName.chopped(1) : objectName;
    std::vector<QWidget*> found;
    for (QWidget* window : visibleWindows()) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if ((prefix ? w->objectName().startsWith(name) : w->objectName() == name) && reallyVisible(w))
                found.push_back(w);
        }
    }
    return found;
}

QWidget* widgetNamed(const QString& objectName)
{
    const auto found = widgetsNamed(objectName);
    return found.empty() ? nullptr : found.front();
}

namespace {

// Where a point of a widget lies in its window's handle, which takes the events as the window
// system gives them (hit-testing, grabs, popups and all).
std::pair<QWindow*, QPoint> inWindow(QWidget* widget, QPoint pos)
{
    // (-1, -1) is the default argument of click() and hover() and stands for the widget's centre.
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    QWidget* top = widget->window();
    return {top->windowHandle(), widget->mapTo(top, pos)};
}

} // namespace

void click(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    if (!widget)
        return;
    const auto [window, at] = inWindow(widget, pos);
    // A window not yet (or no longer) on screen takes no click.
    if (!window)
        return;
    // The pointer moves there first, as a real one would, so that hover effects are in place
    // before the press.
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, modifiers, at);
}

void tripleClick(QWidget* widget, QPoint pos)
{
    const auto [window, at] = inWindow(widget, pos);
    QTest::mouseMove(window, at);
    // A double click (two presses, the window system makes the second one a double click), then
    // a third press soon after it, as a quick hand makes them.
    QTest::mouseDClick(window, Qt::LeftButton, {}, at, 10);
    QTest::mouseClick(window, Qt::LeftButton, {}, at, 10);
}

bool scrollIntoSight(QWidget* target)
{
    // A page may build its content anew while it scrolls: then the widget is gone, and so is the answer.
    QPointer<QWidget> widget(target);
    // The widget and its viewport are held by QPointer, which turns null on deletion; each use
    // after events have run has to check them again.
    if (!widget)
        return false;
    QAbstractScrollArea* found = nullptr;
    for (QWidget* w = widget->parentWidget(); w && !found; w = w->parentWidget())
        found = qobject_cast<QAbstractScrollArea*>(w);
    // Without a scroll area there is nothing to turn, so the answer is simply whether the widget
    // can be seen now.
    if (!found)
        return reallyVisible(widget);
    QPointer<QWidget> viewport(found->viewport());
    // In sight once its middle is: that is where a click lands.
    const auto centre = [&] { return widget->mapTo(viewport, widget->rect().center()); };
    const auto inSight = [&] { return widget && viewport && reallyVisible(widget) && viewport->rect().contains(centre()); };
    // A notch at a time, down while the widget lies below the middle of the viewport, up while above.
    for (int notch = 0; notch < 60 && widget && viewport && !inSight(); ++notch) {
        // A negative wheel delta scrolls down. In a viewport 400 high, a centre at y = 500 lies
        // below 200 and gives -120; a centre at y = -50 gives +120.
        const int direction = centre().y() > viewport->height() / 2 ? -1 : 1;
        const QPointF at = QPointF(viewport->rect().center());
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        // Lets layouts and rebuilt content settle before the next look; this is where the widget
        // may be deleted. The limit of 60 notches ends the loop when scrolling does not help.
        QApplication::processEvents();
    }
    return inSight();
}

void hover(QWidget* widget, QPoint pos)
{
    if (!widget)
        return;
    const auto [window, at] = inWindow(widget, pos);
    QTest::mouseMove(window, at);
}

void type(const QString& text)
{
    QObject* target = QGuiApplication::focusObject();
    if (!target)
        return;
    bool latin = true;
    // One character outside printable ASCII sends the whole text through the input method: "abc"
    // is typed key by key, while "abc中" or a text with a line break is committed in one piece.
    for (const QChar c : text)
        latin = latin && c.unicode() < 0x7f && c.isPrint();
    if (latin) {
        if (auto* w = qobject_cast<QWidget*>(target)) {
            QTest::keyClicks(w, text);
            return;
        }
    }
    // Also the way for Latin text when the focus object is not a widget, since keyClicks() needs
    // one.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The focused widget comes first, then the focused window; with neither, the key is dropped.
    if (auto* w = QApplication::focusWidget())
        QTest::keyClick(w, key, modifiers);
    else if (QWindow* window = QGuiApplication::focusWindow())
        QTest::keyClick(window, key, modifiers);
}

void fillIn(QWidget* field, const QString& text)
{
    // `field` must not be null. A field that neither is nor holds a line edit is clicked itself,
    // and the select-all and the text go to whatever takes the focus from that click.
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        edit = field->findChild<QLineEdit*>();
    click(edit ? static_cast<QWidget*>(edit) : field);
    key(Qt::Key_A, Qt::ControlModifier);
    type(text);
}

namespace {
QStringList& answeredFilters()
{
    static QStringList filters;
    return filters;
}
} // namespace

QStringList lastAnsweredFileDialogFilters()
{
    return answeredFilters();
}

void answerNextFileDialog(const QString& path)
{
    // Owned by the application and not tied to a dialog, since none exists yet. It keeps looking
    // every 50 ms until a dialog appears, and it ticks inside the dialog's nested event loop too.
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // The name Qt gives the field in its own dialog, which is why start() turns native
            // dialogs off.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name || !name->isVisible())
                continue;
            // Stopped before any event is sent, so that a nested event loop cannot answer the
            // dialog a second time. It is deleted later because its own handler is still running.
            poll->stop();
            poll->deleteLater();
            // Noted before confirming, since the dialog may be gone afterwards.
            answeredFilters() = dialog->nameFilters();
            dialog->activateWindow();
            name->setFocus();
            name->selectAll();
            // The path arrives whole, as pasted: typed key by key, the field's completer pops up
            // at the first "/" and takes the keys that follow.
            QInputMethodEvent paste;
            paste.setCommitString(path);
            QApplication::sendEvent(name, &paste);
            if (QCompleter* completer = name->completer(); completer && completer->popup())
                completer->popup()->hide();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            // A dialog without an Open button, such as one for saving, or with that button
            // disabled, is confirmed with the Return key in the name field.
            QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            if (open && open->isEnabled())
                QTest::mouseClick(open, Qt::LeftButton);
            else
                QTest::keyClick(name, Qt::Key_Return);
            return;
        }
    });
    poll->start();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return test::spinUntil(done, timeoutMs);
}

} // namespace ltt::e2e
