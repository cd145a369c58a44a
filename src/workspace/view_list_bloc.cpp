/*
 * Keeps the list of workspace views in step with the back end and with the local document rows. An
 * event is dispatched to a handler, most of which post a request, wait, and then change the state
 * through update() with a function that looks views up again by id, because the list may have
 * changed during the wait. Handlers that touch the holder after a wait check a QPointer first,
 * since the holder can be destroyed meanwhile. Paging also shares m_loading and m_beforeId, which
 * keep one page from being requested twice.
 */
#include "workspace/view_list_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "workspace/app_database.h"
#include "workspace/document_dao.h"
#include "workspace/document_push.h"
#include "workspace/editor_document_json.h"
#include "workspace/user_database_registry.h"

#include <QPointer>

namespace ltt::workspace {

namespace {

// An absent text becomes JSON null, so the key is still sent.
Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json();
}

// The position holds only until the list next changes, so callers search again inside update()
// instead of keeping it across a wait.
std::optional<std::size_t> indexOf(const std::vector<ViewEntity>& views, const QString& id)
{
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i].id == id)
            return i;
    }
    return std::nullopt;
}

// The local row of a view the back end just made: its content re-encoded, or a blank page.
std::optional<DocumentEntity> rowOfNewView(const ViewEntity& view, bool useContent)
{
    QString doc;
    if (!useContent) {
        doc = EditorDocumentJson::blankDocumentText();
    } else {
        // Without content, or with content that cannot be normalised, there is no row, and
        // addViewFromServer then treats the new view as not added.
        if (!view.content)
            return std::nullopt;
        auto normalised = EditorDocumentJson::normalise(*view.content);
        if (!normalised)
            return std::nullopt;
        doc = *normalised;
    }
    return DocumentEntity {view.id, view.version, doc, view.name, 0};
}

} // namespace

ViewListBloc::ViewListBloc(UserWorkspace workspace, std::shared_ptr<UserDatabaseRegistry> registry, QObject* parent)
    : Bloc(ViewsState {}, parent), m_workspace(std::move(workspace)), m_registry(std::move(registry))
{
}

std::shared_ptr<UserDatabaseRegistry> ViewListBloc::registry() const
{
    return m_registry ? m_registry : service<UserDatabaseRegistry>();
}

// The flag is written on every view, so an id that is not in the list leaves nothing selected.
std::vector<ViewEntity> ViewListBloc::markSelectedView(std::vector<ViewEntity> views, const QString& id)
{
    for (ViewEntity& view : views)
        view.isSelected = view.id == id;
    return views;
}

void ViewListBloc::onEvent(const ViewsEvent& event)
{
    // The coroutines returned here are not awaited: each runs to its first wait and then continues
    // on its own. That is why the waiting handlers take their event by value; a reference to this
    // event could dangle after the wait. The last branch takes whatever kind is not named above
    // it, so a new kind of event needs its own branch.
    std::visit(
        [this](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, views_event::Initial> || std::is_same_v<Kind, views_event::LoadViews>)
                loadNextPage();
            else if constexpr (std::is_same_v<Kind, views_event::CreateView>)
                createView(kind);
            else if constexpr (std::is_same_v<Kind, views_event::CopyView>)
                copyView(kind);
            else if constexpr (std::is_same_v<Kind, views_event::DeleteView>)
                deleteView(kind);
            else if constexpr (std::is_same_v<Kind, views_event::RefreshView>)
                refreshView(kind);
            else if constexpr (std::is_same_v<Kind, views_event::UpdateView>)
                updateView(kind);
            else if constexpr (std::is_same_v<Kind, views_event::ClearAfterPublished>)
                clearAfterPublished(kind);
            else
                returnUnpublished(kind);
        },
        event);
}

