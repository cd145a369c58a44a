#pragma once

// One open document database of one user. Its connection is used only by its own serial worker
// thread: every query runs there in the order it was asked for, so the UI thread never waits on
// the disk or on key derivation, and two operations never interleave inside the connection.

#include "models/api_result.h"
#include "workspace/sqlite_connection.h"

#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <type_traits>

namespace ltt::workspace {

class DocumentDao;

template <typename T>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {};

class AppDatabase : public std::enable_shared_from_this<AppDatabase> {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kTableName = "DocumentEntity";

    // Not yet open: UserDatabaseRegistry opens it on the worker with openOnWorker().
    explicit AppDatabase(QString path);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    const QString& path() const { return m_path; }
    DocumentDao& documentDao();

    // Queues `job(connection)` on the worker; anything the job throws comes back as an ApiError.
    // The caller keeps the database alive until the future is finished: the worker holds only a
    // plain pointer, so that the last owner never goes away on the worker thread (whose
    // destructor would then wait for itself).
    template <typename Job>
    auto submit(Job job) -> QFuture<std::invoke_result_t<Job&, SqliteConnection&>>
    {
        using R = std::invoke_result_t<Job&, SqliteConnection&>;
        static_assert(IsResult<R>::value, "a database job answers a Result");
        return QtConcurrent::run(&m_worker, [this, job = std::move(job)]() mutable -> R {
            try {
                return job(m_connection);
            } catch (const std::exception& error) {
                return ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
            } catch (...) {
                return ApiError(ErrorCode::Internal, QStringLiteral("Unknown error"));
            }
        });
    }

    // Runs `job(connection)` on the worker and waits for it without blocking the caller's thread.
    template <typename Job>
    [[nodiscard]] auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job&, SqliteConnection&>>
    {
        // Each step is a named value: GCC 12 destroys temporaries of a co_await expression twice.
        auto self = shared_from_this();
        auto future = self->submit(std::move(job));
        auto result = co_await future;
        co_return result;
    }

private:
    QString m_path;
    QThreadPool m_worker;
    SqliteConnection m_connection;
    std::unique_ptr<DocumentDao> m_documentDao;
};

} // namespace ltt::workspace
