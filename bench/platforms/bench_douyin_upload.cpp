// The Douyin video upload of a large file to the creator sites' stand-in over loopback: parts of
// 3 MiB, at most three in flight, each checksummed on both sides. The counters give the
// throughput and the process's peak resident memory after each file; the peak must not grow with
// the file, since only the parts in flight and the one being read are ever held.

#include "core/app_config.h"
#include "core/process_memory.h"
#include "desktop/browser_fingerprint.h"
#include "local-backend/creator_site_stand_in.h"
#include "platforms/creator_sites.h"
#include "publishers/douyin_upload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace ltt;
using namespace ltt::publishers;

template <typename T>
QCoro::Task<> driveUpload(QCoro::Task<T> task, std::optional<T>* out, QEventLoop* loop)
{
    out->emplace(co_await std::move(task));
    loop->quit();
}

template <typename T>
T runUpload(QCoro::Task<T>&& task)
{
    std::optional<T> out;
    QEventLoop loop;
    auto driving = driveUpload(std::move(task), &out, &loop);
    if (!out)
        loop.exec();
    return std::move(*out);
}

// VmHWM of /proc/self/status in MiB.
double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

QCoro::Task<DouyinUploadAuth> fetchAuth()
{
    const auto site = platforms::siteClientFor(platforms::creatorSiteOrigin(platforms::CreatorSite::douyinCreator));
    auto getting = site.platformGet(QStringLiteral("/web/api/media/upload/auth/v5/"),
                                    {{QStringLiteral("User-Agent"), QStringLiteral("bench")},
                                     {QStringLiteral("cookie"), QStringLiteral("sessionid_ss=bench")},
                                     {QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")},
                                     {QStringLiteral("referer"), douyinPublishPage()}});
    const platforms::SiteResponse response = co_await std::move(getting);
    co_return DouyinUploadAuth::fromJson(*parseJson(response.body));
}

void BM_DouyinVideoUpload(benchmark::State& state)
{
    const qint64 bytes = state.range(0) * 1000 * 1000;
    backend::CreatorSiteStandIn sites;
    sites.start();
    // The request log would keep every part's bytes.
    sites.setRecording(false);
    AppConfig::instance().loadText(QStringLiteral("CREATOR_SITES_URL=") + QString::fromStdString(sites.origin()));
    desktop::setBrowserFingerprint(Json {{"userAgent", "Mozilla/5.0 bench"}});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("video.mp4"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 7);
        // An MP4's first box, which the site's stand-in looks for at the commit as the site would.
        const QByteArray mp4Start("\0\0\0\x14" "ftypmp42" "\0\0\0\0" "mp42", 20);
        file.write(mp4Start);
        for (qint64 written = mp4Start.size(); written < bytes; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
    }
    double seconds = 0;
    for (auto _ : state) {
        const DouyinUploadAuth auth = runUpload(fetchAuth());
        DouyinPublishOutcome outcome;
        QElapsedTimer timer;
        timer.start();
        const std::optional<Json> committed = runUpload(uploadVideo(DouyinUploadInput {path, QStringLiteral("71000000001")}, auth, outcome));
        seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!committed)
            state.SkipWithError(outcome.message.toStdString().c_str());
    }
    state.counters["MB_per_s"] = double(bytes) / 1e6 / seconds;
    state.counters["parts"] = double(sites.douyin().parts().size());
    state.counters["max_in_flight"] = sites.douyin().maxPartsInFlight();
    state.counters["peak_rss_MiB"] = peakResidentMiB();
    sites.stop();
}
BENCHMARK(BM_DouyinVideoUpload)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    useOneMallocArena();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
