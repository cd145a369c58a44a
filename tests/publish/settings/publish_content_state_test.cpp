/*
 * These tests drive PublishContentIIState, the logic behind a post's text field with mention and
 * topic suggestions, without any widget or real backend. A text or caret change starts a wait, the
 * end of the wait may run a lookup, and a pick or a focus loss sends an update. Scripted lookups
 * supply the answers and record the queries, while a recording sender collects each update, so the
 * tests compare exact payloads per platform. Waits end only while the test spins, whereas picks
 * and focus losses are checked right after the call.
 */
#include "content_field_test_support.h"

#include "support/spin.h"

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::SentUpdates;
using test::ScriptedLookups;

// Member order matters: members are destroyed in reverse, so the state goes first, while the
// recorder and lookups whose functions it was given still exist. The state stays null until a make
// function runs, so each test calls one before typing or picking.
struct ContentStateFixture : testing::Test {
    SentUpdates sent;
    ScriptedLookups lookups;
    std::unique_ptr<PublishContentIIState> state;

    void make(ContentFieldPlatform platform, PendingPost post)
    {
        state = std::make_unique<PublishContentIIState>(contentFieldVariant(platform), std::move(post), sent.sender(),
                                                        lookups.functions());
    }
    // `ats` is the mention list already stored with the post, as JSON text; by default the post
    // has none.
    void makeDouyin(std::optional<QString> ats = std::nullopt)
    {
        ViewDouyinEntity post;
        post.id = QStringLiteral("dy-1");
        post.videoDesc = QStringLiteral("旧描述");
        post.ats = std::move(ats);
        make(ContentFieldPlatform::douyin, post);
    }
    void makeKuaishou()
    {
        ViewKuaishouEntity post;
        post.id = QStringLiteral("ks-1");
        make(ContentFieldPlatform::kuaishou, post);
    }
    // Puts the caret at the end of the text, as in plain typing. Tests that need it elsewhere call
    // textOrCaretChanged themselves.
    void type(const QString& text) { state->textOrCaretChanged(text, int(text.size())); }
};

TEST_F(ContentStateFixture, aPauseAfterTypingStartsOneLookupAndACaretMoveRestartsTheWait)
{
    makeDouyin();
    lookups.mentions.answer = Json::array({test::douyinUser("1", "小明")});
    type(QStringLiteral("看 @x"));
    type(QStringLiteral("看 @xy"));
    EXPECT_TRUE(state->isWaiting(SuggestionKind::mention));
    const int starts = state->waitStarts(SuggestionKind::mention);
    // Caret 4 in "看 @xy" lies between x and y, so the later query is "x" and not "xy".
    state->textOrCaretChanged(QStringLiteral("看 @xy"), 4);
    EXPECT_EQ(state->waitStarts(SuggestionKind::mention), starts + 1) << "a caret move restarts the wait";
    EXPECT_TRUE(state->isWaiting(SuggestionKind::mention));
    EXPECT_TRUE(lookups.mentions.queries.isEmpty()) << "nothing is looked up while the user types";

    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state->isWaiting(SuggestionKind::mention); }));
    EXPECT_EQ(lookups.mentions.queries, QStringList {QStringLiteral("x")}) << "the query ends at the moved caret";
    EXPECT_EQ(state->suggestions(SuggestionKind::mention).size(), 1u);
    // The topic wait runs separately from the mention wait. It has to end too, or the empty topic
    // query list would prove nothing.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state->isWaiting(SuggestionKind::topic); }));
    EXPECT_TRUE(lookups.topics.queries.isEmpty()) << "no \"#\" before the caret";
}

TEST_F(ContentStateFixture, theSavedTextLooksNothingUpAndAnEmptyQueryClearsTheList)
{
    makeDouyin();
    lookups.topics.answer = Json::array({Json {{"chaName", "旅行"}, {"cid", "7"}}});
    type(QStringLiteral("#旅"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state->suggestions(SuggestionKind::topic).empty(); }));
    // The blank after "#旅" ends the topic, leaving an empty query: the list is cleared without a
    // second lookup, so the count stays at 1.
    type(QStringLiteral("#旅 "));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return state->suggestions(SuggestionKind::topic).empty(); }));
    EXPECT_EQ(lookups.topics.queries.size(), 1);

    type(state->savedText());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state->isWaiting(SuggestionKind::topic); }));
    EXPECT_EQ(lookups.topics.queries.size(), 1) << "the text as last sent starts no lookup";
}

