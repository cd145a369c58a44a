#pragma once

// One one-click generation attempt: the request goes out, a countdown of 300 s shows, and the
// wait ends at the first of the answer and the 120 s limit. The limit ends only the wait: the
// back end may still build the studio, and an answer that comes after the limit is dropped.
// One attempt runs at a time; every ending stops the countdown before it is reported, so no
// tick follows it. The ticker and the limit run on a clock that tests drive by hand.

#include "studio/studios/studio_generation.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QTimer;

namespace ltt::studio {

// The countdown's one-second ticker and the attempt's limit.
class GenerationClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startTicker() = 0;
    virtual void stopTicker() = 0;
    virtual void startLimit(int milliseconds) = 0;
    virtual void stopLimit() = 0;

Q_SIGNALS:
    void ticked();
    void limitReached();
};

// Two QTimers on the UI event loop.
class TimerGenerationClock : public GenerationClock {
    Q_OBJECT
public:
    explicit TimerGenerationClock(QObject* parent = nullptr);
    void startTicker() override;
    void stopTicker() override;
    void startLimit(int milliseconds) override;
    void stopLimit() override;

private:
    QTimer* m_ticker;
    QTimer* m_limit;
};

LTT_ENUM(StudioGenerationEnd, generated, timedOut, failed)

struct StudioGenerationOutcome {
    StudioGenerationEnd end = StudioGenerationEnd::failed;
    std::optional<AutoGenerateStudioResponse> response; // with generated
    QString errorText;                                  // with failed: "Exception: " + the service's message

    LTT_FIELDS(StudioGenerationOutcome, end, response, errorText)
    friend bool operator==(const StudioGenerationOutcome&, const StudioGenerationOutcome&) = default;
};

class StudioGenerationAttempt : public QObject {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 300;
    static constexpr int kLimitMs = 120'000;
    static constexpr const char* kLimitMessage = "请求超时，请稍后刷新列表查看结果";

    using Send = std::function<QCoro::Task<Result<AutoGenerateStudioResponse>>(AutoGenerateStudioRequest)>;

    // The clock is taken over; two QTimers when none is given.
    explicit StudioGenerationAttempt(Send send, GenerationClock* clock = nullptr, QObject* parent = nullptr);
    ~StudioGenerationAttempt() override;

    // Sends the request; false (and nothing happens) while an attempt runs.
    bool start(AutoGenerateStudioRequest request);
    bool isRunning() const { return m_running; }
    int remainingSeconds() const { return m_remaining; }
    // The countdown reached zero (it shows no more time; the attempt still waits for its end).
    bool countdownEnded() const { return m_countdownEnded; }
    // Stops the countdown alone, as when the view it drives is gone.
    void stopCountdown();
    GenerationClock* clock() const { return m_clock; }

Q_SIGNALS:
    // Once a second while the countdown runs.
    void countdownChanged(int remainingSeconds);
    // Exactly once per started attempt.
    void ended(const StudioGenerationOutcome& outcome);

private:
    QCoro::Task<> send(quint64 serial, AutoGenerateStudioRequest request);
    void tick();
    void limitReached();
    void finish(StudioGenerationOutcome outcome);

    Send m_send;
    GenerationClock* m_clock;
    quint64 m_serial = 0;
    bool m_running = false;
    bool m_countdownEnded = false;
    int m_remaining = kCountdownSeconds;
};

} // namespace ltt::studio
