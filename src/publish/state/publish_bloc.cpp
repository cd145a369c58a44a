#include "publish/state/publish_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/translator.h"
#include "models/errors.h"
#include "publish/state/pending_post_loading.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/publish_run.h"
#include "publish/state/validation_notice.h"
#include "workspace/document_push.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <iterator>

namespace ltt::publish {

namespace {

const QString kViewDataFailed = QStringLiteral("刷新视图数据失败");

qint64 storedIndex(const PublishIIState& state, const QString& platform)
{
    const auto it = state.openIndexPerPlatform.find(platform);
    return it == state.openIndexPerPlatform.end() ? 0 : it->second;
}

// The first tab of `order` that has pending posts, or "".
QString firstPlatformWithDrafts(const PublishIIState& state, const QStringList& order)
{
    for (const QString& key : order) {
        if (!draftsOfPlatform(state, key).empty())
            return key;
    }
    return {};
}

// The seven maps of a reload replace those of the state as it is now, whatever else changed
// while the view data was on its way.
void takePendingPostMaps(PublishIIState& next, const PublishIIState& maps)
{
    next.zhihuViews = maps.zhihuViews;
    next.xhsViews = maps.xhsViews;
    next.toutiaoViews = maps.toutiaoViews;
    next.shipinhaoViews = maps.shipinhaoViews;
    next.douyinViews = maps.douyinViews;
    next.kuaishouViews = maps.kuaishouViews;
    next.bjhViews = maps.bjhViews;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString errorText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// Waits for every task, also after one has failed (the others still use what the caller owns),
// then raises the first failure.
QCoro::Task<> awaitEvery(std::vector<QCoro::Task<>> tasks)
{
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// One publisher's part of a run. An error escaping the publisher ends its account's entry as a
// failure instead of the whole run, so the other accounts' results still reach the job.
QCoro::Task<> publishGuarded(PlatformPublisher& publisher, workspace::ViewEntity view, PublishProgress onProgress,
                             QString accountId)
{
    try {
        auto publishing = publisher.publish(std::move(view), onProgress);
        co_await std::move(publishing);
    } catch (const std::exception& error) {
        const QString text = redactSecrets(errorText(error));
        logDebug(QStringLiteral("【%1:发布异常】").arg(platformWord(publisher.platform())) + text);
        ProgressReport report;
        report.status = QStringLiteral("failed");
        report.errorCode = -1;
        report.response = toStd(text);
        try {
            onProgress(accountId, 100, report);
        } catch (const std::exception&) {
        }
    }
}

// The job update goes without waiting; a failure is only logged.
QCoro::Task<> sendJobUpdate(Json body)
{
    auto posting = apiClient().post(QStringLiteral("/api/v1/update-publish-job"), body);
    const auto answer = co_await std::move(posting);
    if (!answer.ok())
        logError(QStringLiteral("发布任务更新失败"), answer.error().message);
}

// A job whose run published nothing is closed, so that no job stays pending on the back end
// for a click that was refused.
void closeUnpublishedJob(const QString& jobId)
{
    sendJobUpdate(Json {{"id", toStd(jobId)}, {"status", "cancelled"}});
}

// A view the run took out of the list, back into it (as the back end stores it) when it went out
// nowhere.
void returnToViewList(const std::weak_ptr<workspace::ViewListBloc>& list, bool takenOut, workspace::ViewEntity stored)
{
    const auto views = list.lock();
    if (!takenOut || !views || views->isClosed())
        return;
    stored.isSelected = false;
    views->add(workspace::views_event::ReturnUnpublished {std::move(stored)});
}

int positionOf(const std::vector<PendingPost>& drafts, const QString& id)
{
    for (std::size_t i = 0; i < drafts.size(); ++i) {
        if (pendingPostId(drafts[i]) == id)
            return int(i);
    }
    return -1;
}

} // namespace

PublishIIBloc::PublishIIBloc(std::shared_ptr<workspace::UserDatabaseRegistry> registry, QObject* parent)
    : Bloc(PublishIIState {}, parent), m_registry(std::move(registry))
{
}

template <typename Change>
void PublishIIBloc::change(Change&& apply)
{
    update([&](PublishIIState& next) {
        apply(next);
        next.isLoading = false;
    });
}

void PublishIIBloc::onEvent(const PublishIIEvent& event)
{
    std::visit(
        [this](const auto& kind) {
            using namespace publish_event;
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Initial>) {
                onInitial();
            } else if constexpr (std::is_same_v<Kind, SelectView>) {
                onSelectView(kind);
            } else if constexpr (std::is_same_v<Kind, RefreshViewData>) {
                onRefreshViewData(kind);
            } else if constexpr (std::is_same_v<Kind, UpdateSelectedAccounts>) {
                onUpdateSelectedAccounts(kind);
            } else if constexpr (std::is_same_v<Kind, DeleteAccount>) {
                onDeleteAccount(kind);
            } else if constexpr (std::is_same_v<Kind, UpdateViewGeneric>) {
                onUpdateViewGeneric(kind);
            } else if constexpr (std::is_same_v<Kind, ClickPublish>) {
                onClickPublish(kind);
            } else {
                if constexpr (std::is_same_v<Kind, OpenPlatform>)
                    onOpenPlatform(kind);
                else if constexpr (std::is_same_v<Kind, SelectViewByIndex>)
                    onSelectViewByIndex(kind);
                else if constexpr (std::is_same_v<Kind, ResetValidateTime>)
                    onResetValidateTime();
                Q_EMIT eventHandled();
            }
        },
        event);
}

QCoro::Task<> PublishIIBloc::onInitial()
{
    QPointer<PublishIIBloc> self(this);
    auto loading = loadBoundAccounts();
    auto accounts = co_await std::move(loading);
    if (!self)
        co_return;
    if (accounts.ok())
        change([&](PublishIIState& next) { next.platforms = std::move(accounts).value(); });
    Q_EMIT eventHandled();
}

QCoro::Task<> PublishIIBloc::onSelectView(publish_event::SelectView event)
{
    QPointer<PublishIIBloc> self(this);
    const quint64 selection = ++m_selection;
    m_selectingViewId = event.view.id;
    auto fetching = fetchViewData(event.view.id);
    const auto data = co_await std::move(fetching);
    if (!self)
        co_return;
    // A view chosen after this one owns the maps and the selection now; these posts would be
    // taken for its own.
    if (selection != m_selection) {
        Q_EMIT eventHandled();
        co_return;
    }
    m_selectingViewId.reset();
    // Read before anything changes: a post that cannot be read leaves the maps and the open tab
    // as they were, and the view is still selected.
    std::optional<Result<PublishIIState>> loaded;
    if (data.ok())
        loaded.emplace(buildPendingPostMaps(state(), *data));
    QString toOpen;
    if (loaded && loaded->ok()) {
        change([](PublishIIState& next) {
            next.openPlatform.clear();
            next.openIndexPerPlatform.clear();
        });
        const PublishIIState maps = std::move(*loaded).value();
        change([&](PublishIIState& next) { takePendingPostMaps(next, maps); });
        toOpen = firstPlatformWithDrafts(state(), platformTabOrder(state(), event.view));
    } else {
        logError(kViewDataFailed, data.ok() ? loaded->error().message : data.error().message);
    }
    change([&](PublishIIState& next) { next.selectView = event.view; });
    if (!toOpen.isEmpty())
        add(publish_event::OpenPlatform {toOpen});
    Q_EMIT eventHandled();
}

QCoro::Task<bool> PublishIIBloc::reloadViewData(workspace::ViewEntity view)
{
    QPointer<PublishIIBloc> self(this);
    auto fetching = fetchViewData(view.id);
    const auto data = co_await std::move(fetching);
    if (!self)
        co_return false;
    if (!data.ok()) {
        logError(kViewDataFailed, data.error().message);
        co_return false;
    }
    // The user has moved on to another view (or one is on its way): these are not its posts.
    if ((state().selectView && state().selectView->id != view.id) || (m_selectingViewId && *m_selectingViewId != view.id))
        co_return false;
    const QString open = state().openPlatform;
    const std::vector<PendingPost> oldList = draftsOfPlatform(state(), open);
    auto loaded = buildPendingPostMaps(state(), *data);
    if (!loaded.ok()) {
        logError(kViewDataFailed, loaded.error().message);
        co_return false;
    }
    const PublishIIState maps = std::move(loaded).value();
    change([&](PublishIIState& next) { takePendingPostMaps(next, maps); });

    const QStringList order = platformTabOrder(state(), state().selectView);
    const qint64 index = storedIndex(state(), open);
    const std::vector<PendingPost> newList = draftsOfPlatform(state(), open);
    std::optional<QString> openId;
    if (index >= 0 && std::size_t(index) < oldList.size())
        openId = pendingPostId(oldList[std::size_t(index)]);
    const bool openIsTab = !open.isEmpty() && order.contains(open);
    if (openIsTab) {
        // The same pending post stays open when posts before it came or went.
        const int position = openId ? positionOf(newList, *openId) : -1;
        change([&](PublishIIState& next) { next.openIndexPerPlatform[open] = std::max(position, 0); });
    } else {
        const QString first = firstPlatformWithDrafts(state(), order);
        if (!first.isEmpty())
            add(publish_event::OpenPlatform {first});
    }
    if (openIsTab && newList.empty())
        openNearestPlatformWithDrafts(open);
    co_return true;
}

QCoro::Task<> PublishIIBloc::onRefreshViewData(publish_event::RefreshViewData event)
{
    QPointer<PublishIIBloc> self(this);
    auto reloading = reloadViewData(event.view);
    co_await std::move(reloading);
    if (self)
        Q_EMIT eventHandled();
}

QCoro::Task<> PublishIIBloc::onUpdateSelectedAccounts(publish_event::UpdateSelectedAccounts event)
{
    QPointer<PublishIIBloc> self(this);
    auto pushing = workspace::syncLocalDocumentsToServer(m_registry);
    const Status pushed = co_await std::move(pushing);
    if (!self)
        co_return;
    // Posts made from the back end's copy while the latest edits stayed behind would carry an
    // older text than the user sees.
    if (!pushed.ok()) {
        logError(QStringLiteral("Pending posts not created: the local edits could not be sent"), pushed.error().message);
        Q_EMIT eventHandled();
        co_return;
    }
    const std::optional<workspace::ViewEntity> selected = state().selectView;
    if (!selected) {
        Q_EMIT eventHandled();
        co_return;
    }
    auto fetching = apiClient().post(QStringLiteral("/api/v1/user-workspace-view"), Json {{"view_id", toStd(selected->id)}});
    const auto answer = co_await std::move(fetching);
    if (!self)
        co_return;
    std::optional<Result<workspace::ViewEntity>> stored;
    if (answer.ok())
        stored.emplace(workspace::ViewEntity::fromJson(answer->data));
    if (!stored || !stored->ok()) {
        logError(QStringLiteral("Pending posts not created: the view could not be read"),
                 stored ? stored->error().message : answer.error().message);
        Q_EMIT eventHandled();
        co_return;
    }
    const workspace::ViewEntity view = stored->value();

    // All creations run at once; their results are not looked at, the reload tells.
    std::vector<std::unique_ptr<PlatformPublisher>> publishers;
    std::vector<QCoro::Task<bool>> creations;
    for (const auto& [platform, accountIds] : event.selectedAccounts) {
        std::unique_ptr<PlatformPublisher> publisher = publisherForPlatform(platform);
        if (!publisher)
            continue;
        creations.push_back(publisher->createDraft(view, accountIds));
        publishers.push_back(std::move(publisher));
    }
    for (auto& creation : creations)
        co_await std::move(creation);
    if (!self)
        co_return;

    if (const std::optional<workspace::ViewEntity> current = state().selectView) {
        auto reloading = reloadViewData(*current);
        const bool reloaded = co_await std::move(reloading);
        if (!self)
            co_return;
        if (reloaded)
            change([](PublishIIState& next) { ++next.selectionsApplied; });
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> PublishIIBloc::onDeleteAccount(publish_event::DeleteAccount event)
{
    QPointer<PublishIIBloc> self(this);
    const int deletedAt = positionOf(draftsOfPlatform(state(), event.platform), event.viewID);
    if (!publishingPlatformKeys().contains(event.platform)) {
        Q_EMIT eventHandled();
        co_return;
    }
    auto deleting = deletePendingPost(event.platform, event.viewID);
    const bool deleted = co_await std::move(deleting);
    if (!self)
        co_return;
    if (!deleted) {
        Q_EMIT eventHandled();
        co_return;
    }
    change([&](PublishIIState& next) { erasePendingPost(next, event.platform, event.viewID); });

    qint64 index = storedIndex(state(), event.platform);
    // Only a post at or before the open one moves it; a post that was not listed moves nothing.
    if (deletedAt >= 0 && deletedAt <= index && index > 0)
        --index;
    if (!draftsOfPlatform(state(), event.platform).empty()) {
        change([&](PublishIIState& next) {
            next.openPlatform = event.platform;
            next.openIndexPerPlatform[event.platform] = std::max<qint64>(index, 0);
        });
    } else {
        openNearestPlatformWithDrafts(event.platform);
    }
    Q_EMIT eventHandled();
}

void PublishIIBloc::openNearestPlatformWithDrafts(const QString& platform)
{
    const QStringList order = platformTabOrder(state(), state().selectView);
    const int at = order.indexOf(platform);
    if (at < 0)
        return;
    QString nearest;
    for (int i = at - 1; i >= 0 && nearest.isEmpty(); --i) {
        if (!draftsOfPlatform(state(), order[i]).empty())
            nearest = order[i];
    }
    for (int i = at + 1; i < order.size() && nearest.isEmpty(); ++i) {
        if (!draftsOfPlatform(state(), order[i]).empty())
            nearest = order[i];
    }
    if (nearest.isEmpty())
        return;
    change([&](PublishIIState& next) {
        next.openPlatform = nearest;
        next.openIndexPerPlatform[nearest] = 0;
    });
}

QCoro::Task<> PublishIIBloc::onUpdateViewGeneric(publish_event::UpdateViewGeneric event)
{
    QPointer<PublishIIBloc> self(this);
    std::unique_ptr<PlatformPublisher> publisher;
    try {
        publisher = publisherForDraft(event.view);
    } catch (const AppException& error) {
        logError(QStringLiteral("【%1:待发布数据更新异常】").arg(pendingPostPlatform(event.view)), error);
        Q_EMIT eventHandled();
        co_return;
    }
    auto updating = publisher->update(event.data);
    const std::optional<PendingPost> stored = co_await std::move(updating);
    if (!self)
        co_return;
    if (stored) {
        change([&](PublishIIState& next) {
            // A setting the last validation refused and that has now changed is no longer marked:
            // the other refusals stand until the next validation.
            const QString id = pendingPostId(*stored);
            if (const auto errors = next.validateErrors.find(id); errors != next.validateErrors.end()) {
                for (const PendingPost& shown : draftsOfPlatform(next, pendingPostPlatform(*stored))) {
                    if (pendingPostId(shown) == id)
                        errors->second = errorsStillStanding(errors->second, shown, *stored);
                }
                if (errors->second.is_object() && errors->second.empty())
                    next.validateErrors.erase(errors);
            }
            putPendingPost(next, *stored);
        });
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> PublishIIBloc::onClickPublish(publish_event::ClickPublish event)
{
    if (state().isLocked || m_running) {
        Q_EMIT eventHandled();
        co_return;
    }
    m_running = true;
    // Held to the run's end: its page may go while the publishers still post.
    const std::shared_ptr<PublishIIBloc> keeper = weak_from_this().lock();
    QPointer<PublishIIBloc> self(this);
    change([](PublishIIState& next) {
        next.isLocked = true;
        next.runOutcome = PublishRunOutcome::none;
        next.runFailure.clear();
    });
    auto running = runPublish(event.publishJob);
    co_await std::move(running);
    if (!self)
        co_return;
    m_running = false;
    Q_EMIT eventHandled();
    closeIfReleasedAndIdle();
}

QCoro::Task<> PublishIIBloc::runPublish(std::shared_ptr<const PublishJob> job)
{
    QPointer<PublishIIBloc> self(this);
    QString failure;
    bool completed = false;
    bool takenOut = false; // of the workspace list, as the publishers start
    std::optional<workspace::ViewEntity> published;
    try {
        if (!job)
            throw AppException(QStringLiteral("no publish job"));
        const auto progress = std::make_shared<ProgressMap>();

        auto pushing = workspace::syncLocalDocumentsToServer(m_registry);
        const Status pushed = co_await std::move(pushing);
        if (!self)
            co_return;
        // The back end's copy is what goes out: without the latest edits on it, an older text would.
        if (!pushed.ok())
            throw AppException(QStringLiteral("the local edits could not be sent: ") + pushed.error().message);
        const std::optional<workspace::ViewEntity> selected = state().selectView;
        if (!selected)
            throw AppException(QStringLiteral("no view is selected"));
        auto fetching = apiClient().post(QStringLiteral("/api/v1/user-workspace-view"), Json {{"view_id", toStd(selected->id)}});
        const auto answer = co_await std::move(fetching);
        if (!self)
            co_return;
        if (!answer.ok())
            throw AppException(QStringLiteral("the view could not be fetched: ") + answer.error().message);
        auto read = workspace::ViewEntity::fromJson(answer->data);
        if (!read.ok())
            throw AppException(QStringLiteral("the view could not be read: ") + read.error().message);
        const workspace::ViewEntity view = std::move(read).value();
        published = view;

        // Only the posts made from this view: posts of a view that was selected before never
        // travel with it.
        std::vector<PendingPost> drafts;
        for (const auto& [platform, posts] : groupDraftsByPlatform(state(), view)) {
            std::copy_if(posts.begin(), posts.end(), std::back_inserter(drafts),
                         [&](const PendingPost& post) { return pendingPostViewId(post) == view.id; });
        }
        const std::vector<std::unique_ptr<PlatformPublisher>> publishers = collectPublishers(drafts);

        std::vector<QCoro::Task<>> validations;
        for (const auto& publisher : publishers)
            validations.push_back(publisher->validate(view));
        auto validating = awaitEvery(std::move(validations));
        co_await std::move(validating);
        if (!self)
            co_return;
        std::map<QString, Json> errors;
        for (const auto& publisher : publishers) {
            if (!publisher->errors().empty())
                errors[pendingPostId(*publisher->draft())] = publisher->errors();
        }
        if (!errors.empty()) {
            closeUnpublishedJob(job->id);
            change([&](PublishIIState& next) {
                next.isLocked = false;
                next.validateErrors = errors;
                next.validateTime = nowMs();
                next.runOutcome = PublishRunOutcome::validationFailed;
            });
            co_return;
        }

        // The entries are made before publishing shows, so that a post without its account
        // ends the run before the page turns to the progress view.
        std::vector<QString> accountIds;
        for (const auto& publisher : publishers) {
            const auto link = firstAccountOfDraft(*publisher->draft(), publisher->platform());
            if (!link.ok())
                throw AppException(link.error().message);
            if (!link.value() || !linkedAccount(*link.value()))
                throw AppException(QStringLiteral("pending post %1 has no bound account").arg(pendingPostId(*publisher->draft())));
            const QString accountId = linkedAccount(*link.value())->id;
            accountIds.push_back(accountId);
            (*progress)[accountId] = newProgressEntry(*link.value());
        }
        change([](PublishIIState& next) {
            next.isLocked = false;
            next.validatePass = true;
            next.isPublishing = true;
        });
        if (const auto views = m_views.lock(); views && !views->isClosed()) {
            logDebug(QStringLiteral("【数据校验通过,开始执行发布并删除本地 View 作品数据】"));
            takenOut = true;
            views->add(workspace::views_event::ClearAfterPublished {*selected});
        }

        const PublishProgress onPublishProgress = [self, progress](const QString& accountId, double value, const ProgressReport& report) {
            Json* entry = progress->find(accountId);
            if (!entry)
                throw AppException(QStringLiteral("no progress entry for account ") + accountId);
            applyProgressReport(*entry, value, report);
            if (self) {
                self->change([&](PublishIIState& next) {
                    next.publishCallbackData = *progress;
                    next.updateTimestamp = nowMs();
                });
            }
        };
        std::vector<QCoro::Task<>> runs;
        for (std::size_t i = 0; i < publishers.size(); ++i)
            runs.push_back(publishGuarded(*publishers[i], view, onPublishProgress, accountIds[i]));
        auto publishing = awaitEvery(std::move(runs));
        co_await std::move(publishing);
        if (!self)
            co_return;

        completed = true;
        sendJobUpdate(jobUpdateBody(*job, view.id, state(), *progress));
        const PublishRunOutcome outcome = outcomeOfProgress(*progress);
        // A view that went out nowhere is no published view: it keeps its place among the
        // works (the history still shows each account's failure).
        const bool wentOut = someAccountPublished(*progress);
        if (wentOut) {
            auto marking = apiClient().post(QStringLiteral("/api/v1/update-workspace-view"),
                                            Json {{"view_id", toStd(view.id)}, {"status", "published"}});
            const auto marked = co_await std::move(marking);
            if (!self)
                co_return;
            // The run has gone out either way; a view left unmarked only shows among the works.
            if (!marked.ok())
                logError(QStringLiteral("【发布结束】view %1 could not be marked published").arg(view.id), marked.error().message);
        } else {
            logInfo(QStringLiteral("【发布结束】no account published view %1; it stays unpublished").arg(view.id));
            returnToViewList(m_views, takenOut, view);
        }
        change([&](PublishIIState& next) {
            next.publishSuccess = wentOut;
            next.runOutcome = outcome;
        });
        co_return;
    } catch (const std::exception& error) {
        failure = redactSecrets(errorText(error));
    }
    logDebug(QStringLiteral("【发布异常】") + failure);
    if (job && !completed)
        closeUnpublishedJob(job->id);
    if (published)
        returnToViewList(m_views, takenOut, *published);
    if (!self)
        co_return;
    change([&](PublishIIState& next) {
        next.isLocked = false;
        next.validatePass = false;
        next.runOutcome = PublishRunOutcome::error;
        next.runFailure = failure;
    });
}

QCoro::Task<PublishJobRequest> PublishIIBloc::requestPublishJob()
{
    using Outcome = PublishJobRequest::Outcome;
    if (m_requestingJob)
        co_return PublishJobRequest {Outcome::alreadyRequested, {}, {}};
    const PublishIIState current = state();
    if (!current.selectView)
        co_return PublishJobRequest {Outcome::nothingToPublish, QStringLiteral("请先选择要发布的作品"), {}};
    if (groupDraftsByPlatform(current, current.selectView).empty()) {
        // The work is there; what is missing is an account to publish it to.
        const bool bound = !platformTabOrder(current, current.selectView).isEmpty();
        co_return PublishJobRequest {Outcome::nothingToPublish,
                                     bound ? QStringLiteral("请先选择发布账号") : QStringLiteral("请先绑定可发布该作品的平台账号"), {}};
    }
    m_requestingJob = true;
    // The press that asked for the job is a run already: its page may go before the job is made.
    const std::shared_ptr<PublishIIBloc> keeper = weak_from_this().lock();
    QPointer<PublishIIBloc> self(this);
    // The title as stored now: the view was selected before the user may have renamed it (the
    // side panel is not made anew for a new name), and a job keeps the title it was made with.
    workspace::ViewEntity view = *current.selectView;
    auto fetching = apiClient().post(QStringLiteral("/api/v1/user-workspace-view"), Json {{"view_id", toStd(view.id)}});
    const auto stored = co_await std::move(fetching);
    if (!self)
        co_return PublishJobRequest {Outcome::refused, {}, {}};
    if (stored.ok()) {
        if (auto read = workspace::ViewEntity::fromJson(stored->data); read.ok() && read.value().id == view.id) {
            view.name = read.value().name;
            // The cover pictures as stored now too: the page keeps its side panel (and the view it
            // selected) through a change of the view's pictures.
            if (read.value().viewMedia)
                view.viewMedia = read.value().viewMedia;
        }
    }
    QString cover;
    if (view.viewMedia) {
        for (const workspace::ViewMedia& media : *view.viewMedia) {
            if (media.mediaType == QLatin1String("image")) {
                cover = media.mediaURL;
                break;
            }
        }
    }
    auto posting = apiClient().post(QStringLiteral("/api/v1/create-publish-job"),
                                    Json {{"view_id", toStd(view.id)}, {"title", toStd(view.name)}, {"cover", toStd(cover)}});
    const auto answer = co_await std::move(posting);
    if (!self)
        co_return PublishJobRequest {Outcome::refused, {}, {}};
    m_requestingJob = false;
    PublishJobRequest request;
    if (!answer.ok()) {
        logError(QStringLiteral("创建发布任务失败"), answer.error().message);
        const QString message = answer.error().isTransportFailure() || answer.error().message.isEmpty()
            ? translate(QStringLiteral("network.requestFailed"))
            : answer.error().message;
        request = PublishJobRequest {Outcome::refused, message, {}};
    } else if (auto job = PublishJob::fromJson(answer->data); !job.ok()) {
        logError(QStringLiteral("创建发布任务失败"), job.error().message);
        request = PublishJobRequest {Outcome::unreadable, translate(QStringLiteral("publish.jobUnreadable")), {}};
    } else if (isClosed()) {
        // Closed outright while the job was made: nothing will run it.
        closeUnpublishedJob(job.value().id);
        request = PublishJobRequest {Outcome::refused, {}, {}};
    } else {
        auto sent = std::make_shared<const PublishJob>(std::move(job).value());
        add(publish_event::ClickPublish {sent});
        request = PublishJobRequest {Outcome::sent, {}, sent};
    }
    closeIfReleasedAndIdle();
    co_return request;
}

void PublishIIBloc::setViewList(std::weak_ptr<workspace::ViewListBloc> views)
{
    m_views = std::move(views);
}

void PublishIIBloc::closeWhenIdle()
{
    m_released = true;
    closeIfReleasedAndIdle();
}

void PublishIIBloc::closeIfReleasedAndIdle()
{
    if (m_released && !m_running && !m_requestingJob && !isClosed())
        close();
}

bool PublishIIBloc::claimValidationNotice(qint64 validateTime)
{
    if (validateTime == 0 || validateTime == m_noticedValidateTime)
        return false;
    m_noticedValidateTime = validateTime;
    return true;
}

void PublishIIBloc::onOpenPlatform(const publish_event::OpenPlatform& event)
{
    const QString& key = event.openPlatform;
    const auto stored = state().openIndexPerPlatform.find(key);
    const qint64 count = qint64(draftsOfPlatform(state(), key).size());
    qint64 index = 0;
    if (stored != state().openIndexPerPlatform.end() && stored->second < count)
        index = stored->second;
    change([&](PublishIIState& next) {
        next.openPlatform = key;
        next.openIndexPerPlatform[key] = index;
    });
}

void PublishIIBloc::onSelectViewByIndex(const publish_event::SelectViewByIndex& event)
{
    change([&](PublishIIState& next) { next.openIndexPerPlatform[event.platform] = event.index; });
}

void PublishIIBloc::onResetValidateTime()
{
    change([](PublishIIState& next) { next.validateTime = 0; });
}

} // namespace ltt::publish

#include "moc_publish_bloc.cpp"
