#pragma once

// How long the UI thread's event loop stops turning while a flow runs: a 1 ms timer whose turns
// are clocked, the longest gap between two of them being the longest stall a user would feel. The
// gap in which a newly shown page paints for the first time is kept apart: that frame is the
// page's first paint, measured from the start of the flow to the turn after it.
//
// On a loaded machine a gap also holds the time the thread waited for a core: each gap's time on
// the UI thread's own CPU clock tells the two apart. LTT_STALL_TRACE=<ms> prints every gap
// longer than that, with when it ended and its CPU time, to find which step of a flow stalls.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

namespace ltt::bench {

class StallProbe : public QObject {
public:
    // `isNewPage` picks the widgets of the page whose first paint is kept apart; none when empty.
    explicit StallProbe(std::function<bool(const QWidget*)> isNewPage = {}) : m_isNewPage(std::move(isNewPage))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { turn(); });
    }
    ~StallProbe() override { stop(); }

    void start()
    {
        if (m_isNewPage)
            qApp->installEventFilter(this);
        m_traceNs = qint64(qEnvironmentVariableIntValue("LTT_STALL_TRACE")) * 1'000'000;
        m_clock.start();
        m_lastTurnNs = 0;
        m_lastCpuNs = threadCpuNs();
        m_timer.start();
    }
    // The time since the last turn counts as a gap too: a flow that ends inside a stall has it.
    void stop()
    {
        if (!m_timer.isActive())
            return;
        turn();
        m_timer.stop();
        qApp->removeEventFilter(this);
    }

    [[nodiscard]] double longestStallMs() const { return double(m_longestNs) / 1e6; }
    // How much of the longest stall the UI thread spent on a core, and the most it spent in any one gap.
    [[nodiscard]] double longestStallCpuMs() const { return double(m_longestCpuNs) / 1e6; }
    [[nodiscard]] double busiestGapCpuMs() const { return double(m_busiestCpuNs) / 1e6; }
    // From start() to the first turn after the new page's first paint began; none while it has not painted.
    [[nodiscard]] std::optional<double> firstPaintMs() const
    {
        if (m_firstPaintEndNs < 0)
            return std::nullopt;
        return double(m_firstPaintEndNs) / 1e6;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_paintSeen && watched->isWidgetType()) {
            for (const QWidget* w = static_cast<const QWidget*>(watched); w; w = w->parentWidget()) {
                if (m_isNewPage(w)) {
                    m_paintSeen = true;
                    m_paintInGap = true;
                    break;
                }
            }
        }
        return false;
    }

private:
    static qint64 threadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    void turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 gap = now - m_lastTurnNs;
        m_lastTurnNs = now;
        const qint64 cpuNow = threadCpuNs();
        const qint64 cpu = cpuNow - m_lastCpuNs;
        m_lastCpuNs = cpuNow;
        if (m_paintInGap) {
            m_paintInGap = false;
            m_firstPaintEndNs = now;
            return;
        }
        if (gap > m_longestNs) {
            m_longestNs = gap;
            m_longestCpuNs = cpu;
        }
        m_busiestCpuNs = std::max(m_busiestCpuNs, cpu);
        if (m_traceNs > 0 && gap > m_traceNs)
            std::fprintf(stderr, "stall of %.1f ms (%.1f ms on the CPU) ending %.1f ms into the flow\n", double(gap) / 1e6,
                         double(cpu) / 1e6, double(now) / 1e6);
    }

    std::function<bool(const QWidget*)> m_isNewPage;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTurnNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
    qint64 m_busiestCpuNs = 0;
    qint64 m_traceNs = 0;
    qint64 m_firstPaintEndNs = -1;
    bool m_paintSeen = false;
    bool m_paintInGap = false;
};

// Counts the paints of one widget: a flow that ends on what the user sees waits for the paint
// after its last change.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    [[nodiscard]] int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

} // namespace ltt::bench