TEST_F(ContentStateFixture, kuaishouKeepsItsFriendsOnAnEmptyAnswerAndEveryListOnAFailure)
{
    makeKuaishou();
    lookups.mentions.answer = Json::array({test::kuaishouFriend(5, "阿强")});
    type(QStringLiteral("@a"));
    // The list is meant to stay the same from here on, so it can't signal progress. Counting
    // queries ensures that one lookup has been made before the answer for the next is swapped in.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.mentions.queries.size() == 1; }));
    lookups.mentions.answer = Json::array();
    type(QStringLiteral("@ab"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.mentions.queries.size() == 2; }));
    // An empty optional scripts a failed lookup, as opposed to the successful but empty array
    // before it.
    lookups.mentions.answer = std::nullopt;
    type(QStringLiteral("@abc"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.mentions.queries.size() == 3; }));
    ltt::test::spinUntil([&] { return !state->isWaiting(SuggestionKind::mention); });
    EXPECT_EQ(state->suggestions(SuggestionKind::mention), Json::array({test::kuaishouFriend(5, "阿强")}));
}

TEST_F(ContentStateFixture, aDouyinMentionSendsAtsOnlyAndTwoPicksAreBothStored)
{
    makeDouyin();
    const Json first = test::douyinUser("1", "小明");
    const Json second = test::douyinUser("2", "小红");
    // Caret 6 is the end of "好看 @xm". The pick replaces "@xm" with "@小明" plus a blank, giving 3 +
    // 3 + 1 = 7 as the new caret.
    const std::optional<TextWithCaret> once = state->pick(SuggestionKind::mention, first, QStringLiteral("好看 @xm"), 6);
    ASSERT_TRUE(once);
    EXPECT_EQ(once->text, QStringLiteral("好看 @小明 "));
    EXPECT_EQ(once->caret, 7);
    const std::optional<TextWithCaret> twice = state->pick(SuggestionKind::mention, second, once->text + QStringLiteral("@x"), 9);
    ASSERT_TRUE(twice);
    ASSERT_EQ(sent.data.size(), 2u);
    EXPECT_EQ(sent.data[0], (Json {{"ats", toStd(jsonText(Json::array({first})))}}));
    // Each update carries the whole list, not just the new entry, and the list travels as JSON
    // text inside a string field.
    EXPECT_EQ(sent.data[1], (Json {{"ats", toStd(jsonText(Json::array({first, second})))}}));
    EXPECT_EQ(state->savedText(), QStringLiteral("旧描述")) << "Douyin's text waits for the focus loss";
}

TEST_F(ContentStateFixture, aDouyinTopicInMidTextLeavesTwoBlanksAndSendsTopicsOnly)
{
    makeDouyin();
    const Json topic {{"chaName", "春游"}, {"viewCount", 3}, {"cid", "c1"}, {"viewNumFormat", "3"}};
    const std::optional<TextWithCaret> written = state->pick(SuggestionKind::topic, topic, QStringLiteral("今天 #a 去公园"), 5);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text, QStringLiteral("今天 #春游  去公园"));
    // The pick adds its own blank after "#春游" and keeps the one already there. The caret lands
    // between the two, at 3 + 3 + 1 = 7.
    EXPECT_EQ(written->caret, 7);
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], (Json {{"topics", toStd(jsonText(Json::array({topic})))}}));
}

// Stored mentions may be one bare object instead of an array. It must be wrapped and kept in
// front, or the next pick would drop it.
TEST_F(ContentStateFixture, anOlderSingleObjectBecomesTheFirstMention)
{
    const Json older = test::douyinUser("9", "老朋友");
    makeDouyin(jsonText(older));
    const Json picked = test::douyinUser("1", "小明");
    ASSERT_TRUE(state->pick(SuggestionKind::mention, picked, QStringLiteral("@x"), 2));
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(parseJson(toQString(sent.data[0]["ats"].get<std::string>())), Json::array({older, picked}));
}

