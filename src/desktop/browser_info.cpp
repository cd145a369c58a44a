/*
 * Makes embedded browser controllers, prepares them for scripts and reads what the page's
 * navigator object reports. A factory set by setEmbeddedBrowserFactory takes precedence over the
 * engine plug-in. createInitializedWebview builds on makeEmbeddedBrowser and turns its null answer
 * into an exception.
 */
#include "desktop/browser_info.h"

#include "models/errors.h"

#include <QRegularExpression>

namespace ltt::desktop {

namespace {

BrowserControllerFactory& factorySlot()
{
    static BrowserControllerFactory factory;
    return factory;
}

} // namespace

void DeleteLater::operator()(EmbeddedBrowserController* controller) const
{
    if (controller)
        controller->deleteLater();
}

void setEmbeddedBrowserFactory(BrowserControllerFactory factory)
{
    factorySlot() = std::move(factory);
}

BrowserControllerPtr makeEmbeddedBrowser(const BrowserOptions& options)
{
    // The factory takes no arguments, so `options` has an effect only on controllers from the
    // engine.
    if (factorySlot())
        return factorySlot()();
    BrowserEngine* engine = browserEngine();
    if (!engine)
        return nullptr;
    return BrowserControllerPtr(engine->createController(options));
}

QCoro::Task<BrowserControllerPtr> createInitializedWebview()
{
    // Checked before anything is made, because loading a page in such a run would end the process.
    // A factory bypasses the check as it does not go through the engine plug-in.
    if (!factorySlot() && !embeddedBrowserCanRun())
        throw AppException(QStringLiteral("the embedded browser cannot run as root with its sandbox on"));
    BrowserControllerPtr controller = makeEmbeddedBrowser();
    if (!controller)
        throw AppException(QStringLiteral("the embedded browser could not be created"));
    // The controller is held by its smart pointer across these awaits, so an exception from one of
    // them still schedules its deletion.
    co_await controller->initialize();
    co_await controller->setBackgroundColor(Qt::white);
    co_await controller->setPopupWindowPolicy(int(PopupWindowPolicy::deny));
    co_return controller;
}

// For example, an agent with "AppleWebKit/537.36" and no Safari token gets " Safari/537.36" at its
// end. One that already has the token comes back unchanged, so applying this twice is harmless.
QString normalizeUserAgent(const QString& userAgent)
{
    if (userAgent.contains(QLatin1String("Safari/")))
        return userAgent;
    static const QRegularExpression webKit(QStringLiteral(R"(AppleWebKit/([\d.]+))"));
    const QRegularExpressionMatch match = webKit.match(userAgent);
    const QString version = match.hasMatch() ? match.captured(1) : QStringLiteral("605.1.15");
    return userAgent + QStringLiteral(" Safari/") + version;
}

QCoro::Task<Json> fetchNavigatorInfo(EmbeddedBrowserController& controller)
{
    auto running = controller.executeScript(QStringLiteral(
        "({userAgent: navigator.userAgent, platform: navigator.platform, language: navigator.language,"
        " appVersion: navigator.appVersion, vendor: navigator.vendor})"));
    const std::optional<Json> reported = co_await std::move(running);
    Json info = Json::object();
    // A script without a result, or with one that is not an object, gives an empty object instead
    // of an error.
    if (!reported || !reported->is_object())
        co_return info;
    // Copies string values only. A key left out here makes setBrowserFingerprint keep its stored
    // value, should this object be passed to it.
    for (const char* key : {"userAgent", "platform", "language", "appVersion", "vendor"}) {
        const auto it = reported->find(key);
        if (it != reported->end() && it->is_string())
            info[key] = *it;
    }
    if (info.contains("userAgent"))
        info["userAgent"] = toStd(normalizeUserAgent(toQString(info["userAgent"].get<std::string>())));
    co_return info;
}

} // namespace ltt::desktop
