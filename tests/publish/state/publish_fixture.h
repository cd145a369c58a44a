#pragma once

// The publish state tests: the local back end with bound accounts, a workspace view and its
// pending posts, and one PublishIIBloc driven event by event.

#include "backend_fixture.h"
#include "local-backend/pending_post_routes.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/publish_bloc.h"

#include <QSignalSpy>

namespace ltt::publish::test {

using backend::LocalBackend;
using backend::PendingPostRoutes;

class PublishTest : public workspace::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        m_bloc = std::make_shared<PublishIIBloc>(m_registry);
    }
    void TearDown() override
    {
        m_bloc->close();
        clearPublisherFactories();
        BackendTest::TearDown();
    }

    // Sends events and waits until each has been handled.
    void handle(std::initializer_list<PublishIIEvent> events)
    {
        QSignalSpy handled(m_bloc.get(), &PublishIIBloc::eventHandled);
        for (const PublishIIEvent& event : events)
            m_bloc->add(event);
        ASSERT_TRUE(workspace::test::spinUntil([&] { return handled.count() >= int(events.size()); }));
    }
    const PublishIIState& state() const { return m_bloc->state(); }

    // A bound account of the demo user; answers its id.
    std::string account(const std::string& platform)
    {
        return PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId, Json {{"platform", platform}})["id"]
            .get<std::string>();
    }
    workspace::ViewEntity view(const std::string& type, const std::optional<QString>& content = std::nullopt)
    {
        Json json {{"id", "77"}, {"name", "待发布"}, {"view_type", type}, {"version", "1"}};
        if (content)
            json["content"] = toStd(*content);
        return viewOf(backend::WorkspaceRoutes::addView(m_backend, json));
    }
    // A pending post stored on the back end for view 77; answers its JSON.
    Json postOn(const std::string& word, const std::string& accountId)
    {
        return PendingPostRoutes::addPendingPost(m_backend, word, "77", accountId);
    }
    template <typename Record>
    static Record record(const Json& json)
    {
        auto read = Record::fromJson(json);
        if (!read.ok())
            throw std::runtime_error(read.error().message.toStdString());
        return std::move(read).value();
    }
    static QString idOf(const Json& post) { return QString::fromStdString(post["id"].get<std::string>()); }

    // Answers "view_data" with `data` from now on instead of the stored posts.
    void answerViewData(const Json& data)
    {
        m_backend.route("POST", "/api/v1/view_data", [data](const backend::Call&) { return backend::Reply::ok(data); });
    }

    // Whether a remote log line holding `needle` arrives.
    bool logArrives(const QString& needle)
    {
        return workspace::test::spinUntil([&] {
            for (const QByteArray& datagram : m_collector.datagrams(0)) {
                if (QString::fromUtf8(datagram).contains(needle))
                    return true;
            }
            return false;
        });
    }

    std::shared_ptr<PublishIIBloc> m_bloc;
};

} // namespace ltt::publish::test
