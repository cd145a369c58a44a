#pragma once

// What the walk of the main road stands on: the local back end with its object storage and
// creator sites on 127.0.0.1, the application launched in this process as its executable
// launches it, the toasts it shows and the requests the stand-ins refused, and the hands of a
// user: finding widgets by their texts or names, clicking, typing, looking (screenshots).

#include "kit/toast_observer.h"
#include "local-backend/creator_site_stand_in.h"
#include "local-backend/local_backend.h"
#include "local-backend/object_storage_stand_in.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ltt::e2e {

// How long a step waits for what it expects. A loaded two-core machine is slow, not wrong, so
// the bounds are generous; a wait ends as soon as its condition holds.
inline constexpr int kPatienceMs = 60'000;
inline constexpr int kLongPatienceMs = 180'000;

struct RecordedToast {
    ToastKind kind;
    QString message;
    std::string step;
};

class Road {
public:
    static Road& instance();

    // Starts the servers, points the configuration at them and launches the application.
    void start();
    // Disposes the launch as a quit does and stops the servers.
    void stop();
    bool started() const { return m_started; }

    // The window the current launch opened (the sign-in window, then the main window).
    QWidget* window() const;

    // The step the walk is in, named in failure messages, toasts and screenshots.
    void setStep(const std::string& step) { m_step = step; }
    const std::string& step() const { return m_step; }

    // Every warning or error toast since the last call, with the step it came in.
    std::vector<RecordedToast> takeBadToasts();
    const std::vector<RecordedToast>& toasts() const { return m_toasts; }
    // Whether a warning or error toast came since the last takeBadToasts(): a wait for success
    // ends on it, since the toast already says it failed.
    bool badToastWaiting() const;
    // What the stand-ins refused since the last call, one line each.
    QStringList takeRefusals();

    // Whether a page of the window is still fading in or out.
    bool transitionRunning() const;
    // Writes the current window's picture, once no page is fading, to <build>/tests/e2e/shots/NN-name.png; answers the path.
    QString screenshot(const QString& name);
    QString shotsFolder() const;
    // Writes the visible widgets (class, object name, text, geometry) beside the screenshots:
    // what a failed step's message points at.
    QString dumpWidgets(const QString& name);

    backend::LocalBackend& backend() { return m_backend; }
    backend::CreatorSiteStandIn& sites() { return m_sites; }
    backend::ObjectStorageStandIn& storage() { return *m_storage; }
    QString dataFolder() const { return m_dataFolder; }

private:
    Road() = default;

    backend::LocalBackend m_backend;
    std::unique_ptr<backend::ObjectStorageStandIn> m_storage;
    backend::CreatorSiteStandIn m_sites;
    QString m_dataFolder;
    bool m_started = false;
    std::string m_step = "start";
    std::vector<RecordedToast> m_toasts;
    std::size_t m_toastsTaken = 0;
    std::size_t m_siteRequestsSeen = 0;
    std::size_t m_storageRequestsSeen = 0;
    int m_shots = 0;
};

// --- the user's hands --------------------------------------------------------------------------

// The text a widget shows: a kit text or button, a label, a button, a line edit's text.
QString shownText(const QWidget* widget);
// Every visible widget in the application's visible windows whose shown text is `text`
// (or, with `contains`, holds it), topmost window first.
std::vector<QWidget*> widgetsShowing(const QString& text, bool contains = false);
// The first of them, or null.
QWidget* widgetShowing(const QString& text, bool contains = false);
// The visible widget inside `root` that shows `text`, or null.
QWidget* childShowing(QWidget* root, const QString& text);
// The visible widget named `objectName` (a prefix when it ends in "*"), or null.
QWidget* widgetNamed(const QString& objectName);
std::vector<QWidget*> widgetsNamed(const QString& objectName);
// The nearest ancestor-or-self of `widget` of type T.
template <typename T>
T* upTo(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* t = qobject_cast<T*>(w))
            return t;
    }
    return nullptr;
}

// A click, as the window system delivers it, at `pos` of `widget` (its centre by default).
void click(QWidget* widget, QPoint pos = QPoint(-1, -1), Qt::KeyboardModifiers modifiers = {});
// Three quick clicks at one place (the editor selects the block under them).
void tripleClick(QWidget* widget, QPoint pos);
// Whether `widget` is shown and not scrolled or clipped out of sight by what holds it.
bool reallyVisible(const QWidget* widget);
// Turns the mouse wheel over the scroll area that holds `widget` until the widget is in sight,
// as a user scrolls to a field below the fold; answers whether it came into sight.
bool scrollIntoSight(QWidget* widget);
// The pointer moved over `pos` of `widget` (hover menus).
void hover(QWidget* widget, QPoint pos = QPoint(-1, -1));
// Text typed into the focused widget: Latin letters as key presses, anything else committed
// through the input method as a Chinese input method commits it.
void type(const QString& text);
// Moves the focus into `field` (or the line edit inside it) by clicking it, selects what it holds
// and types `text` over it.
void fillIn(QWidget* field, const QString& text);
// One key (with modifiers) pressed in the focused widget.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// Answers the next file dialog the application opens with `path`, typed into its name field and
// confirmed by the Enter key, as a user picks a file by its path. The dialog runs its own event
// loop inside the click that opened it, so the answer is arranged before that click.
void answerNextFileDialog(const QString& path);
// The file-type filters the last dialog answered so offered.
QStringList lastAnsweredFileDialogFilters();

// Runs the event loop until `done` holds, at most `timeoutMs`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kPatienceMs);

} // namespace ltt::e2e
