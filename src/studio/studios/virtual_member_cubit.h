#pragma once

// The members of the studio a page shows, and the virtual humans that may join it.

#include "studio/studios/studio_api_service.h"
#include "studio/studios/studio_states.h"

#include <qcorotask.h>

#include <memory>

namespace ltt::studio {

class VirtualMemberCubit : public BaseCubit<VirtualMemberState> {
    Q_OBJECT
public:
    VirtualMemberCubit(std::shared_ptr<StudioApiServiceImpl> studioService,
                       std::shared_ptr<VirtualHumanApiService> virtualHumanService, QObject* parent = nullptr);

    // A failure keeps the members shown so far, names the requested studio and holds the error
    // text, which the members tab's error view shows.
    [[nodiscard]] QCoro::Task<> loadMembers(QString studioId);

protected:
    std::shared_ptr<StudioApiServiceImpl> m_studioService;
    std::shared_ptr<VirtualHumanApiService> m_virtualHumanService;
};

} // namespace ltt::studio
