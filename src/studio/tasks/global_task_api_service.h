#pragma once

// The client side of the back end's global task endpoints under "/api/v1/ai/global-tasks/tasks".
// It holds nothing but its client, made on first use with the stored user's token (an empty one
// when nobody is stored) and kept for the service's lifetime.
//
// A failure comes back as an ApiError whose message nests the server's under the operation's text:
// its text form (failureText) reads "Exception: 删除全局任务失败: Exception: " + the server's message,
// or the operation's text again where the server gave none.

#include "core/api_client.h"
#include "studio/common/service_call.h"
#include "studio/tasks/global_task.h"

#include <qcorotask.h>

#include <optional>

namespace ltt::studio {

class GlobalTaskApiService {
public:
    static constexpr const char* kBasePath = "/api/v1/ai/global-tasks/tasks";

    [[nodiscard]] QCoro::Task<Result<GlobalTaskPage>> listTasks(GlobalTaskFilter filter);
    [[nodiscard]] QCoro::Task<Result<GlobalTask>> getTask(QString taskId);
    [[nodiscard]] QCoro::Task<Result<GlobalTask>> createTask(CreateGlobalTaskRequest request);
    // Used with paused (pause) and cancelled (cancel).
    [[nodiscard]] QCoro::Task<Status> updateTaskStatus(QString taskId, GlobalTaskStatus status);
    // Starts a task, or continues a paused one.
    [[nodiscard]] QCoro::Task<Status> startTask(QString taskId);
    [[nodiscard]] QCoro::Task<Status> deleteTask(QString taskId);

    // The list's query: "page" and "page_size" "50" always, each criterion only when set, the
    // search only when not empty.
    static QueryParams listQuery(const GlobalTaskFilter& filter);
    // The base path, "/" and the id, encoded so that an id can only ever name one path segment.
    static QString taskPath(const QString& taskId, const QString& tail = {});

private:
    // The client, made on the first call of this object.
    TokenApiClient ensureApiClient();

    std::optional<TokenApiClient> m_client;
};

} // namespace ltt::studio
