/*
 * Checks the rules by which document rows are stored, numbered, marked as unsent and merged with
 * copies fetched from the back end. A save raises the version and sets syncRemote to 1; the mark
 * is cleared once that same version has been sent. A fetched copy may replace a row only when the
 * mark is clear, which is what protects edits not yet sent. The last part runs this test program a
 * second time as a child process, to see that a database job still running at the program's end is
 * completed.
 */
#include "workspace/app_database.h"
#include "workspace/document_dao.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace ltt::workspace::test {
namespace {

class DocumentDaoTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        // The registry is a temporary and is not kept; the tests work through the shared pointer
        // to the database stored below.
        auto opened = await(makeRegistry()->openUserDatabase());
        ASSERT_TRUE(opened.ok());
        m_database = opened.value();
    }
    DocumentDao& dao() { return m_database->documentDao(); }
    // Reads the row back from the database, so the tests compare what was stored and not what a
    // call returned. A missing row gives nullopt.
    std::optional<DocumentEntity> row(const QString& id) { return await(dao().selectDocumentById(id)).value(); }

    std::shared_ptr<AppDatabase> m_database;
};

// The name follows from the id, for example "name 1". Rows built for the same id therefore agree
// in their names unless a test sets another.
DocumentEntity entity(const QString& id, const QString& version, int syncRemote, const QString& doc = QStringLiteral("{}"))
{
    return {id, version, doc, QStringLiteral("name ") + id, syncRemote};
}

TEST_F(DocumentDaoTest, upsertReplacesEveryColumnOfAnExistingRow)
{
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("1"), QStringLiteral("1"), 0))).ok());
    // Differs from the first row in each column but the id, so a column left out of the update
    // would show up in the comparison.
    const DocumentEntity changed {QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("{\"a\":1}"), QStringLiteral("new"), 1};
    ASSERT_TRUE(await(dao().upsertDocument(changed)).ok());
    EXPECT_EQ(row(QStringLiteral("1")), changed);
    EXPECT_EQ(row(QStringLiteral("2")), std::nullopt);
}

TEST_F(DocumentDaoTest, idMustHaveOneToFiftyCharacters)
{
    // Both limits are tried from each side, with lengths 0, 1, 50 and 51. Upserting and replacing
    // must agree on them.
    const struct {
        QString id;
        bool accepted;
    } cases[] = {{QString(), false}, {QStringLiteral("1"), true}, {QString(50, QLatin1Char('9')), true}, {QString(51, QLatin1Char('9')), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(await(dao().upsertDocument(entity(c.id, QStringLiteral("1"), 0))).ok(), c.accepted) << c.id.size();
        EXPECT_EQ(await(dao().replaceDocument(entity(c.id, QStringLiteral("2"), 0))).ok(), c.accepted) << c.id.size();
    }
}

TEST_F(DocumentDaoTest, dirtySelectionAnswersOnlyUnsentRows)
{
    EXPECT_TRUE(await(dao().selectDirtyDocuments()).value().empty());
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("1"), QStringLiteral("1"), 0))).ok());
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("2"), QStringLiteral("1"), 1))).ok());
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("3"), QStringLiteral("1"), 1))).ok());
    auto dirty = await(dao().selectDirtyDocuments()).value();
    ASSERT_EQ(dirty.size(), 2u);
    for (const auto& r : dirty)
        EXPECT_EQ(r.syncRemote, 1);
    // Deleting one of the two unsent rows takes it out of the selection as well, which leaves row
    // 3.
    ASSERT_TRUE(await(dao().deleteDocument(entity(QStringLiteral("2"), QStringLiteral("1"), 1))).ok());
    EXPECT_EQ(await(dao().selectDirtyDocuments()).value().size(), 1u);
}

TEST_F(DocumentDaoTest, sentMarkOnlyClearsTheVersionThatWasSent)
{
    // There is no row yet, so the version is one above the 5 that was passed in. The second save
    // passes 5 again, but the stored 6 is ahead of it, so it gets 7.
    auto sent = await(dao().saveWithNextVersion(QStringLiteral("5"), QStringLiteral("t"), QStringLiteral("{\"v\":1}"), QStringLiteral("5"))).value();
    EXPECT_EQ(sent.version, QStringLiteral("6"));
    // A save lands while the request for version 6 is on its way.
    auto newer = await(dao().saveWithNextVersion(QStringLiteral("5"), QStringLiteral("t"), QStringLiteral("{\"v\":2}"), QStringLiteral("5"))).value();
    EXPECT_EQ(newer.version, QStringLiteral("7"));
    // The stored version is 7 by now, so the answer for version 6 must not clear the mark;
    // otherwise the newer text would count as sent and never go out.
    EXPECT_FALSE(await(dao().markDocumentSent(sent)).value());
    EXPECT_EQ(row(QStringLiteral("5"))->syncRemote, 1);
    EXPECT_TRUE(await(dao().markDocumentSent(newer)).value());
    EXPECT_EQ(row(QStringLiteral("5")), newer.copyWith(std::nullopt, std::nullopt, 0));
}

