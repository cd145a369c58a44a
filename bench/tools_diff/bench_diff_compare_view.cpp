// The side-by-side view of the engine benchmark's 10 000-line result (a.txt and b.txt in the
// folder in LTT_BENCH_DIFF_DIR): building both panes to the first frame (the documents are filled
// on worker threads: the CPU column is the UI thread's share, Time the wall time), and scrolling them
// together from the top to the end a page at a time, each page painted. The diff itself is
// computed once, outside the timing. The laid-out counter is the number of lines of the left pane
// that have a layout after the first frame: the lines in view, not the whole side.

#include "tools/diff/ui/diff_compare_view.h"
#include "tools/diff/ui/diff_lines_edit.h"
#include "tools/diff/ui/diff_pane.h"
#include "../widget_benchmark_main.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace ltt::diff;

constexpr QSize kViewSize(1200, 900);

QString readBenchInput(const QString& name)
{
    QFile file(QString::fromLocal8Bit(qgetenv("LTT_BENCH_DIFF_DIR")) + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const DiffResult& benchResult()
{
    static const DiffResult result = computeFileDiff(readBenchInput(QStringLiteral("a.txt")), readBenchInput(QStringLiteral("b.txt")));
    return result;
}

bool haveResult(benchmark::State& state)
{
    if (lastLineNumber(benchResult().leftLines) > 0)
        return true;
    state.SkipWithError("no a.txt and b.txt in LTT_BENCH_DIFF_DIR");
    return false;
}

// Sleeps in an event loop until both panes show their lines: a loop that polls would add its own
// spinning to the UI thread's time.
void waitUntilBuilt(const DiffCompareView& view)
{
    QEventLoop loop;
    for (const DiffPane* pane : {view.leftPane(), view.rightPane()})
        QObject::connect(pane->lines(), &DiffLinesEdit::linesShown, &loop, [&] {
            if (!view.isBuilding())
                loop.quit();
        });
    if (view.isBuilding())
        loop.exec();
}

int laidOutLines(const DiffCompareView& view)
{
    int count = 0;
    const QTextDocument* document = view.leftPane()->lines()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0 ? 1 : 0;
    return count;
}

void buildBothPanesToFirstFrame(benchmark::State& state)
{
    if (!haveResult(state))
        return;
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    int laidOut = 0;
    for (auto _ : state) {
        DiffCompareView view(benchResult(), QStringLiteral("a.txt"), QStringLiteral("b.txt"));
        view.resize(kViewSize);
        waitUntilBuilt(view);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        laidOut = laidOutLines(view);
        state.ResumeTiming();
    }
    state.counters["lines"] = lastLineNumber(benchResult().leftLines);
    state.counters["laidOut"] = laidOut;
}
BENCHMARK(buildBothPanesToFirstFrame)->Unit(benchmark::kMillisecond);

void scrollTopToEndAPageAtATime(benchmark::State& state)
{
    if (!haveResult(state))
        return;
    DiffCompareView view(benchResult(), QStringLiteral("a.txt"), QStringLiteral("b.txt"));
    view.resize(kViewSize);
    view.show();
    waitUntilBuilt(view);
    QScrollBar* left = view.leftPane()->lines()->verticalScrollBar();
    QScrollBar* right = view.rightPane()->lines()->verticalScrollBar();
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        left->setValue(0);
        pages = 0;
        while (left->value() < left->maximum()) {
            left->setValue(left->value() + left->pageStep());
            view.render(&frame);
            ++pages;
        }
        benchmark::DoNotOptimize(frame.bits());
    }
    if (right->value() != std::min(left->value(), right->maximum()))
        state.SkipWithError("the right pane did not follow");
    state.counters["pages"] = pages;
    // Seconds of the UI thread a page.
    state.counters["perPage"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(scrollTopToEndAPageAtATime)->Unit(benchmark::kMillisecond);

} // namespace

LTT_WIDGET_BENCHMARK_MAIN()
