/*
 * Checks what adding, deleting and replacing a picture on a pending post sends to the back end,
 * and when the post is reloaded afterwards. Each test creates a post in the fixture's back end,
 * turns its JSON into the platform's record with `readPost`, and awaits an operation on it. The
 * results are read from the request log, the stored media rows and the list of reloaded post ids.
 * That log and that list grow with each operation, so loops over several platforms clear them or
 * look at the newest request.
 */
#include "publish_fixture.h"
#include "publish/state/pending_post_media.h"

#include <gtest/gtest.h>

namespace ltt::publish::test {
namespace {

using workspace::test::await;

// A pending post of one platform word as the back end holds it, read into its record; without
// `withMediaList` the media list is left out, as the back end leaves it out of some answers.
PendingPost readPost(const std::string& word, Json json, bool withMediaList = true)
{
    // Removing the key is not the same as an empty list: the record then has no media list at all,
    // which the delete test below depends on.
    if (!withMediaList)
        json.erase(word + "_view_media");
    // The record type is known only inside the visitor, so the result is carried out through this
    // optional.
    std::optional<PendingPost> post;
    const auto read = [&](auto type) {
        using Record = typename decltype(type)::type;
        auto record = Record::fromJson(json);
        // A record that cannot be read throws, so the test fails with the reader's own message
        // instead of going on without a post.
        if (!record.ok())
            throw std::runtime_error(record.error().message.toStdString());
        post = std::move(record).value();
    };
    // The visitor is keyed by platform name while callers pass the word, so the names are tried
    // until a record's own word matches: "xhs" is found under "xiaohongshu".
    for (const char* key : {"zhihu", "xiaohongshu", "toutiao", "shipinhao", "douyin", "kuaishou", "baijiahao"})
        visitRecordType(QString::fromLatin1(key), [&](auto type) {
            if (QLatin1String(decltype(type)::type::kPlatformWord) == QString::fromStdString(word))
                read(type);
        });
    // Filled only when a record matched, so `word` has to be one of those in `kWords`.
    return *post;
}

// The first name appears in routes and JSON keys, the second is used to create the account. They
// differ for bjh and xhs.
const std::vector<std::pair<std::string, std::string>> kWords {
    {"bjh", "baijiahao"}, {"douyin", "douyin"}, {"kuaishou", "kuaishou"}, {"shipinhao", "shipinhao"},
    {"toutiao", "toutiao"}, {"xhs", "xiaohongshu"}, {"zhihu", "zhihu"}};

class PendingPostMediaTest : public PublishTest {
protected:
    // Notes the id of a post instead of reloading it. The tests use the result as a temporary,
    // which lives until the surrounding `await` has returned.
    PendingPostMediaOperations operations(const PendingPost& post)
    {
        return PendingPostMediaOperations(post, [this](const PendingPost& reloaded) { m_reloads.push_back(pendingPostId(reloaded)); });
    }
    std::vector<QString> m_reloads;
};

TEST_F(PendingPostMediaTest, anAddStoresTheObjectKeyAndAnswersTheNewRowsIdForEveryPlatform)
{
    for (const auto& [word, platform] : kWords) {
        m_reloads.clear();
        const Json stored = postOn(word, account(platform));
        const PendingPost post = readPost(word, stored);
        // The picture has both a key and an address; only the key may reach the back end. The 2
        // passed as first argument does not show up in the request either.
        const QString id = await(operations(post).addMedia(2, PickedImage {"u/2026/06/cover.png", "https://cdn.invalid/u/2026/06/cover.png"}));

        const Json body = requestsTo("/api/v1/" + word + "-view-add-media").back().json();
        Json expected = Json::object();
        expected[word + "_view_id"] = stored["id"];
        // This platform alone also sends the kind of media.
        if (word == "shipinhao")
            expected["media_type"] = "image";
        expected["media_url"] = Json::array({"u/2026/06/cover.png"});
        EXPECT_EQ(body.dump(), expected.dump()) << word;
        // Reads the post back from the back end to show that the answered id is the one of the
        // stored row.
        const Json rows = PendingPostRoutes::pendingPost(m_backend, word, stored["id"].get<std::string>()).value()[word + "_view_media"];
        ASSERT_EQ(rows.size(), 1u) << word;
        EXPECT_EQ(QString::fromStdString(rows[0]["id"].get<std::string>()), id) << word;
        EXPECT_EQ(rows[0]["media_url"], "u/2026/06/cover.png") << word;
        EXPECT_EQ(m_reloads, std::vector<QString> {pendingPostId(post)}) << word;
    }
}

TEST_F(PendingPostMediaTest, aRefusedAddAnswersNoIdAndReloadsNothing)
{
    Json stored = postOn("douyin", account("douyin"));
    // The id is swapped for one the back end has no post for, so the add is refused. A refusal
    // comes back as an empty id, not as an exception.
    stored["id"] = "404";
    const QString id = await(operations(readPost("douyin", stored)).addMedia(0, PickedImage {"k.png", "https://cdn.invalid/k.png"}));
    EXPECT_EQ(id, QString());
    EXPECT_TRUE(m_reloads.empty());
}

TEST_F(PendingPostMediaTest, aRefusedDeleteReloadsOnlyOnTheVideoPlatforms)
{
    const std::vector<std::pair<std::string, bool>> rows {{"douyin", true}, {"kuaishou", true}, {"shipinhao", true},
                                                          {"bjh", false},   {"toutiao", false}, {"zhihu", false}};
    for (const auto& [word, reloads] : rows) {
        m_reloads.clear();
        const std::string platform = std::find_if(kWords.begin(), kWords.end(), [&](const auto& w) { return w.first == word; })->second;
        const PendingPost post = readPost(word, postOn(word, account(platform)));
        // No row has this id, so the back end refuses. The request still goes out once on each
        // platform; only the reload after it differs.
        await(operations(post).deleteMedia(0, ImageEntry {"no-such-row", "https://cdn.invalid/x.png"}));
        EXPECT_EQ(requestsTo("/api/v1/" + word + "-view-del-media").size(), 1u) << word;
        EXPECT_EQ(m_reloads.size(), reloads ? 1u : 0u) << word;
    }
}

TEST_F(PendingPostMediaTest, aDeleteRemovesTheRowAndOnAnArticlePostWithoutMediaListSendsNothing)
{
    const Json stored = postOn("toutiao", account("toutiao"));
    const PendingPost post = readPost("toutiao", stored);
    const QString id = await(operations(post).addMedia(0, PickedImage {"a.png", "https://cdn.invalid/a.png"}));
    // The add has already caused a reload, which must not be counted for the delete.
    m_reloads.clear();
    await(operations(post).deleteMedia(0, ImageEntry {id, "https://cdn.invalid/a.png"}));
    EXPECT_TRUE(PendingPostRoutes::pendingPost(m_backend, "toutiao", stored["id"].get<std::string>()).value()["toutiao_view_media"].empty());
    EXPECT_EQ(m_reloads.size(), 1u);

    for (const auto& [word, platform] : std::vector<std::pair<std::string, std::string>> {
             {"toutiao", "toutiao"}, {"xhs", "xiaohongshu"}, {"zhihu", "zhihu"}}) {
        m_backend.clearRequests();
        m_reloads.clear();
        // Without the media list, these three platforms skip the delete: no request and no reload,
        // even though an image entry is given.
        const PendingPost bare = readPost(word, postOn(word, account(platform)), false);
        await(operations(bare).deleteMedia(0, ImageEntry {"1", "https://cdn.invalid/a.png"}));
        EXPECT_TRUE(requestsTo("/api/v1/" + word + "-view-del-media").empty()) << word;
        EXPECT_TRUE(m_reloads.empty()) << word;
    }
}

TEST_F(PendingPostMediaTest, aReplaceWithoutARowSendsTheIdEachPlatformExpects)
{
    struct Row {
        std::string word, platform;
        // Three cases are kept apart here: an empty string, a JSON null, and no value at all, for
        // which no request is expected.
        std::optional<Json> id; // none: nothing is sent
    };
    for (const Row& row : {Row {"bjh", "baijiahao", Json("")}, Row {"toutiao", "toutiao", Json("")},
                           Row {"zhihu", "zhihu", Json(nullptr)}, Row {"douyin", "douyin", std::nullopt}}) {
        m_backend.clearRequests();
        const PendingPost post = readPost(row.word, postOn(row.word, account(row.platform)));
        // The last argument is the row to be replaced; `nullopt` means that the picture has none
        // yet.
        await(operations(post).replaceMedia(0, PickedImage {"new.png", "https://cdn.invalid/new.png"}, std::nullopt));
        const auto sent = requestsTo("/api/v1/" + row.word + "-view-update-media");
        if (!row.id) {
            EXPECT_TRUE(sent.empty()) << row.word;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << row.word;
        EXPECT_EQ(sent[0].json().dump(), (Json {{"id", *row.id}, {"media_url", "new.png"}}).dump()) << row.word;
    }
}

TEST_F(PendingPostMediaTest, aReplacedRowTakesTheNewKeyAndTheHolderReloadsThePost)
{
    const Json stored = postOn("douyin", account("douyin"));
    const PendingPost post = readPost("douyin", stored);
    // The fixture owns the holder, so the shared pointer gets a deleter that does nothing; a
    // normal one would delete the holder a second time.
    const std::shared_ptr<PublishIIBloc> bloc(m_bloc.get(), [](PublishIIBloc*) {});
    const PendingPostMediaOperations media(post, bloc);
    const QString id = await(media.addMedia(0, PickedImage {"old.png", "https://cdn.invalid/old.png"}));
    // The entry carries the id answered by the add, so the existing row gets the new key and the
    // post still has one row afterwards.
    await(media.replaceMedia(0, PickedImage {"new.png", "https://cdn.invalid/new.png"}, ImageEntry {id, "https://cdn.invalid/old.png"}));

    const Json rows = PendingPostRoutes::pendingPost(m_backend, "douyin", stored["id"].get<std::string>()).value()["douyin_view_media"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["media_url"], "new.png");
    // One request comes from the add and one from the replace. They can still be on their way when
    // `await` returns, hence the wait.
    ASSERT_TRUE(workspace::test::spinUntil([&] { return requestsTo("/api/v1/update-douyin-view").size() == 2; }));
    EXPECT_EQ(requestsTo("/api/v1/update-douyin-view")[0].json().value("id", Json()), stored["id"]);
}

} // namespace
} // namespace ltt::publish::test
