// The body of a memory upload: the file's bytes written as a list of numbers into the JSON text.
// Built whole in memory for a 15 MiB file (some 55 MB of text, the input included in the
// process's peak resident memory), and read from the file while it is sent, as the upload does,
// for files of 15 and 60 MiB: there the growth of resident memory while the body is read is the
// figure, and it must not grow with the file.

#include "virtual_humans/memory_upload.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace {

QByteArray fileBytes(std::size_t size, unsigned seed = 7)
{
    std::mt19937 random(seed);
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

double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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

// The body read from a file of range(0) MiB in the 16 KiB pieces a network upload asks for.
void memoryUploadBodyStreamedFromDisk(benchmark::State& state)
{
    using namespace ltt::virtual_humans;
    const qint64 mebibytes = state.range(0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the input file");
            return;
        }
        for (qint64 i = 0; i < mebibytes; ++i)
            file.write(fileBytes(1024 * 1024, unsigned(i)));
    }
    const std::optional<MemoryFileMeasure> measure = measureMemoryFile(path);
    if (!measure) {
        state.SkipWithError("cannot measure the input file");
        return;
    }
    qint64 bodySize = 0;
    double growth = 0;
    QByteArray piece(16 * 1024, Qt::Uninitialized);
    for (auto _ : state) {
        const double before = residentMB();
        MemoryDocumentBody body(path, *measure, QStringLiteral("1001"), QStringLiteral("vh-own-1"));
        if (!body.open()) {
            state.SkipWithError("cannot open the body");
            return;
        }
        bodySize = 0;
        for (int pieces = 0; !body.atEnd(); ++pieces) {
            const qint64 read = body.read(piece.data(), piece.size());
            if (read < 0) {
                state.SkipWithError("the body broke off");
                return;
            }
            bodySize += read;
            if (pieces % 64 == 0)
                growth = std::max(growth, residentMB() - before);
        }
        if (bodySize != body.length())
            state.SkipWithError("the body is not as long as announced");
    }
    state.counters["body_MB"] = double(bodySize) / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = growth;
    state.SetBytesProcessed(int64_t(state.iterations()) * measure->size);
}

} // namespace

BENCHMARK(memoryUploadBodyStreamedFromDisk)->Arg(15)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(memoryUploadBody)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
