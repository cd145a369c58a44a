#pragma once

// The clients of the product's back end. Every request carries the JSON content type, the raw
// login token, the application version and the platform wire value; every answer is the
// envelope {code, msg, data}. No call throws: a failed envelope, an expired login (HTTP 401), an
// unreadable body and a transport failure all come back as the ApiError of the Result.

#include "models/api_result.h"
#include "models/json.h"
#include "models/paged_response.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkRequest;

namespace ltt {

// Query parameters in order; a parameter without a value is written as its bare name.
using QueryParams = QList<QPair<QString, std::optional<QString>>>;

// How a streamed POST ended.
LTT_ENUM(StreamOutcome, running, completed, failed, cancelled)

struct StreamStatus {
    StreamOutcome outcome = StreamOutcome::running;
    // For a failure: the refusal of a body that is the back end's envelope with a code other
    // than 0 (its "msg", empty when it has none), whatever the status; "Failed to load data" for
    // any other status than 200; the transport error for a request that could not be sent or
    // read; the body text for an expired login; "The response is not valid UTF-8" for a body
    // that is not.
    ApiError error;

    bool isFinished() const { return outcome != StreamOutcome::running; }
    bool ok() const { return outcome == StreamOutcome::completed; }

    LTT_FIELDS(StreamStatus, outcome, error)
    friend bool operator==(const StreamStatus&, const StreamStatus&) = default;
};

// What a streamed POST tells its consumer, in this order: pieces, then at most one error (the
// request could not be sent), then the end with its status. Callbacks run on the UI thread.
struct StreamListener {
    std::function<void(const QString& piece)> onPiece;
    std::function<void(const ApiError& error)> onError;
    std::function<void(const StreamStatus& status)> onDone;
    // The text after the last blank line, once, just before onDone, and only when the body
    // ended cleanly and that text is not empty: a consumer whose peer ends its last block
    // without a blank line opts in here. A body that broke off or was cancelled hands none.
    std::function<void(const QString& tail)> onTail;
};

namespace detail {
class StreamCall;
}

// The consumer's hold on a running streamed POST. Copies share the one call. Dropping every
// handle does not stop the call; cancel() does.
class StreamHandle {
public:
    StreamHandle() = default;
    explicit StreamHandle(std::shared_ptr<detail::StreamCall> call);

    // Aborts the request; no piece is delivered afterwards and the status becomes cancelled.
    void cancel();
    bool isFinished() const;
    StreamStatus status() const;
    // Completes with the final status (at once when already finished).
    [[nodiscard]] QCoro::Task<StreamStatus> finished() const;

private:
    std::shared_ptr<detail::StreamCall> m_call;
};

// A client that sends an explicitly given token.
class TokenApiClient {
public:
    // The base address comes from the configuration's BASE_URL.
    explicit TokenApiClient(QString token);
    TokenApiClient(QString token, QString baseUrl);

    // The most a whole answer may hold: the largest the back end sends is a Word file as Base64,
    // and an answer past this would be kept whole in memory before it is judged.
    static constexpr qint64 kMaxAnswerBytes = 128 * 1024 * 1024;

    const QString& token() const { return m_token; }
    const QString& baseUrl() const { return m_baseUrl; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }

    [[nodiscard]] QCoro::Task<Result<ApiResponse>> get(QString path, QueryParams query = {}) const;
    // A call the back end may take long over (an AI generation) passes its own transfer time-out.
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> post(QString path, Json body = Json::object(),
                                                        std::optional<int> transferTimeoutMs = std::nullopt) const;
    // POSTs a body already encoded with jsonWireBytes (a large one is encoded off the UI thread).
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> postEncoded(QString path, QByteArray body) const;
    // POSTs a body of `length` bytes read from `body` (open for reading) as it is sent, so that a
    // large one never stands whole in memory.
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> postDevice(QString path, std::shared_ptr<QIODevice> body, qint64 length) const;
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> put(QString path, Json body = Json::object()) const;
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> del(QString path) const;

    // POSTs as post() does and delivers the body cut at every blank line ("\n\n"), each piece
    // without its separator; the text after the last blank line is no piece (StreamListener::onTail).
    // A body that is a refusing envelope alone delivers nothing and ends as failed.
    StreamHandle postStream(QString path, Json body, StreamListener listener) const;

    // The one decoder of both clients. HTTP 401 sends the unauthorized event and gives
    // UserUnauthorized with the body text; otherwise the envelope decides, whatever the status.
    // An answer that is no envelope (a gateway's page, an object without a numeric code) gives
    // InternalServerError with unreadableAnswerMessage of the status, its body going to the log.
    static Result<ApiResponse> parseResponse(int httpStatus, const QString& reasonPhrase, const QByteArray& body,
                                             const QUrl& url);

    // The address of `path` with `query` appended ("&" when the path carries its own "?").
    QUrl requestUrl(const QString& path, const QueryParams& query = {}) const;
    QNetworkRequest makeRequest(const QUrl& url) const;

private:
    QString m_token;
    QString m_baseUrl;
    qint64 m_maxAnswerBytes = kMaxAnswerBytes;
};

// A client that sends the stored user's token (empty when no user is stored).
class ApiClient {
public:
    ApiClient();
    explicit ApiClient(TokenApiClient client);

    [[nodiscard]] QCoro::Task<Result<ApiResponse>> get(QString path, QueryParams query = {}) const;
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> post(QString path, Json body = Json::object()) const;

    const TokenApiClient& tokenClient() const { return m_client; }

private:
    TokenApiClient m_client;
};

// A list of bytes as the back end takes it inside a JSON body: an array of numbers. A
// Json::binary value inside a body is sent the same way.
Json jsonByteList(QByteArrayView bytes);

// The numbers of `bytes` as the byte lists of jsonWireBytes write them, each with a comma after
// it: for a list written piece by piece. byteNumbersLength answers how many characters that is.
void appendByteNumbers(QByteArray& out, QByteArrayView bytes);
[[nodiscard]] qint64 byteNumbersLength(QByteArrayView bytes);

// The compact wire text of a body, a Json::binary written as its list of numbers straight into
// the text (a 15 MB file would otherwise become 15 million JSON values first).
QByteArray jsonWireBytes(const Json& body);

// The page a list endpoint answers in the envelope's data; a failed call stays its error.
Result<PagedResponse> readPagedResponse(const Result<ApiResponse>& response);

// A new client per call site; neither keeps state between calls.
ApiClient apiClient();
TokenApiClient tokenApiClient(QString token);

// A client with the stored user's token, or notSignedInError() when no user is stored or its
// token is empty (the request would only be refused). A caller whose failure reads otherwise
// maps the error to its own text.
[[nodiscard]] Result<TokenApiClient> signedInClient();
// UserUnauthorized with "用户未登录".
[[nodiscard]] ApiError notSignedInError();

} // namespace ltt
