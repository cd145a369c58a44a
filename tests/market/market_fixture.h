#pragma once

// The AI market against the local back end: a holder that keeps every event it was sent, the
// console lines written meanwhile, and records and lines built the way the back end sends them.

#include "kit/toasts.h"
#include "local-backend/market_routes.h"
#include "market/ai_market_bloc.h"
#include "market/market_records.h"
#include "support/backend_test.h"

#include <QMutex>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace ltt::market::test {

using backend::MarketRoutes;

// Collects the lines written to the console (qDebug) while it lives.
class ConsoleLines {
public:
    ConsoleLines()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&ConsoleLines::collect);
    }
    ~ConsoleLines()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString& start) const
    {
        const QStringList all = lines();
        return std::any_of(all.begin(), all.end(), [&](const QString& line) { return line.startsWith(start); });
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (s_current && type == QtDebugMsg) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_lines << message;
        }
    }
    static inline ConsoleLines* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// The holder with a log of the events it took, in order.
class RecordingMarketBloc : public AIMarketBloc {
public:
    using AIMarketBloc::AIMarketBloc;
    std::vector<AIMarketEvent> seen;

    template <typename Kind>
    std::vector<Kind> seenOf() const
    {
        std::vector<Kind> kinds;
        for (const AIMarketEvent& event : seen)
            if (const auto* kind = std::get_if<Kind>(&event))
                kinds.push_back(*kind);
        return kinds;
    }
    void send(const AIMarketEvent& event) { add(event); }

protected:
    void onEvent(const AIMarketEvent& event) override
    {
        seen.push_back(event);
        AIMarketBloc::onEvent(event);
    }
};

// Drives a poll timer by hand: the test's clock is the timer's own ticks.
inline void tick(QTimer* timer)
{
    ASSERT_NE(timer, nullptr);
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

inline std::string dataBlock(const Json& event)
{
    return "data: " + event.dump() + "\n\n";
}

inline Json historyRecordJson(int id, const std::string& cardId = "c1")
{
    return MarketRoutes::callRecord(std::to_string(id), cardId, "主题" + std::to_string(id));
}

// A page of the history as the back end answers it: `count` records counting down from `firstId`.
inline Json historyPageJson(int firstId, int count, const std::string& cardId = "c1")
{
    Json records = Json::array();
    for (int i = 0; i < count; ++i)
        records.push_back(historyRecordJson(firstId - i, cardId));
    return records;
}

inline QdwIMAiCardCallRecord historyRecord(int id, const std::string& cardId = "c1")
{
    return editor::ai::cardCallRecordFromJson(historyRecordJson(id, cardId));
}

class MarketTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        ltt::test::BackendTest::SetUp();
        signInDemoUser();
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_window->show();
    }
    void TearDown() override
    {
        if (m_bloc)
            m_bloc->close();
        m_bloc.reset();
        m_window.reset();
        ltt::test::BackendTest::TearDown();
    }

    // A holder whose category load has ended.
    RecordingMarketBloc& makeBloc()
    {
        m_bloc = std::make_unique<RecordingMarketBloc>();
        EXPECT_TRUE(ltt::test::spinUntil([&] { return !m_bloc->state().isLoading; }));
        return *m_bloc;
    }
    const AIMarketState& state() const { return m_bloc->state(); }

    QStringList toasts() const
    {
        QStringList texts;
        for (const ShownToast& toast : shownToasts(m_window.get()))
            texts << toast.message;
        return texts;
    }

    // Answers the history path with these pages in turn (the last one again when they run out).
    void answerHistoryPages(std::vector<Json> pages)
    {
        auto queue = std::make_shared<std::vector<Json>>(std::move(pages));
        auto next = std::make_shared<std::size_t>(0);
        m_backend.route("POST", MarketRoutes::kHistoryPath, [queue, next](const backend::Call&) {
            const std::size_t at = std::min(*next, queue->size() - 1);
            ++*next;
            return backend::Reply::ok((*queue)[at]);
        });
    }

    std::unique_ptr<RecordingMarketBloc> m_bloc;
    std::unique_ptr<QWidget> m_window;
};

} // namespace ltt::market::test