TEST_F(DocumentDaoTest, concurrentSavesEachGetTheirOwnVersionAndTheLastDocumentWins)
{
    std::vector<QCoro::Task<Result<DocumentEntity>>> saves;
    // QCoro tasks start when they are created, so all ten saves are under way before the first is
    // awaited. Each passes the same 3, and the numbers can differ only if reading the stored
    // version and writing the next one happen as one step.
    for (int i = 0; i < 10; ++i)
        saves.push_back(dao().saveWithNextVersion(QStringLiteral("8"), QStringLiteral("t"), QStringLiteral("{\"n\":%1}").arg(i), QStringLiteral("3")));
    QStringList versions;
    for (auto& save : saves)
        versions << await(std::move(save)).value().version;
    // The saves take effect in the order they were started: 4 for the first, 13 for the tenth,
    // whose document is the one that stays.
    EXPECT_EQ(versions, QStringList({"4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(row(QStringLiteral("8"))->doc, QStringLiteral("{\"n\":9}"));
}

// SavedName::kept lets the passed name count only when there is no row yet. Without that argument
// the passed name is written each time.
TEST_F(DocumentDaoTest, anEditsSaveKeepsTheStoredNameAndGivesANewRowTheViewsName)
{
    // No row yet: the view's name.
    auto first = await(dao().saveWithNextVersion(QStringLiteral("9"), QStringLiteral("旧标题"), QStringLiteral("{\"n\":1}"),
                                                 QStringLiteral("1"), SavedName::kept)).value();
    EXPECT_EQ(first.name, QStringLiteral("旧标题"));
    // Renamed after the editor read the row: its save, still holding the old name, keeps the new one.
    ASSERT_TRUE(await(dao().renameDocument(QStringLiteral("9"), QStringLiteral("新标题"))).value());
    auto edited = await(dao().saveWithNextVersion(QStringLiteral("9"), QStringLiteral("旧标题"), QStringLiteral("{\"n\":2}"),
                                                  QStringLiteral("1"), SavedName::kept)).value();
    EXPECT_EQ(edited.name, QStringLiteral("新标题"));
    EXPECT_EQ(row(QStringLiteral("9"))->name, QStringLiteral("新标题"));
    EXPECT_EQ(row(QStringLiteral("9"))->doc, QStringLiteral("{\"n\":2}"));
    // A save that names the row (a copy taken from the back end) writes its name.
    ASSERT_TRUE(await(dao().saveWithNextVersion(QStringLiteral("9"), QStringLiteral("远端标题"), QStringLiteral("{}"), QStringLiteral("1"))).ok());
    EXPECT_EQ(row(QStringLiteral("9"))->name, QStringLiteral("远端标题"));
}

TEST_F(DocumentDaoTest, saveOfAVersionThatIsNoNumberFails)
{
    EXPECT_FALSE(await(dao().saveWithNextVersion(QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("{}"), QStringLiteral("v2"))).ok());
    // The failed save must not leave a row behind.
    EXPECT_EQ(row(QStringLiteral("1")), std::nullopt);
}

TEST_F(DocumentDaoTest, fetchedCopyReplacesASentRowButNeverAnUnsentOne)
{
    // The three rows are a sent one at version 5, an unsent one at 5 and an unsent one at 9. Each
    // then meets a fetched copy of version 6.
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("1"), QStringLiteral("5"), 0, QStringLiteral("{\"old\":1}")))).ok());
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("2"), QStringLiteral("5"), 1, QStringLiteral("{\"typed\":1}")))).ok());
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("3"), QStringLiteral("9"), 1, QStringLiteral("{\"typed\":2}")))).ok());

    // The fetched copy is passed in with syncRemote 1 but stored with 0, because a row just taken
    // from the back end has nothing to send.
    auto sent = await(dao().storeFetchedDocument(entity(QStringLiteral("1"), QStringLiteral("6"), 1, QStringLiteral("{\"remote\":1}")))).value();
    EXPECT_FALSE(sent.keptUnsentLocal);
    EXPECT_EQ(row(QStringLiteral("1")), entity(QStringLiteral("1"), QStringLiteral("6"), 0, QStringLiteral("{\"remote\":1}")));

    auto unsent = await(dao().storeFetchedDocument(entity(QStringLiteral("2"), QStringLiteral("6"), 0, QStringLiteral("{\"remote\":2}")))).value();
    EXPECT_TRUE(unsent.keptUnsentLocal);
    EXPECT_EQ(unsent.previousLocalVersion, QStringLiteral("5"));
    // The typed text stays, and its version rises from 5 to 7, one above the fetched 6, so that
    // the unsent edit ranks as newer than the back end's copy.
    EXPECT_EQ(row(QStringLiteral("2")), entity(QStringLiteral("2"), QStringLiteral("7"), 1, QStringLiteral("{\"typed\":1}")));

    // Already above the back end's version: kept as it is.
    auto ahead = await(dao().storeFetchedDocument(entity(QStringLiteral("3"), QStringLiteral("6"), 0))).value();
    EXPECT_TRUE(ahead.keptUnsentLocal);
    EXPECT_EQ(row(QStringLiteral("3"))->version, QStringLiteral("9"));
}