TEST_F(ContentStateFixture, aKuaishouMentionSendsTheNewTextAndAtsTogether)
{
    makeKuaishou();
    const Json friendEntry = test::kuaishouFriend(5, "阿强");
    const std::optional<TextWithCaret> written = state->pick(SuggestionKind::mention, friendEntry, QStringLiteral("一起 @aq"), 6);
    ASSERT_TRUE(written);
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], (Json {{"videoDesc", "一起 @阿强 "}, {"ats", toStd(jsonText(Json::array({friendEntry})))}}));
    // The text went out with the mention, so the saved text moves on at once, unlike Douyin's.
    EXPECT_EQ(state->savedText(), QStringLiteral("一起 @阿强 "));
}

TEST_F(ContentStateFixture, withoutATriggerBeforeTheCaretAPickSendsNothingAndHidesTheList)
{
    makeDouyin();
    lookups.mentions.answer = Json::array({test::douyinUser("1", "小明")});
    type(QStringLiteral("@x"));
    // The list must be filled first, otherwise finding it empty after the pick would show nothing.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state->suggestions(SuggestionKind::mention).empty(); }));
    // Caret 2 sits right after "ab", before the "@", so there is nothing to replace and the pick
    // returns no text.
    EXPECT_FALSE(state->pick(SuggestionKind::mention, test::douyinUser("1", "小明"), QStringLiteral("ab @x"), 2));
    EXPECT_TRUE(sent.data.empty());
    EXPECT_TRUE(state->suggestions(SuggestionKind::mention).empty());
}

TEST_F(ContentStateFixture, channelsTopicPicksDoNothingAndItWaitsForMentionsOnly)
{
    ViewShipinhaoEntity post;
    post.id = QStringLiteral("sph-1");
    make(ContentFieldPlatform::shipinhao, post);
    // A "#" does precede the caret here, so the refusal comes from the platform and not from a
    // missing trigger.
    EXPECT_FALSE(state->pick(SuggestionKind::topic, Json {{"name", "话题"}}, QStringLiteral("#a"), 2));
    EXPECT_TRUE(sent.data.empty());
    type(QStringLiteral("#a @b"));
    EXPECT_FALSE(state->isWaiting(SuggestionKind::topic));
    EXPECT_TRUE(state->isWaiting(SuggestionKind::mention));
}

TEST_F(ContentStateFixture, anUnchangedFocusLossSendsNothingAndOneChangedLetterSendsOnce)
{
    makeDouyin();
    state->focusLost(QStringLiteral("旧描述"));
    EXPECT_TRUE(sent.data.empty());
    state->focusLost(QStringLiteral("旧描述!"));
    // The first send already moved the saved text on, so repeating the same text counts as
    // unchanged.
    state->focusLost(QStringLiteral("旧描述!"));
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], (Json {{"videoDesc", "旧描述!"}}));
}

TEST_F(ContentStateFixture, aNoteSendsItsTextAsPublishContentAndTopicsAccumulateById)
{
    ViewXhsEntity note;
    note.id = QStringLiteral("xhs-1");
    // An empty object counts as no topics; it doesn't become a first entry in the list sent below.
    note.topics = QStringLiteral("{}");
    make(ContentFieldPlatform::xiaohongshu, note);
    const Json topic {{"id", "t1"}, {"name", "周末"}};
    ASSERT_TRUE(state->pick(SuggestionKind::topic, topic, QStringLiteral("#zm"), 3));
    ASSERT_TRUE(state->pick(SuggestionKind::topic, topic, QStringLiteral("#周末 #zm"), 7));
    state->focusLost(QStringLiteral("#周末 #周末 "));
    // Two picks and one focus loss make three updates: picking a duplicate still sends, but the
    // list keeps a single entry for id "t1".
    ASSERT_EQ(sent.data.size(), 3u);
    EXPECT_EQ(sent.data[1], (Json {{"topics", toStd(jsonText(Json::array({topic})))}})) << "the same topic is kept once";
    EXPECT_EQ(sent.data[2], (Json {{"publishContent", "#周末 #周末 "}}));
}

} // namespace
} // namespace ltt::publish
