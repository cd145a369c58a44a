#include "app/fetch_browser_info_task.h"

#include "app/main_window_task.h"
#include "core/app_config.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "desktop/browser_info.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

#include <chrono>

namespace ltt {

namespace {

// A window that is never painted (shown on no screen) holds the fingerprint back no longer.
constexpr std::chrono::seconds kFirstPaintLimit {5};

constexpr const char* kFingerprintKey = "browserFingerprint";
constexpr const char* kFingerprintFields[] = {"userAgent", "platform", "language", "appVersion", "vendor"};

// Loading the engine maps about a hundred megabytes and starts its helper processes, which stay for
// the run; the navigator data it reports changes only with what is named here.
Json fingerprintSource()
{
    const QFileInfo engine(QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath))
                               .filePath(QStringLiteral("libQt6WebEngineCore.so.6")));
    const QString engineIdentity = engine.exists()
        ? QStringLiteral("%1 %2 %3")
              .arg(engine.canonicalFilePath())
              .arg(engine.size())
              .arg(engine.lastModified().toMSecsSinceEpoch())
        : QString();
    return Json {{"applicationVersion", toStd(applicationVersion())},
                 {"engine", toStd(engineIdentity)},
                 {"systemLocale", toStd(QLocale::system().name())},
                 {"locale", toStd(QLocale().name())},
                 {"chromiumFlags", qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").toStdString()}};
}

// Only an answer that names every value is worth keeping: a partial one would stand in for the
// browser at every later start.
bool isComplete(const Json& values)
{
    if (!values.is_object())
        return false;
    for (const char* key : kFingerprintFields) {
        const auto it = values.find(key);
        if (it == values.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
            return false;
    }
    return true;
}

std::shared_ptr<KeyValueStorage> fingerprintStore(const StartupContext& context)
{
    return context.registry.isRegistered<KeyValueStorage>() ? context.registry.get<KeyValueStorage>() : nullptr;
}

// The values kept by an earlier start for the same source, or null.
Json keptFingerprint(const KeyValueStorage& store, const Json& source)
{
    const std::optional<Json> kept = parseJson(store.value(QString::fromLatin1(kFingerprintKey)));
    if (!kept || !kept->is_object() || kept->value("source", Json()) != source)
        return Json();
    Json values = kept->value("values", Json());
    return isComplete(values) ? values : Json();
}

} // namespace

QCoro::Task<void> FetchBrowserInfoTask::run(StartupContext& context)
{
    const std::shared_ptr<KeyValueStorage> store = fingerprintStore(context);
    const Json source = fingerprintSource();
    if (store) {
        const Json kept = keptFingerprint(*store, source);
        if (!kept.is_null()) {
            desktop::setBrowserFingerprint(kept);
            logDebug(QStringLiteral("【浏览器信息】：") + jsonText(kept));
            co_return;
        }
    }

    // Loading the engine and starting its first page hold the UI thread for a few hundred
    // milliseconds: the window is on the screen first.
    co_await firstPaintOf(context.window, kFirstPaintLimit);
    desktop::BrowserControllerPtr browser = co_await desktop::createInitializedWebview();
    const Json info = co_await desktop::fetchNavigatorInfo(*browser);
    // Disposed whatever the answer: a hidden page keeps a render process alive.
    co_await browser->dispose();
    desktop::setBrowserFingerprint(info);
    logDebug(QStringLiteral("【浏览器信息】：") + jsonText(info));
    if (store && isComplete(info)) {
        const Status saved = store->set(QString::fromLatin1(kFingerprintKey),
                                        jsonText(Json {{"source", source}, {"values", info}}));
        if (!saved)
            logWarn(QStringLiteral("【浏览器信息】保存失败：") + saved.error().message);
    }
}

} // namespace ltt
