#pragma once

// The page-level holder of the AI studio home and the studio detail page: it owns the list,
// detail, management and member holders (all on one studio service) and adds the page flags and
// the collected error of all five states.

#include "studio/studios/studio_detail_cubit.h"
#include "studio/studios/studio_list_cubit.h"
#include "studio/studios/studio_management_cubit.h"
#include "studio/studios/virtual_member_cubit.h"

#include <qcorotask.h>

#include <functional>
#include <memory>

namespace ltt::studio {

class AIStudioCubit : public StateHolder<AIStudioState> {
    Q_OBJECT
public:
    AIStudioCubit(std::shared_ptr<StudioApiServiceImpl> studioService,
                  std::shared_ptr<VirtualHumanApiService> virtualHumanService, QObject* parent = nullptr);

    StudioListCubit& listCubit() const { return *m_list; }
    StudioDetailCubit& detailCubit() const { return *m_detail; }
    StudioManagementCubit& managementCubit() const { return *m_management; }
    VirtualMemberCubit& memberCubit() const { return *m_member; }

    // The home page's start: the list's first load when it is still empty.
    [[nodiscard]] QCoro::Task<> initialize();
    // The detail page's start.
    void markInitialized();
    // Sets the selected id once the detail load ended, also after a failed one (whose error the
    // detail state holds).
    [[nodiscard]] QCoro::Task<> selectStudio(QString studioId);

    // The first error of the own state, then the list, detail, management and member states.
    std::optional<QString> errorMessage() const;
    bool hasError() const { return errorMessage().has_value(); }

    void clearOwnError();
    // Forgets the shown studio after it was deleted: no selection and no error here, no studio in
    // the detail holder, the member holder back at its start.
    void clearCurrentStudio();
    // Closes the four holders too.
    void close() override;

private:
    StudioListCubit* m_list;
    StudioDetailCubit* m_detail;
    StudioManagementCubit* m_management;
    VirtualMemberCubit* m_member;
};

// The holders whose errors a page shows itself (the members tab's error view): the listener
// neither toasts nor clears those.
struct StudioErrorSources {
    bool list = false;
    bool detail = false;
    bool management = false;
    bool member = false;
};

// The pages' listener on every new AI studio state: shows the first held error (own state, list,
// detail, management, member) through `showError` and clears them all, so that an error a
// sub-holder stored meanwhile reaches the user once.
void showStudioErrors(AIStudioCubit& cubit, const std::function<void(const QString&)>& showError,
                      StudioErrorSources shownByPage = {});

} // namespace ltt::studio
