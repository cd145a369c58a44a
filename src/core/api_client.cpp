/*
 * Sends requests to the back end and turns each answer into a Result. The plain calls build a
 * QNetworkRequest with makeRequest, hand it to the coroutine perform, and get their answer judged
 * by parseResponse, which looks for the envelope. Streamed posts go round perform: postStream
 * starts a StreamCall and returns a StreamHandle to it. JSON bodies are encoded by jsonWireBytes,
 * which shares one digit table with the functions for writing byte lists in pieces. ApiClient
 * merely wraps a TokenApiClient made with the stored user's token.
 */
#include "core/api_client.h"

#include "core/app_config.h"
#include "core/auth_state.h"
#include "core/logging.h"
#include "core/network.h"
#include "core/stream_call.h"
#include "core/user_session.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoronetworkreply.h>
#include <qcorosignal.h>

#include <cstring>
#include <string>
#include <utility>

namespace ltt {

namespace {

// Timeouts count from the last byte that moved, so a long AI stream that keeps sending never
// trips them; a peer that goes silent does.
constexpr int kCallTimeoutMs = 60'000;
constexpr int kStreamTimeoutMs = 300'000;

enum class Verb { Get, Post, Put, Delete };

// Reading the configuration before it is loaded throws; here that becomes a logged warning and the
// fallback, so building a client or a request doesn't fail for it.
QString configValue(const char* key, const QString& fallback = {})
{
    try {
        return AppConfig::instance().value(key, fallback);
    } catch (const ConfigNotLoaded&) {
        logWarn(QStringLiteral("back-end client used before the configuration was loaded (%1)").arg(QLatin1String(key)));
        return fallback;
    }
}

// A request that got no HTTP answer at all, or whose answer broke off on the way.
bool isTransportFailure(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return reply.error() != QNetworkReply::NoError;
    // Qt numbers network-layer errors from 1 and proxy errors from 101, while errors from 201 on
    // tell of an answer the server did give. A 404 (error 203) therefore goes on to parseResponse,
    // where its body may still hold an envelope; a connection lost after the status line doesn't.
    const int code = int(reply.error());
    return code > 0 && code < 200;
}

// The text of each byte value with its comma, padded to four characters, so a byte list is
// written by copying.
struct ByteListDigits {
    // No terminator is kept: "255," fills all four characters, so a reader must go by length.
    char text[256][4];
    unsigned char length[256];
    ByteListDigits()
    {
        for (int b = 0; b < 256; ++b) {
            const std::string digits = std::to_string(b) + ',';
            length[b] = static_cast<unsigned char>(digits.size());
            std::memcpy(text[b], digits.data(), digits.size());
        }
    }
};

const ByteListDigits& byteListDigits()
{
    // Built on first use. Initialising a static local is thread-safe in C++, which matters because
    // bodies may be encoded off the UI thread. Static storage is zeroed before the constructor
    // runs, so the unused end of a short entry holds zeros.
    static const ByteListDigits digits;
    return digits;
}

void appendByteList(QByteArray& out, const Json::binary_t& bytes)
{
    // Room for the longest form (four characters a byte) at once: a 15 MB file becomes its text
    // in one allocation.
    out.reserve(out.size() + qsizetype(bytes.size()) * 4 + 2);
    out += '[';
    appendByteNumbers(out, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    // The bytes 7 and 255 arrive as "7,255," and end as "[7,255]". For an empty list the chop
    // would take away the opening bracket.
    if (!bytes.empty())
        out.chop(1); // the last comma
    out += ']';
}

// Walks objects and arrays itself so that a binary value is found at any depth and written as
// numbers; every other kind of value is left to jsonBytes. The recursion goes as deep as the body
// is nested.
void appendWireJson(QByteArray& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::binary:
        appendByteList(out, value.get_binary());
        return;
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // exchange returns the old flag, so the comma is left out before the first member
            // only.
            if (!std::exchange(first, false))
                out += ',';
            // The key goes through Json so that quotes and control characters in it are escaped.
            out += jsonBytes(Json(it.key()));
            out += ':';
            appendWireJson(out, it.value());
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (!std::exchange(first, false))
                out += ',';
            appendWireJson(out, item);
        }
        out += ']';
        return;
    }
    default:
        out += jsonBytes(value);
    }
}

