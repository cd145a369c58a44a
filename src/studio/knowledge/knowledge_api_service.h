#pragma once

// The back end's knowledge artifacts of one global task. The service holds nothing but its
// client, made on first use with the stored user's token (an empty one when nobody is stored).

#include "core/api_client.h"
#include "studio/tasks/global_task.h"

#include <qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::studio {

using TaskArtifactList = std::vector<KnowledgeArtifact>;

// The data of a successful answer: null or absent is the empty list; anything but an array of
// artifact objects fails.
[[nodiscard]] Result<TaskArtifactList> readTaskArtifactList(const Json& data);

class KnowledgeApiService {
public:
    static constexpr const char* kBasePath = "/api/v1/ai/knowledge/tasks";
    static inline const QString kFetchFailed = QStringLiteral("获取内容失败");

    // GET kBasePath + "/" + id + "/artifacts". A refusal fails with the server's message, or
    // kFetchFailed when it has none; the holders show it as "Exception: " + that message.
    [[nodiscard]] QCoro::Task<Result<TaskArtifactList>> getTaskArtifacts(QString taskId);

    // The id encoded so that it can only ever name one path segment.
    static QString artifactsPath(const QString& taskId);

private:
    TokenApiClient ensureApiClient();

    std::optional<TokenApiClient> m_client;
};

} // namespace ltt::studio
