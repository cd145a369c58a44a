#pragma once

// The application's route table: every path with its name, its page, the extras the page takes
// and how the page comes in and goes out. Pages of the features are handed in through
// routePages(); a route whose page no feature has handed in yet shows a placeholder that names
// the route.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/user_profile.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace ltt {

// How a page comes in and goes out.
LTT_ENUM(PageTransition, standard, fade, immediate)

struct TransitionTiming {
    int enterMs;
    int exitMs;
    friend bool operator==(const TransitionTiming&, const TransitionTiming&) = default;
};
// fade: 700 in, 300 out; immediate: 0 in, 300 out; standard: the toolkit's page transition,
// which for widgets is no animation either way.
TransitionTiming transitionTiming(PageTransition transition);

struct RouteInfo {
    QString path;           // the full path
    QString name;           // empty for the routes without a name
    PageTransition transition = PageTransition::fade;
    bool inShell = false;   // shown inside the main window shell
    QString parentPath;     // the route a child route sits below, else empty
};

// Every route, in table order: "/", the pages outside the shell, then the shell's pages.
const std::vector<RouteInfo>& routeTable();
const RouteInfo* findRoute(const QString& path);
const RouteInfo* findRouteByName(const QString& name);

// --- extras of the pages ----------------------------------------------------------------------

// The panels of a studio's detail page, by name on the wire of the extras.
LTT_ENUM(WorkspacePanel, overview, members, tasks, settings)
LTT_ENUM_WIRE(WorkspacePanel, plainName)
// Where the task knowledge page returns to.
LTT_ENUM(TaskDetailReturnSource, globalTaskManager, studioDetail)
LTT_ENUM_WIRE(TaskDetailReturnSource, plainName)

using ThemeToggleAction = std::function<void()>;

// A required extra that is missing or of another type: the page cannot be built.
struct RouteExtrasError {
    QString path;
    QString extra;
    QString message() const;
    friend bool operator==(const RouteExtrasError&, const RouteExtrasError&) = default;
};
template <typename T>
using ExtrasResult = std::variant<T, RouteExtrasError>;

struct StudioDetailArgs {
    QString studioId;
    std::optional<WorkspacePanel> initialPanel; // none: the page's default
    friend bool operator==(const StudioDetailArgs&, const StudioDetailArgs&) = default;
};

// "/ai_studio_v2": the shown segment and the task another page hands over for creation.
struct StudioHomeArgs {
    QString activeSegment = QStringLiteral("studios");
    bool quickTaskOpen = false;   // the task board opens its quick creation
    QString quickTaskTitle;       // "" when not given
    QString quickTaskDescription; // "" when not given
    friend bool operator==(const StudioHomeArgs&, const StudioHomeArgs&) = default;
};

struct TaskKnowledgeArgs {
    QString taskId;
    std::optional<QString> taskTitle;
    std::optional<QString> studioId;
    TaskDetailReturnSource returnSource = TaskDetailReturnSource::globalTaskManager;
    friend bool operator==(const TaskKnowledgeArgs&, const TaskKnowledgeArgs&) = default;
};

struct DiffComparisonArgs {
    QVariantList files;                     // the file entries, empty by default
    std::optional<QVariant> initialLeftFile;
    std::optional<QVariant> initialRightFile;
    QString title = QStringLiteral("文件对比");
    std::optional<QVariant> theme;
    bool enableKeyboardShortcuts = true;
    bool showOriginalTextToggle = true;
    ThemeToggleAction onThemeToggle;        // empty when not given
};

struct WorkspaceErrorArgs {
    ApiError error;
    UserFolder userFolder;
};

// "/ai_agent": the extras' "title" when it is text, else the empty text.
QString agentTitleFromExtras(const QVariant& extra);
// "/ai_studio_detail": "studioId" required; "initialPanel" as a value, as a name (overview when
// no panel has it), else tasks when "showTasks" is true, else none.
ExtrasResult<StudioDetailArgs> studioDetailArgsFromExtras(const QVariant& extra);
// "/ai_studio_v2": "activeSegment" as text, else "studios"; the quick task open when
// "quickTaskTitle" or "quickTaskDescription" is text, a missing one as "". Extras that are not a
// map give the defaults.
StudioHomeArgs studioHomeArgsFromExtras(const QVariant& extra);
// "/ai_studio_v2/task_knowledge_detail": "taskId" required; "returnSource" as a value or a name,
// globalTaskManager otherwise.
ExtrasResult<TaskKnowledgeArgs> taskKnowledgeArgsFromExtras(const QVariant& extra);
// "/diff_comparison": every extra optional, with the defaults above.
DiffComparisonArgs diffComparisonArgsFromExtras(const QVariant& extra);
// "/planned_creation": the extras when they are a map, else none.
std::optional<QVariantMap> plannedCreationExtras(const QVariant& extra);
// "/WorkspaceErrorScreen": "error" (an ApiError) and "userFolder" (a UserFolder), both required.
ExtrasResult<WorkspaceErrorArgs> workspaceErrorArgsFromExtras(const QVariant& extra);
// A required extra of any type that is present ("hotData", "item").
ExtrasResult<QVariant> requiredExtra(const QString& path, const QVariant& extra, const QString& key);

// --- pages ---------------------------------------------------------------------------------

// The page makers the features hand in at start-up. An empty maker means the feature's page
// does not exist yet: its route shows a placeholder page.
struct RoutePages {
    using Page = std::function<QWidget*()>;
    Page splash;
    Page signIn;
    Page signUp;
    Page home;                                          // "/my"
    std::function<QWidget*(const QVariant& hotData)> hotListPage;
    // Asks the hot-list holder for the first page of the source before its page is built.
    std::function<void(const QVariant& hotData)> fetchHotListFirstPage;
    std::function<QWidget*(const QVariant& item)> hotItemDetailPage;
    Page platformData;
    Page accounts;
    Page publishing;                                    // "/creationII"
    Page virtualHumans;
    std::function<QWidget*(const StudioHomeArgs&)> studioHome;
    std::function<QWidget*(const StudioDetailArgs&)> studioDetail;
    std::function<QWidget*(const TaskKnowledgeArgs&)> taskKnowledge;
    Page market;
    std::function<QWidget*(const QString& title)> instantCreation;
    Page publishHistory;
    Page feedback;
    Page files;
    std::function<QWidget*(const DiffComparisonArgs&)> diffComparison;
    std::function<QWidget*(const std::optional<QVariantMap>&)> plannedCreation;
    std::function<QWidget*(const WorkspaceErrorArgs&)> workspaceError;
};
RoutePages& routePages();

// The page of a route for the given extras ("/" is the start page that redirects): the feature's page, a placeholder naming the route
// while the feature has none, or an error page (and an error log line) when a required extra is
// missing. Before the hot-list source page is built its first page is requested.
QWidget* buildRoutePage(const QString& path, const QVariant& extra);

struct RouteDefinition;
// The router's table: every route of routeTable() placed in the shell or outside it, its page
// built by buildRoutePage and brought in with its transition.
std::vector<RouteDefinition> appRouterConfig();

// The redirect of "/": "/my" when the back end answers a current user, none (stay on the
// splash screen) when it answers an error.
[[nodiscard]] QCoro::Task<std::optional<QString>> startPathRedirect();

} // namespace ltt