// Runs one request to its end. Everything it needs is passed by value: the client that made
// it may be gone by the time the answer arrives.
// A body `device`, when given, is read as it is sent instead of `body`; it lives in this frame
// until the answer is in.
QCoro::Task<Result<ApiResponse>> perform(QNetworkRequest request, Verb verb, QByteArray body, qint64 maxAnswerBytes,
                                         std::shared_ptr<QIODevice> device = {})
{
    QNetworkAccessManager& manager = networkManager();
    QNetworkReply* reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = manager.get(request);
        break;
    case Verb::Post:
        reply = device ? manager.post(request, device.get()) : manager.post(request, body);
        break;
    case Verb::Put:
        reply = manager.put(request, body);
        break;
    case Verb::Delete:
        reply = manager.deleteResource(request);
        break;
    }
    // Releases the reply on every way out of the coroutine. It uses deleteLater because the code
    // after co_await may be running from the reply's own finished signal, where deleting it
    // directly isn't allowed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> hold(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Shared with the reply's own connection, which may outlive this frame by a queued signal.
    auto tooLarge = std::make_shared<bool>(false);
    // total is the announced length, or -1 when unknown, so an answer that declares itself too
    // large is stopped early and one without a length as soon as the received bytes pass the
    // limit. An answer of exactly maxAnswerBytes is accepted.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, maxAnswerBytes](qint64 received, qint64 total) {
        if (!*tooLarge && (received > maxAnswerBytes || total > maxAnswerBytes)) {
            *tooLarge = true;
            // Aborting finishes the reply and so resumes the coroutine; the flag has to be set
            // before that for the check there to see it.
            reply->abort();
        }
    });
    co_await reply;

    const QUrl url = request.url();
    // Comes before the transport check, since an aborted reply also carries an error code below
    // 200 and would be reported as an ordinary cancelled request. With the default limit the text
    // says 128 MiB.
    if (*tooLarge) {
        const QString error = QStringLiteral("the answer is larger than %1 MiB").arg(double(maxAnswerBytes) / (1024 * 1024));
        logWarn(QStringLiteral("【请求失败 %1】%2").arg(redactUrl(url), error));
        co_return ApiError(ErrorCode::TransportFailure, error);
    }
    if (isTransportFailure(*reply)) {
        const QString error = safeErrorText(*reply);
        logDebug(QStringLiteral("【请求失败 %1】%2").arg(redactUrl(url), error));
        co_return ApiError(ErrorCode::TransportFailure, error);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    co_return TokenApiClient::parseResponse(status, reason, reply->readAll(), url);
}

} // namespace

QByteArray jsonWireBytes(const Json& body)
{
    QByteArray out;
    appendWireJson(out, body);
    return out;
}

QCoro::Task<Result<ApiResponse>> TokenApiClient::postEncoded(QString path, QByteArray body) const
{
    // This method is no coroutine itself: the members are read now and perform keeps its own
    // copies, so the client needn't outlive the returned task. The other calls built on perform
    // work the same way.
    return perform(makeRequest(requestUrl(path)), Verb::Post, std::move(body), m_maxAnswerBytes);
}

// The length has to match what the device yields, as it is sent as the Content-Length. For byte
// lists, byteNumbersLength gives the part that the numbers take.
QCoro::Task<Result<ApiResponse>> TokenApiClient::postDevice(QString path, std::shared_ptr<QIODevice> body, qint64 length) const
{
    QNetworkRequest request = makeRequest(requestUrl(path));
    // With its length known the body is sent as it is read; without, it would be read whole
    // into memory first.
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    return perform(std::move(request), Verb::Post, {}, m_maxAnswerBytes, std::move(body));
}

void appendByteNumbers(QByteArray& out, QByteArrayView bytes)
{
    const ByteListDigits& digits = byteListDigits();
    const qsizetype start = out.size();
    // Grows by the longest form, then cuts back to what was used. Each step copies four characters
    // whatever the entry's length, and the next entry overwrites the surplus: 7 and 255 reserve
    // eight characters and leave the six of "7,255,". Since no entry is longer than four, the last
    // copy stays inside the buffer.
    out.resize(start + bytes.size() * 4);
    char* at = out.data() + start;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        std::memcpy(at, digits.text[b], 4);
        at += digits.length[b];
    }
    out.truncate(at - out.constData());
}

// Counts from the same table that appendByteNumbers copies from, so the two agree, last comma
// included: 7 and 255 give 2 + 4 = 6.
qint64 byteNumbersLength(QByteArrayView bytes)
{
    const ByteListDigits& digits = byteListDigits();
    qint64 length = 0;
    for (const char byte : bytes)
        length += digits.length[static_cast<unsigned char>(byte)];
    return length;
}