TEST_F(DocumentDaoTest, renameKeepsVersionDocAndUnsentMark)
{
    ASSERT_TRUE(await(dao().upsertDocument(entity(QStringLiteral("1"), QStringLiteral("4"), 1))).ok());
    EXPECT_TRUE(await(dao().renameDocument(QStringLiteral("1"), QStringLiteral("renamed"))).value());
    // The answer tells whether a row with that id was there to rename.
    EXPECT_FALSE(await(dao().renameDocument(QStringLiteral("2"), QStringLiteral("x"))).value());
    EXPECT_EQ(row(QStringLiteral("1")), (DocumentEntity {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("{}"), QStringLiteral("renamed"), 1}));
}

TEST(DocumentEntityTest, valueSemanticsAndJson)
{
    const DocumentEntity row {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("{}"), QStringLiteral("n"), 1};
    EXPECT_EQ(textForm(row), QStringLiteral("DocumentEntity(id: 1, version: 2, doc: {}, name: n, syncRemote: 1)"));
    // The JSON key is sync_remote while the text form says syncRemote, and doc stays a string
    // inside the JSON instead of being nested as an object.
    EXPECT_EQ(jsonText(row.toJson()), QStringLiteral(R"({"id":"1","version":"2","doc":"{}","name":"n","sync_remote":1})"));
    EXPECT_EQ(DocumentEntity::fromJson(row.toJson()), row);
    // An argument of nullopt leaves its field as it was.
    const DocumentEntity copy = row.copyWith(QStringLiteral("m"), std::nullopt, 0);
    EXPECT_EQ(copy.id, row.id);
    EXPECT_EQ(copy.version, row.version);
    EXPECT_EQ(copy.name, QStringLiteral("m"));
    EXPECT_NE(hashValue(copy), hashValue(row));
}

} // namespace
} // namespace ltt::workspace::test

namespace ltt::workspace::test {
namespace {

// Carries the marker file's path to the child, and by being set also tells the child case to do
// its work.
const char* const kEndMarkerVariable = "LTT_DATABASE_END_MARKER";

// Run by the case below in a process of its own: a database whose last owner never lets go (a
// coroutine frame still waiting when the event loop ends) is left with a job on its worker.
TEST(AppDatabaseEnd, childLeavesAJobRunningAsTheProgramEnds)
{
    const QString marker = qEnvironmentVariable(kEndMarkerVariable);
    // In an ordinary run the variable is not set, and the case passes without doing anything.
    if (marker.isEmpty())
        return;
    // Never deleted, so the reference count does not reach zero and no destructor runs when the
    // case returns.
    auto* forgotten = new std::shared_ptr<AppDatabase>(std::make_shared<AppDatabase>(marker + QStringLiteral(".db")));
    (void)(*forgotten)->submit([marker](SqliteConnection&) -> Result<bool> {
        // Long enough for the test body to return while the job is still asleep, so the marker
        // gets written only if the program's end waits for the worker.
        QThread::msleep(1500);
        QFile file(marker);
        return file.open(QIODevice::WriteOnly) && file.write("done") == 4;
    });
}

TEST(AppDatabaseEnd, aJobStillRunningWhenTheProgramEndsFinishesBeforeTheProcessGoes)
{
    ltt::test::TempDataDir dir;
    const QString marker = QDir(dir.path()).filePath(QStringLiteral("finished"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kEndMarkerVariable), marker);
    child.setProcessEnvironment(environment);
    // Starts this same executable again, with the filter restricting it to the child case.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AppDatabaseEnd.childLeavesAJobRunningAsTheProgramEnds")});
    ASSERT_TRUE(child.waitForFinished(120'000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    QFile written(marker);
    // The marker is the real proof: a process that dropped its job could still exit normally with
    // code 0.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the job was cut off by the program's end";
    EXPECT_EQ(written.readAll(), QByteArray("done"));
}

} // namespace
} // namespace ltt::workspace::test
