/*
 * Runs DocumentService against a test back end and a local database, checking which copy of a
 * document opens, what its row holds afterwards, which requests went out and what was logged. A
 * typical test seeds the back end with seedView, writes the local copy with putRow, awaits a
 * service call and reads the row back with localRow. Versions are decimal texts, and a row's last
 * field is its sync flag: 1 marks edits not yet sent, 0 a copy without any. The rules for opening
 * are laid out as a table, and the tests after it take offline use, saving, renaming, a missing
 * user and the log.
 */
#include "backend_fixture.h"
#include "workspace/document_dao.h"
#include "workspace/document_service.h"
#include "workspace/editor_document_json.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace ltt::workspace::test {
namespace {

const std::string kViewPath = "/api/v1/user-workspace-view";

class DocumentServiceTest : public BackendTest {
protected:
    DocumentService m_service {m_registry};
    void SetUp() override
    {
        BackendTest::SetUp();
        // The member initializer runs at construction, before SetUp, so the service is built anew
        // from the registry as it stands once the base SetUp is done.
        m_service = DocumentService(m_registry);
    }
};

// How a view opens, by the back end's version and the local row.
struct OpenCase {
    // Becomes part of the gtest name, so it must be unique in the list and hold just letters,
    // digits or underscores.
    const char* name;
    const char* remoteVersion;
    std::optional<int> localVersion; // none: no local row
    int localSync;
    // An empty marker stores a null text, which sets up a row that exists but has no document.
    const char* localMarker;
    // expectations
    bool fetches;
    const char* openedMarker;
    // Can be higher than both starting versions: a conflict between 6 and 5 ends at 7.
    const char* rowVersion;
    int rowSync;
};

class DocumentOpenTest : public DocumentServiceTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DocumentOpenTest, opensTheRightCopyAndCachesItSoundly)
{
    const OpenCase& c = GetParam();
    const auto remote = seedView(QStringLiteral("42"), QString::fromLatin1(c.remoteVersion), QStringLiteral("remote text"));
    if (c.localVersion)
        putRow({QStringLiteral("42"), QString::number(*c.localVersion),
                QString::fromLatin1(c.localMarker).isEmpty() ? QString() : documentText(QString::fromLatin1(c.localMarker)),
                QStringLiteral("view 42"), c.localSync});

