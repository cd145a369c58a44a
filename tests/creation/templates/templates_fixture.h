#pragma once

#include "creation/templates/ai_article_template_bloc.h"
#include "local-backend/template_routes.h"
#include "support/backend_test.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace ltt::templates::test {

using backend::Json;

// The local back end with the demo user signed in, and a store of its own.
class TemplatesTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        bloc = std::make_shared<AIArticleTemplateBloc>();
    }
    void TearDown() override
    {
        release = true;
        bloc.reset();
        BackendTest::TearDown();
    }

    // `count` own templates of the demo user in domain "1", ids from 1001.
    void seedOwn(int count)
    {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(backend::TemplateRoutes::ownTemplate(1001 + i, "我的模版" + std::to_string(i + 1), "1"));
        backend::TemplateRoutes::setUserTemplates(m_backend, std::move(list));
    }

    void add(const AIArticleTemplateEvent& event) { bloc->add(event); }
    // Sends the event and waits until its request has ended.
    void run(const AIArticleTemplateEvent& event)
    {
        int finished = 0;
        const auto connection = QObject::connect(bloc.get(), &AIArticleTemplateBloc::requestFinished, [&] { ++finished; });
        bloc->add(event);
        EXPECT_TRUE(ltt::test::spinUntil([&] { return finished > 0; }));
        QObject::disconnect(connection);
    }

    // Makes `path` wait, until `release` is set, before the route that answers it runs.
    void holdRoute(const std::string& path)
    {
        m_backend.route("POST", path, [this, path](const backend::Call& call) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return held(call);
        });
    }

    static template_event::LoadUserTemplates userLoad(bool refresh)
    {
        return {QStringLiteral("1"), std::nullopt, std::nullopt, std::nullopt, refresh};
    }

    std::shared_ptr<AIArticleTemplateBloc> bloc;
    std::atomic<bool> release {false};
    std::function<backend::Reply(const backend::Call&)> held = [](const backend::Call&) { return backend::Reply::ok(nullptr); };
};

} // namespace ltt::templates::test
