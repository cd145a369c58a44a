#pragma once

// Waiting for the application's requests to be over: once no reply of the process's one network
// manager is running, every request sent so far has reached the local servers and been answered.
// A test that asserts a request was NOT made waits for this first, instead of for a while.

#include "core/network.h"
#include "support/spin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace ltt::test {

inline bool waitForNetworkQuiet(int timeoutMs = 10'000)
{
    // Requests that a queued step is about to send are sent in this turn.
    QCoreApplication::processEvents();
    return spinUntil([] {
        const auto replies = networkManager().findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        return std::none_of(replies.begin(), replies.end(), [](const QNetworkReply* r) { return r->isRunning(); });
    }, timeoutMs);
}

} // namespace ltt::test
