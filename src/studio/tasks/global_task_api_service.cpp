/*
 * Sends the global task requests and turns each answer into a Result or a Status. Every operation
 * is a coroutine that follows the same path: get the client, build the path and any query or body,
 * await the answer, then pass it to recordOf or statusOf with the operation's own failure text.
 * The only state shared between calls is the client.
 */
#include "studio/tasks/global_task_api_service.h"

#include "studio/common/service_call.h"

#include <QUrl>

namespace ltt::studio {

// The namespace must be spelled out, since the bare name would find this member instead of the
// shared helper. The helper receives m_client itself so that it can fill it on first use.
TokenApiClient GlobalTaskApiService::ensureApiClient()
{
    return studio::ensureApiClient(m_client);
}

// Only the id is encoded: "a/b" becomes "a%2Fb". The tail is appended as it is, so it must bring
// its own leading slash, as "/start" does.
QString GlobalTaskApiService::taskPath(const QString& taskId, const QString& tail)
{
    return QString::fromLatin1(kBasePath) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(taskId))
         + tail;
}

QueryParams GlobalTaskApiService::listQuery(const GlobalTaskFilter& filter)
{
    QueryParams query;
    query.append({QStringLiteral("page"), QString::number(filter.page)});
    // The constant is sent and filter.pageSize is not read, so changing that field does not change
    // the request.
    query.append({QStringLiteral("page_size"), QString::number(GlobalTaskFilter::kPageSize)});
    if (filter.status)
        query.append({QStringLiteral("status"), toWire(*filter.status)});
    if (filter.type)
        query.append({QStringLiteral("type"), toWire(*filter.type)});
    if (filter.priority)
        query.append({QStringLiteral("priority"), toWire(*filter.priority)});
    if (filter.complexity)
        query.append({QStringLiteral("complexity"), toWire(*filter.complexity)});
    if (filter.assignedStudioId)
        query.append({QStringLiteral("assigned_studio_id"), *filter.assignedStudioId});
    if (filter.search && !filter.search->isEmpty())
        query.append({QStringLiteral("search"), *filter.search});
    // An unset choice leaves the key out, while a set false is still sent as "false"; testing the
    // value instead of the optional would lose the standard-only filter.
    if (filter.isPrimaryModel)
        query.append({QStringLiteral("is_primary_model"), *filter.isPrimaryModel ? QStringLiteral("true")
                                                                                 : QStringLiteral("false")});
    return query;
}

// The filter is taken by value because the coroutine can outlive the caller's argument. The other
// operations take their ids and requests by value for the same reason.
QCoro::Task<Result<GlobalTaskPage>> GlobalTaskApiService::listTasks(GlobalTaskFilter filter)
{
    const TokenApiClient client = ensureApiClient();
    auto getting = client.get(QString::fromLatin1(kBasePath), listQuery(filter));
    const auto answer = co_await std::move(getting);
    co_return recordOf<GlobalTaskPage>(QStringLiteral("获取全局任务列表失败"), answer, readGlobalTaskPage);
}

QCoro::Task<Result<GlobalTask>> GlobalTaskApiService::getTask(QString taskId)
{
    const TokenApiClient client = ensureApiClient();
    auto getting = client.get(taskPath(taskId));
    const auto answer = co_await std::move(getting);
    co_return recordOf<GlobalTask>(QStringLiteral("获取全局任务详情失败"), answer, readGlobalTask);
}

QCoro::Task<Result<GlobalTask>> GlobalTaskApiService::createTask(CreateGlobalTaskRequest request)
{
    const TokenApiClient client = ensureApiClient();
    auto posting = client.post(QString::fromLatin1(kBasePath), request.toJson());
    const auto answer = co_await std::move(posting);
    co_return recordOf<GlobalTask>(QStringLiteral("创建全局任务失败"), answer, readGlobalTask);
}

QCoro::Task<Status> GlobalTaskApiService::updateTaskStatus(QString taskId, GlobalTaskStatus status)
{
    const TokenApiClient client = ensureApiClient();
    Json body = Json::object();
    // The status travels as its wire text, the same form that listQuery sends.
    body["status"] = toStd(toWire(status));
    auto putting = client.put(taskPath(taskId, QStringLiteral("/status")), std::move(body));
    const auto answer = co_await std::move(putting);
    co_return statusOf(QStringLiteral("更新全局任务状态失败"), answer);
}

// The path alone names the task and the action, so the body is an empty object.
QCoro::Task<Status> GlobalTaskApiService::startTask(QString taskId)
{
    const TokenApiClient client = ensureApiClient();
    auto posting = client.post(taskPath(taskId, QStringLiteral("/start")), Json::object());
    const auto answer = co_await std::move(posting);
    co_return statusOf(QStringLiteral("启动任务执行失败"), answer);
}

QCoro::Task<Status> GlobalTaskApiService::deleteTask(QString taskId)
{
    const TokenApiClient client = ensureApiClient();
    const auto answer = co_await client.del(taskPath(taskId));
    // statusOf reports only success or failure, so a caller that shows a list must drop the
    // deleted row itself.
    co_return statusOf(QStringLiteral("删除全局任务失败"), answer);
}

} // namespace ltt::studio
