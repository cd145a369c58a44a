#pragma once

// Creating and changing studios; the dialogs learn the outcome from the answered studio.

#include "studio/studios/studio_api_service.h"
#include "studio/studios/studio_states.h"

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace ltt::studio {

class StudioManagementCubit : public BaseCubit<StudioManagementState> {
    Q_OBJECT
public:
    explicit StudioManagementCubit(std::shared_ptr<StudioApiServiceImpl> service, QObject* parent = nullptr);

    // The studio, or none after a failure (whose text is then the state's error).
    [[nodiscard]] QCoro::Task<std::optional<Studio>> createStudio(QString name, QString description,
                                                                std::optional<QString> coverImageUrl,
                                                                CollaborationMode mode, StudioSettings settings);
    [[nodiscard]] QCoro::Task<std::optional<Studio>> updateStudio(QString studioId, UpdateStudioRequest request);
    // True once the back end took it; false after a failure (whose text is then the state's error).
    [[nodiscard]] QCoro::Task<bool> deleteStudio(QString studioId);
    [[nodiscard]] QCoro::Task<bool> clearStudioMembers(QString studioId);

private:
    std::shared_ptr<StudioApiServiceImpl> m_service;
};

} // namespace ltt::studio
