#include "core/stream_call.h"

#include "core/logging.h"
#include "core/network.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace ltt::detail {

namespace {
const QString kFailedToLoadData = QStringLiteral("Failed to load data");
}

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
    if (!wellFormed && !isFinished()) {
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
        const auto result = TokenApiClient::parseResponse(status, reply.readAll(), m_url);
        finish(StreamStatus {StreamOutcome::failed, result.error()});
        return;
    }
    if (status != 200) {
        logDebug(QStringLiteral("%1 (HTTP %2, %3)").arg(kFailedToLoadData, QString::number(status), address));
        finish(StreamStatus {StreamOutcome::failed, ApiError(ErrorCode::Internal, kFailedToLoadData)});
        return;
    }

    if (reply.bytesAvailable() > 0)
        onReadyRead();
    if (isFinished())
        return;
    if (reply.error() != QNetworkReply::NoError) {
        const ApiError error(ErrorCode::TransportFailure, safeErrorText(reply));
        logDebug(QStringLiteral("【流式请求 %1】读取响应失败：%2").arg(address, error.message));
        finish(StreamStatus {StreamOutcome::failed, error});
        return;
    }
    const QString tail = m_splitter.pending();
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
        // A consumer may cancel from inside its callback.
        if (isFinished())
            return;
        callSafely("onPiece", [&] {
            if (m_listener.onPiece)
                m_listener.onPiece(piece);
        });
    }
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
    // Let go of the self-reference only after this call has returned to the event loop.
    if (m_self)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [keep = std::move(m_self)] {}, Qt::QueuedConnection);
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
