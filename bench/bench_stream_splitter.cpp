// The streamed-POST splitter on large bodies cut into random network chunks: throughput, heap
// allocations per megabyte, and growth with the body size (which must stay linear, also for a
// body that is one long piece).

#include "core/stream_splitter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {
std::atomic<std::size_t> g_allocations {0};
} // namespace

// Qt allocates its strings with malloc, not operator new: count at the C level, for the whole
// process, by wrapping glibc's own allocator.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace {

// Events as the AI endpoints send them: "data: {...}" blocks of mixed Chinese and ASCII.
QByteArray eventBody(std::size_t bytes)
{
    QByteArray body;
    body.reserve(qsizetype(bytes + 256));
    int n = 0;
    while (std::size_t(body.size()) < bytes) {
        body += "data: {\"index\": " + QByteArray::number(n++)
            + ", \"content\": \"岚拓拓写作助手正在生成第一段内容，and some ASCII text too.\"}\n\n";
    }
    return body;
}

// One piece with no separator until the very end.
QByteArray onePieceBody(std::size_t bytes)
{
    QByteArray body(qsizetype(bytes), 'x');
    for (qsizetype i = 0; i + 3 <= body.size(); i += 97)
        body.replace(i, 3, "\xe4\xb8\xad"); // 中, often cut by the chunk borders
    body.append("\n\n");
    return body;
}

std::vector<qsizetype> randomChunkSizes(qsizetype total, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<qsizetype> size(1, 16 * 1024);
    std::vector<qsizetype> sizes;
    for (qsizetype used = 0; used < total;) {
        sizes.push_back(std::min(size(random), total - used));
        used += sizes.back();
    }
    return sizes;
}

void run(benchmark::State& state, const QByteArray& body)
{
    const auto chunks = randomChunkSizes(body.size(), 7);
    std::size_t allocations = 0;
    qsizetype piecesSeen = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations.load(std::memory_order_relaxed);
        ltt::StreamSplitter splitter;
        QStringList pieces;
        qsizetype from = 0;
        for (const qsizetype size : chunks) {
            splitter.feed(QByteArrayView(body).sliced(from, size), pieces);
            from += size;
            piecesSeen += pieces.size();
            pieces.clear();
        }
        benchmark::DoNotOptimize(piecesSeen);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
    state.SetComplexityN(body.size());
    state.counters["allocs_per_MB"] = benchmark::Counter(double(allocations) / double(state.iterations())
                                                          / (double(body.size()) / (1024.0 * 1024.0)));
    state.counters["chunks"] = double(chunks.size());
}

void BM_SplitEvents(benchmark::State& state)
{
    run(state, eventBody(std::size_t(state.range(0)) * 1024 * 1024));
}

void BM_SplitOneLongPiece(benchmark::State& state)
{
    run(state, onePieceBody(std::size_t(state.range(0)) * 1024 * 1024));
}

} // namespace

BENCHMARK(BM_SplitEvents)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SplitOneLongPiece)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
