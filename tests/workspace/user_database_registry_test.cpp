/*
 * Opens encrypted per-user SQLite databases through a registry and checks them from outside: with
 * a second keyed connection, the sqlite3 program, file modes and raw bytes. A test awaits
 * openUserDatabase, may write a row through the document DAO, and then inspects what lies on disk.
 * The second reader, openDirect, must build the same passphrase from uuid and secret as the
 * registry, so these tests also fail when the two drift apart. The parameterized case plants an
 * unreadable file before the open and follows it to its new name.
 */
#include "workspace/database_passphrase.h"
#include "workspace/document_dao.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/stat.h>

namespace ltt::workspace::test {
namespace {

// Forty lower-case hex digits, the form a secret must have, so a failed open comes from the key
// not matching the file and not from a malformed secret. It has to differ from the configured one,
// or the wrong-key checks would open the file.
const QByteArray kOtherSecret = "0123456789abcdef0123456789abcdef01234567";

// Opens a file directly, keyed with uuid + secret, as a second reader would.
SqliteStatus openDirect(SqliteConnection& connection, const QString& path, const QByteArray& secret)
{
    SqliteStatus status = connection.open(path);
    if (!status.ok())
        return status;
    // The key must go in before anything is read from the file, since the first page already needs
    // it.
    status = connection.execSecret("PRAGMA key = " + sqlStringLiteral(DatabasePassphrase::forUser(QString::fromLatin1(kTestUuid), secret)));
    if (!status.ok())
        return status;
    connection.pragmaFirstValue(QStringLiteral("PRAGMA user_version"), &status);
    return status;
}

QByteArray defaultSecret()
{
    return DatabasePassphrase::configuredSecret().value();
}

class UserDatabaseRegistryTest : public WorkspaceTest {};

TEST_F(UserDatabaseRegistryTest, opensUuidFileWithDocumentTableAndSchemaVersionOne)
{
    auto registry = makeRegistry();
    auto opened = await(registry->openUserDatabase());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    EXPECT_EQ(opened.value()->path(), databaseFile());
    EXPECT_TRUE(QFile::exists(databaseFile()));

    SqliteConnection reader;
    ASSERT_TRUE(openDirect(reader, databaseFile(), defaultSecret()).ok());
    EXPECT_EQ(reader.pragmaFirstValue(QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    EXPECT_TRUE(reader.pragmaFirstValue(QStringLiteral("PRAGMA cipher_version")).has_value());
    EXPECT_EQ(reader.pragmaFirstValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")),
              QStringLiteral("DocumentEntity"));
}

// Whatever the umask lets through, the database, its write-ahead log and its shared-memory file
// and their folder are the user's alone.
TEST_F(UserDatabaseRegistryTest, theDatabaseItsLogAndItsFolderAreTheOwnersAlone)
{
    // 022 takes away only the write bits of group and others: a file created with 0666 would end
    // as 0644 and a folder created with 0777 as 0755, so 0600 and 0700 have to be set on purpose.
    // The umask belongs to the whole process and is put back before the first ASSERT can leave the
    // test.
    const mode_t previous = ::umask(022);
    auto registry = makeRegistry();
    auto opened = await(registry->openUserDatabase());
    ::umask(previous);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    const DocumentEntity row {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("{}"), QStringLiteral("a"), 1};
    // The write brings the -wal and -shm files into being. The database must stay open until their
    // modes are read, because SQLite removes both when the last connection closes.
    ASSERT_TRUE(await(opened.value()->documentDao().upsertDocument(row)).ok());
    // Keeps the permission bits and drops the file type. A file that cannot be examined gives -1,
    // which equals no expected mode, so a missing log fails the test as well.
    const auto mode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(QFileInfo(databaseFile()).absolutePath()), 0700);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        EXPECT_EQ(mode(databaseFile() + suffix), 0600) << suffix.toStdString();
}

TEST_F(UserDatabaseRegistryTest, fileIsUnreadableWithoutTheKey)
{
    auto registry = makeRegistry();
    auto opened = await(registry->openUserDatabase());
    ASSERT_TRUE(opened.ok());
    // The content carries the word "secret", which the search through the raw files below looks
    // for.
    ASSERT_TRUE(await(opened.value()->documentDao().upsertDocument({QStringLiteral("1"), QStringLiteral("1"),
                                                                     QStringLiteral("{\"secret\":\"text\"}"),
                                                                     QStringLiteral("title"), 1}))
                    .ok());

    // A plain SQLite cannot read the file (scripts/install-deps installs the sqlite3 program).
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(sqlite3.isEmpty()) << "the sqlite3 program is missing: run scripts/install-deps";
    QProcess plain;
    plain.start(sqlite3, {databaseFile(), QStringLiteral("SELECT count(*) FROM sqlite_master;")});
    ASSERT_TRUE(plain.waitForFinished(10000));
    EXPECT_NE(plain.exitCode(), 0);
    EXPECT_TRUE(plain.readAllStandardError().contains("file is not a database"));
    // Neither the file nor its write-ahead log holds the text in the clear.
    const QDir folder(m_dir.file(QStringLiteral("db")));
    // The database is still open, so the row may so far be only in the write-ahead log; searching
    // the main file alone could miss text written in the clear.
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile raw(folder.absoluteFilePath(name));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        EXPECT_FALSE(raw.readAll().contains("secret")) << name.toStdString();
    }

    SqliteConnection wrongKey;
    EXPECT_TRUE(openDirect(wrongKey, databaseFile(), kOtherSecret).isNotADatabase());
}

TEST_F(UserDatabaseRegistryTest, concurrentOpensShareOneDatabaseAndOneFileOpen)
{
    auto registry = makeRegistry();
    // Both calls are made before either is awaited, so the second can arrive while the first open
    // is still under way. The later call covers the case where the database is already open, and
    // the count of 1 covers all three.
    auto first = registry->openUserDatabase();
    auto second = registry->openUserDatabase();
    auto a = await(std::move(first));
    auto b = await(std::move(second));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.value().get(), b.value().get());
    auto later = await(registry->openUserDatabase());
    EXPECT_EQ(later.value().get(), a.value().get());
    EXPECT_EQ(registry->fileOpenCount(), 1);
}

TEST_F(UserDatabaseRegistryTest, withoutSignedInUserTheOpenFails)
{
    auto opened = await(makeRegistry(std::nullopt)->openUserDatabase());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, QStringLiteral("Not Allowed to Access Database Without User"));
}

