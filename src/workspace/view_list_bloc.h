#pragma once

// The holder of the signed-in user's workspace views for the whole window: pages them in,
// creates, copies, deletes, renames and refreshes views, keeps which one is selected, and keeps
// the local rows of the views it creates, copies and removes in step. Every event starts its
// handler at once; each handler emits at most one state, built from the state current when it
// emits. It never shows a toast: failures leave the list as it was.

#include "core/state_holder.h"
#include "models/json.h"
#include "models/user_profile.h"
#include "workspace/views_event.h"
#include "workspace/views_state.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::workspace {

class UserDatabaseRegistry;

class ViewListBloc : public Bloc<ViewsEvent, ViewsState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // The registry of the service registry when none is given.
    explicit ViewListBloc(UserWorkspace workspace, std::shared_ptr<UserDatabaseRegistry> registry = {},
                          QObject* parent = nullptr);

    const UserWorkspace& workspace() const { return m_workspace; }
    qint64 beforeId() const { return m_beforeId; }
    bool isLoading() const { return m_loading; }

    // The createView event for a caller that waits for its outcome: the view it created, put
    // first and selected, or none when the back end refused it or it could not be stored.
    [[nodiscard]] QCoro::Task<std::optional<ViewEntity>> createViewAndWait(views_event::CreateView event);

    // A copy of `views` in which only the view with `id` is selected.
    static std::vector<ViewEntity> markSelectedView(std::vector<ViewEntity> views, const QString& id);

Q_SIGNALS:
    // After each handler has ended, whatever it did (tests and pages that wait for an answer).
    void eventHandled();

protected:
    void onEvent(const ViewsEvent& event) override;

private:
    QCoro::Task<> loadNextPage();
    // Gives each view of a page that came without its document the one the editor would open.
    QCoro::Task<> fillMissingContent(std::vector<ViewEntity>& page);
    QCoro::Task<> createView(views_event::CreateView event);
    QCoro::Task<> copyView(views_event::CopyView event);
    // Posts a new or copied view, stores its row and puts it first, selected; answers that view.
    QCoro::Task<std::optional<ViewEntity>> addViewFromServer(QString path, Json body, bool hasContent, QString kind,
                                                             bool select = true);
    QCoro::Task<> deleteView(views_event::DeleteView event);
    QCoro::Task<> refreshView(views_event::RefreshView event);
    QCoro::Task<> updateView(views_event::UpdateView event);
    QCoro::Task<> clearAfterPublished(views_event::ClearAfterPublished event);
    void returnUnpublished(const views_event::ReturnUnpublished& event);

    // Removes the view from the list with the selection rule, then its local row unless the
    // row holds edits not yet sent.
    QCoro::Task<> removeView(ViewEntity view);
    std::shared_ptr<UserDatabaseRegistry> registry() const;

    UserWorkspace m_workspace;
    std::shared_ptr<UserDatabaseRegistry> m_registry;
    qint64 m_beforeId = 0;
    bool m_loading = false;
};

} // namespace ltt::workspace
