#pragma once

#include <QString>

class QNetworkAccessManager;
class QUrl;
class QNetworkReply;
class QNetworkRequest;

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

} // namespace ltt
