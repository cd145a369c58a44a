/*
 * Fetches the artifacts of one task and answers with the records or a single error.
 * getTaskArtifacts awaits the GET, words a failure, and passes good data to readTaskArtifactList.
 * That reading is all or nothing: the first bad item fails the list.
 */
#include "studio/knowledge/knowledge_api_service.h"


#include <QUrl>

namespace ltt::studio {

Result<TaskArtifactList> readTaskArtifactList(const Json& data)
{
    if (data.is_null())
        return TaskArtifactList {};
    if (!data.is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("内容列表格式错误"), data);
    TaskArtifactList artifacts;
    artifacts.reserve(data.size());
    for (const Json& item : data) {
        if (!item.is_object())
            return ApiError(ErrorCode::Internal, QStringLiteral("内容列表格式错误"), data);
        auto artifact = readKnowledgeArtifact(item);
        if (!artifact.ok())
            return artifact.error();
        artifacts.push_back(std::move(artifact).value());
    }
    return artifacts;
}

QString KnowledgeApiService::artifactsPath(const QString& taskId)
{
    // A slash in the id is escaped as well: "a/b" becomes "a%2Fb" and adds no path level.
    return QString::fromLatin1(kBasePath) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(taskId))
         + QStringLiteral("/artifacts");
}

TokenApiClient KnowledgeApiService::ensureApiClient()
{
    if (!m_client) {
        m_client.emplace(apiClient().tokenClient());
    }
    return *m_client;
}

QCoro::Task<Result<TaskArtifactList>> KnowledgeApiService::getTaskArtifacts(QString taskId)
{
    // The client is held by value across the await, and nothing after the await reads a member of
    // the object.
    const TokenApiClient client = ensureApiClient();
    const auto answer = co_await client.get(artifactsPath(taskId));
    // The client turns a refusal into an error carrying the server's message, which may be empty.
    if (!answer.ok()) {
        // A copy is changed, so the code and data of the client's error stay with the replaced
        // message.
        ApiError error = answer.error();
        if (error.message.isEmpty())
            error.message = kFetchFailed;
        co_return error;
    }
    if (!answer->success) {
        const QString message = answer->msg && !answer->msg->isEmpty() ? *answer->msg : kFetchFailed;
        co_return ApiError(ErrorCode::Internal, message, answer->data);
    }
    co_return readTaskArtifactList(answer->data);
}

} // namespace ltt::studio
