#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QUrl;
class QNetworkReply;
class QNetworkRequest;
class QObject;

namespace ltt {

// The one network manager of the whole run, created on first use on the UI thread, where its
// replies are awaited. Every HTTP caller uses it: the coroutine library crashes when a manager
// dies while one of its replies is awaited, so no caller owns a manager of its own, and this
// one lives until the process ends.
QNetworkAccessManager& networkManager();

// True for http(s) addresses on 127.0.0.0/8, ::1 or localhost: the only hosts that a credential
// or a downloaded file may reach over plain HTTP (the machine's own servers: `make run`, tests).
bool isLoopbackUrl(const QUrl& url);

// For a request that carries a credential in its headers (the back end's token, a signed
// object-storage PUT): a redirect to another origin (scheme, host or port) is not followed and
// the call fails with a clear error. Qt carries every header over to where a redirect points,
// and no policy of its own drops one; a credential-less retry at the other origin would only be
// refused there, after the request's body had been handed to it as well.
void keepOnOrigin(QNetworkRequest& request);

// The reply's error text fit for a log line or a message: Qt repeats the full address in it,
// query (and any token in it) included.
QString safeErrorText(const QNetworkReply& reply);

// "HTTP 404 Not Found": the status with the reason phrase the server gave (HTTP/2 gives none).
QString httpStatusText(int status, const QString& reasonPhrase);
QString httpStatusText(const QNetworkReply& reply);

// The short message of an answer that is not what was asked for (a gateway's HTML page, say):
// the page itself is no message for a toast or a saved document, and may be megabytes long.
QString unreadableAnswerMessage(const QString& statusText);

// The first `maxBytes` of a body for a log line, cut at a character boundary, with its length
// when it was cut and without any secret it may echo.
QString answerExcerpt(const QByteArray& body, qsizetype maxBytes = 300);

// Why a bounded reply was aborted.
enum class ReplyCut { none, late, tooLarge, ownerGone };

// Bounds `reply`: it is aborted `deadline` after this call however steadily it sends, once its
// answer passes `maxBytes`, and when `owner` (if any) is destroyed. The result says which cut
// it; it is shared with the reply's own connections, which may outlive the caller by a queued
// signal.
std::shared_ptr<const ReplyCut> boundReply(QNetworkReply& reply, std::chrono::milliseconds deadline, qint64 maxBytes,
                                           const QObject* owner = nullptr);

} // namespace ltt
