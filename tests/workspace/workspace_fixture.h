#pragma once

// Shared pieces of the workspace tests: a support folder of their own, a log collector, and a
// way to drive coroutines to their end from a test body.

#include "support/spin.h"
#include "support/temp_data_dir.h"
#include "support/udp_collector.h"
#include "workspace/user_database_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <memory>

namespace ltt::workspace::test {

inline constexpr const char* kTestUuid = "3f2b9c1e-7d4a-4e1b-9a55-0c6e2d8f1a07";

using ltt::test::spinUntil;

namespace detail {
template <typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    out->emplace(co_await std::move(task));
}
inline QCoro::Task<> finish(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}
} // namespace detail

// Drives a task to its end on the event loop (results need not be default-constructible, which
// QCoro::waitFor asks for).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    auto out = std::make_shared<std::optional<T>>();
    detail::storeResult(std::move(task), out);
    if (!spinUntil([&] { return out->has_value(); }))
        throw std::runtime_error("task did not finish in time");
    return std::move(**out);
}

inline void await(QCoro::Task<>&& task)
{
    auto done = std::make_shared<bool>(false);
    detail::finish(std::move(task), done);
    if (!spinUntil([&] { return *done; }))
        throw std::runtime_error("task did not finish in time");
}

class WorkspaceTest : public ::testing::Test {
protected:
    // A registry over this test's folder for `uuid` (none: nobody signed in).
    std::shared_ptr<UserDatabaseRegistry> makeRegistry(std::optional<QString> uuid = QString::fromLatin1(kTestUuid),
                                                       QByteArray secret = {})
    {
        UserDatabaseOptions options;
        options.userUuid = [uuid] { return uuid; };
        const QString folder = m_dir.path();
        options.supportDirectory = [folder] { return folder; };
        if (!secret.isEmpty())
            options.secret = [secret]() -> Result<QByteArray> { return secret; };
        return std::make_shared<UserDatabaseRegistry>(std::move(options));
    }

    QString databaseFile(const QString& uuid = QString::fromLatin1(kTestUuid)) const
    {
        return m_dir.file(QStringLiteral("db/%1.db").arg(uuid));
    }

    // Log lines received so far, colour codes left in.
    QStringList logLines(int waitMs = 100)
    {
        QStringList lines;
        for (const QByteArray& datagram : m_collector.datagrams(waitMs))
            lines << QString::fromUtf8(datagram);
        return lines;
    }
    bool logContains(const QString& needle, int waitMs = 100)
    {
        for (const QString& line : logLines(waitMs)) {
            if (line.contains(needle))
                return true;
        }
        return false;
    }

    ltt::test::TempDataDir m_dir;
    ltt::test::UdpCollector m_collector;
};

} // namespace ltt::workspace::test
