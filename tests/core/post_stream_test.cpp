/*
 * Checks how a streamed POST turns a response body into pieces, a tail, error events and one final
 * status. A test gives the local backend a canned reply, starts postStream with a listener that
 * writes into a Seen, waits for the handle to finish and compares what was recorded. The reply has
 * to be in place before the stream starts, and the Seen has to outlive the callbacks that point at
 * it. Cancelling and the release of the listener are tested with handles of their own, because
 * there the test acts while the stream is still running.
 */
#include "core/api_client.h"
#include "core/auth_state.h"
#include "support/backend_test.h"
#include "support/udp_collector.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using backend::Call;
using backend::Reply;

// Takes the reply by value, so a ready-made one such as Reply::fail(1, ...) can be sent with
// status 500 and its body left as it was.
Reply withStatus(Reply reply, int status)
{
    reply.status = status;
    return reply;
}

// What a consumer saw of one stream.
struct Seen {
    QStringList pieces;
    // Filled by a refused connection; the other failures tested here show up in the final status
    // alone.
    QList<ApiError> errors;
    // A list rather than a single value, so that a second end would be noticed.
    QList<StreamStatus> ends;
    // Text after the last blank line, at most one entry per stream.
    QStringList tails;
};

class PostStreamTest : public test::BackendTest {
protected:
    // Used for the route, the call and the request log alike, so the three can't drift apart.
    static constexpr const char* kPath = "/api/v1/llm/stream";

    // The route owns the reply and hands out a copy for each request. Tests that loop over cases
    // call this again for the same path and rely on the newer reply being the one served.
    void serve(Reply reply)
    {
        m_backend.route("POST", kPath, [reply = std::move(reply)](const Call&) { return reply; });
    }

    // The callbacks hold seen by reference, so the caller must keep it in place until the stream
    // has ended.
    StreamHandle start(Seen& seen, const QString& token = demoToken())
    {
        return tokenApiClient(token).postStream(QString::fromLatin1(kPath), Json {{"prompt", "写"}},
                                                StreamListener {
                                                    [&seen](const QString& piece) { seen.pieces << piece; },
                                                    [&seen](const ApiError& error) { seen.errors << error; },
                                                    [&seen](const StreamStatus& status) { seen.ends << status; },
                                                    [&seen](const QString& tail) {
                                                        // Handed once, before the end.
                                                        EXPECT_TRUE(seen.ends.isEmpty());
                                                        seen.tails << tail;
                                                    },
                                                });
    }

    // Runs one stream to its end and answers what its consumer saw.
    Seen run(const QString& token = demoToken())
    {
        // The listener points at this local, which is why the wait below has to be over before it
        // is returned.
        Seen seen;
        StreamHandle handle = start(seen, token);
        const StreamStatus status = test::awaitTask(handle.finished());
        SCOPED_TRACE(textForm(status).toStdString());
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value; hence also the check for an empty list before front().
        EXPECT_EQ(seen.ends.size(), 1);
        if (!seen.ends.isEmpty())
            EXPECT_EQ(seen.ends.front(), status);
        // The awaited result, the end callback and the handle must agree on one status.
        EXPECT_EQ(handle.status(), status);
        return seen;
    }
};

TEST_F(PostStreamTest, piecesSplitAcrossOddChunksArriveWholeInOrderWithoutTheTail)
{
    // "中a\n\nb\n\nc": the chunks split the three bytes of 中 and both separators.
    const std::string body = "\xe4\xb8\xad" "a\n\nb\n\nc";
    // The cuts give the chunks e4 | b8 | ad a \n | \n b \n | \n c, so neither a character nor a
    // separator can be recognised from one chunk alone.
    serve(Reply::stream(backend::splitAt(body, {1, 2, 5, 8}), 15));
    const Seen seen = run();
    // The closing "c" has no blank line after it and so is not a piece.
    EXPECT_EQ(seen.pieces, (QStringList {QStringLiteral("中a"), QStringLiteral("b")}));
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_TRUE(seen.ends.front().ok());
    EXPECT_TRUE(textForm(seen.ends.front()).startsWith(QStringLiteral("StreamStatus(outcome: StreamOutcome.completed, ")));

    const auto requests = m_backend.requests(kPath);
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), backend::LocalBackend::kDemoToken);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].json(), (backend::Json {{"prompt", "写"}}));
}

