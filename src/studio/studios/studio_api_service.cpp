/*
 * Sends the studio and virtual human requests and turns each JSON answer into a typed record, a
 * list or a bare status. The methods share one route: take the client from ensureApiClient, build
 * path and body, await the answer, then hand it to recordOf or statusOf with that operation's
 * failure text. autoGenerateStudio and removeMember unpack the answer themselves, the first
 * accepting two payload shapes, the second tracing its steps on the console. No method touches
 * m_client after its await.
 */
#include "studio/studios/studio_api_service.h"

#include "core/logging.h"
#include "studio/common/service_call.h"

#include <QUrl>

namespace ltt::studio {

namespace {

void serviceLine(const QString& text)
{
    writeConsoleLine(QStringLiteral("[StudioApiServiceImpl] ") + text);
}

// All or nothing: the first element that StudioMember::fromJson rejects ends the read with its
// error, and the members read before it are dropped. An empty list gives an empty vector. Nothing
// here tests that data is a list, so getStudioMembers hands isJsonList to recordOf beside this
// reader.
Result<std::vector<StudioMember>> readMembers(const Json& data)
{
    std::vector<StudioMember> out;
    for (const Json& item : data) {
        Result<StudioMember> member = StudioMember::fromJson(item);
        if (!member.ok())
            return member.error();
        out.push_back(std::move(member).value());
    }
    return out;
}

} // namespace

// Only the id is encoded; tail is appended as it stands, so a caller that puts another id into it
// must encode that id first, as updateMemberStatus and removeMember do. With id "a/b" and tail
// "/members" the result ends in "/studios/a%2Fb/members".
QString StudioApiServiceImpl::studioPath(const QString& studioId, const QString& tail)
{
    return QString::fromLatin1(kStudiosPath) + QLatin1Char('/')
         + QString::fromLatin1(QUrl::toPercentEncoding(studioId)) + tail;
}

QCoro::Task<Result<StudioPage>> StudioApiServiceImpl::getStudios(qint64 page, qint64 pageSize)
{
    // A local client lives in the coroutine frame, so it is still there while the request is
    // pending, whatever happens to m_client meanwhile.
    const TokenApiClient client = ensureApiClient(m_client);
    const QueryParams query = {{QStringLiteral("page"), QString::number(page)},
                               {QStringLiteral("page_size"), QString::number(pageSize)}};
    auto getting = client.get(QString::fromLatin1(kStudiosPath), query);
    const auto answer = co_await std::move(getting);
    co_return recordOf<StudioPage>(QStringLiteral("获取工作室列表失败"), answer, StudioPage::fromJson, isJsonObject);
}

// The id is taken by value because a coroutine keeps such a parameter in its own frame; a
// reference could dangle once the caller goes on while the request is pending.
QCoro::Task<Result<Studio>> StudioApiServiceImpl::getStudio(QString studioId)
{
    const TokenApiClient client = ensureApiClient(m_client);
    auto getting = client.get(studioPath(studioId));
    const auto answer = co_await std::move(getting);
    co_return recordOf<Studio>(QStringLiteral("获取工作室详情失败"), answer, Studio::fromJson, isJsonObject);
}

QCoro::Task<Result<Studio>> StudioApiServiceImpl::createStudio(CreateStudioRequest request)
{
    const TokenApiClient client = ensureApiClient(m_client);
    auto posting = client.post(QString::fromLatin1(kStudiosPath), request.toJson());
    const auto answer = co_await std::move(posting);
    co_return recordOf<Studio>(QStringLiteral("创建工作室失败"), answer, Studio::fromJson, isJsonObject);
}

QCoro::Task<Result<Studio>> StudioApiServiceImpl::updateStudio(QString studioId, UpdateStudioRequest request)
{
    const TokenApiClient client = ensureApiClient(m_client);
    auto putting = client.put(studioPath(studioId), request.toJson());
    const auto answer = co_await std::move(putting);
    co_return recordOf<Studio>(QStringLiteral("更新工作室失败"), answer, Studio::fromJson, isJsonObject);
}

QCoro::Task<Result<AutoGenerateStudioResponse>>
StudioApiServiceImpl::autoGenerateStudio(AutoGenerateStudioRequest request)
{
    const QString operation = QStringLiteral("自动生成工作室失败");
    const TokenApiClient client = ensureApiClient(m_client);
    // Passes its own transfer timeout of 300,000 ms, five minutes; the other calls here give none.
    auto posting = client.post(QString::fromLatin1(kStudiosPath) + QStringLiteral("/auto-generate"),
                               request.toJson(), kGenerationTransferTimeoutMs);
    const auto answer = co_await std::move(posting);
    // The order matters: a failed call holds no answer, so ok() has to be tested before answer->
    // is used. A call that came back but reports no success, or has null data, goes to refusal
    // instead.
    if (!answer.ok())
        co_return failedCall(operation, answer.error());
    if (!answer->success || answer->data.is_null())
        co_return refusal(operation, *answer);
    // AutoGenerateStudioResponse::fromJson reports its message without a prefix, so this adds it
    // once, for a payload of the wrong type and for an unreadable record alike.
    const auto parseFailure = [](const QString& message) {
        return ApiError(ErrorCode::Internal, QStringLiteral("数据解析失败: ") + message);
    };
    const Json& payload = answer->data;
    if (!payload.is_object())
        co_return parseFailure(QStringLiteral("响应数据格式错误: payload must be a map"));
    // The record may sit in a nested map or be the payload itself: {"data": {"studio": ...}} is
    // read from the inner map, {"studio": ...} directly. A "data" that is no map is ignored and
    // the outer payload is read. The end() test must come before inner is dereferenced.
    const auto inner = payload.find("data");
    const Json& source = inner != payload.end() && inner->is_object() ? *inner : payload;
    Result<AutoGenerateStudioResponse> response = AutoGenerateStudioResponse::fromJson(source);
    if (!response.ok()) {
        logWarn(QStringLiteral("自动生成工作室的答复无法读取: ") + response.error().message);
        co_return parseFailure(response.error().message);
    }
    co_return response;
}

QCoro::Task<Result<std::vector<StudioMember>>> StudioApiServiceImpl::getStudioMembers(QString studioId)
{
    const TokenApiClient client = ensureApiClient(m_client);
    const auto answer = co_await client.get(studioPath(studioId, QStringLiteral("/members")));
    co_return recordOf<std::vector<StudioMember>>(QStringLiteral("获取工作室成员列表失败"), answer, readMembers,
                                                  isJsonList);
}

QCoro::Task<Result<StudioMember>> StudioApiServiceImpl::addMember(QString studioId, AddStudioMemberRequest request)
{
    const TokenApiClient client = ensureApiClient(m_client);
    const auto answer = co_await client.post(studioPath(studioId, QStringLiteral("/members")), request.toJson());
    co_return recordOf<StudioMember>(QStringLiteral("添加虚拟人到工作室失败"), answer, StudioMember::fromJson,
                                     isJsonObject);
}

QCoro::Task<Status> StudioApiServiceImpl::updateMemberStatus(QString studioId, QString memberId,
                                                             AIStudioMemberStatus status)
{
    const TokenApiClient client = ensureApiClient(m_client);
    Json body = Json::object();
    body["status"] = toStd(toWire(status));
    // studioPath leaves the tail unencoded, so memberId is encoded here; a "/" in it would
    // otherwise start a further path segment.
    const QString path = studioPath(studioId, QStringLiteral("/members/")
                                                  + QString::fromLatin1(QUrl::toPercentEncoding(memberId))
                                                  + QStringLiteral("/status"));
    const auto answer = co_await client.put(path, std::move(body));
    co_return statusOf(QStringLiteral("更新虚拟成员状态失败"), answer);
}

QCoro::Task<Status> StudioApiServiceImpl::removeMember(QString studioId, QString memberId)
{
    const QString operation = QStringLiteral("从工作室移除虚拟人失败");
    serviceLine(QStringLiteral("开始删除虚拟人成员..."));
    serviceLine(QStringLiteral("工作室ID: ") + studioId);
    serviceLine(QStringLiteral("成员ID: ") + memberId);
    const TokenApiClient client = ensureApiClient(m_client);
    const QString path = studioPath(studioId, QStringLiteral("/members/")
                                                  + QString::fromLatin1(QUrl::toPercentEncoding(memberId)));
    serviceLine(QStringLiteral("API URL: ") + path);
    serviceLine(QStringLiteral("发送DELETE请求..."));
    const auto answer = co_await client.del(path);
    // Filled on both ways that do not return early, so the trace and the final underOperation
    // below serve a refused and a failed call alike.
    ApiError failure;
    if (answer.ok()) {
        serviceLine(QStringLiteral("API响应: success=") + (answer->success ? QStringLiteral("true") : QStringLiteral("false"))
                    + QStringLiteral(", msg=") + answer->msg.value_or(QStringLiteral("null")));
        if (answer->success) {
            serviceLine(QStringLiteral("虚拟人成员删除成功"));
            co_return okStatus();
        }
        // A missing or empty server message falls back to the operation text, so this error never
        // has an empty message.
        const QString message = answer->msg && !answer->msg->isEmpty() ? *answer->msg : operation;
        serviceLine(QStringLiteral("API调用失败: ") + message);
        failure = ApiError(ErrorCode::Internal, message, answer->data);
    } else {
        failure = answer.error();
        if (failure.message.isEmpty())
            failure.message = operation;
    }
    serviceLine(QStringLiteral("删除虚拟人成员异常: ") + failureText(failure));
    serviceLine(QStringLiteral("异常类型: ") + enumName(failure.code));
    co_return underOperation(operation, failure);
}

// Differs from clearStudioMembers in the path only: without the "/members" tail the same DELETE
// addresses the studio itself.
QCoro::Task<Status> StudioApiServiceImpl::deleteStudio(QString studioId)
{
    const TokenApiClient client = ensureApiClient(m_client);
    const auto answer = co_await client.del(studioPath(studioId));
    co_return statusOf(QStringLiteral("删除工作室失败"), answer);
}

QCoro::Task<Status> StudioApiServiceImpl::clearStudioMembers(QString studioId)
{
    const TokenApiClient client = ensureApiClient(m_client);
    const auto answer = co_await client.del(studioPath(studioId, QStringLiteral("/members")));
    co_return statusOf(QStringLiteral("清空工作室成员失败"), answer);
}

// The page size is fixed at 20. Page 2 with the text "li" gives page=2, page_size=20,
// search_query=li, available_only=true; without a text the third entry is left out.
QueryParams VirtualHumanApiService::availableQuery(qint64 page, const std::optional<QString>& searchText)
{
    QueryParams query = {{QStringLiteral("page"), QString::number(page)},
                         {QStringLiteral("page_size"), QStringLiteral("20")}};
    if (searchText && !searchText->isEmpty())
        query.append({QStringLiteral("search_query"), *searchText});
    query.append({QStringLiteral("available_only"), QStringLiteral("true")});
    return query;
}

QCoro::Task<Result<AvailableVirtualHumansPage>>
VirtualHumanApiService::getAvailableVirtualHumans(qint64 page, std::optional<QString> searchText)
{
    const TokenApiClient client = ensureApiClient(m_client);
    auto getting = client.get(QString::fromLatin1(kAvailablePath), availableQuery(page, searchText));
    const auto answer = co_await std::move(getting);
    co_return recordOf<AvailableVirtualHumansPage>(QStringLiteral("获取可用虚拟人失败"), answer,
                                                   AvailableVirtualHumansPage::fromJson, isJsonObject);
}

} // namespace ltt::studio
