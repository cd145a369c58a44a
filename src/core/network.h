#pragma once

#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace ltt {

// The one network manager of the whole run, created on first use on the UI thread, where its
// replies are awaited. Every HTTP caller uses it: the coroutine library crashes when a manager
// dies while one of its replies is awaited, so no caller owns a manager of its own, and this
// one lives until the process ends.
QNetworkAccessManager& networkManager();

// The reply's error text fit for a log line or a message: Qt repeats the full address in it,
// query (and any token in it) included.
QString safeErrorText(const QNetworkReply& reply);

} // namespace ltt