TEST_F(UserDatabaseRegistryTest, uuidThatWouldLeaveTheFolderIsRefused)
{
    for (const char* uuid : {"../escape", "a/b", ".hidden", "x\\y"}) {
        auto opened = await(makeRegistry(QString::fromLatin1(uuid))->openUserDatabase());
        EXPECT_FALSE(opened.ok()) << uuid;
    }
    // Seen from the db folder, "../escape" with ".db" added would be escape.db directly in m_dir,
    // so that is where a stray file would appear.
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("escape.db"))));
}

// A damaged file and a file keyed with another secret both answer "file is not a database".
struct UnreadableFileCase {
    const char* name;
    // True writes a sound database under kOtherSecret, false fills the file with random bytes.
    bool writtenWithOtherKey;
};

class UnreadableFileTest : public UserDatabaseRegistryTest, public ::testing::WithParamInterface<UnreadableFileCase> {};

TEST_P(UnreadableFileTest, fileIsSetAsideUntouchedAndAFreshDatabaseOpens)
{
    if (GetParam().writtenWithOtherKey) {
        // The handle goes out of scope with this block, so the test itself no longer holds the
        // database when the bytes are read into before.
        auto other = await(makeRegistry(QString::fromLatin1(kTestUuid), kOtherSecret)->openUserDatabase());
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(await(other.value()->documentDao().upsertDocument(
                              {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("{}"), QStringLiteral("unsent"), 1}))
                        .ok());
    } else {
        // No registry has run yet in this case, so the folder has to be made here. The destructor
        // of damaged closes and flushes the file before original opens it.
        QDir().mkpath(m_dir.file(QStringLiteral("db")));
        QFile damaged(databaseFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        QByteArray noise(8192, '\0');
        for (char& c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        damaged.write(noise);
    }
    QFile original(databaseFile());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    auto registry = makeRegistry();
    auto opened = await(registry->openUserDatabase());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    // These rows come from the fresh file; the row "unsent" of the foreignKey case must not turn
    // up among them.
    auto rows = await(opened.value()->documentDao().selectDirtyDocuments());
    ASSERT_TRUE(rows.ok());
    EXPECT_TRUE(rows.value().empty());

    const QStringList aside = QDir(m_dir.file(QStringLiteral("db"))).entryList({QStringLiteral("*.db.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside.front().startsWith(QString::fromLatin1(kTestUuid) + QStringLiteral(".db.corrupt-")));
    QFile kept(m_dir.file(QStringLiteral("db/") + aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_TRUE(logContains(aside.front()));

    if (GetParam().writtenWithOtherKey) {
        // The unsent row is still there for whoever restores the old key.
        SqliteConnection reader;
        ASSERT_TRUE(openDirect(reader, kept.fileName(), kOtherSecret).ok());
        auto unsent = DocumentDao::selectDirty(reader);
        ASSERT_TRUE(unsent.ok());
        ASSERT_EQ(unsent.value().size(), 1u);
        EXPECT_EQ(unsent.value().front().name, QStringLiteral("unsent"));
    }
}

// The name becomes the last part of the test's name, so it must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFileTest,
                         ::testing::Values(UnreadableFileCase {"damaged", false}, UnreadableFileCase {"foreignKey", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatabasePassphraseTest, secretSettingMustBeFortyLowerCaseHexDigits)
{
    EXPECT_TRUE(DatabasePassphrase::isValidSecret(DatabasePassphrase::configuredSecret().value()));
    // Also forty hex digits, so the upper case alone makes it invalid.
    EXPECT_FALSE(DatabasePassphrase::isValidSecret("DE0478450093426764D5D825553E44ABCD977E02"));
    EXPECT_FALSE(DatabasePassphrase::isValidSecret("abc"));
    EXPECT_EQ(sqlStringLiteral("it's"), QByteArray("'it''s'"));
}

} // namespace
} // namespace ltt::workspace::test
