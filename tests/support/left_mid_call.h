#pragma once

// Leaving a page, dialog or holder while its first answer is held back, as a user who clicks
// another sidebar entry while something loads: the row makes its owner and starts the work, the
// local back end holds the answer, the owner goes, then the answer arrives (as the route gives it,
// or refused). What the owner's late steps did after it went is answered: the toasts they asked
// for (they would land on another page) and the requests they still sent. A late step that reaches
// the freed owner crashes the test program (and is reported by the sanitizers).

#include "core/network.h"
#include "kit/toast_observer.h"
#include "local-backend/local_backend.h"
#include "support/spin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace ltt::test {

struct LeftMidCall {
    const char* name;
    // The route whose answer is held, as registered (":name" patterns included).
    std::string method;
    std::string path;
    // Makes the owner and starts its work; dropping what it answers is leaving.
    std::function<std::shared_ptr<void>()> start;
};

struct AfterLeaving {
    QStringList toasts;
    // The paths asked for after the owner went.
    std::vector<std::string> requests;
    bool answered = false;
};

inline int runningReplies()
{
    int running = 0;
    for (const QNetworkReply* reply : networkManager().findChildren<QNetworkReply*>())
        running += reply->isRunning() ? 1 : 0;
    return running;
}

// Whether `path` is one of the route's, as registered: a ":name" segment stands for any one
// non-empty segment.
inline bool routeMatches(const std::string& route, const std::string& path)
{
    const QStringList want = QString::fromStdString(route).split(QLatin1Char('/'));
    const QStringList got = QString::fromStdString(path).split(QLatin1Char('/'));
    if (want.size() != got.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':')) ? got[i].isEmpty() : want[i] != got[i])
            return false;
    }
    return true;
}

inline AfterLeaving leaveWhileHeld(backend::LocalBackend& backend, const LeftMidCall& row, bool refused)
{
    auto released = std::make_shared<std::atomic<bool>>(false);
    backend.holdAnswers(row.method, row.path, [released] { return released->load(); },
                        refused ? std::optional<std::string>("refused while away") : std::nullopt);
    backend.clearRequests();
    AfterLeaving after;
    std::shared_ptr<void> owner = row.start();
    // The held call may come a turn or a coroutine step after the owner's other calls.
    const auto held = [&backend, &row] {
        for (const backend::RecordedRequest& request : backend.requests()) {
            if (request.method == row.method && routeMatches(row.path, request.path))
                return true;
        }
        return false;
    };
    if (!spinUntil(held)) {
        *released = true;
        return after;
    }
    // The owner's other calls, not held, are over before it goes: only the held one still runs.
    spinUntil([] { return runningReplies() <= 1; });
    const std::size_t before = backend.requests().size();
    setToastObserver([&after](ToastKind, const QString& message) { after.toasts << message; });
    owner.reset();
    *released = true;
    // The held answer has arrived once no reply is running: its late steps ran on that turn, and a
    // request they sent would be running again.
    after.answered = spinUntil([] { return runningReplies() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setToastObserver({});
    const std::vector<backend::RecordedRequest> all = backend.requests();
    for (std::size_t i = before; i < all.size(); ++i)
        after.requests.push_back(all[i].path);
    return after;
}

} // namespace ltt::test
