// Rounded boxes as the task board paints them at every frame of its fades: the board's frame, a
// card and a chip, each filled and with a 1 px border, drawn whole by drawRoundedRect (Direct) and
// put together from a drawing of its corners (Assembled).

#include "kit/painting.h"
#include "widget_benchmark_main.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace ltt;

namespace {

const QRectF kBoxes[] = {{0.5, 0.5, 1199, 799}, {0.5, 0.5, 319, 119}, {0.5, 0.5, 98, 20}};

void paintBox(benchmark::State& state, bool assembled)
{
    const QRectF box = kBoxes[state.range(0)];
    QImage target(1240, 840, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const QColor fill(0xFA, 0xFA, 0xFC), border(0x80, 0x80, 0x90, 64);
    for (auto _ : state) {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        if (assembled) {
            drawRoundedBox(p, box, 12, fill, border, 1);
        } else {
            p.setPen(QPen(border, 1));
            p.setBrush(fill);
            p.drawRoundedRect(box, 12, 12);
        }
    }
    state.SetLabel(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height()).toStdString());
}

void BM_RoundedBoxDirect(benchmark::State& state)
{
    paintBox(state, false);
}
BENCHMARK(BM_RoundedBoxDirect)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_RoundedBoxAssembled(benchmark::State& state)
{
    paintBox(state, true);
}
BENCHMARK(BM_RoundedBoxAssembled)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

LTT_WIDGET_BENCHMARK_MAIN();