TEST_F(PostStreamTest, aLongStreamInSevenByteChunksLosesNothing)
{
    std::string body;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        // arg() replaces both %1 marks, so i = 7 gives n 7 and the text 第7段.
        const QString piece = QStringLiteral("data: {\"n\": %1, \"text\": \"第%1段\"}").arg(i);
        expected << piece;
        body += piece.toStdString() + "\n\n";
    }
    // A block with a one-digit number is 33 bytes plus the separator, 35 in all, or five whole
    // chunks. From i = 10 a block takes 37 bytes, so the cuts shift by two each time and fall in
    // ever new places, inside characters and separators too.
    serve(Reply::stream(backend::splitEvery(body, 7), 0));
    const Seen seen = run();
    EXPECT_EQ(seen.pieces, expected);
    EXPECT_TRUE(seen.ends.front().ok());
}

TEST_F(PostStreamTest, malformedUtf8EndsTheStreamWithADebugLineAndAFailedStatus)
{
    // Created before the stream runs, so that it is there when the debug line is sent.
    test::UdpCollector collector;
    // The bytes ff and fe never occur in UTF-8. The valid block after them shows that the stream
    // doesn't pick up again.
    serve(Reply::stream({"ok\n\n", "\xff\xfe\n\n", "later\n\n"}, 15));
    const Seen seen = run();
    EXPECT_EQ(seen.pieces, QStringList {QStringLiteral("ok")});
    // Bad bytes are reported through the status and the log, not as an error event.
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_EQ(seen.ends.front().outcome, StreamOutcome::failed);
    const auto lines = collector.waitFor(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("\x1b[34m")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("UTF-8")) << lines[0].toStdString();
}

TEST_F(PostStreamTest, aStatusOtherThan200EndsQuietlyWithFailedToLoadData)
{
    test::UdpCollector collector;
    // The body looks like a proper event, so splitting it in spite of the status would show up as
    // a piece.
    serve(Reply::text(500, "data: not for you\n\n"));
    const Seen seen = run();
    EXPECT_TRUE(seen.pieces.isEmpty());
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_EQ(seen.ends.front().outcome, StreamOutcome::failed);
    EXPECT_EQ(seen.ends.front().error.message, QStringLiteral("Failed to load data"));
    const auto lines = collector.datagrams(150);
    // Exactly one line: logging the same failure twice fails the test too.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("Failed to load data")) << lines[0].toStdString();
}

TEST_F(PostStreamTest, aRefusedConnectionIsOneErrorEventOfTheStream)
{
    // With the server gone the request never gets a response, which is the case that does raise an
    // error event.
    m_backend.stop();
    const Seen seen = run();
    EXPECT_TRUE(seen.pieces.isEmpty());
    ASSERT_EQ(seen.errors.size(), 1);
    EXPECT_TRUE(seen.errors.front().isTransportFailure());
    EXPECT_EQ(seen.ends.front().outcome, StreamOutcome::failed);
    // The same error arrives twice, first as the event and then inside the final status.
    EXPECT_EQ(seen.ends.front().error, seen.errors.front());
}

TEST_F(PostStreamTest, http401SendsOneUnauthorizedEventAndFails)
{
    // The route answers with a stream whatever the token is, so the 401 has to come from the
    // backend's own token check. A piece "never" would mean that check was passed.
    serve(Reply::stream({"never\n\n"}));
    // Watches the shared AuthState, so it must be connected before the request is made.
    QSignalSpy unauthorized(&AuthState::instance(), &AuthState::unauthorized);
    const Seen seen = run(QStringLiteral("expired-token"));
    EXPECT_EQ(unauthorized.count(), 1);
    EXPECT_TRUE(seen.pieces.isEmpty());
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_EQ(seen.ends.front().outcome, StreamOutcome::failed);
    EXPECT_TRUE(seen.ends.front().error.isUnauthorized());
}

