#pragma once

// Tests of the cloud space against the local back end (with its cloud-space routes) and the
// fake object storage, with the demo user signed in and the storage origin pointed at the fake.

#include "core/service_registry.h"
#include "local-backend/cloud_space_routes.h"
#include "support/backend_test.h"
#include "support/fake_object_storage.h"
#include "support/temp_data_dir.h"
#include "support/udp_collector.h"
#include "workspace/cloud_storage_service.h"

#include <httplib.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <utility>
#include <vector>

namespace ltt::workspace::test {

class CloudStorageTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kBucket = "local-bucket";

    void SetUp() override
    {
        // Qt keeps spare connections that never send a request; a worker waiting on one would
        // hold the server's stop() up for httplib's default five seconds.
        m_backend.server().set_keep_alive_timeout(1);
        BackendTest::SetUp();
        ASSERT_GT(m_storage.start(), 0);
        AppConfig::instance().set(QString::fromLatin1(kObjectStorageUrlSetting), QString::fromStdString(m_storage.origin()));
        signInDemoUser();
        m_service = makeService();
    }
    void TearDown() override
    {
        AppConfig::instance().set(QString::fromLatin1(kObjectStorageUrlSetting), QString());
        BackendTest::TearDown();
    }

    std::shared_ptr<CloudStorageService> makeService()
    {
        CloudStorageOptions options;
        options.notify = [this](NoticeKind kind, const QString& message) { m_notices.emplace_back(kind, message); };
        const QString folder = m_dir.path();
        options.dataDirectory = [folder] { return folder; };
        return std::make_shared<CloudStorageService>(std::move(options));
    }

    // Changes the stored user's storage configuration.
    void setUserConfigs(const Json& configs)
    {
        auto user = loadStoredUser();
        ASSERT_TRUE(user);
        user->configs = configs;
        ASSERT_TRUE(storeUser(*user).ok());
    }
    Json demoConfigs(const std::string& domain = "") const
    {
        return Json {{"aliyun_bucket", kBucket}, {"aliyun_endpoint", "127.0.0.1"}, {"aliyun_domain", domain}};
    }

    QString writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_dir.file(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::vector<QString> noticeTexts() const
    {
        std::vector<QString> texts;
        for (const auto& [kind, text] : m_notices)
            texts.push_back(text);
        return texts;
    }

    std::vector<std::string> backendPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : m_backend.requests())
            paths.push_back(request.path);
        return paths;
    }

    ltt::test::TempDataDir m_dir;
    ltt::test::UdpCollector m_collector;
    backend::CloudSpaceRoutes m_routes {m_backend};
    ltt::test::FakeObjectStorage m_storage {kBucket, "local-access-key", "local-access-secret", "local+security/token="};
    std::shared_ptr<CloudStorageService> m_service;
    std::vector<std::pair<NoticeKind, QString>> m_notices;
};

// The same, with the service registered as the application's cloud storage, for code that finds
// it through the registry (publishers, the publish panels).
class RegisteredCloudStorageTest : public CloudStorageTest {
protected:
    void SetUp() override
    {
        CloudStorageTest::SetUp();
        ServiceRegistry::instance().registerSingleton<CloudStorageService>(m_service);
    }
    void TearDown() override
    {
        CloudStorageTest::TearDown();
        ServiceRegistry::instance().reset();
    }
};

} // namespace ltt::workspace::test
