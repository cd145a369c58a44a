#pragma once

// Tests of code that calls the back end: the local back end on 127.0.0.1, the configuration
// pointed at it, and helpers that drive coroutines on the event loop.

#include "core/app_config.h"
#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "core/user_session.h"
#include "local-backend/local_backend.h"
#include "models/json.h"
#include "support/spin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>

#include <qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ltt::test {

namespace detail {
template <typename T>
QCoro::Task<> storeTaskResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    out->emplace(co_await std::move(task));
}
} // namespace detail

// Drives a task to its end on the event loop and answers its value (which, unlike with
// QCoro::waitFor, need not be default-constructible).
template <typename T>
T awaitTask(QCoro::Task<T>&& task, int timeoutMs = 10'000)
{
    auto out = std::make_shared<std::optional<T>>();
    detail::storeTaskResult(std::move(task), out);
    if (!spinUntil([&] { return out->has_value(); }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    return std::move(**out);
}

// A started local back end with BASE_URL pointed at it. Nobody is signed in until
// signInDemoUser().
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(m_backend.start(), 0);
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + baseUrl());
        ASSERT_TRUE(clearStoredUser().ok());
    }
    void TearDown() override { (void)clearStoredUser(); }

    QString baseUrl() const { return QString::fromStdString(m_backend.baseUrl()); }
    static QString demoToken() { return QString::fromLatin1(backend::LocalBackend::kDemoToken); }

    // Stores the demo user's profile with its token, as a sign-in does.
    void signInDemoUser()
    {
        auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
        ASSERT_TRUE(profile);
        profile->token = demoToken();
        ASSERT_TRUE(storeUser(*profile).ok());
    }

    // Registers a settings store of its own in `folder` and signs the demo user in on it. The
    // caller resets the service registry when done.
    void signInOnAStoreOfItsOwn(const QString& folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ServiceRegistry::instance().registerSingleton<KeyValueStorage>(
            std::make_shared<KeyValueStorage>(folder + QStringLiteral("/settings.ini")));
        signInDemoUser();
    }
    // Makes that store fail its next write: its folder becomes a plain file. Call it right before
    // the write, since a turn of the event loop lets the store read the missing file as empty.
    static void blockTheStore(const QString& folder)
    {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    backend::LocalBackend m_backend;
};

} // namespace ltt::test
