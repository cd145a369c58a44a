#pragma once

// The holder behind publishing one workspace view. Every event starts its handler at once, even
// while earlier handlers still wait for the back end, and each handler reads the current state
// afresh after every wait, so a handler that finishes later builds on the changes of one that
// finished earlier. It shows no toasts: the page shows what the state holds.
//
// A publish run matters beyond its page: the posts go out whether or not the page is still
// shown, so the run (and the job request before it) keeps the holder alive until the job
// update, the view's mark and its place in the workspace list are done. The holder therefore
// lives in a shared_ptr; a page that goes calls closeWhenIdle() and only stops listening.

#include "core/state_holder.h"
#include "publish/state/publish_event.h"
#include "publish/state/publish_state.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ltt::workspace {
class UserDatabaseRegistry;
class ViewListBloc;
}

namespace ltt::publish {

// How a request for a publish job ended.
struct PublishJobRequest {
    enum class Outcome {
        sent,             // the job came back and went to the holder as clickPublish
        nothingToPublish, // no view, or no platform that suits it has a pending post; nothing was
                          // sent, and `message` names what the user has to choose first
        refused,          // the back end refused or could not be reached: `message` says why
        unreadable,       // the answer held no job that could be read (logged); `message` says so
        alreadyRequested, // an earlier request of this holder is still under way
    };
    Outcome outcome = Outcome::sent;
    QString message;
    std::shared_ptr<const PublishJob> job; // the job that was sent
};

class PublishIIBloc : public Bloc<PublishIIEvent, PublishIIState>, public std::enable_shared_from_this<PublishIIBloc> {
    Q_OBJECT
public:
    // The registry pushes unsent documents before pending posts are made; the one of the
    // service registry when none is given.
    explicit PublishIIBloc(std::shared_ptr<workspace::UserDatabaseRegistry> registry = {}, QObject* parent = nullptr);

    const std::shared_ptr<workspace::UserDatabaseRegistry>& registry() const { return m_registry; }

    // The window's list of workspace views: a run takes its view out of it when its publishers
    // start, and puts it back when no account published it. None: the list is left alone.
    void setViewList(std::weak_ptr<workspace::ViewListBloc> views);

    // The owner has gone: closes now when nothing is under way, else once the run (or the job
    // request) under way has recorded its outcome.
    void closeWhenIdle();

    // "/api/v1/create-publish-job" for the selected view, then clickPublish with the job. One
    // request per holder is under way at a time, so a double press makes one job.
    [[nodiscard]] QCoro::Task<PublishJobRequest> requestPublishJob();

    // True the first time it is asked about a failed validation of that time, false after: the
    // page shows one notice per refused click, however often its widgets are rebuilt meanwhile.
    [[nodiscard]] bool claimValidationNotice(qint64 validateTime);

Q_SIGNALS:
    // After each handler has ended, whatever it did (tests, and pages that wait for an answer).
    void eventHandled();

protected:
    void onEvent(const PublishIIEvent& event) override;

private:
    QCoro::Task<> onInitial();
    QCoro::Task<> onSelectView(publish_event::SelectView event);
    QCoro::Task<> onRefreshViewData(publish_event::RefreshViewData event);
    QCoro::Task<> onUpdateSelectedAccounts(publish_event::UpdateSelectedAccounts event);
    QCoro::Task<> onDeleteAccount(publish_event::DeleteAccount event);
    QCoro::Task<> onUpdateViewGeneric(publish_event::UpdateViewGeneric event);
    QCoro::Task<> onClickPublish(publish_event::ClickPublish event);
    // Steps of a run once its click was accepted; every ending sets runOutcome.
    QCoro::Task<> runPublish(std::shared_ptr<const PublishJob> job);
    void onOpenPlatform(const publish_event::OpenPlatform& event);
    void onSelectViewByIndex(const publish_event::SelectViewByIndex& event);
    void onResetValidateTime();

    // The reload of the pending posts; false when the view data could not be had.
    QCoro::Task<bool> reloadViewData(workspace::ViewEntity view);
    // Opens the nearest platform tab around `platform` that has pending posts, earlier ones
    // first; nothing when none has or `platform` is no tab.
    void openNearestPlatformWithDrafts(const QString& platform);
    // Every change is a copy of the current state with `isLoading` false.
    template <typename Change>
    void change(Change&& apply);
    void closeIfReleasedAndIdle();

    std::shared_ptr<workspace::UserDatabaseRegistry> m_registry;
    std::weak_ptr<workspace::ViewListBloc> m_views;
    bool m_released = false;
    // Held from an accepted click to the end of its run (isLocked only covers the validation),
    // so that a press while the publishers run never starts a second run of the same posts.
    bool m_running = false;
    bool m_requestingJob = false;
    qint64 m_noticedValidateTime = 0;
    // Counts the views selected, so that the answer for a view the user has already left is
    // not taken for the posts of the one now selected.
    quint64 m_selection = 0;
    std::optional<QString> m_selectingViewId;
};

} // namespace ltt::publish
