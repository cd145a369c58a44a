#include "publishers/site_lookups.h"

#include "core/app_config.h"

namespace ltt::publishers {

platforms::SiteRequestOptions lookupRequestOptions()
{
    platforms::SiteRequestOptions options;
    bool ok = false;
    qint64 configured = 0;
    try {
        configured = AppConfig::instance().value(kLookupTimeoutSetting, QString()).trimmed().toLongLong(&ok);
    } catch (const ConfigNotLoaded&) {
        ok = false;
    }
    options.totalTimeout = ok && configured > 0 ? std::chrono::milliseconds(configured) : kLookupTimeout;
    return options;
}

std::optional<Json> lookupAnswerJson(const platforms::SiteResponse& response)
{
    return parseJson(response.text());
}

} // namespace ltt::publishers
