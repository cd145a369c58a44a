/*
 * Keeps the state of the resource grid: the loaded records, a cache per category, the selection
 * and the paging flags. onEvent picks a handler for each event; selection changes finish at once,
 * while the others are coroutines that post a request, read the answer into a Page and publish it
 * through update. A successful delete does not edit the list but queues Initial, which loads it
 * again. Handlers end with handled(), except when the bloc was destroyed during a request.
 * isLoading is shared by search and loadMore and holds back further paging.
 */
#include "workspace/user_resource_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/user_session.h"

#include <QPointer>

#include <algorithm>

namespace ltt::workspace {

namespace {

const QString kListPath = QStringLiteral("/api/v1/get-resource");
const QString kDeletePath = QStringLiteral("/api/v1/delete-resource");

struct Page {
    UserResourceList records;
    bool hasMore = false;
};

// The records and the more-pages flag of a list answer ("has_more" absent or null: false).
Result<Page> readPage(const ApiResponse& response)
{
    Result<UserResourceList> records = userResourcesFromJson(jsonMember(response.data, "data"));
    if (!records.ok())
        return records.error();
    return Page {std::move(records).value(), jsonBool(response.data, "has_more", false)};
}

// beforeId is the paging position: 0 asks for the first page, and the id of the last loaded record
// asks for what follows it.
Json listBody(qint64 beforeId, const QString& category, const QString& query)
{
    return Json {{"before_id", beforeId}, {"file_type", toStd(category)}, {"query", toStd(query)}};
}

// A search sends its text as "file_name", unlike the list body, which sends it as "query". It
// starts at the first page.
Json searchBody(const QString& category, const QString& text)
{
    return Json {{"before_id", 0}, {"file_type", toStd(category)}, {"file_name", toStd(text)}};
}

Json deleteBody(const Json& ids)
{
    return Json {{"ids", ids}};
}

// The whole text must be a number that fits 64 bits: "42" gives 42, while "4x" and an empty text
// give none.
std::optional<qint64> integerId(const QString& id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

bool UserResourceState::isSelected(const UserResourcePtr& resource) const
{
    // Compares pointers and not contents, so a record with the same id from a later load does not
    // count as selected.
    return std::find(selectedResources.begin(), selectedResources.end(), resource) != selectedResources.end();
}

bool UserResourceState::hasMore() const
{
    // A category with no entry yet counts as having no more pages.
    const auto it = hasMoreMap.find(currentCategory);
    return it != hasMoreMap.end() && it->second;
}

UserResourceBloc::UserResourceBloc(QObject* parent) : UserResourceBloc(UserResourceState {}, parent) {}

UserResourceBloc::UserResourceBloc(UserResourceState initial, QObject* parent)
    : Bloc(std::move(initial), parent)
{
}

void UserResourceBloc::handled()
{
    Q_EMIT eventHandled();
}

void UserResourceBloc::onEvent(const UserResourceEvent& event)
{
    namespace e = user_resource_event;
    // The tasks returned by the coroutine handlers are not awaited, so this call returns at their
    // first suspension. The state may therefore change between a request and its answer.
    std::visit(
        [this](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, e::Initial>) {
                reload();
            } else if constexpr (std::is_same_v<K, e::UpdateUserInfo>) {
                updateUserInfo();
            } else if constexpr (std::is_same_v<K, e::SelectResource>) {
                selectResource(kind);
            } else if constexpr (std::is_same_v<K, e::SelectAllResource>) {
                selectAll();
            } else if constexpr (std::is_same_v<K, e::SwitchCategory>) {
                switchCategory(kind.category);
            } else if constexpr (std::is_same_v<K, e::Delete>) {
                deleteResources(kind.resources);
            } else if constexpr (std::is_same_v<K, e::LoadMore>) {
                loadMore();
            } else if constexpr (std::is_same_v<K, e::Search>) {
                search(kind.query);
            }
        },
        event);
}

QCoro::Task<> UserResourceBloc::reload()
{
    // The bloc can be deleted while the request is out. Members may be touched again only after
    // this pointer has been checked, and the same holds in each coroutine below.
    QPointer<UserResourceBloc> self(this);
    const QString category = state().currentCategory;
    const Result<ApiResponse> answer = co_await apiClient().post(kListPath, listBody(0, category, state().query));
    if (!self)
        co_return;
    if (answer.ok()) {
        const Result<Page> page = readPage(answer.value());
        if (!page.ok()) {
            logError(QStringLiteral("初始化UserResource失败"), page.error().message);
        } else {
            // The user's profile is fetched again only once the list has been read.
            add(user_resource_event::UpdateUserInfo {});
            update([&](UserResourceState& s) {
                s.resources = page->records;
                // Replaces the whole cache, not just one entry: with "image" and "pdf" cached and
                // "image" current, only "image" remains and "pdf" is requested anew on the next
                // switch.
                s.cache = {{s.currentCategory, page->records}};
                s.hasMoreMap[s.currentCategory] = page->hasMore;
                s.selectedResources.clear();
            });
        }
    } else if (answer.error().isTransportFailure()) {
        logError(QStringLiteral("初始化UserResource失败"), answer.error().message);
    }
    handled();
}

QCoro::Task<> UserResourceBloc::updateUserInfo()
{
    QPointer<UserResourceBloc> self(this);
    const AuthService auth {};
    auto fetching = auth.fetchCurrentUser();
    const Result<UserProfile> user = co_await std::move(fetching);
    if (!self)
        co_return;
    // If the fetch fails, the previous userInfo stays in the state.
    if (user.ok()) {
        auto profile = std::make_shared<const UserProfile>(user.value());
        update([&](UserResourceState& s) { s.userInfo = profile; });
    }
    handled();
}

void UserResourceBloc::selectResource(const user_resource_event::SelectResource& event)
{
    // An event without a record changes nothing, but it still has to report that it was handled.
    if (!event.resource) {
        handled();
        return;
    }
    // Works on a copy and publishes it in one update. With {A, B} selected, a multi-selection
    // click on A leaves {B} and one on C gives {A, B, C}, while a plain click on A clears all and
    // one on C leaves {C}.
    UserResourceList selection = state().selectedResources;
    const auto found = std::find(selection.begin(), selection.end(), event.resource);
    if (event.isMultiSelection) {
        if (found != selection.end())
            selection.erase(found);
        else
            selection.push_back(event.resource);
    } else if (found != selection.end()) {
        // A plain click on any selected record clears the whole selection.
        selection.clear();
    } else {
        selection = {event.resource};
    }
    update([&](UserResourceState& s) { s.selectedResources = std::move(selection); });
    handled();
}

void UserResourceBloc::selectAll()
{
    // Covers only the records loaded so far, not pages still on the server.
    update([](UserResourceState& s) { s.selectedResources = s.resources; });
    handled();
}

// The category is taken by value because the coroutine can outlive the event it came from.
QCoro::Task<> UserResourceBloc::switchCategory(QString category)
{
    QPointer<UserResourceBloc> self(this);
    // A cached category is shown without a request, including the pages loadMore has added to it.
    if (const auto cached = state().cache.find(category); cached != state().cache.end()) {
        // Copied before the update, because the iterator points into the state that the update
        // changes.
        const UserResourceList records = cached->second;
        update([&](UserResourceState& s) {
            s.currentCategory = category;
            s.resources = records;
            s.hasMoreMap[category] = s.hasMoreMap.count(category) ? s.hasMoreMap[category] : false;
            s.selectedResources.clear();
        });
        handled();
        co_return;
    }
    const Result<ApiResponse> answer = co_await apiClient().post(kListPath, listBody(0, category, state().query));
    if (!self)
        co_return;
    if (answer.ok()) {
        const Result<Page> page = readPage(answer.value());
        if (page.ok()) {
            // The current category changes only together with its records, so the old category and
            // list stay in place until the new page has been read.
            update([&](UserResourceState& s) {
                s.currentCategory = category;
                s.resources = page->records;
                s.cache[category] = page->records;
                s.hasMoreMap[category] = page->hasMore;
                s.selectedResources.clear();
            });
        } else {
            logDebug(QStringLiteral("UserResourceBloc: the list of %1 does not read: %2").arg(category, page.error().message));
        }
    }
    handled();
}

QCoro::Task<> UserResourceBloc::deleteResources(UserResourceList resources)
{
    QPointer<UserResourceBloc> self(this);
    // Starting from an explicit array makes an empty list go out as [] and not as null. The ids
    // are sent as text, and the pointers in the list must not be null.
    Json ids = Json::array();
    for (const UserResourcePtr& resource : resources)
        ids.push_back(toStd(resource->id));
    const Result<ApiResponse> answer = co_await apiClient().post(kDeletePath, deleteBody(ids));
    if (!self)
        co_return;
    if (answer.ok()) {
        // The deleted records stay in the list until this reload brings a new one, which also
        // clears the selection and the cached categories.
        add(user_resource_event::Initial {});
    } else {
        if (answer.error().isTransportFailure())
            logError(QStringLiteral("处理删除资源事件时出错"), answer.error().message);
        else
            logError(QStringLiteral("删除资源失败"), answer.error().message);
        Q_EMIT deleteFailed(answer.error().message);
    }
    handled();
}

QCoro::Task<> UserResourceBloc::loadMore()
{
    QPointer<UserResourceBloc> self(this);
    // Lets only one page load run at a time and also refuses while a search is under way. With no
    // records there is no last id to continue from.
    if (state().isLoading || state().resources.empty()) {
        handled();
        co_return;
    }
    update([](UserResourceState& s) { s.isLoading = true; });
    // The last record marks where the next page begins: if its id is "41", the request carries
    // before_id 41.
    const std::optional<qint64> beforeId = integerId(state().resources.back()->id);
    if (!beforeId) {
        logError(QStringLiteral("加载更多 UserResource 失败"),
                 QStringLiteral("the id \"%1\" is not an integer").arg(state().resources.back()->id));
        update([](UserResourceState& s) { s.isLoading = false; });
        handled();
        co_return;
    }
    const Result<ApiResponse> answer
        = co_await apiClient().post(kListPath, listBody(*beforeId, state().currentCategory, state().query));
    if (!self)
        co_return;
    // Joins a failed request and an unreadable answer into one result, so the code below has a
    // single failure path.
    const Result<Page> page = answer.ok() ? readPage(answer.value()) : Result<Page>(answer.error());
    if (page.ok()) {
        update([&](UserResourceState& s) {
            // The records already loaded keep their pointers, so the selection stays valid as the
            // list grows. The grown list is cached as a whole, so coming back to this category
            // shows all pages loaded so far.
            s.resources.insert(s.resources.end(), page->records.begin(), page->records.end());
            s.cache[s.currentCategory] = s.resources;
            s.hasMoreMap[s.currentCategory] = page->hasMore;
            s.isLoading = false;
        });
    } else {
        // answer.ok() in this branch means that the request worked but its page could not be read.
        // Errors that are neither that nor a transport failure are not logged.
        if (answer.ok() || answer.error().isTransportFailure())
            logError(QStringLiteral("加载更多 UserResource 失败"), page.error().message);
        // Without this reset, the check at the top would refuse each later attempt to load more.
        update([](UserResourceState& s) { s.isLoading = false; });
    }
    handled();
}

QCoro::Task<> UserResourceBloc::search(QString query)
{
    QPointer<UserResourceBloc> self(this);
    // The query is stored before the request goes out, so paging and reloading afterwards send the
    // same text. isLoading keeps loadMore from appending to a list that is about to be replaced.
    update([&](UserResourceState& s) {
        s.query = query;
        s.isLoading = true;
    });
    const Result<ApiResponse> answer = co_await apiClient().post(kListPath, searchBody(state().currentCategory, query));
    if (!self)
        co_return;
    const Result<Page> page = answer.ok() ? readPage(answer.value()) : Result<Page>(answer.error());
    if (page.ok()) {
        // The hits replace the list and the cached entry of the current category. The selection is
        // cleared because its pointers belong to the previous records.
        update([&](UserResourceState& s) {
            s.resources = page->records;
            s.cache[s.currentCategory] = page->records;
            s.hasMoreMap[s.currentCategory] = page->hasMore;
            s.selectedResources.clear();
            s.isLoading = false;
        });
    } else {
        if (answer.ok() || answer.error().isTransportFailure())
            logError(QStringLiteral("搜索 UserResource 失败"), page.error().message);
        update([](UserResourceState& s) { s.isLoading = false; });
    }
    handled();
}

} // namespace ltt::workspace

#include "moc_user_resource_bloc.cpp"