    const auto opened = await(m_service.mustOpenDocument(viewOf(remote)));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->toJson(), editorDocument(QString::fromLatin1(c.openedMarker)).toJson());
    // The opened text alone would not reveal a needless request, so the count is checked too.
    EXPECT_EQ(requestsTo(kViewPath).size(), c.fetches ? 1u : 0u);
    const auto row = localRow(QStringLiteral("42"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->version, QString::fromLatin1(c.rowVersion));
    EXPECT_EQ(row->syncRemote, c.rowSync);
    // Both sides are compared after decoding, so the row must hold the same document that was
    // opened, whatever the layout of its stored text.
    EXPECT_EQ(EditorDocumentJson::decode(row->doc)->toJson(), opened->toJson());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentOpenTest,
    ::testing::Values(
        OpenCase {"equalVersionsKeepTheLocalCopy", "5", 5, 0, "local text", false, "local text", "5", 0},
        OpenCase {"newerRemoteReplacesASentRowAsReceived", "6", 5, 0, "local text", true, "remote text", "6", 0},
        OpenCase {"newerRemoteNeverOverwritesUnsentEdits", "6", 5, 1, "local text", true, "local text", "7", 1},
        OpenCase {"missingRowIsCachedWithTheRemoteVersion", "7", std::nullopt, 0, "", true, "remote text", "7", 0},
        OpenCase {"emptyLocalDocumentCountsAsMissing", "5", 5, 0, "", true, "remote text", "5", 0},
        OpenCase {"olderRemoteKeepsTheLocalCopy", "3", 5, 1, "local text", false, "local text", "5", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoding a long article's stored text held the UI thread for as long as it took. The test keeps
// every worker of the global pool busy: an open that decodes there cannot finish meanwhile, one that
// decodes on the UI thread finishes as soon as its row is read.
TEST_F(DocumentServiceTest, theStoredTextIsDecodedOffTheUiThread)
{
    const auto remote = seedView(QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("remote text"));
    putRow({QStringLiteral("42"), QStringLiteral("5"), documentText(QStringLiteral("local text")), QStringLiteral("view 42"), 0});
    QThreadPool* pool = QThreadPool::globalInstance();
    // The blocked workers refer to this semaphore, so they must have ended before it goes out of
    // scope; the wait after the release ensures that.
    QSemaphore release;
    std::vector<QFuture<void>> busy;
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        busy.push_back(QtConcurrent::run(pool, [&release] { release.acquire(); }));

    // Held rather than awaited, because awaiting it here would wait on workers that are still
    // blocked.
    auto opening = m_service.mustOpenDocument(viewOf(remote));
    // The database answers in order: once a later read is back, the open's own read is too.
    ASSERT_TRUE(await(dao().selectDocumentById(QStringLiteral("42"))).ok());
    // Gives a continuation that is already queued its turn; otherwise the open could look
    // unfinished merely because the event loop had not run.
    QCoreApplication::processEvents();
    // Must be read before the release: once the workers are free, a finished open no longer tells
    // where the decoding ran.
    const bool finishedWhileTheWorkersWereBusy = opening.isReady();
    release.release(pool->maxThreadCount());
    for (QFuture<void>& f : busy)
        f.waitForFinished();
    EXPECT_FALSE(finishedWhileTheWorkersWereBusy) << "the stored text was decoded on the UI thread";
    const auto opened = await(std::move(opening));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->toJson(), editorDocument(QStringLiteral("local text")).toJson());
    EXPECT_TRUE(requestsTo(kViewPath).empty());
}

TEST_F(DocumentServiceTest, keptUnsentCopyIsLoggedAsConflictAndPushedAboveTheServerVersion)
{
    const auto remote = seedView(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("remote text"));
    // Version 5 with the sync flag at 1 against a remote 6 is what makes this a conflict; with the
    // flag at 0 the remote copy would simply replace the row.
    putRow({QStringLiteral("42"), QStringLiteral("5"), documentText(QStringLiteral("typed")), QStringLiteral("view 42"), 1});
    ASSERT_TRUE(await(m_service.mustOpenDocument(viewOf(remote))).has_value());
    EXPECT_TRUE(logContains(QStringLiteral("ID:42 has unsent local Version:5 while the back end has Version:6")));
}

TEST_F(DocumentServiceTest, offlineAnUnsentLocalCopyOpensEvenWhenTheListNamesANewerVersion)
{
    const ViewEntity newer = viewOf(seedView(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("remote text")));
    putRow({QStringLiteral("42"), QStringLiteral("5"), documentText(QStringLiteral("typed offline")), QStringLiteral("view 42"), 1});
    // Stopped after seeding, so the view still names version 6 while its content can no longer be
    // fetched.
    m_backend.stop();
    const auto opened = await(m_service.mustOpenDocument(newer));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->toJson(), editorDocument(QStringLiteral("typed offline")).toJson());
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 1);

    // A sent row is only a cache: offline, the newer version cannot be had and nothing opens.
    putRow({QStringLiteral("42"), QStringLiteral("5"), documentText(QStringLiteral("old")), QStringLiteral("view 42"), 0});
    EXPECT_FALSE(await(m_service.mustOpenDocument(newer)).has_value());
}

TEST_F(DocumentServiceTest, viewWithoutContentOpensAsABlankDocument)
{
    // Seeded without a content argument, so the view exists but has no text to decode. The result
    // must match the blank document, not count as a failed open.
    const auto remote = seedView(QStringLiteral("43"), QStringLiteral("2"));
    const auto opened = await(m_service.mustOpenDocument(viewOf(remote)));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(EditorDocumentJson::encode(*opened), EditorDocumentJson::blankDocumentText());
}

TEST_F(DocumentServiceTest, unknownViewOpensNothingAndLogsTheError)
{
    ViewEntity missing = viewOf(seedView(QStringLiteral("44"), QStringLiteral("1")));
    // The view keeps its other fields but points at an id that was not seeded, so the back end has
    // no such view to return.
    missing.id = QStringLiteral("999");
    EXPECT_FALSE(await(m_service.mustOpenDocument(missing)).has_value());
    EXPECT_TRUE(logContains(QStringLiteral("view not found")));
}

TEST_F(DocumentServiceTest, saveRaisesTheVersionAndMarksTheRowUnsent)
{
    const ViewEntity view = viewOf(seedView(QStringLiteral("42"), QStringLiteral("5")));
    auto first = await(m_service.saveDocumentLocally(editorDocument(QStringLiteral("a")), view));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().version, QStringLiteral("6"));
    // The same view, still at version 5, is passed again and yields 7, so the count goes on from
    // the 6 in the row rather than from the view.
    auto second = await(m_service.saveDocumentLocally(editorDocument(QStringLiteral("b")), view));
    EXPECT_EQ(second.value().version, QStringLiteral("7"));
    EXPECT_EQ(localRow(QStringLiteral("42")),
              (DocumentEntity {QStringLiteral("42"), QStringLiteral("7"), storedText(QStringLiteral("b")), QStringLiteral("view 42"), 1}));

    ViewEntity unnumbered = view;
    // Text that is not a number cannot be raised, so the save fails and the row keeps version 7
    // even though it has a usable version itself.
    unnumbered.version = QStringLiteral("v7");
    EXPECT_FALSE(await(m_service.saveDocumentLocally(editorDocument(QStringLiteral("c")), unnumbered)).ok());
    EXPECT_EQ(localRow(QStringLiteral("42"))->version, QStringLiteral("7"));
}

