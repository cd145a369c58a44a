/*
 * Checks the text rules behind the description fields, none of which needs a widget. A query is
 * read backwards from the caret to a trigger, a picked label replaces that query, and the pick
 * joins the entries stored with the post. The variants supply the sizes, limits and JSON keys that
 * differ by platform, and the sticker rules cover names, pictures and insertion. Most rules are
 * tables of named cases, so a failure names the case that broke.
 */
#include "publish/settings/content_field_rules.h"

#include "editor/platform_emoji.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

// A text, a caret counted in characters from its start, and the query expected there. An empty
// query stands for no query at all, because a null and an empty QString compare equal.
struct QueryCase {
    const char* name;
    QString text;
    int caret;
    QChar trigger;
    QString query;
};

class MentionQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(MentionQueryTest, answersWhatWasTypedAfterTheTriggerBeforeTheCaret)
{
    const QueryCase& c = GetParam();
    EXPECT_EQ(mentionQueryBeforeCaret(c.text, c.caret, c.trigger), c.query);
}

// The trigger and 20 letters, 21 characters in all, to test both sides of the search limit: with
// the caret at 21 the trigger is one character too far back, while the first 20 characters still
// give their 19 letters.
const QString kLong = QStringLiteral("@") + QString(20, QLatin1Char('a'));

