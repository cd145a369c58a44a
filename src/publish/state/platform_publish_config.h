#pragma once

// The publish configurations that the Toutiao and Zhihu settings panels load from the back end
// when they open: the labels of the creation statements ("disclaimers") and the addresses of
// site lookups ("apis"), each a map of known keys to optional texts.
//
// Toutiao: "disclaimers" "network", "quote_instation", "personal_creation", "ai_creation", "no";
// "apis" "bind_location". Zhihu: "disclaimers" "spoiler", "medical_advice",
// "fictional_creation", "contain_finance", "ai_creation", "no"; "apis" "bind_topics" (the topic
// search, "%s" standing for the query).

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

namespace ltt {
using Json = nlohmann::ordered_json;
}

namespace ltt::publish {

inline constexpr const char* kToutiaoConfigPath = "/api/v1/get-toutiao-config";
inline constexpr const char* kZhihuConfigPath = "/api/v1/get-zhihu-config";

// The keys a configuration reads; any other key is left out.
struct PlatformConfigKeys {
    std::vector<const char*> disclaimers;
    std::vector<const char*> apis;
};
[[nodiscard]] const PlatformConfigKeys& toutiaoConfigKeys();
[[nodiscard]] const PlatformConfigKeys& zhihuConfigKeys();

struct PlatformPublishConfig {
    std::map<QString, QString> disclaimers; // the keys present, with their labels
    std::map<QString, QString> apis;

    // The label of a statement, empty when the configuration has none.
    [[nodiscard]] QString disclaimer(const QString& key) const;
    [[nodiscard]] QString api(const QString& key) const;
    friend bool operator==(const PlatformPublishConfig&, const PlatformPublishConfig&) = default;
};
using ToutiaoPublishConfig = PlatformPublishConfig;
using ZhihuPublishConfig = PlatformPublishConfig;

// The configuration of the answer's data: none unless "disclaimers" and "apis" are both objects
// whose known keys, where present and not null, hold texts.
[[nodiscard]] std::optional<PlatformPublishConfig> platformConfigFromJson(const Json& data, const PlatformConfigKeys& keys);

// GET of the configuration; none when the back end refused, could not be reached or answered
// one that cannot be read. Never raises.
[[nodiscard]] QCoro::Task<std::optional<ToutiaoPublishConfig>> fetchToutiaoPublishConfig();
[[nodiscard]] QCoro::Task<std::optional<ZhihuPublishConfig>> fetchZhihuPublishConfig();

} // namespace ltt::publish
