/*
 * Lists the application's paths in one static table and turns a path with its loosely typed extra
 * into a page widget. appRouterConfig() wraps each table row in a factory that calls
 * buildRoutePage(), which reads the extras a page takes and passes them to the maker held in
 * routePages(). Readers with a required extra answer a variant whose error side becomes a logged
 * error page; the others fall back to defaults. Makers are looked up at each build, so one handed
 * in late still counts the next time its route is built. A new path needs both a table row and a
 * branch in buildRoutePage().
 */
#include "shell/route_table.h"

#include "core/logging.h"
#include "core/user_session.h"
#include "shell/page_transition.h"
#include "shell/placeholder_page.h"
#include "shell/router.h"
#include "shell/start_redirect_page.h"

#include <QWidget>

namespace ltt {

namespace {

// Matches the stored type exactly and converts nothing: neither the text "true" nor the int 1
// holds a bool. The readers below rely on this to tell a wrongly typed extra from a usable one.
template <typename T>
bool holds(const QVariant& value)
{
    return value.isValid() && value.metaType() == QMetaType::fromType<T>();
}

// Missing extras count as an empty map; extras of another kind hold nothing either.
QVariantMap extrasMap(const QVariant& extra)
{
    return holds<QVariantMap>(extra) ? extra.toMap() : QVariantMap {};
}

// Gives the text under the key only when it is stored as a QString. Empty text counts as present,
// so none means a missing key or another type, not "".
std::optional<QString> textExtra(const QVariantMap& extras, const QString& key)
{
    const QVariant value = extras.value(key);
    if (holds<QString>(value))
        return value.toString();
    return std::nullopt;
}

// A stored false comes back as a set optional, so callers decide with value_or() what an absent or
// wrongly typed flag means.
std::optional<bool> boolExtra(const QVariantMap& extras, const QString& key)
{
    const QVariant value = extras.value(key);
    if (holds<bool>(value))
        return value.toBool();
    return std::nullopt;
}

// Accepts any type but treats a null value like a missing key, so a map may carry a null entry for
// an extra that is not given.
std::optional<QVariant> anyExtra(const QVariantMap& extras, const QString& key)
{
    const QVariant value = extras.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value;
}

// The maker is tested first because calling an empty std::function throws.
template <typename T>
QWidget* orPlaceholder(const QString& path, const std::function<QWidget*(const T&)>& make, const T& args)
{
    return make ? make(args) : new PlaceholderPage(path);
}

QWidget* orPlaceholder(const QString& path, const RoutePages::Page& make)
{
    return make ? make() : new PlaceholderPage(path);
}

// The error side is tested before the maker, so a route whose required extra is missing shows the
// error page even while no feature has handed in its page. After that test std::get cannot throw,
// since the variant has only these two alternatives.
template <typename T>
QWidget* withArgs(const QString& path, const ExtrasResult<T>& args, const std::function<QWidget*(const T&)>& make)
{
    if (const auto* error = std::get_if<RouteExtrasError>(&args)) {
        logError(QStringLiteral("【路由】页面无法打开：%1").arg(error->message()));
        return PlaceholderPage::forError(path, error->message());
    }
    return orPlaceholder(path, make, std::get<T>(args));
}

} // namespace

TransitionTiming transitionTiming(PageTransition transition)
{
    switch (transition) {
    case PageTransition::fade: return {700, 300};
    case PageTransition::immediate: return {0, 300};
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumeration a defined result.
    case PageTransition::standard: break;
    }
    return {0, 0};
}

const std::vector<RouteInfo>& routeTable()
{
    using T = PageTransition;
    // Built on the first call and constant afterwards, so the pointers handed out by findRoute()
    // and findRouteByName() stay valid while the program runs.
    static const std::vector<RouteInfo> table = {
        {"/", {}, T::standard, false, {}},
        {"/SignInScreen", {}, T::fade, false, {}},
        {"/SignUpScreen", {}, T::fade, false, {}},
        {"/my", "my", T::immediate, true, {}},
        {"/my/paginated_list", "my_paginated_list", T::immediate, true, "/my"},
        {"/my/hot_detail", "my_hot_detail", T::immediate, true, "/my"},
        {"/data", "data", T::fade, true, {}},
        {"/platform", "platform", T::fade, true, {}},
        {"/creationII", "creationII", T::fade, true, {}},
        {"/ai_virtual_human", "ai_virtual_human", T::fade, true, {}},
        {"/ai_studio_v2", "ai_studio", T::fade, true, {}},
        {"/ai_studio_detail", "ai_studio_detail", T::fade, true, {}},
        {"/ai_studio_v2/task_knowledge_detail", "ai_studio_task_knowledge_detail", T::fade, true, {}},
        {"/ai_market", "ai_market", T::fade, true, {}},
        {"/ai_agent", "ai_agent", T::fade, true, {}},
        {"/history", "history", T::fade, true, {}},
        {"/feedback", "feedback", T::fade, true, {}},
        {"/files", "files", T::fade, true, {}},
        {"/diff_comparison", "diff_comparison", T::fade, true, {}},
        {"/planned_creation", "planned_creation", T::fade, true, {}},
        {"/WorkspaceErrorScreen", {}, T::fade, false, {}},
    };
    return table;
}

// Compares the whole path, case included: "/my" does not match the row "/my/hot_detail", and
// "/signinscreen" finds nothing.
const RouteInfo* findRoute(const QString& path)
{
    for (const RouteInfo& route : routeTable()) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

const RouteInfo* findRouteByName(const QString& name)
{
    // Unnamed routes store an empty name, so without this check an empty search would return "/",
    // the first row.
    if (name.isEmpty())
        return nullptr;
    for (const RouteInfo& route : routeTable()) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

QString RouteExtrasError::message() const
{
    // The two-argument arg() fills both markers in one pass, so a marker inside the path itself
    // would not be replaced. A missing studioId reads "/ai_studio_detail 缺少参数 studioId".
    return QStringLiteral("%1 缺少参数 %2").arg(path, extra);
}

QString agentTitleFromExtras(const QVariant& extra)
{
    return textExtra(extrasMap(extra), QStringLiteral("title")).value_or(QString());
}

ExtrasResult<StudioDetailArgs> studioDetailArgsFromExtras(const QVariant& extra)
{
    const QVariantMap extras = extrasMap(extra);
    const auto studioId = textExtra(extras, QStringLiteral("studioId"));
    if (!studioId)
        return RouteExtrasError {QStringLiteral("/ai_studio_detail"), QStringLiteral("studioId")};
    StudioDetailArgs args {*studioId, std::nullopt};
    const QVariant panel = extras.value(QStringLiteral("initialPanel"));
    // The first matching kind wins, and "showTasks" is read only when "initialPanel" is neither a
    // panel nor text. So "members" opens members, an unknown name such as "foo" opens overview
    // even with "showTasks" true, and a number there leaves the choice to "showTasks".
    if (holds<WorkspacePanel>(panel))
        args.initialPanel = panel.value<WorkspacePanel>();
    else if (holds<QString>(panel))
        args.initialPanel = enumFromName<WorkspacePanel>(panel.toString()).value_or(WorkspacePanel::overview);
    else if (boolExtra(extras, QStringLiteral("showTasks")).value_or(false))
        args.initialPanel = WorkspacePanel::tasks;
    return args;
}

StudioHomeArgs studioHomeArgsFromExtras(const QVariant& extra)
{
    const QVariantMap extras = extrasMap(extra);
    StudioHomeArgs args;
    if (const auto segment = textExtra(extras, QStringLiteral("activeSegment")))
        args.activeSegment = *segment;
    const auto title = textExtra(extras, QStringLiteral("quickTaskTitle"));
    const auto description = textExtra(extras, QStringLiteral("quickTaskDescription"));
    // Tests presence, not content: a title of "" alone opens the quick creation with both fields
    // blank.
    args.quickTaskOpen = title || description;
    args.quickTaskTitle = title.value_or(QString());
    args.quickTaskDescription = description.value_or(QString());
    return args;
}

ExtrasResult<TaskKnowledgeArgs> taskKnowledgeArgsFromExtras(const QVariant& extra)
{
    const QVariantMap extras = extrasMap(extra);
    const auto taskId = textExtra(extras, QStringLiteral("taskId"));
    if (!taskId)
        return RouteExtrasError {QStringLiteral("/ai_studio_v2/task_knowledge_detail"), QStringLiteral("taskId")};
    TaskKnowledgeArgs args;
    args.taskId = *taskId;
    // The optional fields keep "not given" apart from empty text, unlike the quick task fields of
    // StudioHomeArgs.
    args.taskTitle = textExtra(extras, QStringLiteral("taskTitle"));
    args.studioId = textExtra(extras, QStringLiteral("studioId"));
    const QVariant source = extras.value(QStringLiteral("returnSource"));
    // An unknown name and an extra of another type both end at globalTaskManager, the first
    // through value_or() and the second through the member's default.
    if (holds<TaskDetailReturnSource>(source))
        args.returnSource = source.value<TaskDetailReturnSource>();
    else if (holds<QString>(source))
        args.returnSource = enumFromName<TaskDetailReturnSource>(source.toString())
                                .value_or(TaskDetailReturnSource::globalTaskManager);
    return args;
}

DiffComparisonArgs diffComparisonArgsFromExtras(const QVariant& extra)
{
    const QVariantMap extras = extrasMap(extra);
    DiffComparisonArgs args;
    // Only a QVariantList is taken; a QStringList is another type and leaves the list empty.
    if (const QVariant files = extras.value(QStringLiteral("files")); holds<QVariantList>(files))
        args.files = files.toList();
    args.initialLeftFile = anyExtra(extras, QStringLiteral("initialLeftFile"));
    args.initialRightFile = anyExtra(extras, QStringLiteral("initialRightFile"));
    if (const auto title = textExtra(extras, QStringLiteral("title")))
        args.title = *title;
    args.theme = anyExtra(extras, QStringLiteral("theme"));
    args.enableKeyboardShortcuts = boolExtra(extras, QStringLiteral("enableKeyboardShortcuts")).value_or(true);
    args.showOriginalTextToggle = boolExtra(extras, QStringLiteral("showOriginalTextToggle")).value_or(true);
    // The callable must be stored as a ThemeToggleAction. A bare lambda put into the variant has
    // its own type and is passed over, which leaves the action empty, so test it before calling.
    if (const QVariant toggle = extras.value(QStringLiteral("onThemeToggle")); holds<ThemeToggleAction>(toggle))
        args.onThemeToggle = toggle.value<ThemeToggleAction>();
    return args;
}

// Does not go through extrasMap(), which would turn a missing extra into an empty map. Here an
// empty map gives a set optional and no extra gives none, so the page can tell the two apart.
std::optional<QVariantMap> plannedCreationExtras(const QVariant& extra)
{
    if (holds<QVariantMap>(extra))
        return extra.toMap();
    return std::nullopt;
}

ExtrasResult<WorkspaceErrorArgs> workspaceErrorArgsFromExtras(const QVariant& extra)
{
    const QString path = QStringLiteral("/WorkspaceErrorScreen");
    const QVariantMap extras = extrasMap(extra);
    // The extras are checked in order, so when both are missing the message names only "error".
    const QVariant error = extras.value(QStringLiteral("error"));
    if (!holds<ApiError>(error))
        return RouteExtrasError {path, QStringLiteral("error")};
    const QVariant folder = extras.value(QStringLiteral("userFolder"));
    if (!holds<UserFolder>(folder))
        return RouteExtrasError {path, QStringLiteral("userFolder")};
    return WorkspaceErrorArgs {error.value<ApiError>(), folder.value<UserFolder>()};
}

// The path only names the route in the error. A null entry under the key counts as missing.
ExtrasResult<QVariant> requiredExtra(const QString& path, const QVariant& extra, const QString& key)
{
    if (auto value = anyExtra(extrasMap(extra), key))
        return *value;
    return RouteExtrasError {path, key};
}

RoutePages& routePages()
{
    // One shared, mutable set created on first use: features fill it through the returned
    // reference, and buildRoutePage() reads the same object.
    static RoutePages pages;
    return pages;
}

// Compares exact paths one after another; a branch pairs a maker with the reader of its extras, if
// it takes any. No parent is set here: the router puts the finished page into an outlet and
// deletes it when another replaces it.
QWidget* buildRoutePage(const QString& path, const QVariant& extra)
{
    const RoutePages& pages = routePages();
    if (path == QLatin1String("/"))
        return new StartRedirectPage;
    if (path == QLatin1String("/SignInScreen"))
        return orPlaceholder(path, pages.signIn);
    if (path == QLatin1String("/SignUpScreen"))
        return orPlaceholder(path, pages.signUp);
    if (path == QLatin1String("/my"))
        return orPlaceholder(path, pages.home);
    if (path == QLatin1String("/my/paginated_list")) {
        // The extra is read once, so the request and the page get the same value. The request goes
        // out only when the extra is present and a fetcher was handed in; with the extra missing,
        // withArgs() shows the error page and nothing is requested.
        const auto hotData = requiredExtra(path, extra, QStringLiteral("hotData"));
        if (const QVariant* data = std::get_if<QVariant>(&hotData); data && pages.fetchHotListFirstPage)
            pages.fetchHotListFirstPage(*data);
        return withArgs(path, hotData, pages.hotListPage);
    }
    if (path == QLatin1String("/my/hot_detail"))
        return withArgs(path, requiredExtra(path, extra, QStringLiteral("item")), pages.hotItemDetailPage);
    if (path == QLatin1String("/data"))
        return orPlaceholder(path, pages.platformData);
    if (path == QLatin1String("/platform"))
        return orPlaceholder(path, pages.accounts);
    if (path == QLatin1String("/creationII"))
        return orPlaceholder(path, pages.publishing);
    if (path == QLatin1String("/ai_virtual_human"))
        return orPlaceholder(path, pages.virtualHumans);
    if (path == QLatin1String("/ai_studio_v2"))
        return orPlaceholder(path, pages.studioHome, studioHomeArgsFromExtras(extra));
    if (path == QLatin1String("/ai_studio_detail"))
        return withArgs(path, studioDetailArgsFromExtras(extra), pages.studioDetail);
    if (path == QLatin1String("/ai_studio_v2/task_knowledge_detail"))
        return withArgs(path, taskKnowledgeArgsFromExtras(extra), pages.taskKnowledge);
    if (path == QLatin1String("/ai_market"))
        return orPlaceholder(path, pages.market);
    if (path == QLatin1String("/ai_agent"))
        return orPlaceholder(path, pages.instantCreation, agentTitleFromExtras(extra));
    if (path == QLatin1String("/history"))
        return orPlaceholder(path, pages.publishHistory);
    if (path == QLatin1String("/feedback"))
        return orPlaceholder(path, pages.feedback);
    if (path == QLatin1String("/files"))
        return orPlaceholder(path, pages.files);
    if (path == QLatin1String("/diff_comparison"))
        return orPlaceholder(path, pages.diffComparison, diffComparisonArgsFromExtras(extra));
    if (path == QLatin1String("/planned_creation"))
        return orPlaceholder(path, pages.plannedCreation, plannedCreationExtras(extra));
    if (path == QLatin1String("/WorkspaceErrorScreen"))
        return withArgs(path, workspaceErrorArgsFromExtras(extra), pages.workspaceError);
    // Reached by a path without a branch above, even if it has a row in the table.
    logError(QStringLiteral("【路由】未知的页面路径：%1").arg(path));
    return PlaceholderPage::forError(path, QStringLiteral("未知的页面路径"));
}

std::vector<RouteDefinition> appRouterConfig()
{
    std::vector<RouteDefinition> routes;
    for (const RouteInfo& info : routeTable()) {
        RouteDefinition route;
        route.path = info.path;
        route.name = info.name;
        route.placement = info.inShell ? RoutePlacement::shell : RoutePlacement::outside;
        // The lambda owns copies of the path and the transition and runs when the router opens the
        // route, so setting up the table builds no page.
        route.build = [path = info.path, transition = info.transition](const RouteExtra& extra) {
            return withPageTransition(buildRoutePage(path, extra), transition);
        };
        routes.push_back(std::move(route));
    }
    return routes;
}

QCoro::Task<std::optional<QString>> startPathRedirect()
{
    // The service and the task are locals of the coroutine, so they stay alive in its frame while
    // it is suspended at co_await.
    const AuthService auth {};
    auto fetching = auth.fetchCurrentUser();
    const Result<UserProfile> user = co_await std::move(fetching);
    // The kind of error is not looked at: a result that is not ok gives none, whatever the cause.
    if (user.ok())
        co_return QStringLiteral("/my");
    co_return std::nullopt;
}

} // namespace ltt