// Two results are easy to confuse. A trigger right before the caret gives one blank, so it differs
// from finding nothing, while any white space met on the way back to the trigger gives an empty
// query.
INSTANTIATE_TEST_SUITE_P(
    Cases, MentionQueryTest,
    testing::Values(QueryCase {"twoLettersAfterTheTrigger", QStringLiteral("好看 @ab"), 6, kMentionTrigger, QStringLiteral("ab")},
                    QueryCase {"aBlankAfterTheTriggerComesFirst", QStringLiteral("好看 @ ab"), 7, kMentionTrigger, QString()},
                    QueryCase {"theTriggerLastIsOneBlank", QStringLiteral("好看@"), 3, kMentionTrigger, QStringLiteral(" ")},
                    QueryCase {"aTrigger21CharactersBackIsNotFound", kLong, 21, kMentionTrigger, QString()},
                    QueryCase {"aTrigger20CharactersBackIsFound", kLong.left(20), 20, kMentionTrigger, QString(19, QLatin1Char('a'))},
                    QueryCase {"topicsByDefault", QStringLiteral("去 #旅行"), 5, kTopicTrigger, QStringLiteral("旅行")},
                    QueryCase {"aNewlineComesFirst", QStringLiteral("#a\nb"), 4, kTopicTrigger, QString()},
                    QueryCase {"aTabComesFirst", QStringLiteral("#a\tb"), 4, kTopicTrigger, QString()},
                    QueryCase {"onlyTheTextBeforeTheCaretCounts", QStringLiteral("@ab cd"), 2, kMentionTrigger, QStringLiteral("a")},
                    QueryCase {"noTrigger", QStringLiteral("hello"), 5, kMentionTrigger, QString()},
                    QueryCase {"theOtherTriggerIsNoTrigger", QStringLiteral("#ab"), 3, kMentionTrigger, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SuggestionLabelTest, aTopicInMidTextReplacesTheQueryAndLeavesTwoBlanksBeforeTheNextWord)
{
    // The caret at 5 stands right after "#a". The label brings its own blank and the one before
    // "去" stays, hence two.
    const QString text = QStringLiteral("今天 #a 去公园");
    const std::optional<TextWithCaret> written = insertSuggestionLabel(text, 5, kTopicTrigger, QStringLiteral("春游"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text, QStringLiteral("今天 #春游  去公园"));
    // Three characters before the trigger, two of the label, then the trigger and the added blank:
    // the caret ends at 7, between the two blanks.
    EXPECT_EQ(written->caret, 3 + 2 + 2);
    EXPECT_EQ(written->text.at(written->caret - 1), QLatin1Char(' '));
}

TEST(SuggestionLabelTest, theLastTriggerBeforeTheCaretIsReplacedAndNoneGivesNothing)
{
    // Only the second "@" is replaced; the first already belongs to a finished mention. "@乙" and
    // its blank take as much room as "@ab", so the caret is at 6 again.
    const std::optional<TextWithCaret> written = insertSuggestionLabel(QStringLiteral("@甲 @ab"), 6, kMentionTrigger, QStringLiteral("乙"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text, QStringLiteral("@甲 @乙 "));
    EXPECT_EQ(written->caret, 6);
    // The trigger stands at 3, behind the caret at 2, so there is nothing to replace and the
    // caller gets no text.
    EXPECT_FALSE(insertSuggestionLabel(QStringLiteral("ab @cd"), 2, kMentionTrigger, QStringLiteral("乙")));
    EXPECT_FALSE(insertSuggestionLabel(QString(), 0, kMentionTrigger, QStringLiteral("乙")));
}

// What the post has stored, as optional JSON text, and the list expected once kNew is picked.
struct AccumulateCase {
    const char* name;
    std::optional<QString> stored;
    Json expected;
};

class AccumulateTest : public testing::TestWithParam<AccumulateCase> {};

// The two entries differ in "uid", the key by which the test below tells duplicates apart.
const Json kOld {{"uid", "1"}, {"nickName", "旧"}};
const Json kNew {{"uid", "2"}, {"nickName", "新"}};

TEST_P(AccumulateTest, thePickJoinsTheStoredEntriesReadAsAList)
{
    EXPECT_EQ(accumulatePickedEntries(GetParam().stored, kNew, "uid"), GetParam().expected);
}

// Whatever was stored, the result is a list with the new pick last, unless its key is there
// already. An empty object counts as no entry, while a filled one is kept as the first. Text that
// does not parse is dropped, so the pick is never lost to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccumulateTest,
    testing::Values(AccumulateCase {"nothingStored", std::nullopt, Json::array({kNew})},
                    AccumulateCase {"emptyText", QString(), Json::array({kNew})},
                    AccumulateCase {"emptyObject", QStringLiteral("{}"), Json::array({kNew})},
                    AccumulateCase {"anOlderSingleObjectBecomesTheFirstEntry", jsonText(kOld), Json::array({kOld, kNew})},
                    AccumulateCase {"aListGrows", jsonText(Json::array({kOld})), Json::array({kOld, kNew})},
                    AccumulateCase {"theSameKeyIsNotAddedTwice", jsonText(Json::array({kOld, kNew})), Json::array({kOld, kNew})},
                    AccumulateCase {"unreadableTextStartsAfresh", QStringLiteral("[{"), Json::array({kNew})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VariantTest, eachPlatformHasItsSizesLimitsHintsAndKeys)
{
    const ContentFieldVariant& douyin = contentFieldVariant(ContentFieldPlatform::douyin);
    const ContentFieldVariant& kuaishou = contentFieldVariant(ContentFieldPlatform::kuaishou);
    const ContentFieldVariant& channels = contentFieldVariant(ContentFieldPlatform::shipinhao);
    const ContentFieldVariant& xhs = contentFieldVariant(ContentFieldPlatform::xiaohongshu);
    EXPECT_EQ(douyin.box, QSize(360, 180));
    EXPECT_EQ(kuaishou.box, QSize(360, 132));
    EXPECT_EQ(channels.box, QSize(360, 180));
    EXPECT_EQ(douyin.maxLength, 1000);
    EXPECT_EQ(kuaishou.maxLength, 500);
    EXPECT_EQ(channels.maxLength, 1000);
    EXPECT_EQ(douyin.variantHint, QStringLiteral("(#添加话题 @好友)"));
    EXPECT_EQ(kuaishou.variantHint, QStringLiteral("(输入：'@' 触发好友选择，'#' 触发话题选择)"));
    EXPECT_EQ(channels.variantHint, QStringLiteral("(输入：'@' 触发好友选择)"));
    EXPECT_FALSE(channels.hasTopics);
    // These keys are C strings, so they are compared by content; a plain equality check would
    // compare their addresses.
    EXPECT_STREQ(xhs.textKey, "publishContent");
    EXPECT_STREQ(douyin.textKey, "videoDesc");
    EXPECT_STREQ(kuaishou.mentions.identity, "userId");
    EXPECT_STREQ(xhs.mentions.identity, "user_id");
    EXPECT_STREQ(channels.mentions.identity, "username");
    EXPECT_EQ(contentFieldPlatformOf(QStringLiteral("xiaohongshu")), ContentFieldPlatform::xiaohongshu);
    // A platform without such a field gives no value, not a default variant.
    EXPECT_FALSE(contentFieldPlatformOf(QStringLiteral("zhihu")));
}

TEST(XhsStickerTest, everyStickerShipsItsPictureAndShowsItsNameWithoutTheMarker)
{
    // The pictures are looked up in the Qt resources, so a code added without its image fails here
    // under its own name.
    for (const QString& name : editor::platformEmojiCodes())
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + editor::platformEmojiImagePath(name))) << name.toStdString();
    // Only a closing R or H is dropped for the tooltip; a name without one, such as "doge", is
    // shown as it is.
    EXPECT_EQ(xhsStickerTooltip(QStringLiteral("微笑R")), QStringLiteral("微笑"));
    EXPECT_EQ(xhsStickerTooltip(QStringLiteral("扯脸H")), QStringLiteral("扯脸"));
    EXPECT_EQ(xhsStickerTooltip(QStringLiteral("doge")), QStringLiteral("doge"));
}

TEST(XhsStickerTest, aStickerBetweenTwoLettersPutsTheCaretAfterItsBracket)
{
    // Unlike the tooltip, the text keeps the marker. The inserted "[微笑R]" is 5 characters long,
    // which takes the caret from 1 to 6.
    EXPECT_EQ(insertXhsSticker(QStringLiteral("ab"), 1, QStringLiteral("微笑R")), (TextWithCaret {QStringLiteral("a[微笑R]b"), 6}));
}

} // namespace
} // namespace ltt::publish
