#pragma once

// The studio's client of the ability endpoints: the abilities' client with the calls on the
// built-in system capabilities (the catalogue, a studio's enable records, switching one on and
// off). A new instance is made per use, like the client it extends.
//
// Each of the four calls fails with "<its text>: " + the display text of what went wrong inside
// it (a refusal's message under "Exception: ", or its text when the back end gave none), so a
// refusal reads e.g. "启用工作室系统能力失败: Exception: 工作室不存在".

#include "studio/capabilities/system_capability_catalog.h"
#include "studio/studios/studio.h"
#include "virtual_humans/capability_api.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace ltt::studio {

class CapabilityAPI : public virtual_humans::CapabilityAPI {
public:
    static constexpr const char* kBuiltInSystemPath = "/api/v1/ai/capabilities/system/built-in";

    static constexpr const char* kStudioListFailed = "获取工作室系统能力失败";
    static constexpr const char* kCatalogueFailed = "获取内置系统能力失败";
    static constexpr const char* kEnableFailed = "启用工作室系统能力失败";
    static constexpr const char* kRemoveFailed = "移除工作室系统能力失败";

    // "/api/v1/ai/studio-v2/studios/<studioId>/system-capabilities"
    static QString studioSystemCapabilitiesPath(const QString& studioId);

    [[nodiscard]] QCoro::Task<Result<std::vector<StudioSystemCapabilityEnable>>>
    getStudioSystemCapabilities(QString studioId);
    [[nodiscard]] QCoro::Task<Result<SystemCapabilityCatalog>> getBuiltInSystemCapabilities();
    [[nodiscard]] QCoro::Task<Result<StudioSystemCapabilityEnable>>
    enableStudioSystemCapability(QString studioId, EnableSystemCapabilityRequest request);
    [[nodiscard]] QCoro::Task<Status> removeStudioSystemCapability(QString studioId, QString enableId);
};

} // namespace ltt::studio
