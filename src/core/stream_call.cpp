#include "core/stream_call.h"

#include "core/logging.h"
#include "core/network.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace ltt::detail {

namespace {

const QString kFailedToLoadData = QStringLiteral("Failed to load data");

// The refusal a body stands for when it is the back end's envelope with a code other than 0
// (a refused generation is answered so, with status 200, instead of a stream).
std::optional<ApiError> envelopeRefusal(const QString& text)
{
    const std::optional<Json> envelope = parseJson(text.trimmed());
    if (!envelope || !envelope->is_object())
        return std::nullopt;
    const Json& code = jsonMember(*envelope, "code");
    if (!code.is_number() || code.get<double>() == 0)
        return std::nullopt;
    ApiResponse response;
    response.msg = jsonOptString(*envelope, "msg");
    response.data = jsonMember(*envelope, "data");
    return ApiError::fromResponse(response, ErrorCode::Internal);
}

bool mayBeEnvelope(const QString& piece)
{
    return piece.trimmed().startsWith(QLatin1Char('{'));
}

} // namespace

StreamCall::StreamCall(StreamListener listener, QUrl url) : m_listener(std::move(listener)), m_url(std::move(url)) {}

StreamCall::~StreamCall()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void StreamCall::start(QNetworkReply* reply, std::shared_ptr<StreamCall> self)
{
    m_reply = reply;
    m_self = std::move(self);
    connect(reply, &QNetworkReply::readyRead, this, &StreamCall::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &StreamCall::onFinished);
}

void StreamCall::cancel()
{
    if (isFinished())
        return;
    finish(StreamStatus {StreamOutcome::cancelled, ApiError()});
}

void StreamCall::onReadyRead()
{
    if (isFinished() || !m_reply)
        return;
    // Only a 200 body is the stream; any other body is read whole when the reply ends.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    QStringList pieces;
    const bool wellFormed = m_splitter.feed(m_reply->readAll(), pieces);
    deliver(pieces);
    if (!wellFormed)
        releaseHeldPiece();
    if (!wellFormed && !isFinished()) {
        if (m_splitter.isOversized()) {
            logWarn(QStringLiteral("【流式请求 %1】单个事件超过 %2 个字符，已停止读取")
                        .arg(redactUrl(m_url))
                        .arg(StreamSplitter::kMaxPieceChars));
            finish(StreamStatus {StreamOutcome::failed, ApiError(ErrorCode::Internal, QStringLiteral("An event of the stream is too large"))});
            return;
        }
        logDebug(QStringLiteral("【流式请求 %1】响应不是有效的 UTF-8 文本，已停止读取").arg(redactUrl(m_url)));
        finish(StreamStatus {StreamOutcome::failed,
                             ApiError(ErrorCode::Internal, QStringLiteral("The response is not valid UTF-8"))});
    }
}

