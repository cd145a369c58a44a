/*
 * Loads the publish configuration of a platform and reduces it to the texts under a fixed set of
 * known keys. Both public fetches share one coroutine and differ only in path and key set; the
 * answer's data then goes through a parser that yields a whole configuration or none. Callers look
 * texts up by key, and an empty string stands for a missing one.
 */
#include "publish/state/platform_publish_config.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "models/json.h"

namespace ltt::publish {

namespace {

// The known keys of one section; false when a present one is not text.
bool readConfigSection(const Json& section, const std::vector<const char*>& keys, std::map<QString, QString>& out)
{
    // Walks the known keys rather than the section, so unknown entries are not checked. With "no"
    // known, {"no":"x","other":1} yields one entry, while {"no":1} fails. Entries read before a
    // failure stay in the output, so the caller must discard it.
    for (const char* key : keys) {
        const Json& value = jsonMember(section, key);
        if (value.is_null())
            continue;
        if (!value.is_string())
            return false;
        out[QString::fromLatin1(key)] = toQString(value.get<std::string>());
    }
    return true;
}

// The path is held by value, but the keys are a reference used after the wait, so they must
// outlive the request. The key sets passed in are function statics, which do; a temporary would
// not.
QCoro::Task<std::optional<PlatformPublishConfig>> fetchPublishConfig(QString path, const PlatformConfigKeys& keys)
{
    auto getting = apiClient().get(path);
    const Result<ApiResponse> answer = co_await std::move(getting);
    // The request must have succeeded and the answer must also report success; otherwise the
    // result is none, with no log line here.
    if (!answer.ok() || !answer.value().success)
        co_return std::nullopt;
    std::optional<PlatformPublishConfig> config = platformConfigFromJson(answer.value().data, keys);
    if (!config)
        logDebug(path + QStringLiteral(": a configuration that cannot be read"));
    co_return config;
}

} // namespace

const PlatformConfigKeys& toutiaoConfigKeys()
{
    static const PlatformConfigKeys keys {{"network", "quote_instation", "personal_creation", "ai_creation", "no"}, {"bind_location"}};
    return keys;
}

const PlatformConfigKeys& zhihuConfigKeys()
{
    static const PlatformConfigKeys keys {{"spoiler", "medical_advice", "fictional_creation", "contain_finance", "ai_creation", "no"},
                                          {"bind_topics"}};
    return keys;
}

QString PlatformPublishConfig::disclaimer(const QString& key) const
{
    const auto found = disclaimers.find(key);
    // Uses find because operator[] would insert missing keys and cannot be called on a const map.
    return found == disclaimers.end() ? QString() : found->second;
}

QString PlatformPublishConfig::api(const QString& key) const
{
    const auto found = apis.find(key);
    return found == apis.end() ? QString() : found->second;
}

std::optional<PlatformPublishConfig> platformConfigFromJson(const Json& data, const PlatformConfigKeys& keys)
{
    const Json& disclaimers = jsonMember(data, "disclaimers");
    const Json& apis = jsonMember(data, "apis");
    // Both sections must be present as objects, but they may be empty:
    // {"disclaimers":{},"apis":{}} gives a valid configuration without texts.
    if (!disclaimers.is_object() || !apis.is_object())
        return std::nullopt;
    PlatformPublishConfig config;
    // Filled in a local object, so a bad value in either section discards the texts already read
    // from both.
    if (!readConfigSection(disclaimers, keys.disclaimers, config.disclaimers) || !readConfigSection(apis, keys.apis, config.apis))
        return std::nullopt;
    return config;
}

QCoro::Task<std::optional<ToutiaoPublishConfig>> fetchToutiaoPublishConfig()
{
    auto fetching = fetchPublishConfig(QString::fromLatin1(kToutiaoConfigPath), toutiaoConfigKeys());
    auto config = co_await std::move(fetching);
    co_return config;
}

QCoro::Task<std::optional<ZhihuPublishConfig>> fetchZhihuPublishConfig()
{
    auto fetching = fetchPublishConfig(QString::fromLatin1(kZhihuConfigPath), zhihuConfigKeys());
    auto config = co_await std::move(fetching);
    co_return config;
}

} // namespace ltt::publish
