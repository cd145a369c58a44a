/*
 * Runs the ability and mount operations over HTTP and turns loosely shaped answers into fixed
 * records, lists or a plain status. An operation copies the token client, builds its path, logs
 * the verb and path, waits for the answer and reads it. Failures take one route: the server's
 * message or a fixed text becomes a display text, and leavingError puts the operation's prefix in
 * front. Create and update check their request first, so a rejected one sends nothing. The token
 * client, made on first use, is the only state the operations share.
 */
#include "virtual_humans/capability_api.h"

#include "core/logging.h"
#include "models/errors.h"
#include "models/record_io.h"

namespace ltt::virtual_humans {

namespace {

const QString kApiTag = QStringLiteral("[CapabilityAPI] ");

void apiLine(const QString& text)
{
    writeConsoleLine(kApiTag + text);
}

// For log lines only. Signed and unsigned integers both read as "int", and kinds without a case of
// their own share "Null" with a real null.
QString jsonKindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: return QStringLiteral("Map");
    case Json::value_t::array: return QStringLiteral("List");
    case Json::value_t::string: return QStringLiteral("String");
    case Json::value_t::boolean: return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("int");
    case Json::value_t::number_float: return QStringLiteral("double");
    default: return QStringLiteral("Null");
    }
}

// What a raised error shows: a failed check "Invalid argument(s): …", anything else "Exception: …".
QString raisedFailure(const QString& message)
{
    return AppException(message).textForm();
}

// The display text of a failed call's answer: its own message, else the operation's fixed text.
QString refusedText(const ApiError& error, const QString& fixedText)
{
    return raisedFailure(error.message.isEmpty() ? fixedText : error.message);
}

// value_or makes a missing message an empty one, so both cases fall back to the fixed text.
QString refusedText(const ApiResponse& response, const QString& fixedText)
{
    const QString message = response.msg.value_or(QString());
    return raisedFailure(message.isEmpty() ? fixedText : message);
}

// The error that leaves an operation: the caught display text under the operation's prefix.
ApiError leavingError(const QString& prefix, const QString& caughtDisplay)
{
    // The code is Internal whatever went wrong, so callers can tell a failed check from a refusal
    // or a lost connection only by the message. With the prefix "启用工作室能力失败: " and the caught text
    // "Exception: x" the message is "启用工作室能力失败: Exception: x".
    return ApiError(ErrorCode::Internal, prefix + caughtDisplay);
}

// size() counts UTF-16 units, so "  ab " measures 2, and a single emoji outside the basic plane
// measures 2 as well.
qint64 lengthIn16(const QString& text)
{
    return text.trimmed().size();
}

QString joinedChecks(const QStringList& failed)
{
    return failed.join(QStringLiteral("；"));
}

// The numbers in these texts repeat the limits coded in the two check functions; a changed limit
// has to be changed in both places.
const QString kNameRule = QStringLiteral("名称(name)长度需在2-100字符");
const QString kDescriptionRule = QStringLiteral("描述(description)长度不得超过500字符");
const QString kPromptRule = QStringLiteral("提示词(prompt)长度至少10字符");
const QString kCategoryRule = QStringLiteral("分类(category)长度不得超过50字符");

// The data of a successful answer read as one record, or the error that leaves the operation:
// the caught display text under its prefix.
template <typename Record>
Result<Record> recordOf(const Result<ApiResponse>& answer, const QString& fixedText, const QString& prefix = {})
{
    // The order of the tests matters: the answer may be looked into only once ok() holds, and its
    // data is read only once it is known not to be null. A successful answer without data
    // therefore counts as a failure, shown with its own message if it has one.
    QString failure;
    if (!answer.ok())
        failure = refusedText(answer.error(), fixedText);
    else if (!answer->success || answer->data.is_null())
        failure = refusedText(*answer, fixedText);
    else if (Result<Record> read = Record::fromJson(answer->data); !read.ok())
        failure = raisedFailure(read.error().message);
    else
        return std::move(read).value();
    return leavingError(prefix, failure);
}

