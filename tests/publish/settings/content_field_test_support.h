#pragma once

// Shared ground of the content field tests: the sent view updates, and lookups that record
// their queries and answer what the test has set.

#include "publish/settings/publish_content_state.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::publish::test {

struct SentUpdates {
    std::vector<Json> data;
    SendViewUpdate sender()
    {
        return [this](const PendingPost&, const Json& sent) { data.push_back(sent); };
    }
};

struct ScriptedLookup {
    QStringList queries;
    std::optional<Json> answer = Json::array();
    SuggestionLookup function()
    {
        return [this](QString query, QString) -> QCoro::Task<std::optional<Json>> {
            queries << query;
            co_return answer;
        };
    }
};

struct ScriptedLookups {
    ScriptedLookup topics;
    ScriptedLookup mentions;
    ContentFieldLookups functions() { return {topics.function(), mentions.function()}; }
};

inline Json douyinUser(const char* uid, const char* name)
{
    return Json {{"nickName", name}, {"headImgUrl", ""}, {"uid", uid}, {"secUid", std::string("s") + uid}};
}

inline Json kuaishouFriend(qint64 id, const char* name)
{
    return Json {{"userName", name}, {"userId", id}, {"fansCount", 3}, {"headUrl", ""}};
}

} // namespace ltt::publish::test
