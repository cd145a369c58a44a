#pragma once

class QNetworkAccessManager;

namespace ltt {

// The one network manager of the whole run, created on first use and parented to the
// application object. Every HTTP caller uses it: an awaited reply whose manager is destroyed
// crashes the coroutine library, so no caller may own a manager of its own.
QNetworkAccessManager& networkManager();

} // namespace ltt
