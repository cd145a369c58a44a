#pragma once

// An embedded browser without an engine: it records the operations it is asked for, in order,
// answers getCookies from a jar the test fills, and announces address changes and completed
// navigations when the test says so.

#include "desktop/embedded_browser_controller.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <vector>

namespace ltt::test {

class ScriptedBrowser : public desktop::EmbeddedBrowserController {
public:
    QStringList operations;   // "initialize", "background #ffffff", "popups 1", "seed {...}", "load <url>", ...
    std::vector<Json> jar;    // cookie maps as getCookies answers them
    QStringList cookieReads;  // the addresses getCookies was asked for
    bool failInitialize = false;
    bool showsView = false; // a plain widget stands in for the page when set
    QStringList scripts;
    std::function<std::optional<Json>(const QString& script)> answerScript;

    QCoro::Task<void> initialize() override
    {
        record(QStringLiteral("initialize"));
        if (failInitialize)
            throw std::runtime_error("no browser runtime");
        co_return;
    }
    QCoro::Task<void> setBackgroundColor(QColor color) override
    {
        record(QStringLiteral("background ") + color.name());
        co_return;
    }
    QCoro::Task<void> setPopupWindowPolicy(int policy) override
    {
        record(QStringLiteral("popups ") + QString::number(policy));
        co_return;
    }
    QCoro::Task<void> loadUrl(QString address) override
    {
        record(QStringLiteral("load ") + address);
        co_return;
    }
    QCoro::Task<void> reload() override
    {
        record(QStringLiteral("reload"));
        co_return;
    }
    // Every script run, in order; `answerScript` answers them (none without it).
    QCoro::Task<std::optional<Json>> executeScript(QString script) override
    {
        if (m_disposed)
            co_return std::nullopt;
        scripts << script;
        std::optional<Json> answer = answerScript ? answerScript(script) : std::nullopt;
        co_return answer;
    }
    QCoro::Task<void> setCookiesWithDomains(Json argument) override
    {
        record(QStringLiteral("seed ") + toQString(argument.dump()));
        co_return;
    }
    QCoro::Task<std::vector<Json>> getCookies(QString address) override
    {
        if (m_disposed)
            co_return {};
        record(QStringLiteral("getCookies"));
        cookieReads << address;
        // QCoro moves from a named value it returns: answer a copy.
        std::vector<Json> copy = jar;
        co_return copy;
    }
    QCoro::Task<void> clearCookies() override
    {
        record(QStringLiteral("clearCookies"));
        jar.clear();
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        record(QStringLiteral("dispose"));
        m_disposed = true;
        co_return;
    }

    ~ScriptedBrowser() override { delete m_view.data(); }
    QWidget* view() override
    {
        if (showsView && !m_view && !m_disposed)
            m_view = new QWidget();
        return m_view;
    }

    void startLoading() { setLoadingState(desktop::BrowserLoadingState::loading); }
    void completeNavigation() { setLoadingState(desktop::BrowserLoadingState::navigationCompleted); }
    void changeAddress(const QString& address) { Q_EMIT urlChanged(address); }
    void failLoading(const QString& address) { Q_EMIT loadFailed(address); }
    // Who still listens to the two events.
    int listeners() const
    {
        return receivers(SIGNAL(urlChanged(QString))) + receivers(SIGNAL(loadingStateChanged(ltt::desktop::BrowserLoadingState)));
    }

private:
    QPointer<QWidget> m_view;

    void record(const QString& operation)
    {
        if (!m_disposed)
            operations << operation;
    }
};

} // namespace ltt::test
