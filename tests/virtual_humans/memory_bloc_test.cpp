/*
 * Checks the holder of a persona's memory documents: loading page by page, segments, deletion, and
 * a document's reading and writing. An event or deleteDocument() leads to a request, the answer is
 * read strictly, and the outcome lands in the state that the tests compare. Some tests seed
 * documents and use the back end's usual routes; others put a fixed reply on a route, and
 * MemoryRoutes::install() brings the usual ones back. Events sent with run() are over when it
 * returns, while those sent with add() have to be waited for.
 */
#include "memory_fixture.h"

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Reply;
namespace mev = memory_event;

class MemoryBlocTest : public test::MemoryTest {
protected:
    // A document in the back end's answer form, without a resource.
    static backend::Json answeredDocument(const std::string& id)
    {
        // The stored form keeps a resource id and the segments; the answer has neither key but
        // carries a `resource` key, here present and null.
        backend::Json d = backend::MemoryRoutes::document(id, id + ".txt", 1700000000, "段落");
        d.erase("resource_id");
        d.erase("segments");
        d["resource"] = nullptr;
        return d;
    }

    // The new answer stays on the route until the route is set again, so a test that needs the
    // seeded documents afterwards must reinstall the routes.
    void answerDocuments(std::function<Reply(const backend::Call&)> answer) { m_backend.route("GET", kDocumentsPath, std::move(answer)); }

    // Keeps the state's order and any repeats, which the paging tests depend on.
    static QStringList ids(const MemoryState& state)
    {
        QStringList out;
        for (const MemoryDocumentPtr& d : state.documents)
            out << d->id;
        return out;
    }
};

TEST_F(MemoryBlocTest, aFirstLoadShowsLoadingThenThePageAndAnAbsentHasMoreEndsPaging)
{
    // The reply leaves out has_more, which reads as false and not as an unreadable page.
    answerDocuments([](const backend::Call&) { return Reply::ok({{"data", backend::Json::array({answeredDocument("a")})}}); });
    auto bloc = makeBloc();
    std::vector<MemoryState> seen;
    bloc->subscribe(bloc.get(), [&](const MemoryState& s) { seen.push_back(s); });
    run(*bloc, mev::InitialLoad {QStringLiteral("ignored-id")});

    // At least the loading state and the loaded one; the first is checked to be loading with no
    // documents yet.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().isLoading);
    EXPECT_TRUE(seen.front().documents.empty());
    EXPECT_FALSE(bloc->state().isLoading);
    EXPECT_FALSE(bloc->state().hasMore);
    EXPECT_EQ(ids(bloc->state()), QStringList {QStringLiteral("a")});
    // The holder's own persona, never the event's, with page 1 and 20 a page.
    const auto requests = m_backend.requests(kDocumentsPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "virtual_human_id=vh-own-1&page=1&limit=20");
}

TEST_F(MemoryBlocTest, aNextPageIsAppendedWithoutDeDuplicationAndOnlyAskedForWhileMoreWaitAndNoneLoads)
{
    answerDocuments([](const backend::Call& call) {
        // Page 1 alone announces more. "shared" is in both pages, so a holder that dropped repeats
        // would end with three documents instead of four.
        const bool first = call.param("page") == "1";
        backend::Json data = backend::Json::array({answeredDocument("shared"), answeredDocument(first ? "p1" : "p2")});
        return Reply::ok({{"data", data}, {"has_more", first}, {"page", first ? 1 : 2}});
    });
    auto bloc = makeBloc();
    run(*bloc, mev::InitialLoad {QString::fromLatin1(kPersona)});
    bloc->add(mev::FetchNextPage {});
    bloc->add(mev::FetchNextPage {}); // while the first is loading: nothing
    // The page number and the loading flag are both awaited: the flag alone may still be down
    // before the event has been taken up.
    ASSERT_TRUE(test::spinUntil([&] { return bloc->state().currentPage == 2 && !bloc->state().isLoadingMore; }));
    EXPECT_EQ(ids(bloc->state()), (QStringList {QStringLiteral("shared"), QStringLiteral("p1"), QStringLiteral("shared"), QStringLiteral("p2")}));
    EXPECT_FALSE(bloc->state().hasMore);

    const MemoryState before = bloc->state();
    bloc->add(mev::FetchNextPage {}); // nothing more to come: nothing sent, nothing emitted
    QCoreApplication::processEvents();
    // One request for page 1 and one for page 2: neither the event sent during loading nor the one
    // after the last page added a third.
    EXPECT_EQ(m_backend.requests(kDocumentsPath).size(), 2u);
    EXPECT_EQ(bloc->state(), before);
}