// For operations that need no record back, or that read the data themselves: unlike in recordOf,
// null data is no failure here. An empty result means success.
std::optional<QString> statusFailure(const Result<ApiResponse>& answer, const QString& fixedText)
{
    if (!answer.ok())
        return refusedText(answer.error(), fixedText);
    if (!answer->success)
        return refusedText(*answer, fixedText);
    return std::nullopt;
}

// The id sits between the base path and a fixed ending, so id "7" ends the path in
// "/virtual-humans/7/soft". Listing and creating share it and differ only in the verb.
QString virtualHumanPath(const QString& id)
{
    return QString::fromLatin1(CapabilityAPI::kVirtualHumansPath) + QLatin1Char('/') + id + QStringLiteral("/soft");
}

// The path of all mounts of a studio; updateStudioSoftCapability appends "/" and the mount's id to
// reach a single one.
QString studioMountsPath(const QString& studioId)
{
    return QString::fromLatin1(CapabilityAPI::kStudiosPath) + QLatin1Char('/') + studioId
        + QStringLiteral("/soft-capabilities");
}

} // namespace

// No range is enforced here: the numbers go out as given, a default query as "0" and "20".
QueryParams SoftCapabilityQuery::queryMap() const
{
    return {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("page_size"), QString::number(pageSize)}};
}

// The body follows the LTT_RECORD table in the header, so a new field also needs a column there to
// be sent.
Json CreateSoftCapabilityRequest::toJson() const
{
    return record::write(*this);
}

// The six optional fields stay unset and their columns are omitted when absent, which leaves
// "status" as the only key in the body.
UpdateSoftCapabilityRequest UpdateSoftCapabilityRequest::statusOnly(CapabilityStatus status)
{
    UpdateSoftCapabilityRequest request;
    request.status = status;
    return request;
}

// Since "status" is written even when the caller set only another field, a request left at its
// default sends active. To keep an ability in a different status, the caller has to set that
// status along with the change.
Json UpdateSoftCapabilityRequest::toJson() const
{
    return record::write(*this);
}

Json EnableSoftCapabilityRequest::toJson() const
{
    return record::write(*this);
}

Json UpdateSoftCapabilityEnableRequest::toJson() const
{
    return record::write(*this);
}

Result<VirtualHumanSoftCapabilitiesResponse> VirtualHumanSoftCapabilitiesResponse::fromJson(const Json& json)
{
    VirtualHumanSoftCapabilitiesResponse page;
    const Json* list = nullptr;
    // The first key with a value other than null decides, whatever its kind. If "capabilities"
    // holds a text and "items" a list, the search stops at the text and the page stays empty.
    for (const char* key : {"capabilities", "items", "data", "records"}) {
        const Json& v = jsonMember(json, key);
        if (!v.is_null()) {
            list = &v;
            break;
        }
    }
    if (list && list->is_array()) {
        for (const Json& item : *list) {
            Result<SoftCapability> read = SoftCapability::fromJson(item);
            if (!read.ok())
                return read.error();
            page.capabilities.push_back(std::move(read).value());
        }
    }
    // Only whole JSON numbers count; a text such as "12" is treated as missing. "total_count" goes
    // before "total", and without either the total is the number of abilities just read, so three
    // abilities give 3.
    const Json& total = jsonMember(json, "total_count");
    if (total.is_number_integer())
        page.totalCount = total.get<qint64>();
    else if (const Json& other = jsonMember(json, "total"); other.is_number_integer())
        page.totalCount = other.get<qint64>();
    else
        page.totalCount = qint64(page.capabilities.size());
    // "page" goes before "current_page"; with neither a whole number the member keeps its default
    // of 0, and the size below likewise keeps 20.
    if (const Json& p = jsonMember(json, "page"); p.is_number_integer())
        page.page = p.get<qint64>();
    else if (const Json& current = jsonMember(json, "current_page"); current.is_number_integer())
        page.page = current.get<qint64>();
    if (const Json& size = jsonMember(json, "page_size"); size.is_number_integer())
        page.pageSize = size.get<qint64>();
    // Only a JSON true sets the flag; a missing key, 1 or "true" gives false. The kind is tested
    // first because get<bool>() throws on other kinds.
    const Json& more = jsonMember(json, "has_more");
    page.hasMore = more.is_boolean() && more.get<bool>();
    writeConsoleLine(QStringLiteral("[VirtualHumanSoftCapabilitiesResponse] total=%1, page=%2, pageSize=%3, hasMore=%4")
                         .arg(page.totalCount)
                         .arg(page.page)
                         .arg(page.pageSize)
                         .arg(page.hasMore ? QStringLiteral("true") : QStringLiteral("false")));
    return page;
}