QCoro::Task<> ViewListBloc::loadNextPage()
{
    // A second load with the same "before_id" would append the same page twice.
    if (m_loading || !state().hasMore) {
        Q_EMIT eventHandled();
        co_return;
    }
    // Raised before the first wait, so a load event that arrives while the request is out ends at
    // the check above.
    m_loading = true;
    QPointer<ViewListBloc> self(this);
    // before_id starts at 0 and afterwards is the id of the last view of the latest page read
    // without failure.
    const Json body {{"user_workspace_id", toStd(m_workspace.id)}, {"before_id", m_beforeId}, {"limit", kPageSize}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/user-workspace-views-paginate"), body);
    auto answer = co_await std::move(posting);
    if (!self)
        co_return;
    // Lowered before the documents are filled in. m_beforeId moves on below with no wait in
    // between, so a load that starts during the filling asks for the following page.
    m_loading = false;

    bool failed = !answer.ok();
    std::vector<ViewEntity> page;
    bool hasMore = false;
    if (!failed) {
        const Json& data = answer.value().data;
        const Json& list = jsonMember(data, "data");
        // A null list counts as an empty page; any other value that is not an array fails the
        // load.
        if (!list.is_array() && !list.is_null())
            failed = true;
        for (const Json& item : list.is_array() ? list : Json::array()) {
            auto view = ViewEntity::fromJson(item);
            // One unreadable record fails the whole page, so none of its views are shown and
            // m_beforeId stays where it was.
            if (!view.ok()) {
                failed = true;
                break;
            }
            page.push_back(std::move(view).value());
        }
        hasMore = jsonBool(data, "has_more", false);
        // A page with the ids 90, 88, 71 makes 71 the next before_id. An id that is not a number
        // cannot serve as one and fails the page.
        if (!failed && !page.empty()) {
            bool numeric = false;
            const qint64 last = page.back().id.toLongLong(&numeric);
            if (numeric)
                m_beforeId = last;
            else
                failed = true;
        }
    }
    // The documents are filled in before the page is published, so its views enter the list with
    // their text in one state change. The page lives in this coroutine, which waits for the
    // filling, so the reference passed stays valid.
    if (!failed && !page.empty()) {
        auto filling = fillMissingContent(page);
        co_await std::move(filling);
        if (!self)
            co_return;
    }
    if (failed) {
        if (!answer.ok())
            logDebug(QStringLiteral("ViewListBloc: loading views failed: ") + answer.error().message);
        // Clearing hasMore makes later load events end at the check at the top; the views already
        // loaded stay.
        update([](ViewsState& s) { s.hasMore = false; });
    } else {
        update([&](ViewsState& s) {
            s.views.insert(s.views.end(), page.begin(), page.end());
            s.hasMore = hasMore;
        });
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> ViewListBloc::fillMissingContent(std::vector<ViewEntity>& page)
{
    // The list's records come without their documents; the rows and cards show the start of the
    // text, so each view takes the document the editor would open: the local row unless the
    // back end's version is newer, else the view's own record.
    QPointer<ViewListBloc> self(this);
    auto databases = registry();
    auto opened = co_await databases->openUserDatabase();
    if (!self)
        co_return;
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < page.size(); ++i) {
        ViewEntity& view = page[i];
        if (opened.ok()) {
            auto selecting = opened.value()->documentDao().selectDocumentById(view.id);
            const auto row = co_await std::move(selecting);
            if (!self)
                co_return;
            // Versions are decimal text and are compared as numbers: as text "10" would come
            // before "9". On equal versions the local row wins. Text that is not a number counts
            // as 0.
            if (row.ok() && row.value() && row.value()->version.toLongLong() >= view.version.toLongLong()) {
                view.content = row.value()->doc;
                continue;
            }
        }
        // A view whose record already brought its content needs no request of its own.
        if (!view.content)
            unread.push_back(i);
    }
    // All requests are made before the first is awaited, so they need not wait for one another.
    // reads[r] belongs to page[unread[r]]: with unread holding 1 and 3, the second answer fills
    // page[3].
    std::vector<QCoro::Task<Result<ApiResponse>>> reads;
    for (const std::size_t i : unread)
        reads.push_back(apiClient().post(QStringLiteral("/api/v1/user-workspace-view"), Json {{"view_id", toStd(page[i].id)}}));
    for (std::size_t r = 0; r < reads.size(); ++r) {
        const auto answer = co_await std::move(reads[r]);
        if (!self)
            co_return;
        // A failed read leaves that view without content; it is still listed with its page.
        if (!answer.ok())
            continue;
        auto stored = ViewEntity::fromJson(answer.value().data);
        // The id is compared so that a record of another view never lends its text to this one.
        if (stored.ok() && stored.value().id == page[unread[r]].id)
            page[unread[r]].content = stored.value().content;
    }
}

QCoro::Task<> ViewListBloc::createView(views_event::CreateView event)
{
    co_await createViewAndWait(std::move(event));
}

// The outcome of addViewFromServer is passed on unchanged. createView runs the same steps and
// drops the result.
QCoro::Task<std::optional<ViewEntity>> ViewListBloc::createViewAndWait(views_event::CreateView event)
{
    if (isClosed())
        co_return std::nullopt;
    const Json body {{"user_workspace_id", toStd(m_workspace.id)},
                     {"view_type", optionalText(event.viewType)},
                     {"content", optionalText(event.content)},
                     {"title", toStd(event.title)}};
    // Whether the event has content decides the local row: with content the row takes the back
    // end's answer re-encoded, without it a blank page.
    auto adding = addViewFromServer(QStringLiteral("/api/v1/create-workspace-view"), body,
                                    event.content.has_value(), QStringLiteral("new"), event.select);
    auto added = co_await std::move(adding);
    co_return added;
}

QCoro::Task<> ViewListBloc::copyView(views_event::CopyView event)
{
    const Json body {{"view_id", toStd(event.viewID)}};
    // A copy always takes its document from the answer, so an answer without content adds nothing.
    auto copying = addViewFromServer(QStringLiteral("/api/v1/copy-workspace-view"), body, true, QStringLiteral("copied"));
    (void)co_await std::move(copying);
}

// The order is post, read the answer, store the row, then show the view, so a view appears in the
// list only after its row is stored. Any step that fails answers none and leaves the list alone;
// eventHandled still follows unless the holder has gone.
QCoro::Task<std::optional<ViewEntity>> ViewListBloc::addViewFromServer(QString path, Json body, bool hasContent,
                                                                       QString kind, bool select)
{
    QPointer<ViewListBloc> self(this);
    auto answer = co_await apiClient().post(path, body);
    if (!self)
        co_return std::nullopt;
    std::optional<ViewEntity> added;
    std::optional<DocumentEntity> row;
    if (answer.ok()) {
        auto view = ViewEntity::fromJson(answer.value().data);
        if (view.ok()) {
            added = std::move(view).value();
            row = rowOfNewView(*added, hasContent);
        }
    }
    if (added && row) {
        auto databases = registry();
        auto opened = co_await databases->openUserDatabase();
        if (!self)
            co_return std::nullopt;
        // Failing to open the database and failing to write the row end in one status, so both
        // take the same error path below.
        Status stored = opened.ok() ? Status(okStatus()) : Status(opened.error());
        if (opened.ok())
            stored = co_await opened.value()->documentDao().upsertDocument(*row);
        if (!self)
            co_return std::nullopt;
        if (stored.ok()) {
            // With select off, the new view is unmarked and the present selection stays. With it
            // on, marking happens on the list's entries, so the answered copy keeps the flag the
            // back end sent.
            update([&](ViewsState& s) {
                if (!select)
                    added->isSelected = false;
                s.views.insert(s.views.begin(), *added);
                if (select)
                    s.views = markSelectedView(std::move(s.views), added->id);
            });
        } else {
            logError(QStringLiteral("ViewListBloc: cannot store the %1 view ID:%2").arg(kind, added->id),
                     stored.error().message);
            added.reset();
        }
    } else {
        added.reset();
    }
    Q_EMIT eventHandled();
    co_return added;
}

// The back end is asked first; if it refuses, both the list and the local row stay as they are.
QCoro::Task<> ViewListBloc::deleteView(views_event::DeleteView event)
{
    QPointer<ViewListBloc> self(this);
    const Json body {{"view_id", toStd(event.viewEntity.id)}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/delete-workspace-view"), body);
    auto answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (answer.ok()) {
        co_await removeView(event.viewEntity);
        if (!self)
            co_return;
    }
    Q_EMIT eventHandled();
}

// The same removal as for a delete, but without a delete request to the back end.
QCoro::Task<> ViewListBloc::clearAfterPublished(views_event::ClearAfterPublished event)
{
    QPointer<ViewListBloc> self(this);
    co_await removeView(event.viewEntity);
    if (self)
        Q_EMIT eventHandled();
}

void ViewListBloc::returnUnpublished(const views_event::ReturnUnpublished& event)
{
    const ViewEntity& view = event.viewEntity;
    // A view that is already listed is left as it is, so returning it twice makes no duplicate.
    if (!indexOf(state().views, view.id)) {
        // Newest first, as the pages come: before the first loaded view that is older. One older
        // than every loaded view comes with a later page, unless there is none.
        bool numeric = false;
        const qint64 id = view.id.toLongLong(&numeric);
        std::optional<std::size_t> at;
        // With 90, 80, 60 loaded, id 70 goes to index 2, before 60. Id 50 finds no place here: it
        // is appended at index 3 if there are no more pages, and otherwise left for a later page.
        for (std::size_t i = 0; numeric && i < state().views.size() && !at; ++i) {
            bool listedNumeric = false;
            const qint64 listed = state().views[i].id.toLongLong(&listedNumeric);
            if (listedNumeric && listed < id)
                at = i;
        }
        // An id that is not a number cannot be ordered and goes to the front.
        if (!numeric)
            at = 0;
        if (!at && !state().hasMore)
            at = state().views.size();
        if (at) {
            update([&](ViewsState& s) {
                ViewEntity returned = view;
                // The returned view is selected only when it is the sole one; otherwise the
                // present selection stays.
                returned.isSelected = s.views.empty();
                s.views.insert(s.views.begin() + std::ptrdiff_t(std::min(*at, s.views.size())), std::move(returned));
            });
        }
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> ViewListBloc::removeView(ViewEntity view)
{
    QPointer<ViewListBloc> self(this);
    const auto index = indexOf(state().views, view.id);
    // For a view that is not listed the local row is not touched either.
    if (!index)
        co_return;
    update([&](ViewsState& s) {
        const auto at = indexOf(s.views, view.id);
        if (!at)
            return;
        // Worked out before the erase, which moves the elements that the pointer may refer to.
        const ViewEntity* selected = s.selectedView();
        const bool wasSelected = selected && selected->id == view.id;
        s.views.erase(s.views.begin() + std::ptrdiff_t(*at));
        // The view before the removed one takes over the selection, or the new first one if the
        // first was removed: from A, B, C, removing a selected B selects A, and removing a
        // selected A selects B.
        if (wasSelected && !s.views.empty()) {
            // Named before the list is moved: the arguments' order of evaluation is unspecified.
            const QString nextId = s.views[*at == 0 ? 0 : *at - 1].id;
            s.views = markSelectedView(std::move(s.views), nextId);
        }
    });

    // After this call only local variables are used, so the row's removal runs to its end even if
    // the holder is destroyed during a wait.
    auto databases = registry();
    auto opened = co_await databases->openUserDatabase();
    if (!opened.ok()) {
        logError(QStringLiteral("ViewListBloc: cannot remove the local row of ID:%1").arg(view.id), opened.error().message);
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = opened.value();
    auto row = co_await database->documentDao().selectDocumentById(view.id);
    if (!row.ok() || !row.value())
        co_return;
    if (row.value()->syncRemote == 1) {
        // The view leaves the list, but edits not yet sent stay for the push: deleting or
        // publishing a view must not lose what the user typed.
        logInfo(QStringLiteral("ViewListBloc: keeping unsent row ID:%1,Version:%2").arg(view.id, row.value()->version));
        co_return;
    }
    const Status removed = co_await database->documentDao().deleteDocument(*row.value());
    if (!removed.ok())
        logError(QStringLiteral("ViewListBloc: cannot remove the local row of ID:%1").arg(view.id), removed.error().message);
}

QCoro::Task<> ViewListBloc::refreshView(views_event::RefreshView event)
{
    QPointer<ViewListBloc> self(this);
    // Local edits reach the back end before the view is read back from it.
    const Status pushed = co_await syncLocalDocumentsToServer(m_registry);
    if (!self)
        co_return;
    // A failed push is only logged, and the view is still read back.
    if (!pushed.ok())
        logDebug(QStringLiteral("Error during sync: ") + pushed.error().message);
    const Json body {{"view_id", toStd(event.viewEntity.id)}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/user-workspace-view"), body);
    auto answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (answer.ok()) {
        auto view = ViewEntity::fromJson(answer.value().data);
        // Checked before the update so that a view removed during the waits causes no state
        // change; it is not put back.
        if (view.ok() && indexOf(state().views, event.viewEntity.id)) {
            ViewEntity fresh = std::move(view).value();
            // The application keeps the selection, so the flag is carried over from the event's
            // view in place of the back end's answer.
            fresh.isSelected = event.viewEntity.isSelected;
            update([&](ViewsState& s) {
                if (const auto at = indexOf(s.views, event.viewEntity.id))
                    s.views[*at] = fresh;
            });
            logDebug(QStringLiteral("【ViewListBloc->_refreshView】"));
        }
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> ViewListBloc::updateView(views_event::UpdateView event)
{
    QPointer<ViewListBloc> self(this);
    // Refers to this coroutine's own copy of the event, so it stays valid across the waits.
    const ViewEntity& target = event.viewEntity;
    if (event.data.empty()) {
        Q_EMIT eventHandled();
        co_return;
    }
    // The key's presence is enough: its value is not read, and other keys in the same event are
    // not handled.
    if (event.data.contains(QStringLiteral("isSelected"))) {
        update([&](ViewsState& s) { s.views = markSelectedView(std::move(s.views), target.id); });
        Q_EMIT eventHandled();
        co_return;
    }
    std::optional<ViewEntity> renamedCopy;
    if (const auto name = event.data.find(QStringLiteral("name")); name != event.data.end()) {
        const QString* newName = std::get_if<QString>(&name->second);
        if (newName) {
            const Json body {{"view_id", toStd(target.id)}, {"name", toStd(*newName)}};
            auto posting = apiClient().post(QStringLiteral("/api/v1/update-workspace-view"), body);
            auto answer = co_await std::move(posting);
            if (!self)
                co_return;
            // The name changes in the list only once the back end has accepted it; a refused
            // rename is logged and the old name stays.
            if (answer.ok()) {
                if (!indexOf(state().views, target.id)) {
                    Q_EMIT eventHandled();
                    co_return;
                }
                update([&](ViewsState& s) {
                    if (const auto at = indexOf(s.views, target.id))
                        s.views[*at].name = *newName;
                });
            } else {
                logDebug(QStringLiteral("ViewListBloc: rename of ID:%1 failed: %2").arg(target.id, answer.error().message));
            }
        }
    }
    // Nothing is sent for a document: the row's version and text are copied into the listed view,
    // so the list shows what the row holds.
    if (const auto document = event.data.find(QStringLiteral("document")); document != event.data.end()) {
        if (const DocumentEntity* row = std::get_if<DocumentEntity>(&document->second)) {
            update([&](ViewsState& s) {
                if (const auto at = indexOf(s.views, target.id)) {
                    s.views[*at].version = row->version;
                    s.views[*at].content = row->doc;
                }
            });
        }
    }
    Q_EMIT eventHandled();
}

} // namespace ltt::workspace

#include "moc_view_list_bloc.cpp"