TEST_F(DocumentServiceTest, findAndRenameAnswerTheirTextsForAMissingRow)
{
    ViewEntity view = viewOf(seedView(QStringLiteral("42"), QStringLiteral("5")));
    EXPECT_EQ(await(m_service.findLocalDocument(QStringLiteral("42"))).error().message, QStringLiteral("Document not found"));
    EXPECT_EQ(await(m_service.renameLocalDocument(view)).error().message, QStringLiteral("not found item"));
    // Renaming must change the name alone: the version, the text and the unsent flag are expected
    // back as they were put here.
    putRow({QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("{}"), QStringLiteral("old"), 1});
    view.name = QStringLiteral("new");
    ASSERT_TRUE(await(m_service.renameLocalDocument(view)).ok());
    EXPECT_EQ(await(m_service.findLocalDocument(QStringLiteral("42"))).value(),
              (DocumentEntity {QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("{}"), QStringLiteral("new"), 1}));
}

TEST_F(DocumentServiceTest, withoutUserOpenStillTriesTheBackEndAndTheRestFailSoftly)
{
    // A registry without a user has no database to give. Opening can still fall back on the back
    // end, while saving and finding need the database and return errors instead of throwing.
    DocumentService service(makeRegistry(std::nullopt));
    const ViewEntity view = viewOf(seedView(QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("remote text")));
    const auto opened = await(service.mustOpenDocument(view));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->toJson(), editorDocument(QStringLiteral("remote text")).toJson());
    EXPECT_EQ(await(service.saveDocumentLocally(editorDocument(QStringLiteral("x")), view)).error().message,
              QStringLiteral("Not Allowed to Access Database Without User"));
    EXPECT_FALSE(await(service.findLocalDocument(view.id)).ok());
}

TEST_F(DocumentServiceTest, logLinesNameViewsByIdAndVersionNeverByContent)
{
    const auto remote = seedView(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("PRIVATE-WORDS"));
    const ViewEntity view = viewOf(remote);
    // A damaged row: the parser's complaint would quote it.
    putRow({QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("{\"document\": PRIVATE-DAMAGE"), QStringLiteral("t"), 0});
    ASSERT_TRUE(await(m_service.mustOpenDocument(view)).has_value());
    EXPECT_TRUE(logContains(QStringLiteral("ID:42,Version:6 is not a readable editor document")));
    // Raises the row to 7, so the next open takes the local copy and its log lines are checked as
    // well.
    ASSERT_TRUE(await(m_service.saveDocumentLocally(editorDocument(QStringLiteral("PRIVATE-EDIT")), view)).ok());
    ASSERT_TRUE(await(m_service.mustOpenDocument(view)).has_value());
    const QStringList lines = logLines(200);
    // Without this check the loop below would pass on an empty log.
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("PRIVATE"))) << line.toStdString();
    }
    EXPECT_TRUE(logContains(QStringLiteral("【远端数据缓存成功】ID:42,Version:6")));
}

TEST(DocumentVersionTest, versionsCompareAsNumbersAndIncrementOnlyWhenNumeric)
{
    // 9 against 10 gives -1, where a text comparison would give the opposite. Text that is not a
    // number ranks as 0: "x" equals "0", and "3" is above "abc".
    const struct {
        const char* a;
        const char* b;
        int order;
    } comparisons[] = {{"5", "5", 0}, {"6", "5", 1}, {"9", "10", -1}, {"x", "0", 0}, {"", "1", -1}, {"3", "abc", 1}};
    for (const auto& c : comparisons)
        EXPECT_EQ(DocumentService::compareDocumentVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " " << c.b;
    EXPECT_EQ(DocumentService::incrementVersionText(QStringLiteral("41")), QStringLiteral("42"));
    // Unlike comparing, incrementing does not treat bad text as 0; it returns no value, so a
    // caller cannot start a new count by mistake.
    EXPECT_EQ(DocumentService::incrementVersionText(QStringLiteral("4a")), std::nullopt);
    EXPECT_EQ(DocumentService::incrementVersionText(QString()), std::nullopt);
}

} // namespace
} // namespace ltt::workspace::test