Json VirtualHumanSoftCapabilitiesResponse::toJson() const
{
    return record::write(*this);
}

// Collects all broken rules instead of stopping at the first. The name " a " (1 unit) with the
// prompt "short" (5 units) returns the name rule and the prompt rule together.
std::optional<QString> checkCreateRequest(const CreateSoftCapabilityRequest& request)
{
    QStringList failed;
    const qint64 name = lengthIn16(request.name);
    if (name < 2 || name > 100)
        failed << kNameRule;
    if (lengthIn16(request.description) > 500)
        failed << kDescriptionRule;
    // The prompt has a lower limit only, and an empty one fails; description and category have an
    // upper limit only, so they may be empty.
    if (lengthIn16(request.prompt) < 10)
        failed << kPromptRule;
    if (lengthIn16(request.category) > 50)
        failed << kCategoryRule;
    return failed.isEmpty() ? std::nullopt : std::optional(joinedChecks(failed));
}

// Optional fields that are not set are passed over, since they are not sent either.
std::optional<QString> checkUpdateRequest(const UpdateSoftCapabilityRequest& request)
{
    QStringList failed;
    if (request.description && lengthIn16(*request.description) > 500)
        failed << kDescriptionRule;
    // A prompt that is blank after trimming passes here, unlike on creation; 1 to 9 units fail,
    // and 10 or more pass.
    if (request.prompt) {
        const qint64 prompt = lengthIn16(*request.prompt);
        if (prompt > 0 && prompt < 10)
            failed << kPromptRule;
    }
    if (request.category && lengthIn16(*request.category) > 50)
        failed << kCategoryRule;
    return failed.isEmpty() ? std::nullopt : std::optional(joinedChecks(failed));
}

// The returned reference points into this object and is good only while the object lives, which is
// why the operations copy the client before they wait.
const TokenApiClient& CapabilityAPI::ensureApiClient()
{
    if (!m_client) {
        m_client.emplace(apiClient().tokenClient());
    }
    return *m_client;
}

