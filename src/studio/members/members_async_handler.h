#pragma once

// The time-limited runner of a members load: the load goes on after the limit, but its caller
// stops waiting and hears of the time-out.

#include "studio/members/members_errors.h"

#include <QObject>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace ltt::studio {

class MembersAsyncHandler {
public:
    static constexpr int kLimitMs = 30'000;

    // Completes with none once `operation` ended within `limitMs`, else with the time-out; a
    // failure is logged with the text form of its MembersErrorInfo.
    [[nodiscard]] static QCoro::Task<std::optional<MembersFailure>> run(std::function<QCoro::Task<>()> operation,
                                                                        int limitMs = kLimitMs);
};

namespace detail {
// Signals the end of one run to the waiting side.
class MembersRunSignal : public QObject {
    Q_OBJECT
public:
    bool done = false;
Q_SIGNALS:
    void finished();
};
} // namespace detail

} // namespace ltt::studio
