#pragma once

// The holder of one screen's view of the cloud space: lists the resources of a category, keeps
// what was loaded per category, pages by before_id, searches, tracks the selection, deletes and
// keeps the signed-in user's record for the capacity figures. Every event starts its handler at
// once; a handler that waits for the back end builds its state from the state current after
// the wait. Failures reach the log only and never clear what is shown.

#include "core/state_holder.h"
#include "models/api_result.h"
#include "workspace/user_resource_event.h"
#include "workspace/user_resource_state.h"

#include <qcoro/qcorotask.h>

namespace ltt::workspace {

class UserResourceBloc : public Bloc<UserResourceEvent, UserResourceState> {
    Q_OBJECT
public:
    explicit UserResourceBloc(QObject* parent = nullptr);
    explicit UserResourceBloc(UserResourceState initial, QObject* parent = nullptr);

Q_SIGNALS:
    // After each handler has ended, whatever it did (tests and screens that wait for an answer).
    void eventHandled();
    // A delete failed; the message is the back end's (or the transport's) text.
    void deleteFailed(const QString& message);

protected:
    void onEvent(const UserResourceEvent& event) override;

private:
    QCoro::Task<> reload();
    QCoro::Task<> updateUserInfo();
    void selectResource(const user_resource_event::SelectResource& event);
    void selectAll();
    QCoro::Task<> switchCategory(QString category);
    QCoro::Task<> deleteResources(UserResourceList resources);
    QCoro::Task<> loadMore();
    QCoro::Task<> search(QString query);

    void handled();
};

} // namespace ltt::workspace
