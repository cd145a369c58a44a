// The persona animations' hot paths: rendering one 120 × 120 frame with rlottie (what a frame
// that is not cached yet costs), and one tick of the shared clock over 28 playing tiles whose
// frames are all cached (what the virtual-human grid costs per tick at most).

#include "kit/lottie_view.h"
#include "widget_benchmark_main.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace ltt;

namespace {

const QString kAsset = QString::fromLatin1(kDefaultAnimationAsset);

void BM_RenderFrame120(benchmark::State& state)
{
    // A new size per round keeps every frame out of the cache, so rlottie draws each one.
    int round = 0;
    for (auto _ : state) {
        const QImage frame = renderLottieFrame(kAsset, round % 60, QSize(120, 120 + (round / 60) % 512));
        benchmark::DoNotOptimize(frame.constBits());
        ++round;
    }
}
BENCHMARK(BM_RenderFrame120)->Unit(benchmark::kMicrosecond);

void BM_TickOf28CachedTiles(benchmark::State& state)
{
    QWidget window;
    window.resize(600, 1200);
    std::vector<LottieView*> tiles;
    for (int i = 0; i < 28; ++i) {
        auto* tile = new LottieView(kAsset, &window);
        tile->setGeometry((i % 4) * 150, (i / 4) * 150, 120, 120);
        tile->setPlaying(true);
        tiles.push_back(tile);
    }
    window.show();
    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    // Every frame of the one size once, so the ticks below only look frames up.
    for (int f = 0; f < lottieFrameCount(kAsset); ++f)
        (void)renderLottieFrame(kAsset, f, QSize(120, 120) * window.devicePixelRatioF());
    for (auto _ : state) {
        LottieView::tickAll();
        window.render(&target);
    }
}
BENCHMARK(BM_TickOf28CachedTiles)->Unit(benchmark::kMicrosecond);

} // namespace

LTT_WIDGET_BENCHMARK_MAIN()