QCoro::Task<Result<VirtualHumanSoftCapabilitiesResponse>>
CapabilityAPI::listVirtualHumanCapabilities(QString virtualHumanId, SoftCapabilityQuery query)
{
    const QString prefix = QStringLiteral("获取虚拟人能力模板失败: ");
    const QString fixedText = QStringLiteral("获取虚拟人能力模板失败");
    // A copy held in the coroutine's frame, as are the arguments taken by value. A reference into
    // m_client would dangle if the holder were destroyed during the wait below.
    const TokenApiClient client = ensureApiClient();
    const QString path = virtualHumanPath(virtualHumanId);
    const QueryParams params = query.queryMap();
    apiLine(QStringLiteral("GET ") + path);
    QStringList shownParams;
    for (const auto& [key, value] : params)
        shownParams << key + QStringLiteral(": ") + value.value_or(QString());
    apiLine(QStringLiteral("Query: {") + shownParams.join(QStringLiteral(", ")) + QLatin1Char('}'));
    const Result<ApiResponse> answer = co_await client.get(path, params);
    // A transport failure shows its own message even when that is empty; the other failures below
    // fall back to the fixed text.
    if (!answer.ok() && answer.error().isTransportFailure()) {
        apiLine(QStringLiteral("GET threw: ") + answer.error().message);
        apiLine(QStringLiteral("Stack: (none)"));
        co_return leavingError(prefix, raisedFailure(answer.error().message));
    }
    if (!answer.ok())
        co_return leavingError(prefix, refusedText(answer.error(), fixedText));
    // Refers into answer, which lives in the frame to the end. The shape of the data is logged
    // before success is tested, so a refused answer leaves a trace too.
    const Json& data = answer->data;
    apiLine(QStringLiteral("Response success: ") + (answer->success ? QStringLiteral("true") : QStringLiteral("false")));
    if (data.is_null()) {
        apiLine(QStringLiteral("Response data: null"));
    } else if (data.is_object()) {
        // Only keys and kinds are logged for an object, not the values.
        QStringList keys;
        for (auto it = data.begin(); it != data.end(); ++it)
            keys << toQString(it.key()) + QStringLiteral(": ") + jsonKindName(it.value());
        apiLine(QStringLiteral("Response data keys: ") + keys.join(QStringLiteral(", ")));
    } else if (data.is_array()) {
        // front() may not be called on an empty list, hence the test for empty before it.
        apiLine(QStringLiteral("Response data list length: %1, first: %2")
                    .arg(data.size())
                    .arg(data.empty() ? QStringLiteral("none") : jsonKindName(data.front())));
    } else {
        apiLine(QStringLiteral("Response data: ") + valueText(data));
    }
    if (!answer->success)
        co_return leavingError(prefix, refusedText(*answer, fixedText));
    Json pageJson;
    // Wraps the list so that the same page reader handles both shapes. A list of 3 asked for with
    // page 2 and size 50 gives total 3, page 0, size 20 and no further page.
    if (data.is_array()) {
        // A bare list: the query's texts stand in for page and size, so they read as 0 and 20.
        pageJson = {{"capabilities", data}, {"total_count", data.size()}, {"page", toStd(QString::number(query.page))},
                    {"page_size", toStd(QString::number(query.pageSize))}, {"has_more", false}};
    } else if (data.is_object()) {
        pageJson = data;
    } else {
        // Reached when a successful answer carries null, a text, a number or a boolean; here null
        // is a failure and not an empty page.
        apiLine(QStringLiteral("Unexpected payload type: ") + jsonKindName(data));
        apiLine(QStringLiteral("Payload value: ") + valueText(data));
        co_return leavingError(prefix, raisedFailure(QStringLiteral("Unexpected payload type")));
    }
    Result<VirtualHumanSoftCapabilitiesResponse> page = VirtualHumanSoftCapabilitiesResponse::fromJson(pageJson);
    if (!page.ok())
        co_return leavingError(prefix, raisedFailure(page.error().message));
    co_return page;
}

QCoro::Task<Result<SoftCapability>> CapabilityAPI::createSoftCapability(QString virtualHumanId,
                                                                        CreateSoftCapabilityRequest request)
{
    // Checked before the client is made and before anything is logged. The empty prefix leaves the
    // check's display text as the whole message.
    if (const std::optional<QString> failed = checkCreateRequest(request))
        co_return leavingError({}, InvalidArgument(*failed).textForm());
    const TokenApiClient client = ensureApiClient();
    const QString path = virtualHumanPath(virtualHumanId);
    apiLine(QStringLiteral("POST ") + path);
    const Result<ApiResponse> answer = co_await client.post(path, request.toJson());
    co_return recordOf<SoftCapability>(answer, QStringLiteral("创建虚拟人能力模板失败"));
}

QCoro::Task<Result<SoftCapability>> CapabilityAPI::updateSoftCapability(QString capabilityId,
                                                                        UpdateSoftCapabilityRequest request)
{
    if (const std::optional<QString> failed = checkUpdateRequest(request))
        co_return leavingError({}, InvalidArgument(*failed).textForm());
    const TokenApiClient client = ensureApiClient();
    // A change addresses the ability by its own id alone; the virtual human is needed only for
    // listing and creating.
    const QString path = QString::fromLatin1(kSoftPath) + QLatin1Char('/') + capabilityId;
    apiLine(QStringLiteral("PUT ") + path);
    const Result<ApiResponse> answer = co_await client.put(path, request.toJson());
    co_return recordOf<SoftCapability>(answer, QStringLiteral("更新虚拟人能力模板失败"));
}