void StreamCall::onFinished()
{
    if (isFinished() || !m_reply)
        return;
    QNetworkReply& reply = *m_reply;
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString address = redactUrl(m_url);

    if (!statusAttribute.isValid()) {
        // Nothing came back: the request itself failed. Consumers that wait for an error (the
        // topic assistant) get one; the stream never throws.
        const ApiError error(ErrorCode::TransportFailure, safeErrorText(reply));
        logDebug(QStringLiteral("【流式请求 %1】请求发送失败：%2").arg(address, error.message));
        callSafely("onError", [&] {
            if (m_listener.onError)
                m_listener.onError(error);
        });
        finish(StreamStatus {StreamOutcome::failed, error});
        return;
    }

    const int status = statusAttribute.toInt();
    if (status == 401) {
        const auto result = TokenApiClient::parseResponse(
            status, reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), reply.readAll(), m_url);
        finish(StreamStatus {StreamOutcome::failed, result.error()});
        return;
    }
    if (status != 200) {
        logDebug(QStringLiteral("%1 (HTTP %2, %3)").arg(kFailedToLoadData, QString::number(status), address));
        // As with every other call, an envelope in the body decides over the status.
        const std::optional<ApiError> refusal = envelopeRefusal(QString::fromUtf8(reply.readAll()));
        finish(StreamStatus {StreamOutcome::failed, refusal.value_or(ApiError(ErrorCode::Internal, kFailedToLoadData))});
        return;
    }

    if (reply.bytesAvailable() > 0)
        onReadyRead();
    if (isFinished())
        return;
    if (reply.error() != QNetworkReply::NoError) {
        releaseHeldPiece();
        if (isFinished())
            return;
        const ApiError error(ErrorCode::TransportFailure, safeErrorText(reply));
        logDebug(QStringLiteral("【流式请求 %1】读取响应失败：%2").arg(address, error.message));
        finish(StreamStatus {StreamOutcome::failed, error});
        return;
    }
    const QString tail = m_splitter.pending();
    if (!m_deliveredAny) {
        const bool onlyHeld = m_heldPiece && tail.trimmed().isEmpty();
        if (onlyHeld || !m_heldPiece) {
            if (std::optional<ApiError> refusal = envelopeRefusal(onlyHeld ? *m_heldPiece : tail)) {
                logDebug(QStringLiteral("【流式请求 %1】请求被拒绝：%2").arg(address, refusal->message));
                m_heldPiece.reset();
                finish(StreamStatus {StreamOutcome::failed, *refusal});
                return;
            }
        }
    }
    releaseHeldPiece();
    if (isFinished())
        return;
    if (!tail.isEmpty() && m_listener.onTail)
        callSafely("onTail", [&] { m_listener.onTail(tail); });
    // The tail's consumer may have cancelled the stream.
    if (isFinished())
        return;
    finish(StreamStatus {StreamOutcome::completed, ApiError()});
}

void StreamCall::deliver(const QStringList& pieces)
{
    for (const QString& piece : pieces) {
        if (!m_deliveredAny && !m_heldPiece && mayBeEnvelope(piece)) {
            m_heldPiece = piece;
            continue;
        }
        releaseHeldPiece();
        deliverPiece(piece);
    }
}

void StreamCall::releaseHeldPiece()
{
    if (std::optional<QString> held = std::exchange(m_heldPiece, std::nullopt))
        deliverPiece(*held);
}

void StreamCall::deliverPiece(const QString& piece)
{
    // A consumer may cancel from inside its callback.
    if (isFinished())
        return;
    m_deliveredAny = true;
    callSafely("onPiece", [&] {
        if (m_listener.onPiece)
            m_listener.onPiece(piece);
    });
}

void StreamCall::finish(StreamStatus status)
{
    m_status = std::move(status);
    if (m_reply) {
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    callSafely("onDone", [&] {
        if (m_listener.onDone)
            m_listener.onDone(m_status);
    });
    Q_EMIT ended();
    // The listener's captures often hold a handle of this very call (to cancel it from a piece):
    // kept after the end, the call and all its listener holds would live as long as the process.
    // Both go once this call has returned to the event loop, as a piece's callback may be running.
    QPointer<StreamCall> call(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [call, keep = std::move(m_self)] {
            // Taken out before it goes: dropping it may drop the last handle, and this call with it.
            const StreamListener released = call ? std::exchange(call->m_listener, StreamListener {}) : StreamListener {};
            Q_UNUSED(released);
        },
        Qt::QueuedConnection);
}

void StreamCall::callSafely(const char* what, const std::function<void()>& call)
{
    // An exception escaping into the event loop would end the process.
    try {
        call();
    } catch (const std::exception& error) {
        logError(QStringLiteral("stream listener %1 failed:").arg(QLatin1String(what)), error);
    } catch (...) {
        logError(QStringLiteral("stream listener %1 failed").arg(QLatin1String(what)));
    }
}

} // namespace ltt::detail

#include "moc_stream_call.cpp"
