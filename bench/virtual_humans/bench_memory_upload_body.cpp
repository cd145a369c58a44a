// The body of a memory upload for a 15 MiB file: the bytes written as a list of numbers straight
// into the text. Time per body, its size, and the process's peak resident memory, the 15 MiB
// input included (a body built as 15 million JSON values first would need some 250 MB of them).

#include "virtual_humans/memory_upload.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>

namespace {

QByteArray fileBytes(std::size_t size)
{
    std::mt19937 random(7);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

double peakResidentMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void memoryUploadBody(benchmark::State& state)
{
    static const double residentBefore = peakResidentMB();
    const QByteArray bytes = fileBytes(15 * 1024 * 1024);
    qsizetype bodySize = 0;
    for (auto _ : state) {
        QByteArray body = ltt::virtual_humans::memoryDocumentBody(QStringLiteral("1001"), QStringLiteral("vh-own-1"),
                                                                  QStringLiteral("big.bin"), bytes);
        bodySize = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["body_MB"] = double(bodySize) / (1024.0 * 1024.0);
    state.counters["peak_rss_before_MB"] = residentBefore;
    state.counters["peak_rss_MB"] = peakResidentMB();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(memoryUploadBody)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