TEST_F(MemoryBlocTest, theNextPageAfterADeletionSkipsNoDocumentAndRepeatsNone)
{
    // 45 documents at 20 a page. Deleting one of the first 20 moves the 21st up to place 20 in the
    // back end, so a plain request for page 2 would begin with the former 22nd and the 21st would
    // never be shown.
    seedDocuments(45);
    auto bloc = makeBloc();
    run(*bloc, mev::InitialLoad {QString::fromLatin1(kPersona)});
    ASSERT_EQ(bloc->state().documents.size(), 20u);
    const QString gone = bloc->state().documents[4]->id;
    // Two levels: the outer value tells whether the callback has run, the inner one holds the
    // failure message and is empty on success.
    std::optional<std::optional<QString>> deleted;
    bloc->deleteDocument(gone, [&](const std::optional<QString>& failure) { deleted = failure; });
    ASSERT_TRUE(test::spinUntil([&] { return deleted.has_value(); }));
    ASSERT_EQ(*deleted, std::nullopt);
    // The 44 remaining documents fit in three pages; the limit of 5 keeps a hasMore that never
    // turns false from looping for ever.
    for (int i = 0; i < 5 && bloc->state().hasMore; ++i)
        run(*bloc, mev::FetchNextPage {});
    QStringList expected;
    for (int n = 1; n <= 45; ++n)
        if (QStringLiteral("doc-%1").arg(n) != gone)
            expected << QStringLiteral("doc-%1").arg(n);
    QStringList shown = ids(bloc->state());
    EXPECT_EQ(shown.size(), 44);
    // Both lists are sorted as text, so "doc-10" comes before "doc-2" in each; what counts here is
    // which documents are shown, not their order.
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected) << "each remaining document once";
    EXPECT_FALSE(bloc->state().hasMore);
}

struct FailedPageRow {
    const char* name;
    Reply reply;
    QString message;
};

TEST_F(MemoryBlocTest, aRefusedOrUnreadablePageIsAFailedLoadThatKeepsTheList)
{
    // Two kinds of failure: a refusal passes on the server's own message, an unreadable page gives
    // the reader's error, which names the type and the key.
    const std::vector<FailedPageRow> rows = {
        // A refusal is no page, whatever its data holds.
        {"refused with page-like data", Reply::fail(7, "无权访问", {{"data", backend::Json::array()}, {"has_more", false}}),
         QStringLiteral("无权访问")},
        {"created_at as text", Reply::ok({{"data", backend::Json::array({[] {
                                               backend::Json d = answeredDocument("x");
                                               d["created_at"] = "1700000000";
                                               return d;
                                           }()})}}),
         QStringLiteral("Exception: MemoryDocumentPage: MemoryDocument: \"created_at\" is not an integer")},
    };
    for (const FailedPageRow& row : rows) {
        seedDocuments(2);
        // Puts the usual route back, because the previous row's fixed reply would otherwise answer
        // this row's first load.
        backend::MemoryRoutes::install(m_backend);
        auto bloc = makeBloc();
        run(*bloc, mev::InitialLoad {QString::fromLatin1(kPersona)});
        ASSERT_EQ(bloc->state().documents.size(), 2u) << row.name;
        answerDocuments([reply = row.reply](const backend::Call&) { return reply; });
        // The refresh fails after a good load, so the two documents must still be there beside the
        // error.
        run(*bloc, mev::Refresh {});
        EXPECT_TRUE(bloc->state().hasError) << row.name;
        EXPECT_FALSE(bloc->state().isLoading) << row.name;
        EXPECT_EQ(bloc->state().errorMessage, row.message) << row.name;
        EXPECT_EQ(bloc->state().documents.size(), 2u) << row.name;
    }
}

