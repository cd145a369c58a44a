#pragma once

// The one client of the ability endpoints: a virtual human's abilities (list, create, change,
// delete) and their mounts in a studio. It checks outgoing requests itself, reads the loose
// answers into fixed records and turns every failure into one failed result whose message is
// what a raised failure would carry (its display text is "Exception: " + message). The studios'
// system-capability calls join this client later.

#include "core/api_client.h"
#include "models/record_table.h"
#include "models/soft_capability.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::virtual_humans {

struct SoftCapabilityQuery {
    static constexpr int kPageSize = 20;
    int page = 0;
    int pageSize = kPageSize;

    // "page" and "page_size" as decimal texts.
    QueryParams queryMap() const;
    LTT_FIELDS(SoftCapabilityQuery, page, pageSize)
    friend bool operator==(const SoftCapabilityQuery&, const SoftCapabilityQuery&) = default;
};

struct CreateSoftCapabilityRequest {
    QString name;
    QString description;
    QString prompt;
    QStringList variables;
    QString category;
    QStringList tags;

    // All six keys, in this order.
    Json toJson() const;
    LTT_RECORD(CreateSoftCapabilityRequest, record::Lenient,
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(prompt, "prompt"),
               LTT_COLUMN(variables, "variables"),
               LTT_COLUMN(category, "category"),
               LTT_COLUMN(tags, "tags"))
    friend bool operator==(const CreateSoftCapabilityRequest&, const CreateSoftCapabilityRequest&) = default;
};

// A change; the back end keeps every field the body leaves out, so a request carrying only the
// status changes only the status.
struct UpdateSoftCapabilityRequest {
    std::optional<QString> description;
    std::optional<QString> prompt;
    std::optional<QStringList> variables;
    std::optional<QString> category;
    std::optional<QStringList> tags;
    CapabilityStatus status = CapabilityStatus::active;
    std::optional<QString> name;

    static UpdateSoftCapabilityRequest statusOnly(CapabilityStatus status);
    // The present keys in the order above; "status" always.
    Json toJson() const;
    LTT_RECORD(UpdateSoftCapabilityRequest, record::Lenient,
               LTT_COLUMN(description, "description", record::omitWhenAbsent),
               LTT_COLUMN(prompt, "prompt", record::omitWhenAbsent),
               LTT_COLUMN(variables, "variables", record::omitWhenAbsent),
               LTT_COLUMN(category, "category", record::omitWhenAbsent),
               LTT_COLUMN(tags, "tags", record::omitWhenAbsent),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(name, "name", record::omitWhenAbsent))
    friend bool operator==(const UpdateSoftCapabilityRequest&, const UpdateSoftCapabilityRequest&) = default;
};

struct EnableSoftCapabilityRequest {
    QString virtualHumanId;
    QString softCapabilityId;
    bool isEnabled = true;
    qint64 priority = 0;
    std::optional<QString> customPrompt;
    std::optional<Json> customConfig;
    std::optional<Json> usageLimits;

    // All seven keys, nulls included.
    Json toJson() const;
    LTT_RECORD(EnableSoftCapabilityRequest, record::Lenient,
               LTT_COLUMN(virtualHumanId, "virtual_human_id"),
               LTT_COLUMN(softCapabilityId, "soft_capability_id"),
               LTT_COLUMN(isEnabled, "is_enabled"),
               LTT_COLUMN(priority, "priority"),
               LTT_COLUMN(customPrompt, "custom_prompt"),
               LTT_COLUMN(customConfig, "custom_config"),
               LTT_COLUMN(usageLimits, "usage_limits"))
    friend bool operator==(const EnableSoftCapabilityRequest&, const EnableSoftCapabilityRequest&) = default;
};

struct UpdateSoftCapabilityEnableRequest {
    bool isEnabled = false;

    Json toJson() const;
    LTT_RECORD(UpdateSoftCapabilityEnableRequest, record::Lenient, LTT_COLUMN(isEnabled, "is_enabled"))
    friend bool operator==(const UpdateSoftCapabilityEnableRequest&, const UpdateSoftCapabilityEnableRequest&) = default;
};

struct VirtualHumanSoftCapabilitiesResponse {
    std::vector<SoftCapability> capabilities;
    qint64 totalCount = 0;
    qint64 page = 0;
    qint64 pageSize = SoftCapabilityQuery::kPageSize;
    bool hasMore = false;

    // Lenient about the page's shape (the list under "capabilities", "items", "data" or
    // "records"; the total as "total_count" or "total"); an ability that cannot be read fails it.
    // Read by hand, since a key may stand in for another; written by the table.
    static Result<VirtualHumanSoftCapabilitiesResponse> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(VirtualHumanSoftCapabilitiesResponse, record::Lenient,
               LTT_COLUMN(capabilities, "capabilities"),
               LTT_COLUMN(totalCount, "total_count"),
               LTT_COLUMN(page, "page"),
               LTT_COLUMN(pageSize, "page_size"),
               LTT_COLUMN(hasMore, "has_more"))
    friend bool operator==(const VirtualHumanSoftCapabilitiesResponse&, const VirtualHumanSoftCapabilitiesResponse&) = default;
};

// The request checks, in UTF-16 units of the trimmed texts; the failed rules' messages joined
// with "；", or none.
std::optional<QString> checkCreateRequest(const CreateSoftCapabilityRequest& request);
std::optional<QString> checkUpdateRequest(const UpdateSoftCapabilityRequest& request);

class CapabilityAPI {
public:
    static constexpr const char* kVirtualHumansPath = "/api/v1/ai/capabilities/virtual-humans";
    static constexpr const char* kSoftPath = "/api/v1/ai/capabilities/soft";
    static constexpr const char* kStudiosPath = "/api/v1/ai/studio-v2/studios";

    // The HTTP client, made on the first call from the stored user's token (empty when nobody
    // is stored) and kept for the client's life.
    const TokenApiClient& ensureApiClient();

    // The operations read nothing of the client after their first wait, so a holder may go
    // while one runs.
    [[nodiscard]] QCoro::Task<Result<VirtualHumanSoftCapabilitiesResponse>>
    listVirtualHumanCapabilities(QString virtualHumanId, SoftCapabilityQuery query);
    [[nodiscard]] QCoro::Task<Result<SoftCapability>> createSoftCapability(QString virtualHumanId,
                                                                          CreateSoftCapabilityRequest request);
    [[nodiscard]] QCoro::Task<Result<SoftCapability>> updateSoftCapability(QString capabilityId,
                                                                          UpdateSoftCapabilityRequest request);
    [[nodiscard]] QCoro::Task<Status> deleteSoftCapability(QString capabilityId);
    [[nodiscard]] QCoro::Task<Result<std::vector<SoftCapabilityEnable>>> getStudioSoftCapabilities(QString studioId);
    [[nodiscard]] QCoro::Task<Result<SoftCapabilityEnable>> enableStudioSoftCapability(QString studioId,
                                                                                      EnableSoftCapabilityRequest request);
    [[nodiscard]] QCoro::Task<Status> updateStudioSoftCapability(QString studioId, QString enableId,
                                                                UpdateSoftCapabilityEnableRequest request);

private:
    std::optional<TokenApiClient> m_client;
};

} // namespace ltt::virtual_humans
