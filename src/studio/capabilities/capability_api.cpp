/*
 * Sends the system capability requests and turns their answers into typed results. Each call
 * builds its path, logs it, awaits the client, lets answerFailure() judge the answer and only then
 * parses the data. Failures of the transport, the back end and the parsing all leave through
 * leavingError(), so a caller sees one text form whichever step failed. The order matters: the
 * data may be read only once the answer has passed the check.
 */
#include "studio/capabilities/capability_api.h"

#include "core/logging.h"
#include "models/errors.h"

#include <QUrl>

namespace ltt::studio {

namespace {

// Ids come from the back end and the user's navigation; one with a "/" or "?" must stay one segment.
QString segment(const QString& id)
{
    // "a/b?c" becomes "a%2Fb%3Fc". The encoded form is plain ASCII, so reading it as Latin-1 loses
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void apiLine(const QString& method, const QString& path)
{
    // Callers write the line before sending, so a request that fails or never returns still leaves
    // a trace.
    writeConsoleLine(QStringLiteral("[CapabilityAPI] ") + method + QLatin1Char(' ') + path);
}

QString raisedFailure(const QString& message)
{
    return AppException(message).textForm();
}

// The inner failure of an answer, as its display text; none when the answer is a success that
// carries what the operation needs.
std::optional<QString> answerFailure(const Result<ApiResponse>& answer, const QString& fixedText, bool needsData)
{
    // A failed result holds no answer, so this test must come before the answer is read. An empty
    // message gives way to the fixed text, which the caller then puts in front again: a removal
    // refused without a message reads "移除工作室系统能力失败: Exception: 移除工作室系统能力失败".
    if (!answer.ok())
        return raisedFailure(answer.error().message.isEmpty() ? fixedText : answer.error().message);
    // A success with null data still counts as a failure when the operation has to return
    // something.
    if (!answer->success || (needsData && answer->data.is_null())) {
        const QString message = answer->msg.value_or(QString());
        return raisedFailure(message.isEmpty() ? fixedText : message);
    }
    return std::nullopt;
}

ApiError leavingError(const QString& fixedText, const QString& innerDisplay)
{
    // The code is Internal whatever the inner error was, so callers can tell failures apart by
    // text only.
    return ApiError(ErrorCode::Internal, fixedText + QStringLiteral(": ") + innerDisplay);
}

} // namespace

QString CapabilityAPI::studioSystemCapabilitiesPath(const QString& studioId)
{
    return QString::fromLatin1(kStudiosPath) + QLatin1Char('/') + segment(studioId) + QStringLiteral("/system-capabilities");
}

QCoro::Task<Result<std::vector<StudioSystemCapabilityEnable>>>
CapabilityAPI::getStudioSystemCapabilities(QString studioId)
{
    const QString fixedText = QString::fromUtf8(kStudioListFailed);
    const TokenApiClient client = ensureApiClient();
    const QString path = studioSystemCapabilitiesPath(studioId);
    apiLine(QStringLiteral("GET"), path);
    const Result<ApiResponse> answer = co_await client.get(path);
    if (const std::optional<QString> failure = answerFailure(answer, fixedText, true))
        co_return leavingError(fixedText, *failure);
    // No object check here, unlike in the calls below: the reader takes a bare list as well as a
    // wrapped one. One unreadable record fails the whole call.
    Result<std::vector<StudioSystemCapabilityEnable>> enables = readStudioSystemCapabilityEnables(answer->data);
    if (!enables.ok())
        co_return leavingError(fixedText, raisedFailure(enables.error().message));
    co_return enables;
}

QCoro::Task<Result<SystemCapabilityCatalog>> CapabilityAPI::getBuiltInSystemCapabilities()
{
    const QString fixedText = QString::fromUtf8(kCatalogueFailed);
    const TokenApiClient client = ensureApiClient();
    const QString path = QString::fromLatin1(kBuiltInSystemPath);
    apiLine(QStringLiteral("GET"), path);
    const Result<ApiResponse> answer = co_await client.get(path);
    if (const std::optional<QString> failure = answerFailure(answer, fixedText, true))
        co_return leavingError(fixedText, *failure);
    // Needed because the catalogue's fromJson() answers an empty catalogue for data that is no
    // object, which would make a malformed answer look like a success.
    if (!answer->data.is_object())
        co_return leavingError(fixedText, raisedFailure(QStringLiteral("Unexpected payload type")));
    Result<SystemCapabilityCatalog> catalog = SystemCapabilityCatalog::fromJson(answer->data);
    if (!catalog.ok())
        co_return leavingError(fixedText, raisedFailure(catalog.error().message));
    co_return catalog;
}

QCoro::Task<Result<StudioSystemCapabilityEnable>>
CapabilityAPI::enableStudioSystemCapability(QString studioId, EnableSystemCapabilityRequest request)
{
    const QString fixedText = QString::fromUtf8(kEnableFailed);
    const TokenApiClient client = ensureApiClient();
    const QString path = studioSystemCapabilitiesPath(studioId);
    apiLine(QStringLiteral("POST"), path);
    const Result<ApiResponse> answer = co_await client.post(path, request.toJson());
    if (const std::optional<QString> failure = answerFailure(answer, fixedText, true))
        co_return leavingError(fixedText, *failure);
    // The answer must be the single new enable record; a list is refused even if it holds just
    // that one.
    if (!answer->data.is_object())
        co_return leavingError(fixedText, raisedFailure(QStringLiteral("Unexpected payload type")));
    Result<StudioSystemCapabilityEnable> enable = StudioSystemCapabilityEnable::fromJson(answer->data);
    if (!enable.ok())
        co_return leavingError(fixedText, raisedFailure(enable.error().message));
    co_return enable;
}

QCoro::Task<Status> CapabilityAPI::removeStudioSystemCapability(QString studioId, QString enableId)
{
    const QString fixedText = QString::fromUtf8(kRemoveFailed);
    const TokenApiClient client = ensureApiClient();
    // The two ids are encoded separately and the slash is added between them, so it remains a real
    // separator.
    const QString path = studioSystemCapabilitiesPath(studioId) + QLatin1Char('/') + segment(enableId);
    apiLine(QStringLiteral("DELETE"), path);
    const Result<ApiResponse> answer = co_await client.del(path);
    // Nothing is read from the answer to a removal, so null data is accepted as success.
    if (const std::optional<QString> failure = answerFailure(answer, fixedText, false))
        co_return leavingError(fixedText, *failure);
    co_return okStatus();
}

} // namespace ltt::studio