QCoro::Task<Status> CapabilityAPI::deleteSoftCapability(QString capabilityId)
{
    const TokenApiClient client = ensureApiClient();
    const QString path = QString::fromLatin1(kSoftPath) + QLatin1Char('/') + capabilityId;
    apiLine(QStringLiteral("DELETE ") + path);
    const Result<ApiResponse> answer = co_await client.del(path);
    // Only success counts; whatever data the answer carries is ignored.
    if (const std::optional<QString> failure = statusFailure(answer, QStringLiteral("删除虚拟人能力模板失败")))
        co_return leavingError({}, *failure);
    co_return okStatus();
}

QCoro::Task<Result<std::vector<SoftCapabilityEnable>>> CapabilityAPI::getStudioSoftCapabilities(QString studioId)
{
    const QString prefix = QStringLiteral("获取工作室能力启用失败: ");
    const TokenApiClient client = ensureApiClient();
    const QString path = studioMountsPath(studioId);
    apiLine(QStringLiteral("GET ") + path);
    const Result<ApiResponse> answer = co_await client.get(path);
    if (const std::optional<QString> failure = statusFailure(answer, QStringLiteral("获取工作室能力启用失败")))
        co_return leavingError(prefix, *failure);
    const Json& data = answer->data;
    // The list may be the data itself or sit in an object. Here the first key that holds a list
    // wins, so a key of another kind is skipped, unlike in the page reader. Data with no list at
    // all gives an empty result and no failure.
    const Json* list = data.is_array() ? &data : nullptr;
    if (data.is_object()) {
        for (const char* key : {"enables", "items", "data"}) {
            if (const Json& v = jsonMember(data, key); v.is_array()) {
                list = &v;
                break;
            }
        }
    }
    std::vector<SoftCapabilityEnable> mounts;
    if (list) {
        for (const Json& item : *list) {
            Result<SoftCapabilityEnable> read = SoftCapabilityEnable::fromJson(item);
            // One unreadable mount fails the whole call; the mounts read before it are dropped.
            if (!read.ok())
                co_return leavingError(prefix, raisedFailure(read.error().message));
            mounts.push_back(std::move(read).value());
        }
    }
    co_return mounts;
}

QCoro::Task<Result<SoftCapabilityEnable>> CapabilityAPI::enableStudioSoftCapability(QString studioId,
                                                                                    EnableSoftCapabilityRequest request)
{
    const TokenApiClient client = ensureApiClient();
    const QString path = studioMountsPath(studioId);
    apiLine(QStringLiteral("POST ") + path);
    const Result<ApiResponse> answer = co_await client.post(path, request.toJson());
    // The fixed text and the prefix have the same wording, so a refusal without a message reads
    // "启用工作室能力失败: Exception: 启用工作室能力失败".
    co_return recordOf<SoftCapabilityEnable>(answer, QStringLiteral("启用工作室能力失败"),
                                             QStringLiteral("启用工作室能力失败: "));
}

QCoro::Task<Status> CapabilityAPI::updateStudioSoftCapability(QString studioId, QString enableId,
                                                             UpdateSoftCapabilityEnableRequest request)
{
    const TokenApiClient client = ensureApiClient();
    const QString path = studioMountsPath(studioId) + QLatin1Char('/') + enableId;
    apiLine(QStringLiteral("PUT ") + path);
    // The body holds only "is_enabled", false unless the caller sets it; other settings of a mount
    // cannot be changed through this call.
    const Result<ApiResponse> answer = co_await client.put(path, request.toJson());
    if (const std::optional<QString> failure = statusFailure(answer, QStringLiteral("更新工作室能力启用失败")))
        co_return leavingError(QStringLiteral("更新工作室能力启用失败: "), *failure);
    co_return okStatus();
}

} // namespace ltt::virtual_humans
