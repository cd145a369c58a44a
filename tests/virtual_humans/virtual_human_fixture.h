#pragma once

// The virtual-human tests' ground: the account tests' shown window over the local back end, the
// demo user signed in, and helpers that set what the back end answers about personas.

#include "account/account_fixture.h"
#include "local-backend/virtual_human_routes.h"

namespace ltt::test {

// The back end's ways of not doing what a persona screen asked, each with the message the user
// is to read after "Exception: " (none: the screen's own failure text).
struct RefusedAnswer {
    const char* what;
    backend::Reply reply;
    std::optional<QString> message;
};

inline std::vector<RefusedAnswer> refusedAnswers()
{
    using backend::Reply;
    return {
        {"a refusal with a message", Reply::fail(1, "名称已存在"), QStringLiteral("名称已存在")},
        {"a refusal without one", Reply::text(200, R"({"code":1,"data":null})", "application/json"), std::nullopt},
        {"an expired login", Reply::unauthorized(), std::nullopt},
        {"a 5xx with an empty body", Reply::text(500, ""), QStringLiteral("服务器返回了无法识别的内容 (HTTP 500 Internal Server Error)")},
        // The decoder hands on the status, not the unreadable text.
        {"malformed JSON", Reply::text(200, R"({"code":0,)", "application/json"),
         QStringLiteral("服务器返回了无法识别的内容 (HTTP 200 OK)")},
    };
}

class VirtualHumanTest : public AccountTest {
protected:
    static constexpr const char* kListPath = "/api/v1/ai/virtual-humans";
    static constexpr const char* kDeletePath = "/api/v1/ai/delete-simple-virtual-human";

    void SetUp() override
    {
        AccountTest::SetUp();
        m_window->resize(1200, 800);
        signInDemoUser();
    }

    // A persona in the back end's form.
    static backend::Json persona(const std::string& id, const std::string& owner, const std::string& name = "某人")
    {
        return {{"id", id}, {"owner_id", owner}, {"width", 0}, {"height", 0}, {"name", name}, {"title", "科技"},
                {"hint_text", "你好"}, {"animation", ""}, {"property", nullptr}, {"memory", nullptr}};
    }

    void setPersonas(backend::Json list) { backend::VirtualHumanRoutes::setVirtualHumans(m_backend, std::move(list)); }

    // Makes the list endpoint answer `reply` from now on.
    void answerList(backend::Reply reply)
    {
        m_backend.route("GET", kListPath, [reply](const backend::Call&) { return reply; });
    }
};

} // namespace ltt::test
