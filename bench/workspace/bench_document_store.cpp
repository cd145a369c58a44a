// Saving, reopening and pushing many long documents: 100 and 1 000 documents of 200 blocks
// each, through the document service and the push against the local back end. The counters
// give microseconds per document for each phase; they must stay flat as the count grows.

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/process_memory.h"
#include "core/user_session.h"
#include "local-backend/local_backend.h"
#include "local-backend/workspace_routes.h"
#include "workspace/document_push.h"
#include "workspace/document_service.h"
#include "workspace/user_database_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

using namespace ltt;
using namespace ltt::workspace;

constexpr int kBlocks = 200;

// The seed goes into every block's text, so no two documents are alike. Blocks 0, 10, 20 and so on
// are headings: 20 headings and 180 paragraphs in 200 blocks.
Json longDocument(int seed)
{
    Json children = Json::array();
    for (int i = 0; i < kBlocks; ++i) {
        const std::string text = "第" + std::to_string(seed) + "篇的第" + std::to_string(i)
                                 + "段：创作者在这里写下一段足够长的正文，用来衡量保存、打开和推送的开销。";
        Json delta = Json::array({Json {{"insert", text}}});
        if (i % 10 == 0)
            children.push_back(Json {{"type", "heading"}, {"data", {{"level", 2}, {"delta", delta}}}});
        else
            children.push_back(Json {{"type", "paragraph"}, {"data", {{"delta", delta}}}});
    }
    return Json {{"document", {{"type", "page"}, {"children", children}}}};
}

// Writes through pointers to locals of run(), which keeps them alive while its loop waits. The
// value is stored before quit(), so run() finds it once exec() returns.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T>* out, QEventLoop* loop)
{
    out->emplace(co_await std::move(task));
    loop->quit();
}

// Waits for the task in an event loop that sleeps until something happens.
template <typename T>
T run(QCoro::Task<T>&& task)
{
    std::optional<T> out;
    QEventLoop loop;
    auto driving = drive(std::move(task), &out, &loop);
    // A QCoro task starts running at once and may finish without ever suspending. Then quit() has
    // already been called on a loop that was not running, which has no effect, and exec() would
    // wait for good.
    if (!out)
        loop.exec();
    return std::move(*out);
}

void BM_SaveReopenPush(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        // Everything up to ResumeTiming is preparation: a fresh folder, back end, user and
        // database, then one server view and one body per document, matched by index.
        state.PauseTiming();
        QTemporaryDir folder;
        AppPaths::setDataDirectory(folder.path());
        backend::LocalBackend server;
        server.start();
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + QString::fromStdString(server.baseUrl()));
        UserProfile user;
        user.uuid = QStringLiteral("bench-user");
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        (void)storeUser(user);
        UserDatabaseOptions options;
        // Captures a copy of the path, the same folder that AppPaths was given above.
        options.supportDirectory = [path = folder.path()] { return path; };
        auto registry = std::make_shared<UserDatabaseRegistry>(options);
        DocumentService documents(registry);
        std::vector<ViewEntity> views;
        std::vector<editor::Document> bodies;
        for (int i = 0; i < count; ++i) {
            const Json stored = backend::WorkspaceRoutes::addView(server, Json {{"version", "1"}});
            views.push_back(ViewEntity::fromJson(stored).value());
            bodies.push_back(*editor::Document::fromJson(longDocument(i)));
        }
        (void)run(registry->openUserDatabase());
        state.ResumeTiming();

        // The counters come from this timer, restarted for each phase, and not from the
        // benchmark's own clock.
        QElapsedTimer phase;
        phase.start();
        for (int i = 0; i < count; ++i) {
            auto saved = run(documents.saveDocumentLocally(bodies[std::size_t(i)], views[std::size_t(i)]));
            if (!saved.ok())
                state.SkipWithError("save failed");
            // The reopening below uses these same views, so each must carry the version its save
            // produced.
            views[std::size_t(i)].version = saved.value().version;
        }
        // Nanoseconds to microseconds, then shared among the documents: 2 000 000 000 ns for 1 000
        // documents gives 2 000.
        const double saveUs = double(phase.nsecsElapsed()) / 1000.0 / count;

        phase.restart();
        for (const ViewEntity& view : views) {
            if (!run(documents.mustOpenDocument(view)))
                state.SkipWithError("reopen failed");
        }
        const double openUs = double(phase.nsecsElapsed()) / 1000.0 / count;

        phase.restart();
        // A single call pushes all the documents, so the figure per document is an equal share of
        // the whole push.
        if (!run(syncLocalDocumentsToServer(registry)).ok())
            state.SkipWithError("push failed");
        const double pushUs = double(phase.nsecsElapsed()) / 1000.0 / count;

        state.PauseTiming();
        state.counters["save_us_per_doc"] = saveUs;
        state.counters["reopen_us_per_doc"] = openUs;
        state.counters["push_us_per_doc"] = pushUs;
        // The first body stands for all: they differ only in the digits of their seed.
        state.counters["doc_kib"] = double(bodies.front().toJsonText().size()) / 1024.0;
        // The file name contains the uuid given to the user above, so the two must change
        // together; QFileInfo reports size 0 for a file that does not exist.
        state.counters["db_mib"] = double(QFileInfo(folder.filePath(QStringLiteral("db/bench-user.db"))).size()) / 1048576.0;
        server.stop();
        state.ResumeTiming();
    }
}
// One iteration already handles the full count of documents. Real time is reported because run()
// sleeps in its event loop while it waits, and CPU time would leave that out.
BENCHMARK(BM_SaveReopenPush)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // As the application does.
    useOneMallocArena();
    // The event loops in run() need an application object, so it is created before the benchmarks
    // and outlives them.
    QCoreApplication app(argc, argv);
    setCurrentIntegrationMode(IntegrationMode::unitTest);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
