/*
 * Sets up what the creation tests share: a signed-in local back end, a reader server on a thread
 * of its own, and an agent with a page whose error toasts are recorded. A test scripts the next
 * stream with scriptBlocks, drives it with run and then inspects the page or the requests the back
 * end recorded. The timings and the storage domain are settings shared beyond the fixture, so
 * SetUp saves them and TearDown puts them back.
 */
#pragma once

#include "app/log_capture.h"
#include "creation/instant/instant_creation.h"
#include "creation/instant/creation_timings.h"
#include "local-backend/background_listener.h"
#include "local-backend/creation_routes.h"
#include "support/backend_test.h"

#include <httplib.h>

#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>

namespace ltt::creation::test {

using backend::Call;
using backend::CreationRoutes;
using backend::Reply;

// A reader service of its own: "/reader/" + address answers the address's text, 404 for an
// address ending in "/missing" and nothing (until released) for one ending in "/slow".
class TestReader {
public:
    TestReader()
    {
        // One request per connection, as the local back end does: idle kept-alive connections
        // would hold the workers.
        m_server.set_keep_alive_max_count(1);
        m_server.set_keep_alive_timeout(1);
        m_server.set_read_timeout(1, 0);
        m_server.Get("/reader/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string target = request.matches[1];
            if (target.ends_with("/missing")) {
                response.status = 404;
                return;
            }
            if (target.ends_with("/slow")) {
                // Waits at most 500 × 10 ms, about five seconds, far beyond the 400 ms the fixture
                // allows a reader. The flag cuts the wait short so that shutting down need not sit
                // it out.
                for (int i = 0; i < 500 && !m_release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                response.set_content("late", "text/plain");
                return;
            }
            if (target.ends_with("/latin1")) {
                // The byte E9 is é in Latin-1 but not valid UTF-8 on its own, and the content type
                // names no charset.
                response.set_content(std::string("caf\xe9"), "text/plain");
                return;
            }
            response.set_content("正文 " + target, "text/plain; charset=utf-8");
        });
        // Binding comes before the thread starts, so the port is known and prefix() is usable as
        // soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = backend::listenInBackground(m_server);
    }
    ~TestReader()
    {
        // The order matters: release a waiting "/slow" handler, stop the server, then join.
        // Destroying a thread that is still joinable would terminate the program.
        m_release = true;
        m_server.stop();
        m_thread.join();
    }
    QString prefix() const { return QStringLiteral("http://127.0.0.1:%1/reader/").arg(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_release {false};
};

// Takes the topic and the request by value so that they live in the coroutine's frame; the page is
// only pointed to and must outlive the run or end it. The result is true however the creation
// ended.
inline QCoro::Task<bool> runToEnd(InstantCreationPageState* page, QString topic, CreationRequest request)
{
    co_await submitCreation(page, std::move(topic), std::move(request));
    co_return true;
}

// The local back end with the demo user signed in, a history holder and a page on it, and
// short time limits.
class InstantCreationTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        // creationTimings() hands out a reference to the shared settings, so the old values must
        // be copied before the lines below overwrite them.
        m_savedTimings = creationTimings();
        creationTimings().sourceWaitStepMs = 10;
        creationTimings().readerTimeoutMs = 400;
        creationTimings().openCreationWaitMs = 3000;
        creationTimings().imagePollIntervalMs = 10;
        m_savedDomain = storageDomainSource();
        storageDomainSource() = [] { return std::optional<QString>(QStringLiteral("https://cdn.test")); };
        useReader(reader.prefix());
        // The page is given the agent's pointer and the spy watches the page, so they are built in
        // this order and taken down in reverse. Resetting a page that a test has already destroyed
        // does nothing.
        agent = std::make_unique<AIAgentBloc>();
        page = std::make_unique<InstantCreationPageState>(agent.get());
        toasts = std::make_unique<QSignalSpy>(page.get(), &InstantCreationPageState::errorToast);
    }
    void TearDown() override
    {
        toasts.reset();
        page.reset();
        agent.reset();
        creationTimings() = m_savedTimings;
        storageDomainSource() = m_savedDomain;
        BackendTest::TearDown();
    }

    void useReader(const QString& prefix)
    {
        // Writes both addresses together, so a test that switches the reader still names the
        // running back end.
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + baseUrl() + QStringLiteral("\nREADER_SERVICE_URL=") + prefix);
    }

    // The next creation stream answers these blocks, each ended by a blank line.
    void scriptBlocks(const std::vector<std::string>& blocks, bool byteByByte = false)
    {
        std::string body;
        for (const std::string& block : blocks)
            body += block + "\n\n";
        // Normally the whole body goes out as one piece; byte by byte, each piece is a single byte
        // and the pause drops to 0 to keep the test short.
        CreationRoutes::scriptNextAnswer(m_backend, byteByByte ? backend::splitEvery(body, 1) : std::vector<std::string> {body},
                                         byteByByte ? 0 : 5);
    }

    // Runs a creation to its end.
    void run(const QString& topic, CreationRequest request = {})
    {
        ltt::test::awaitTask(runToEnd(page.get(), topic, std::move(request)));
    }

    static std::string callRecordBlock(const std::string& model = "DeepSeek-V3")
    {
        const Json request = {{"card_id", "c"}, {"raw_text", "t"}, {"inputs", {{"model", model}}},
                              {"response_mode", "streaming"}, {"user", "u"}};
        // raw_request is JSON held as a string inside the record, so it is dumped once by itself
        // and escaped again with the record. The model is found only in there, under "inputs".
        const Json record = {{"id", "call-1"}, {"user_id", "u"}, {"card_id", "c"}, {"status", "succeeded"},
                             {"theme", "t"}, {"like", 0}, {"valid_generate_chars", 2}, {"final_deduction_power", 1},
                             {"raw_request", request.dump()}, {"raw_response", "[]"}, {"created_at", "1"}};
        return "CallRecord: " + record.dump();
    }
    static std::string chunkBlock(const std::string& text)
    {
        // A dump without indentation is a single line, with line breaks in the text escaped, so no
        // text can end its block early.
        return "data: " + Json {{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", text}}}}.dump();
    }

    std::vector<backend::RecordedRequest> requestsOf(const char* path) const { return m_backend.requests(path); }

    TestReader reader;
    ltt::test::LogCapture log;
    std::unique_ptr<AIAgentBloc> agent;
    std::unique_ptr<InstantCreationPageState> page;
    std::unique_ptr<QSignalSpy> toasts;

private:
    CreationTimings m_savedTimings;
    StorageDomainSource m_savedDomain;
};

} // namespace ltt::creation::test