TEST_F(MemoryBlocTest, segmentsAreCachedPerDocumentSurviveARefreshAndReadStrictly)
{
    seedDocuments(1);
    auto bloc = makeBloc();
    run(*bloc, mev::InitialLoad {QString::fromLatin1(kPersona)});
    run(*bloc, mev::FetchSegments {QStringLiteral("doc-1")});
    ASSERT_EQ(bloc->state().docSegments.at(QStringLiteral("doc-1")).size(), 2u);
    EXPECT_EQ(bloc->state().docSegments.at(QStringLiteral("doc-1"))[1]->content, QStringLiteral("第二段"));
    EXPECT_EQ(m_backend.requests(kSegmentsPath).front().query, "document_id=doc-1&virtual_human_id=vh-own-1");
    // A refresh fetches the documents again but leaves the segments already loaded in place.
    run(*bloc, mev::Refresh {});
    EXPECT_EQ(bloc->state().docSegments.count(QStringLiteral("doc-1")), 1u);

    struct Row {
        const char* name;
        Reply reply;
        bool readable;
    };
    const backend::Json withoutKeywords = {{"id", "s"}, {"content", "正文"}, {"position", 1}};
    // Missing keywords are accepted, a position given as text makes the answer unreadable, and a
    // refusal is not read as an empty list even though its data looks like one.
    const std::vector<Row> rows = {
        {"no keywords", Reply::ok({{"data", backend::Json::array({withoutKeywords})}}), true},
        {"position as text", Reply::ok({{"data", backend::Json::array({{{"id", "s"}, {"position", "1"}}})}}), false},
        {"refused with list-like data", Reply::fail(3, "文档不存在", {{"data", backend::Json::array()}}), false},
    };
    for (const Row& row : rows) {
        m_backend.route("GET", kSegmentsPath, [reply = row.reply](const backend::Call&) { return reply; });
        // A new holder for each row, so that neither the segments nor the error of the row before
        // can decide the result.
        auto fresh = makeBloc();
        run(*fresh, mev::FetchSegments {QStringLiteral("doc-9")});
        // A failed load leaves no entry for the document, which keeps "not loaded" apart from
        // "loaded and empty".
        EXPECT_EQ(fresh->state().docSegments.count(QStringLiteral("doc-9")), row.readable ? 1u : 0u) << row.name;
        EXPECT_EQ(fresh->state().hasError, !row.readable) << row.name;
    }
}

TEST_F(MemoryBlocTest, onlyADeletionTheBackEndAcceptedRemovesTheDocument)
{
    seedDocuments(2);
    auto bloc = makeBloc();
    run(*bloc, mev::InitialLoad {QString::fromLatin1(kPersona)});

    m_backend.route("POST", kDeletePath, [](const backend::Call&) { return Reply::fail(1, "文档正在索引，无法删除"); });
    std::optional<std::optional<QString>> refused;
    bloc->deleteDocument(QStringLiteral("doc-1"), [&](const std::optional<QString>& failure) { refused = failure; });
    ASSERT_TRUE(test::spinUntil([&] { return refused.has_value(); }));
    // The refusal reaches the caller through the callback and the state through hasError, while
    // the list keeps both documents.
    EXPECT_EQ(*refused, std::optional<QString>(QStringLiteral("文档正在索引，无法删除")));
    EXPECT_EQ(ids(bloc->state()), (QStringList {QStringLiteral("doc-1"), QStringLiteral("doc-2")}));
    EXPECT_TRUE(bloc->state().hasError);
    EXPECT_EQ(m_backend.requests(kDeletePath).front().json(), (backend::Json {{"document_id", "doc-1"}, {"virtual_human_id", "vh-own-1"}}));

    // With the usual routes back, the same document can be deleted by the same holder: the earlier
    // refusal does not block another try.
    backend::MemoryRoutes::install(m_backend);
    std::optional<std::optional<QString>> accepted;
    bloc->deleteDocument(QStringLiteral("doc-1"), [&](const std::optional<QString>& failure) { accepted = failure; });
    ASSERT_TRUE(test::spinUntil([&] { return accepted.has_value(); }));
    EXPECT_EQ(*accepted, std::nullopt);
    EXPECT_EQ(ids(bloc->state()), QStringList {QStringLiteral("doc-2")});
    // Looks into the back end's own store, so the document is gone there and not merely from the
    // holder's list.
    EXPECT_EQ(backend::MemoryRoutes::documents(m_backend, kPersona).size(), 1u);
}

TEST_F(MemoryBlocTest, aDocumentIsWrittenWithItsSixteenKeysInOrderAndReadsBackTheSame)
{
    backend::Json stored = backend::MemoryRoutes::document("doc-7", "报告.pdf", 1700000000, "内容");
    stored.erase("resource_id");
    stored.erase("segments");
    stored["resource"] = m_cloud.addResource(demoUserId(), "报告.final.pdf", 12, "k/1.pdf");
    // Goes through text and back before reading, as an answer from the network would.
    const Result<MemoryDocument> read = MemoryDocument::fromJson(Json::parse(stored.dump()));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    // The resource's name is shown, not the document's own "报告.pdf".
    EXPECT_EQ(read->displayName(), QStringLiteral("报告.final.pdf"));
    EXPECT_EQ(read->resourceId(), toQString(stored["resource"]["id"].get<std::string>()));
    // Comparing the written text catches a lost or added key as well as a changed value.
    EXPECT_EQ(read->toJson().dump(), stored.dump());
    EXPECT_EQ(textForm(mev::DeleteDocument {QStringLiteral("d")}), QStringLiteral("MemoryEvent.deleteDocument(documentId: d)"));
}

} // namespace
} // namespace ltt::virtual_humans
