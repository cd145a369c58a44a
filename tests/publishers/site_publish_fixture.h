#pragma once

// The Toutiao and Xiaohongshu publishers against the local back end and the creator sites'
// stand-in, on the Zhihu fixture's signed-in user, picture folder and report recorder, with the
// deterministic signer whose signatures the stand-in recomputes and pauses that are counted
// instead of waited out.

#include "local-backend/stand_in_signatures.h"
#include "platforms/request_signer.h"
#include "zhihu_fixture.h"

#include <chrono>
#include <functional>

namespace ltt::test {

// Signs as the local deployment's scripts do.
class DeterministicSigner : public platforms::RequestSigner {
public:
    QCoro::Task<Json> sign(platforms::SigningScript script, QList<Json> arguments) override
    {
        const auto text = [&](qsizetype i) { return arguments.value(i).is_string() ? arguments.value(i).get<std::string>() : std::string(); };
        if (script == platforms::SigningScript::toutiao)
            co_return Json(backend::standInToutiaoSignature(text(0), text(1), text(2)));
        const Json data = arguments.value(1);
        co_return Json {{"X-s", backend::standInXhsSignature(text(0), data.is_null() ? std::string() : data.dump())},
                        {"X-t", 1700000000000}};
    }
};

class SitePublishTest : public ZhihuPublishTest {
protected:
    void SetUp() override
    {
        ZhihuPublishTest::SetUp();
        platforms::setRequestSigner(std::make_shared<DeterministicSigner>());
    }
    void TearDown() override
    {
        platforms::setRequestSigner(nullptr);
        ZhihuPublishTest::TearDown();
    }

    // Counts a pause and its length without waiting.
    std::function<QCoro::Task<>(std::chrono::seconds)> countedPause()
    {
        return [this](std::chrono::seconds seconds) -> QCoro::Task<> {
            m_pauses.push_back(seconds);
            co_return;
        };
    }

    static platforms::PlatformEntity siteAccount(const char* id, const char* platform, const char* loginCookie, const char* value,
                                                 const char* extra)
    {
        platforms::BrowserCookie other;
        other.name = QStringLiteral("lang");
        other.value = QStringLiteral("zh");
        platforms::BrowserCookie login;
        login.name = QString::fromLatin1(loginCookie);
        login.value = QString::fromLatin1(value);
        platforms::PlatformEntity entity;
        entity.id = QString::fromLatin1(id);
        entity.platform = QString::fromLatin1(platform);
        entity.cookie = platforms::encryptCookieList({other, login}).value();
        entity.extra = QString::fromUtf8(extra);
        return entity;
    }

    // No datagram holds any of `secrets`.
    static void expectNoSecretIn(const QList<QByteArray>& lines, const std::vector<QByteArray>& secrets)
    {
        for (const QByteArray& line : lines) {
            for (const QByteArray& secret : secrets)
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
    }

    std::vector<std::chrono::seconds> m_pauses;
};

} // namespace ltt::test