TEST_F(PostStreamTest, aBodyThatBreaksOffEndsQuietlyWithAFailedStatus)
{
    // The second chunk has no blank line and the connection drops after it, so its text must turn
    // up neither as a piece nor as an error event.
    Reply reply = Reply::stream({"first\n\n", "second, cut"}, 15);
    reply.dropAfterChunks = true;
    serve(reply);
    const Seen seen = run();
    EXPECT_EQ(seen.pieces, QStringList {QStringLiteral("first")});
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_EQ(seen.ends.front().outcome, StreamOutcome::failed);
}

TEST_F(PostStreamTest, theTailIsHandedOnlyWhenTheBodyEndedCleanlyWithTextAfterTheLastBlankLine)
{
    struct Case {
        std::vector<std::string> chunks;
        bool dropped;
        QStringList tails;
    };
    // In the first case the tail is joined from two chunks. In the second the lone newline
    // completes the separator and leaves nothing over. In the third there is text left, but the
    // body broke off, so it can't be taken as complete.
    const std::vector<Case> cases {
        {{"a\n\nCallReco", "rd: {}"}, false, {QStringLiteral("CallRecord: {}")}},
        {{"a\n", "\n"}, false, {}},
        {{"a\n\n", "cut off"}, true, {}},
    };
    for (const Case& c : cases) {
        Reply reply = Reply::stream(c.chunks, 15);
        reply.dropAfterChunks = c.dropped;
        serve(reply);
        const Seen seen = run();
        EXPECT_EQ(seen.pieces, QStringList {QStringLiteral("a")});
        EXPECT_EQ(seen.tails, c.tails);
        EXPECT_EQ(seen.ends.front().ok(), !c.dropped);
    }
}

TEST_F(PostStreamTest, aRefusingEnvelopeInsteadOfAStreamEndsAsFailedWithItsMessageAndDeliversNothing)
{
    struct Case {
        const char* name;
        Reply reply;
        QStringList pieces;
        QStringList tails;
        StreamOutcome outcome;
        QString message;
    };
    const std::string refusal = R"({"code":1,"msg":"积分不足","data":null})";
    // A JSON object with a nonzero code that makes up the whole body is a refusal, even with a
    // blank line after it. So a first JSON piece can't be delivered until more text follows or the
    // body ends. With code 0 the envelope is ordinary text and comes out as the tail, and a 500
    // carrying an envelope reports that message instead of the general one.
    const std::vector<Case> cases {
        {"200, the envelope alone", Reply::stream({refusal}), {}, {}, StreamOutcome::failed, QStringLiteral("积分不足")},
        {"200, the envelope and a blank line", Reply::stream({refusal + "\n\n"}), {}, {}, StreamOutcome::failed,
         QStringLiteral("积分不足")},
        {"200, a refusal without a message", Reply::stream({R"({"code":7})"}), {}, {}, StreamOutcome::failed, QString()},
        {"500 with the envelope", withStatus(Reply::fail(1, "服务繁忙"), 500), {}, {}, StreamOutcome::failed,
         QStringLiteral("服务繁忙")},
        {"a first JSON piece that blocks follow", Reply::stream({"{\"n\":1}\n\n", "data: x\n\n", "rest"}),
         {QStringLiteral("{\"n\":1}"), QStringLiteral("data: x")}, {QStringLiteral("rest")}, StreamOutcome::completed, {}},
        {"a succeeding envelope", Reply::stream({R"({"code":0,"msg":"ok"})"}), {}, {QStringLiteral(R"({"code":0,"msg":"ok"})")},
         StreamOutcome::completed, {}},
    };
    for (const Case& c : cases) {
        // Names the case in each failure, since all cases share the same expectations.
        SCOPED_TRACE(c.name);
        serve(c.reply);
        const Seen seen = run();
        EXPECT_EQ(seen.pieces, c.pieces);
        EXPECT_EQ(seen.tails, c.tails);
        EXPECT_TRUE(seen.errors.isEmpty());
        EXPECT_EQ(seen.ends.front().outcome, c.outcome);
        EXPECT_EQ(seen.ends.front().error.message, c.message);
    }
}

