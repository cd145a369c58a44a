/*
 * Asks the back end whether the running version is outdated and turns its reply into a
 * VersionCheckResult.
 */
#include "core/version_check.h"

#include "core/api_client.h"
#include "core/app_config.h"
#include "core/logging.h"

namespace ltt {

QCoro::Task<VersionCheckResult> checkAppVersion()
{
    QString platform = QStringLiteral("windows");
    // Without a loaded configuration the request still goes out, with "windows" as the platform.
    if (AppConfig::instance().isLoaded())
        platform = AppConfig::instance().appPlatform();
    const Json body = {{"version", toStd(applicationVersion())}, {"platform", toStd(platform)}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/check-version"), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok()) {
        // The error ends here: callers see no exception or error code, just a result that asks for
        // nothing.
        logDebug(QStringLiteral("【版本检查】失败：%1").arg(answer.error().message));
        co_return VersionCheckResult {applicationVersion(), false, QString(), false};
    }
    // A reference into answer, which lives in the coroutine's frame until co_return has read the
    // fields.
    const Json& data = answer->data;
    co_return VersionCheckResult {jsonString(data, "latest_version"), jsonBool(data, "need_update"),
                                  jsonString(data, "update_url"), jsonBool(data, "force_update")};
}

} // namespace ltt