Json jsonByteList(QByteArrayView bytes)
{
    Json list = Json::array();
    // Passing through unsigned char keeps the byte 0xFF at 255 where char is signed; it would
    // become -1 otherwise.
    for (const char byte : bytes)
        list.push_back(int(static_cast<unsigned char>(byte)));
    return list;
}

Result<PagedResponse> readPagedResponse(const Result<ApiResponse>& response)
{
    if (!response.ok())
        return response.error();
    return PagedResponse::fromJson(response->data);
}

// --- StreamHandle ----------------------------------------------------------------------------

StreamHandle::StreamHandle(std::shared_ptr<detail::StreamCall> call) : m_call(std::move(call)) {}

void StreamHandle::cancel()
{
    if (m_call)
        m_call->cancel();
}

// A handle without a call counts as finished, and its status is a failure, so code that waits on
// it ends.
bool StreamHandle::isFinished() const
{
    return !m_call || m_call->isFinished();
}

StreamStatus StreamHandle::status() const
{
    if (!m_call)
        return StreamStatus {StreamOutcome::failed, ApiError(ErrorCode::Internal, QStringLiteral("no stream"))};
    return m_call->status();
}

QCoro::Task<StreamStatus> StreamHandle::finished() const
{
    // The frame keeps its own share of the call, because the handle may be destroyed or reassigned
    // during the wait; nothing after the co_await touches this.
    const auto call = m_call;
    if (!call)
        co_return status();
    // A call that has already ended won't emit its signal again, so awaiting it would hang.
    if (!call->isFinished())
        co_await qCoro(call.get(), &detail::StreamCall::ended);
    co_return call->status();
}

// --- TokenApiClient --------------------------------------------------------------------------

TokenApiClient::TokenApiClient(QString token)
    : TokenApiClient(std::move(token), configValue(AppConfig::kBaseUrl))
{
}

TokenApiClient::TokenApiClient(QString token, QString baseUrl) : m_token(std::move(token)), m_baseUrl(std::move(baseUrl))
{
    // With no slash left at the end, requestUrl can put exactly one between base and path.
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

// Joins base, path and query as text. The path "list?x=1" with page = 2 becomes
// "/list?x=1&page=2", while "list?" gets no "&" and becomes "/list?page=2". An empty path gives
// the base address itself.
QUrl TokenApiClient::requestUrl(const QString& path, const QueryParams& query) const
{
    QString address = path;
    if (!address.isEmpty() && !address.startsWith(QLatin1Char('/')))
        address.prepend(QLatin1Char('/'));
    address.prepend(m_baseUrl);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Names and values are percent-encoded, so an "&" or "=" inside them can't split a
            // parameter. A value that is present but empty is written as "name=", unlike a missing
            // one.
            encoded += QUrl::toPercentEncoding(name);
            if (value)
                encoded += '=' + QUrl::toPercentEncoding(*value);
        }
        // Some callers write part of the query into the path themselves.
        const qsizetype mark = address.indexOf(QLatin1Char('?'));
        if (mark < 0)
            address += QLatin1Char('?');
        else if (mark != address.size() - 1 && !address.endsWith(QLatin1Char('&')))
            address += QLatin1Char('&');
        address += QString::fromLatin1(encoded);
    }
    return QUrl(address);
}

QNetworkRequest TokenApiClient::makeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The back end expects the bare token, without an authentication scheme in front.
    request.setRawHeader("Authorization", m_token.toUtf8());
    request.setRawHeader("App-Version", applicationVersion().toUtf8());
    request.setRawHeader("App-Platform", configValue(AppConfig::kAppPlatform, QStringLiteral("windows")).toUtf8());
    // The default for every request; post and postStream may replace it on the request they get
    // back.
    request.setTransferTimeout(kCallTimeoutMs);
    keepOnOrigin(request);
    return request;
}

QCoro::Task<Result<ApiResponse>> TokenApiClient::get(QString path, QueryParams query) const
{
    return perform(makeRequest(requestUrl(path, query)), Verb::Get, {}, m_maxAnswerBytes);
}

QCoro::Task<Result<ApiResponse>> TokenApiClient::post(QString path, Json body, std::optional<int> transferTimeoutMs) const
{
    QNetworkRequest request = makeRequest(requestUrl(path));
    if (transferTimeoutMs)
        request.setTransferTimeout(*transferTimeoutMs);
    return perform(std::move(request), Verb::Post, jsonWireBytes(body), m_maxAnswerBytes);
}