TEST_F(PostStreamTest, cancellingStopsThePiecesAndEndsAsCancelled)
{
    std::vector<std::string> chunks;
    for (int i = 0; i < 50; ++i)
        chunks.push_back("piece " + std::to_string(i) + "\n\n");
    serve(Reply::stream(chunks, 20));

    Seen seen;
    StreamHandle handle = start(seen);
    // Waits for the first piece, so the cancel hits a stream that is really delivering.
    ASSERT_TRUE(test::spinUntil([&] { return !seen.pieces.isEmpty(); }));
    handle.cancel();
    const int seenAtCancel = int(seen.pieces.size());
    EXPECT_EQ(test::awaitTask(handle.finished()).outcome, StreamOutcome::cancelled);
    // Keeps the event loop turning after the end, so that a late piece would still be counted.
    test::spinFor(100);
    EXPECT_EQ(seen.pieces.size(), seenAtCancel);
    // Shows that the cancel came midway; with all 50 pieces in, the checks above would prove
    // nothing.
    EXPECT_LT(seenAtCancel, 50);
    ASSERT_EQ(seen.ends.size(), 1);
    EXPECT_EQ(seen.ends.front().outcome, StreamOutcome::cancelled);
    handle.cancel(); // a second cancel changes nothing
    EXPECT_EQ(seen.ends.size(), 1);
}

TEST_F(PostStreamTest, aConsumerMayCancelFromInsideItsPieceCallback)
{
    // All three blocks may already have been received when "a" is delivered, so the cancel must
    // also hold back pieces that are waiting.
    serve(Reply::stream({"a\n\nb\n\nc\n\n"}, 0));
    QStringList pieces;
    // Declared ahead of the call because the callback captures it by reference and needs it
    // assigned by the time the first piece arrives.
    StreamHandle handle;
    handle = tokenApiClient(demoToken())
                 .postStream(QString::fromLatin1(kPath), Json::object(),
                             StreamListener {[&](const QString& piece) {
                                                 pieces << piece;
                                                 handle.cancel();
                                             },
                                             {}, {}, {}});
    EXPECT_EQ(test::awaitTask(handle.finished()).outcome, StreamOutcome::cancelled);
    EXPECT_EQ(pieces, QStringList {QStringLiteral("a")});
}

// A consumer that cancels from a piece keeps a handle inside its own listener: once the stream
// has ended, the call must let go of the listener, or the two keep each other (and all the
// listener holds) alive for the life of the process.
TEST_F(PostStreamTest, anEndedStreamLetsGoOfItsListenerAndWhatItHolds)
{
    struct Row {
        const char* name;
        Reply reply;
        bool cancel;
    };
    // One row for each way a stream can end, as each must release the listener.
    const Row rows[] = {{"completed", Reply::stream({"a\n\n", "b\n\n"}, 5), false},
                        {"failed", withStatus(Reply::text(500, "no"), 500), false},
                        {"cancelled", Reply::stream(std::vector<std::string>(50, "piece\n\n"), 20), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve(row.reply);
        // Once the test drops its own pointer, only the listener keeps this string alive, so watch
        // expires exactly when the listener is destroyed.
        auto held = std::make_shared<QString>(QStringLiteral("the run's text"));
        const std::weak_ptr<QString> watch = held;
        // Builds the cycle on purpose: the listener holds self, self holds the handle, and the
        // handle leads back to the call that owns the listener.
        auto self = std::make_shared<StreamHandle>();
        *self = tokenApiClient(demoToken())
                    .postStream(QString::fromLatin1(kPath), Json::object(),
                                StreamListener {[held, self](const QString&) { Q_UNUSED(held); }, {}, {}, {}});
        held.reset();
        // A separate copy to wait on, so that self can be dropped afterwards.
        StreamHandle handle = *self;
        if (row.cancel)
            handle.cancel();
        (void)test::awaitTask(handle.finished());
        self.reset();
        // Polls instead of checking once, as the listener may be let go a little after the handle
        // reports its end.
        EXPECT_TRUE(test::spinUntil([&] { return watch.expired(); }));
    }
}

} // namespace
} // namespace ltt
