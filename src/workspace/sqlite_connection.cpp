/*
 * Wraps the SQLite C interface in move-only owners, so that handles are released by destructors. A
 * connection prepares statements; a statement is bound, stepped and read, and carries its own
 * status instead of throwing. The first failure sticks: later steps do nothing until reset(), so a
 * caller may chain binds and check once at the end. A transaction runs its BEGIN, COMMIT and
 * ROLLBACK through the connection it refers to, which must outlive it.
 */
#include "workspace/sqlite_connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <utility>

namespace ltt::workspace {

bool SqliteStatus::isNotADatabase() const
{
    return code == SQLITE_NOTADB || message.contains(QLatin1String("file is not a database"));
}

// --- statement ----------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* connection, sqlite3_stmt* statement)
    : m_connection(connection), m_statement(statement)
{
}

// The source is left with null handles, so just one of the two objects finalizes the statement.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_status(std::move(other.m_status))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_connection = std::exchange(other.m_connection, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_status = std::move(other.m_status);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

// Keeps the first bind error; a later bind, good or bad, does not replace it. step() then refuses
// to run with a parameter missing.
void SqliteStatement::noteBind(int rc)
{
    if (rc != SQLITE_OK && m_status.ok())
        m_status = {rc, QString::fromUtf8(sqlite3_errmsg(m_connection))};
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text)
{
    return bind(index, text.toUtf8());
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The QString overload passes a
    // temporary that is gone before step() runs, so a static binding would dangle.
    if (m_statement)
        noteBind(sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    if (m_statement)
        noteBind(sqlite3_bind_int64(m_statement, index, sqlite3_int64(value)));
    return *this;
}

bool SqliteStatement::step()
{
    if (!m_statement || !m_status.ok())
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE leaves the status ok, which tells the end of the rows from an error. Stepping
    // again after it would run the statement anew, so loops stop at the first false.
    if (rc != SQLITE_DONE)
        m_status = {rc, QString::fromUtf8(sqlite3_errmsg(m_connection))};
    return false;
}

SqliteStatus SqliteStatement::exec()
{
    while (step()) {
    }
    return m_status;
}

void SqliteStatement::reset()
{
    if (!m_statement)
        return;
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound
    // again NULL instead of stale.
    sqlite3_clear_bindings(m_statement);
    m_status = {};
}

int SqliteStatement::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QString SqliteStatement::columnText(int column) const
{
    // The text is fetched before its size, because the fetch may convert the value and the size
    // must be that of the UTF-8 form. Needs a current row; SQL NULL becomes a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

std::int64_t SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::columnIsNull(int column) const
{
    // Ask this before reading the column as text or integer: after a conversion SQLite no longer
    // defines the reported type. columnInt gives 0 for NULL, so only this call tells the two
    // apart.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// --- connection ---------------------------------------------------------------------------

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

SqliteStatus SqliteConnection::open(const QString& path)
{
    close();
    const QByteArray file = path.toUtf8();
    // SQLite would create the file by the umask (0644), and its -wal and -shm files take the
    // database file's mode: made first, 0600, it keeps all three its owner's.
    if (!file.isEmpty() && file != ":memory:" && !file.startsWith("file:")) {
        // O_EXCL fails on an existing file and so leaves its content and mode alone. The failure
        // is not reported here; sqlite3_open_v2 meets any real problem with the path and returns
        // it.
        const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made >= 0)
            ::close(made);
    }
    const int rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message lives in that
        // handle, so it is copied before close() releases it.
        SqliteStatus status {rc, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc))};
        close();
        return status;
    }
    // Codes stay primary ones, so that comparisons such as the SQLITE_NOTADB test match.
    sqlite3_extended_result_codes(m_db, 0);
    // Another instance of the application may hold a write lock for a moment.
    sqlite3_busy_timeout(m_db, 5000);
    return {};
}

void SqliteConnection::close()
{
    if (m_db) {
        // The v2 call tolerates statements that are still alive: SQLite keeps the handle until the
        // last of them is finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

SqliteStatement SqliteConnection::prepare(const QString& sql)
{
    if (!m_db) {
        // With a null handle the binds do nothing and step() returns false, so the reason set here
        // reaches the caller through exec() or status().
        SqliteStatement invalid;
        invalid.m_status = {SQLITE_MISUSE, QStringLiteral("database is not open")};
        return invalid;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // Only the first statement of the text is compiled; the null last argument drops the tail.
    // Text with no statement gives SQLITE_OK and a null handle.
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr);
    SqliteStatement result(m_db, statement);
    if (rc != SQLITE_OK)
        result.m_status = lastStatus(rc);
    return result;
}

SqliteStatus SqliteConnection::exec(const QString& sql)
{
    return prepare(sql).exec();
}

SqliteStatus SqliteConnection::execSecret(QByteArray sql)
{
    SqliteStatus status;
    if (!m_db) {
        status = {SQLITE_MISUSE, QStringLiteral("database is not open")};
    } else {
        char* error = nullptr;
        // Unlike prepare(), this runs every statement in the text, reading up to the terminating
        // zero byte.
        const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            status = {rc, error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc))};
        sqlite3_free(error);
    }
    // The text held the key: leave no copy of it behind in this buffer.
    sql.fill('\0');
    return status;
}

std::optional<QString> SqliteConnection::pragmaFirstValue(const QString& pragma, SqliteStatus* status)
{
    SqliteStatement statement = prepare(pragma);
    std::optional<QString> value;
    // Only the first row is read. An empty result means no row or an error, and `status` tells
    // which.
    if (statement.step())
        value = statement.columnText(0);
    if (status)
        *status = statement.status();
    return value;
}

int SqliteConnection::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

SqliteStatus SqliteConnection::lastStatus(int code) const
{
    // sqlite3_errmsg describes the latest call on the connection, so ask right after the failing
    // one.
    return {code, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code))};
}

QByteArray sqlStringLiteral(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '\'';
    // The text it's becomes 'it''s' with the outer quotes included.
    for (const char c : utf8) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

// --- transaction --------------------------------------------------------------------------

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : m_connection(connection)
{
    // IMMEDIATE takes the write lock now, so a busy database shows up here and not at the first
    // write. After a failure m_open stays false and commit() returns this error.
    m_status = m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_open = m_status.ok();
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_open)
        m_connection.exec(QStringLiteral("ROLLBACK"));
}

SqliteStatus SqliteTransaction::commit()
{
    if (!m_open)
        return m_status;
    m_status = m_connection.exec(QStringLiteral("COMMIT"));
    // A failed commit can leave the transaction open, so it may be tried again; otherwise the
    // destructor rolls it back.
    m_open = !m_status.ok();
    return m_status;
}

} // namespace ltt::workspace
