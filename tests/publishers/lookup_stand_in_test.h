#pragma once

// The settings panels' lookups against the creator sites' stand-in: an account's Cookie header
// per platform, the outcome of a lookup that may raise, and the requests a site received.

#include "publisher_stand_in_test.h"
#include "support/backend_test.h"

#include <QString>

#include <optional>
#include <string>

namespace ltt::test {

// What a lookup gave: its value, or the message of what it raised.
template <typename T>
struct LookupOutcome {
    std::optional<T> value;
    QString error;
    bool transportError = false;
};

namespace detail {
template <typename T>
QCoro::Task<LookupOutcome<T>> catchLookup(QCoro::Task<T> task)
{
    LookupOutcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (const platforms::SiteTransportError& error) {
        outcome.error = error.message();
        outcome.transportError = true;
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    co_return outcome;
}
} // namespace detail

class LookupStandInTest : public PublisherStandInTest {
protected:
    using StandInJson = nlohmann::ordered_json;

    static constexpr const char* kKuaishouApiPh = "ab12cd34";

    explicit LookupStandInTest(QString extraSettings = {})
        : PublisherStandInTest(std::move(extraSettings), Json {{"platform", "Win32"}, {"language", "zh-CN"}})
    {
    }

    // The Cookie header of a signed-in account of `platform` on the stand-in.
    static QString cookieOf(const std::string& platform)
    {
        QString cookie = QString::fromStdString(FakeCreatorSites::loginCookieName(platform)) + QStringLiteral("=stand-in-login-7");
        if (platform == "kuaishou")
            cookie += QStringLiteral("; kuaishou.web.cp.api_ph=") + QLatin1String(kKuaishouApiPh);
        return cookie;
    }

    template <typename T>
    LookupOutcome<T> outcomeOf(QCoro::Task<T>&& task, int timeoutMs = 10'000)
    {
        return awaitTask(detail::catchLookup(std::move(task)), timeoutMs);
    }

    // The last request of `platform` for `path`; fails the test when there is none.
    FakeCreatorSites::Received lastRequest(const std::string& platform, const std::string& path) const
    {
        const auto received = m_sites.requests(platform);
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->path == path)
                return *it;
        }
        ADD_FAILURE() << "no request for " << path;
        return {};
    }
    StandInJson bodyOf(const std::string& platform, const std::string& path) const
    {
        return StandInJson::parse(lastRequest(platform, path).body, nullptr, false);
    }
    static std::vector<std::string> keysOf(const StandInJson& object)
    {
        std::vector<std::string> keys;
        for (const auto& item : object.items())
            keys.push_back(item.key());
        return keys;
    }
    // "" when the stand-in took every request of the platform, else the first refusal.
    std::string firstRefusal(const std::string& platform) const
    {
        const auto refused = refusedBy(platform);
        return refused.empty() ? std::string() : refused.front().path + ": " + refused.front().refusal;
    }
};

} // namespace ltt::test
