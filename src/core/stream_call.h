#pragma once

// The running state of one streamed POST; consumers hold it through StreamHandle.

#include "core/api_client.h"
#include "core/stream_splitter.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkReply;

namespace ltt::detail {

class StreamCall : public QObject {
    Q_OBJECT
public:
    StreamCall(StreamListener listener, QUrl url);
    ~StreamCall() override;

    // Takes over the reply; keeps itself alive until the stream has ended.
    void start(QNetworkReply* reply, std::shared_ptr<StreamCall> self);
    // Ends the stream at once with an error event (the request could not be made at all).
    void failToSend(const ApiError& error, std::shared_ptr<StreamCall> self);
    void cancel();

    const StreamStatus& status() const { return m_status; }
    bool isFinished() const { return m_status.isFinished(); }

Q_SIGNALS:
    void ended();

private:
    void onReadyRead();
    void onFinished();
    void deliver(const QStringList& pieces);
    void deliverPiece(const QString& piece);
    void releaseHeldPiece();
    void finish(StreamStatus status);
    void callSafely(const char* what, const std::function<void()>& call);

    StreamListener m_listener;
    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<StreamCall> m_self;
    StreamSplitter m_splitter;
    StreamStatus m_status;
    bool m_deliveredAny = false;
    // A first piece that may be the back end's JSON envelope rather than a block of the stream:
    // it is handed on once anything follows it.
    std::optional<QString> m_heldPiece;
};

} // namespace ltt::detail
