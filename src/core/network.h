#pragma once

#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace ltt {

// The one network manager of the whole run, created on first use (on the UI thread: it lives
// there and its replies are awaited there) and parented to the application object. Every HTTP caller uses it: an awaited reply whose manager is destroyed
// crashes the coroutine library, so no caller may own a manager of its own.
QNetworkAccessManager& networkManager();

// The reply's error text fit for a log line or a message: Qt repeats the full address in it,
// query (and any token in it) included.
QString safeErrorText(const QNetworkReply& reply);

} // namespace ltt
