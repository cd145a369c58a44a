#pragma once

// The one studio a detail page shows.

#include "studio/studios/studio_api_service.h"
#include "studio/studios/studio_states.h"

#include <qcorotask.h>

#include <memory>

namespace ltt::studio {

class StudioDetailCubit : public BaseCubit<StudioDetailState> {
    Q_OBJECT
public:
    explicit StudioDetailCubit(std::shared_ptr<StudioApiServiceImpl> service, QObject* parent = nullptr);

    // A failure stays in the state's error text; it is never raised.
    [[nodiscard]] QCoro::Task<> loadStudio(QString studioId);
    // No studio held any more; the other fields stay.
    void clearStudio();

private:
    std::shared_ptr<StudioApiServiceImpl> m_service;
};

} // namespace ltt::studio
