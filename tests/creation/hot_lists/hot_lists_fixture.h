/*
 * Tests built on this fixture get a bloc that talks to the local back end as the demo user, plus a
 * spy that records the notices the bloc emits. The usual path is to seed the store, send Init,
 * wait with settle(), and then read the bloc's state, the recorded requests or the notice texts.
 * Seeding has to come before the load that should see it.
 */
#pragma once

#include "creation/hot_lists/index_bloc.h"
#include "local-backend/hot_routes.h"
#include "support/backend_test.h"

#include <QSignalSpy>

#include <memory>

namespace ltt::hotlists::test {

using backend::Json;

// The local back end with the demo user signed in, and a store of its own.
class HotListsTest : public ltt::test::BackendTest {
protected:
    // The base and the sign-in come before the bloc, so the bloc starts with a user. The spy comes
    // last because it needs the bloc's address.
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        bloc = std::make_shared<IndexBloc>();
        notices = std::make_unique<QSignalSpy>(bloc.get(), &IndexBloc::notice);
    }
    // Teardown runs in reverse: the spy goes before the bloc it watches, and both go before the
    // back end.
    void TearDown() override
    {
        notices.reset();
        bloc.reset();
        BackendTest::TearDown();
    }

    backend::HotRoutes routes() { return backend::HotRoutes(m_backend); }

    // `count` favourites of the demo user, oldest first; the back end answers newest first.
    void seedFavourites(int count)
    {
        m_backend.withState([&](Json& state) {
            Json list = Json::array();
            for (int i = 0; i < count; ++i)
                list.push_back(Json {{"id", std::to_string(i + 1)}, {"user_id", backend::LocalBackend::kDemoUserId},
                                     {"platform", "zhihu"}, {"hot_item_id", "z" + std::to_string(i)},
                                     {"title", "收藏" + std::to_string(i + 1)}, {"cover", ""}, {"hot_value", i},
                                     {"url", "https://a.test"}, {"remark", ""}, {"created_at", "2024-03-05T08:09:00Z"}});
            // The list is replaced, not extended. After seedFavourites(2) the ids are "1" and "2"
            // and next_id is 3, so a favourite added later does not take a seeded id.
            state["hot_lists"]["favourites"][backend::LocalBackend::kDemoUserId] = list;
            state["hot_lists"]["next_id"] = count + 1;
            return 0;
        });
    }

    // Sends init and waits for both loads to end.
    void initAndSettle()
    {
        bloc->add(index_event::Init {});
        settle();
    }
    void settle()
    {
        // Settled means that neither main load nor a source's page load is running. With no page
        // entries the last test holds at once. A load that failed counts as ended too.
        ASSERT_TRUE(ltt::test::spinUntil([&] {
            const IndexState& s = bloc->state();
            return !s.isLoading && !s.isLoadingCollections && std::none_of(s.paginationData.begin(), s.paginationData.end(),
                                                                          [](const auto& e) { return e.second->isLoading; });
        }));
    }
    std::vector<backend::RecordedRequest> requestsOf(const std::string& path) { return m_backend.requests(path); }
    QStringList noticeTexts() const
    {
        QStringList texts;
        // Each recorded emission is a list of the signal's arguments; the text is the second of
        // them. The order is that of emission.
        for (const QList<QVariant>& args : *notices)
            texts << args.at(1).toString();
        return texts;
    }

    std::shared_ptr<IndexBloc> bloc;
    std::unique_ptr<QSignalSpy> notices;
};

} // namespace ltt::hotlists::test
