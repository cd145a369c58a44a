#pragma once

// What the statistics stand-in's sites share: their answers, their header checks and the dates
// of their demo works.

#include "local-backend/creator_data_stand_in.h"
#include "local-backend/site_request_helpers.h"
#include "local-backend/text_helpers.h"

#include <algorithm>
#include <ctime>

namespace ltt::backend {

using DataJson = nlohmann::ordered_json;

inline constexpr int kDemoWorkCount = 16;

inline CreatorDataStandIn::Answer dataReply(const DataJson& body)
{
    return {200, body.dump(), "application/json;charset=UTF-8", {}};
}

inline CreatorDataStandIn::Answer dataRefuse(const std::string& refusal)
{
    return {400, DataJson {{"stand_in_refusal", refusal}}.dump(), "application/json", refusal};
}

// Why the headers are not the ones the site expects (value empty: any non-empty value).
inline std::string dataHeaderProblem(const CreatorDataStandIn::Headers& headers, const std::vector<std::pair<std::string, std::string>>& expected)
{
    for (const auto& [name, value] : expected) {
        const std::string got = headerNamed(headers, name);
        if (got.empty() || (!value.empty() && got != value))
            return "header " + name + " is \"" + got + "\"";
    }
    return {};
}

inline bool dataHasHeader(const CreatorDataStandIn::Headers& headers, const std::string& name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return header.first == name; });
}

inline std::string localTimeOf(long long seconds)
{
    const std::time_t time = std::time_t(seconds);
    std::tm local {};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Newest first, one every nine hours: the first sixteen span six days, the rest are older.
inline long long demoWorkTime(int index)
{
    return epochSeconds() - 3600 - index * 9 * 3600;
}

} // namespace ltt::backend
