#pragma once

// The studio calls of the back end under "/api/v1/ai/studio-v2/studios": the list, one studio,
// creating and changing one, one-click generation and the members. Each object owns one client,
// made on its first call (see studio/common/service_call.h for the failure texts).

#include "core/api_client.h"
#include "studio/studios/studio.h"
#include "studio/studios/studio_generation.h"
#include "studio/studios/studio_requests.h"

#include <qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::studio {

class StudioApiServiceImpl {
public:
    static constexpr const char* kStudiosPath = "/api/v1/ai/studio-v2/studios";
    // Longer than the generation dialog's own limit, so that the dialog decides when to give up.
    static constexpr int kGenerationTransferTimeoutMs = 300'000;

    [[nodiscard]] QCoro::Task<Result<StudioPage>> getStudios(qint64 page, qint64 pageSize);
    [[nodiscard]] QCoro::Task<Result<Studio>> getStudio(QString studioId);
    [[nodiscard]] QCoro::Task<Result<Studio>> createStudio(CreateStudioRequest request);
    [[nodiscard]] QCoro::Task<Result<Studio>> updateStudio(QString studioId, UpdateStudioRequest request);
    // Format failures read "数据解析失败: " + what was wrong, the others "自动生成工作室失败: " +
    // the failure's text form.
    [[nodiscard]] QCoro::Task<Result<AutoGenerateStudioResponse>> autoGenerateStudio(AutoGenerateStudioRequest request);
    [[nodiscard]] QCoro::Task<Result<std::vector<StudioMember>>> getStudioMembers(QString studioId);
    [[nodiscard]] QCoro::Task<Result<StudioMember>> addMember(QString studioId, AddStudioMemberRequest request);
    [[nodiscard]] QCoro::Task<Status> updateMemberStatus(QString studioId, QString memberId, AIStudioMemberStatus status);
    [[nodiscard]] QCoro::Task<Status> removeMember(QString studioId, QString memberId);
    // The two destructive calls of the settings tab; their answers carry no data that is read.
    [[nodiscard]] QCoro::Task<Status> deleteStudio(QString studioId);
    [[nodiscard]] QCoro::Task<Status> clearStudioMembers(QString studioId);

    // The studios path, "/" and the id (encoded, so that an id only ever names one segment) and `tail`.
    static QString studioPath(const QString& studioId, const QString& tail = {});

private:
    std::optional<TokenApiClient> m_client;
};

class VirtualHumanApiService {
public:
    static constexpr const char* kAvailablePath = "/api/v1/ai/virtual-human-v2/available";

    // "search_query" only with a search text that is not empty.
    [[nodiscard]] QCoro::Task<Result<AvailableVirtualHumansPage>>
    getAvailableVirtualHumans(qint64 page, std::optional<QString> searchText = std::nullopt);

    static QueryParams availableQuery(qint64 page, const std::optional<QString>& searchText);

private:
    std::optional<TokenApiClient> m_client;
};

} // namespace ltt::studio
