#pragma once

// The statistics collection against the local back end and the creator sites' stand-in: the
// publishers' signed-in user whose key reads the accounts' cookie blobs, accounts bound on the
// back end, a collection clock that stands still and counts its pauses instead of waiting them
// out, the machine zone Asia/Shanghai, and the log collector's lines.

#include "local-backend/platform_account_routes.h"
#include "platform_data/analytics_sync_task.h"
#include "platform_data/collection_clock.h"
#include "publishers/publisher_stand_in_test.h"
#include "support/scoped_zone.h"
#include "support/udp_collector.h"

#include <QRegularExpression>

namespace ltt::test {

class StillCollectionClock : public data::CollectionClock {
public:
    explicit StillCollectionClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    QCoro::Task<> pause(std::chrono::milliseconds length) const override
    {
        if (onPause)
            onPause(length);
        co_return;
    }
    std::function<void(std::chrono::milliseconds)> onPause;

private:
    QDateTime m_now;
};

// A login probe that fails: how the site is set up to fail it, and whether that is a refusal.
struct SiteProbeCase {
    const char* name;
    std::function<void(FakeCreatorSites&)> arrange;
    bool marked;
};

inline QCoro::Task<> finishCollection(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

class DataCollectionTest : public PublisherStandInTest {
protected:
    static constexpr const char* kBjhSecret = "bduss-secret-7f3e";
    static constexpr const char* kDouyinSecret = "sessionid-secret-91c2";

    void SetUp() override
    {
        PublisherStandInTest::SetUp();
        m_clock = std::make_shared<StillCollectionClock>(QDateTime::currentDateTime());
        m_clock->onPause = [this](std::chrono::milliseconds length) {
            m_pauses.push_back({length, reportsSoFar()});
        };
        data::setCollectionClock(m_clock);
    }
    void TearDown() override
    {
        data::setCollectionClock(nullptr);
        PublisherStandInTest::TearDown();
    }

    // Binds an account of the demo user on the back end; answers its cookie blob.
    std::string bind(const std::string& id, const std::string& platform, std::vector<std::pair<QString, QString>> cookies)
    {
        const std::string blob = toStd(accountWith(QString::fromStdString(id), QString::fromStdString(platform), cookies).cookie);
        m_backend.withState([&](backend::Json& state) {
            backend::PlatformAccountRoutes::accountsOf(state, backend::LocalBackend::kDemoUserId)
                .push_back(backend::Json {{"id", id},
                                          {"platform", platform},
                                          {"platform_username", "演示·" + platform},
                                          {"cookie", blob},
                                          {"is_invalid", false}});
        });
        return blob;
    }
    std::string bindBjh(const std::string& id = "42") { return bind(id, "baijiahao", {{QStringLiteral("BDUSS"), QString::fromLatin1(kBjhSecret)}}); }
    std::string bindDouyin(const std::string& id = "42")
    {
        return bind(id, "douyin", {{QStringLiteral("sessionid_ss"), QString::fromLatin1(kDouyinSecret)}});
    }

    // The tasks answer the back end gives from now on.
    void answerTasks(const Json& data)
    {
        m_backend.route("GET", "/api/v1/data-analytics/tasks", [data](const backend::Call&) { return backend::Reply::ok(data); });
    }
    static Json platformEntry(qint64 id, const std::string& platform, const std::string& blob)
    {
        return Json {{"platformId", id}, {"platformUsername", "演示"}, {"platform", platform}, {"cookie", blob}};
    }

    void runPass() { finish(data::syncAllData()); }
    static void finish(QCoro::Task<> task)
    {
        auto done = std::make_shared<bool>(false);
        finishCollection(std::move(task), done);
        // A pass of two hundred pages takes over ten seconds under the sanitizers on a loaded machine;
        // one that ends early costs nothing of the bound.
        ASSERT_TRUE(spinUntil([&] { return *done; }, 60'000));
    }

    std::vector<Json> bodiesOf(const std::string& path) const
    {
        std::vector<Json> out;
        for (const auto& request : m_backend.requests(path))
            out.push_back(request.json());
        return out;
    }
    std::vector<Json> homeReports() const { return bodiesOf("/api/v1/data-analytics/platform/report"); }
    std::vector<Json> worksReports() const { return bodiesOf("/api/v1/data-analytics/contents/report"); }
    std::vector<Json> invalidMarks() const { return bodiesOf("/api/v1/update-cookie"); }
    // The request that marks the cookie of account `id` invalid.
    static Json invalidMark(const std::string& id = "42")
    {
        return Json {{"user_cookie_update_batch", Json::array({Json {{"id", id}, {"is_invalid", true}}})}};
    }
    // After a pass whose login probe failed for account 42 of a runner that awaits the mark: the
    // cookie is marked invalid exactly when `marked`, nothing is reported, and the failure is
    // logged under `runnerTag` ("KuaishouRunner").
    void expectFailedProbe(const QString& runnerTag, bool marked)
    {
        if (marked)
            EXPECT_EQ(invalidMarks(), (std::vector<Json> {invalidMark()}));
        else
            EXPECT_TRUE(invalidMarks().empty());
        EXPECT_TRUE(homeReports().empty());
        EXPECT_TRUE(worksReports().empty());
        EXPECT_TRUE(anyLineStartsWith(runnerTag + QStringLiteral("【42】: getUserInfo failed: ")));
    }
    // The report paths in the order they reached the back end.
    std::vector<std::string> reportsSoFar() const
    {
        std::vector<std::string> out;
        for (const auto& request : m_backend.requests()) {
            if (request.path.find("/report") != std::string::npos)
                out.push_back(request.path.substr(request.path.rfind('/', request.path.size() - 8) + 1));
        }
        return out;
    }
    // The site requests of `platform` to `path`, as their raw queries.
    std::vector<std::string> queriesOf(const std::string& platform, const std::string& path) const
    {
        std::vector<std::string> out;
        for (const auto& r : m_sites.requests(platform)) {
            if (r.path == path)
                out.push_back(r.rawQuery);
        }
        return out;
    }

    // The collector's lines without their colour.
    QStringList lines(int waitMs = 300)
    {
        static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9]+m"));
        QStringList out;
        for (const QByteArray& datagram : m_collector.datagrams(waitMs))
            out << QString::fromUtf8(datagram).remove(colour);
        return out;
    }
    bool anyLineStartsWith(const QString& prefix)
    {
        const QStringList all = lines();
        return std::any_of(all.begin(), all.end(), [&](const QString& line) { return line.startsWith(prefix); });
    }

    // A time of the still clock, `hours` before its now, in seconds.
    qint64 secondsAgo(double hours) const { return m_clock->now().toSecsSinceEpoch() - qint64(hours * 3600); }
    QString localTextAgo(double hours) const
    {
        return QDateTime::fromSecsSinceEpoch(secondsAgo(hours)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    ScopedZone m_zone {"Asia/Shanghai"};
    UdpCollector m_collector;
    std::shared_ptr<StillCollectionClock> m_clock;
    std::vector<std::pair<std::chrono::milliseconds, std::vector<std::string>>> m_pauses;
};

} // namespace ltt::test
