#pragma once

// A generation clock moved by hand and a back end answer the test releases when it likes, so
// that a 120 s limit and a slow answer are played out in either order without waiting.

#include "studio/studios/generation/studio_generation_attempt.h"

#include <qcoro/qcorosignal.h>

#include <memory>

namespace ltt::studio::test {

class HandGenerationClock : public GenerationClock {
    Q_OBJECT
public:
    bool tickerRunning = false;
    bool limitRunning = false;
    int limitMs = 0;

    void startTicker() override { tickerRunning = true; }
    void stopTicker() override { tickerRunning = false; }
    void startLimit(int milliseconds) override
    {
        limitRunning = true;
        limitMs = milliseconds;
    }
    void stopLimit() override { limitRunning = false; }

    void tick(int times = 1)
    {
        for (int i = 0; i < times && tickerRunning; ++i)
            Q_EMIT ticked();
    }
    void reachLimit()
    {
        if (limitRunning) {
            limitRunning = false;
            Q_EMIT limitReached();
        }
    }
};

// The answer of one request, held until the test releases it.
class HeldAnswer : public QObject {
    Q_OBJECT
public:
    explicit HeldAnswer(Result<AutoGenerateStudioResponse> answer) : m_answer(std::move(answer)) {}
    void release() { Q_EMIT released(); }
    const Result<AutoGenerateStudioResponse>& answer() const { return m_answer; }

Q_SIGNALS:
    void released();

private:
    Result<AutoGenerateStudioResponse> m_answer;
};

inline QCoro::Task<Result<AutoGenerateStudioResponse>> answerWhenReleased(std::shared_ptr<HeldAnswer> held)
{
    co_await qCoro(held.get(), &HeldAnswer::released);
    co_return held->answer();
}

// A sender whose every request waits for `held` and records what it was asked.
struct HeldSender {
    std::shared_ptr<HeldAnswer> held;
    std::shared_ptr<std::vector<AutoGenerateStudioRequest>> requests = std::make_shared<std::vector<AutoGenerateStudioRequest>>();

    StudioGenerationAttempt::Send send() const
    {
        // Not a coroutine itself: the waiting one holds its own copies, not the lambda's.
        return [held = held, requests = requests](AutoGenerateStudioRequest request) {
            requests->push_back(std::move(request));
            return answerWhenReleased(held);
        };
    }
};

inline AutoGenerateStudioResponse generatedResponse(const QString& studioName = QStringLiteral("写作工作室"))
{
    AutoGenerateStudioResponse response;
    response.jobId = QStringLiteral("job-1");
    response.studio.id = QStringLiteral("studio-9");
    response.studio.name = studioName;
    return response;
}

} // namespace ltt::studio::test
