#pragma once

// A thin owner of one SQLCipher connection and its prepared statements. Every statement that
// carries data binds it as a parameter; only pragmas, which take no parameters, are run as text.
// A connection is used by one thread at a time (its database's serial worker).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace ltt::workspace {

// The outcome of one call into SQLite: the primary result code and its message.
struct SqliteStatus {
    int code = 0; // SQLITE_OK
    QString message;

    bool ok() const { return code == 0; }
    // "file is not a database": a key that does not fit the file, or a damaged file.
    bool isNotADatabase() const;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    ~SqliteStatement();

    bool isValid() const { return m_statement != nullptr; }

    // Parameters count from 1, as in SQLite.
    SqliteStatement& bind(int index, const QString& text);
    SqliteStatement& bind(int index, const QByteArray& utf8);
    SqliteStatement& bind(int index, std::int64_t value);

    // Runs to the next row: true with a row, false when done or on an error (see status()).
    bool step();
    // Runs a statement that answers no rows.
    SqliteStatus exec();
    void reset();

    int columnCount() const;
    QString columnText(int column) const;
    std::int64_t columnInt(int column) const;
    bool columnIsNull(int column) const;

    const SqliteStatus& status() const { return m_status; }

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3* connection, sqlite3_stmt* statement);
    void noteBind(int rc);

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    SqliteStatus m_status;
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    ~SqliteConnection();

    // Opens (creating when missing) the file at `path`.
    SqliteStatus open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // A statement, or an invalid one whose status() tells why.
    SqliteStatement prepare(const QString& sql);
    // Runs one statement without parameters (pragmas, schema).
    SqliteStatus exec(const QString& sql);
    // Runs a statement whose text holds a secret; the text is wiped from memory afterwards.
    SqliteStatus execSecret(QByteArray sql);

    // The rows a pragma answers (first column), or the error.
    std::optional<QString> pragmaFirstValue(const QString& pragma, SqliteStatus* status = nullptr);

    int changes() const;
    SqliteStatus lastStatus(int code) const;

private:
    sqlite3* m_db = nullptr;
};

// An SQL string literal: quotes around, each single quote doubled.
QByteArray sqlStringLiteral(const QByteArray& utf8);

// Begins a transaction and rolls it back unless commit() ran.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    const SqliteStatus& status() const { return m_status; }
    SqliteStatus commit();

private:
    SqliteConnection& m_connection;
    SqliteStatus m_status;
    bool m_open = false;
};

} // namespace ltt::workspace