QCoro::Task<Result<ApiResponse>> TokenApiClient::put(QString path, Json body) const
{
    return perform(makeRequest(requestUrl(path)), Verb::Put, jsonWireBytes(body), m_maxAnswerBytes);
}

QCoro::Task<Result<ApiResponse>> TokenApiClient::del(QString path) const
{
    return perform(makeRequest(requestUrl(path)), Verb::Delete, {}, m_maxAnswerBytes);
}

StreamHandle TokenApiClient::postStream(QString path, Json body, StreamListener listener) const
{
    const QUrl url = requestUrl(path);
    QNetworkRequest request = makeRequest(url);
    request.setTransferTimeout(kStreamTimeoutMs);
    auto call = std::make_shared<detail::StreamCall>(std::move(listener), url);
    // The call is handed its own shared pointer as well, so it doesn't depend on the returned
    // handle to stay alive. The limit of m_maxAnswerBytes isn't applied on this path.
    call->start(networkManager().post(request, jsonWireBytes(body)), call);
    return StreamHandle(call);
}

Result<ApiResponse> TokenApiClient::parseResponse(int httpStatus, const QString& reasonPhrase, const QByteArray& body,
                                                  const QUrl& url)
{
    // Checked before the body is looked at, so a 401 is an expired login even when it carries a
    // valid envelope.
    if (httpStatus == 401) {
        logDebug(QStringLiteral("【请求路径 %1 Token 失效 401 错误】").arg(redactUrl(url)));
        AuthState::instance().sendUnauthorized();
        return ApiError(ErrorCode::UserUnauthorized, QString::fromUtf8(body));
    }
    // The page is read by whoever reads the log; the user reads the status.
    const auto unreadable = [&] {
        const QString status = httpStatusText(httpStatus, reasonPhrase);
        logWarn(QStringLiteral("【请求失败 %1】%2，回答无法识别: %3").arg(redactUrl(url), status, answerExcerpt(body)));
        return ApiError(ErrorCode::InternalServerError, unreadableAnswerMessage(status));
    };
    // The envelope decides, not the status: a 500 with an envelope is an envelope failure, a
    // 500 with an HTML page an unreadable answer.
    const std::optional<Json> envelope = parseJson(body);
    if (!envelope || !envelope->is_object())
        return unreadable();
    const Json& code = jsonMember(*envelope, "code");
    // A code written as text, such as "0", doesn't count as an envelope.
    if (!code.is_number())
        return unreadable();

    ApiResponse response;
    response.data = jsonMember(*envelope, "data");
    response.msg = jsonOptString(*envelope, "msg");
    // The response is filled before this test because the error is made from it. A status 500 with
    // code 0 is a success, a status 200 with code 5 an error.
    if (code.get<double>() != 0)
        return ApiError::fromResponse(response, ErrorCode::Internal);
    response.success = true;
    return response;
}

// --- ApiClient -------------------------------------------------------------------------------

namespace {
QString storedToken()
{
    const auto user = loadStoredUser();
    return user ? user->token : QString();
}
} // namespace

// The token is read once, here; a client kept across a new login goes on sending the old one.
ApiClient::ApiClient() : m_client(storedToken()) {}

ApiClient::ApiClient(TokenApiClient client) : m_client(std::move(client)) {}

QCoro::Task<Result<ApiResponse>> ApiClient::get(QString path, QueryParams query) const
{
    return m_client.get(std::move(path), std::move(query));
}

QCoro::Task<Result<ApiResponse>> ApiClient::post(QString path, Json body) const
{
    return m_client.post(std::move(path), std::move(body));
}

ApiClient apiClient()
{
    return ApiClient();
}

TokenApiClient tokenApiClient(QString token)
{
    return TokenApiClient(std::move(token));
}

Result<TokenApiClient> signedInClient()
{
    const std::optional<UserProfile> user = loadStoredUser();
    // Unlike ApiClient, which would send an empty token, this stops before a request is made.
    if (!user || user->token.isEmpty())
        return notSignedInError();
    return TokenApiClient(user->token);
}

// Only builds the error; it doesn't call sendUnauthorized as parseResponse does for a 401.
ApiError notSignedInError()
{
    return ApiError(ErrorCode::UserUnauthorized, QStringLiteral("用户未登录"));
}

} // namespace ltt
