#pragma once

// Tests of the bound accounts: the login-save fixture (local back end, creator-site stand-in,
// key piece, demo user) with accounts seeded straight into the back end's state.

#include "local-backend/platform_account_routes.h"
#include "platforms/connector.h"
#include "platforms/cookie_cipher.h"
#include "support/login_save_test.h"

#include "platforms/platform_bloc.h"

#include "desktop/signal_waiter.h"

#include <functional>
#include <memory>

namespace ltt::test {

// Holds every login check until opened (its name changes), so that a test sees the busy state.
struct CheckGate : QObject {
    bool open = false;
    void release()
    {
        open = true;
        setObjectName(QStringLiteral("open"));
    }
};

// A login check that answers `outcomeOf` the account once the gate is open.
inline platforms::PlatformBloc::LoginCheck gatedCheck(std::shared_ptr<CheckGate> gate,
                                                      std::function<platforms::LoginCheckOutcome(const platforms::PlatformEntity&)> outcomeOf)
{
    return [gate, outcomeOf](platforms::PlatformEntity account) -> QCoro::Task<platforms::LoginCheckOutcome> {
        const std::shared_ptr<CheckGate> held = gate;
        const platforms::LoginCheckOutcome outcome = outcomeOf(account);
        while (!held->open) {
            auto renamed = waitForSignal(held.get(), &QObject::objectNameChanged);
            co_await std::move(renamed);
        }
        co_return outcome;
    };
}

class AccountsTest : public LoginSaveTest {
protected:
    // The stored cookie text of a logged-in account of the platform; "" for none.
    static QString storedCookiesOf(const QString& platform)
    {
        const std::optional<platforms::Connector> connector = platforms::platformLoginProbeFor(platform);
        if (!connector)
            return {};
        platforms::BrowserCookie login;
        login.domain = QStringLiteral(".example.com");
        login.name = connector->loginCookieName;
        login.value = QStringLiteral("secret-") + platform;
        return platforms::encryptCookieList({login}).value();
    }

    static Json accountJson(const QString& id, const QString& platform, const QString& name, bool invalid = false,
                            std::optional<QString> cookie = std::nullopt)
    {
        return Json {{"id", toStd(id)},
                     {"uuid", "u-" + toStd(id)},
                     {"platform_uuid", "p-" + toStd(id)},
                     {"platform", toStd(platform)},
                     {"platform_username", toStd(name)},
                     {"platform_avatar", ""},
                     {"cookie", toStd(cookie.value_or(storedCookiesOf(platform)))},
                     {"ip_address", "127.0.0.1"},
                     {"created_at", "2026-01-01T00:00:00"},
                     {"expire_at", nullptr},
                     {"is_invalid", invalid},
                     {"user_agent", ""},
                     {"extra", "{}"}};
    }

    void seedAccounts(const std::vector<Json>& accounts)
    {
        m_backend.withState([&](Json& state) {
            Json& list = backend::PlatformAccountRoutes::accountsOf(state, backend::LocalBackend::kDemoUserId);
            for (const Json& account : accounts)
                list.push_back(account);
            return 0;
        });
    }
    // "acc01" … : `count` accounts of Zhihu, ids "1" … in order.
    void seedNumberedAccounts(int count)
    {
        std::vector<Json> accounts;
        for (int i = 1; i <= count; ++i)
            accounts.push_back(accountJson(QString::number(i), QStringLiteral("zhihu"),
                                           QStringLiteral("acc%1").arg(i, 2, 10, QLatin1Char('0')), i % 3 == 0));
        seedAccounts(accounts);
    }

    Json storedAccount(const QString& id)
    {
        return m_backend.withState([&](Json& state) {
            for (const Json& account : backend::PlatformAccountRoutes::accountsOf(state, backend::LocalBackend::kDemoUserId)) {
                if (account.value("id", std::string()) == toStd(id))
                    return account;
            }
            return Json();
        });
    }

    // The raw queries of the list requests, in order.
    std::vector<std::string> listQueries() const
    {
        std::vector<std::string> queries;
        for (const backend::RecordedRequest& request : m_backend.requests("/api/v1/user-platforms"))
            queries.push_back(request.query);
        return queries;
    }
};

} // namespace ltt::test
