/*
 * Table-driven checks of the pure functions behind topic recommendations: the cache key, the
 * request body, the parser for the answer text, and the JSON and text forms. No back end or
 * notifier is involved. Expected values are compared as whole strings or lists, so order,
 * separators and left-out parts all count.
 */
#include "creation/topics/topic_records.h"

#include <gtest/gtest.h>

#include <optional>

namespace ltt::topics {
namespace {

using Text = std::optional<QString>;

// Gives a present value even for an empty text, so the tables can set t("") against std::nullopt.
Text t(const char* text)
{
    return QString::fromUtf8(text);
}

struct KeyCase {
    Text subDomain;
    Text track;
    Text platform;
    const char* key;
};

// The key is 7:3: plus the sub domain, then a colon and the value for a track and for a platform
// that are present. Track 12 and platform P without a sub domain thus give 7:3::12:P, and the
// double colon marks the empty place.
TEST(TopicCacheKey, joinsTheContextAndTellsEmptyFromAbsentBelowTheSubDomain)
{
    const KeyCase cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "7:3:"},
        {t(""), std::nullopt, std::nullopt, "7:3:"},
        {std::nullopt, t("12"), t("P"), "7:3::12:P"},
        {t("5"), t("12"), std::nullopt, "7:3:5:12"},
        {std::nullopt, t(""), std::nullopt, "7:3::"},
        {std::nullopt, std::nullopt, t(""), "7:3::"},
        {std::nullopt, t(""), t(""), "7:3:::"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(topicCacheKey(QStringLiteral("7"), QStringLiteral("3"), c.subDomain, c.track, c.platform),
                  QString::fromUtf8(c.key));
}

TEST(TopicRequestBody, sendsTheFullContextInTheBackEndsKeyOrder)
{
    // The values are positional: id and name of the human, the domain, the sub domain and the
    // track, then the platform. The body puts the ids before the names, and comparing the dumped
    // text fixes that order.
    TopicRequestContext context {t("7"), t("小岚"), t("3"), t("科技"), t("5"), t("数码"), t("12"), t("评测"), t("P")};
    EXPECT_EQ(topicRequestBody(context, QStringLiteral("DeepSeek-R1"), t("短一点, 有数据")).dump(),
              R"({"virtual_human_id":"7","domain_id":"3","count":10,"model":"DeepSeek-R1","sub_domain_id":"5",)"
              R"("track_id":"12","platform_id":"P","virtual_human_name":"小岚","domain_name":"科技",)"
              R"("sub_domain_name":"数码","track_name":"评测","additional_requirements":"短一点, 有数据"})");
}

TEST(TopicRequestBody, leavesEmptyAndAbsentValuesOut)
{
    TopicRequestContext context {t("7"), t(""), t("3"), std::nullopt, t(""), std::nullopt, t(""), std::nullopt, t("")};
    EXPECT_EQ(topicRequestBody(context, QStringLiteral("DeepSeek-V3"), std::nullopt).dump(),
              R"({"virtual_human_id":"7","domain_id":"3","count":10,"model":"DeepSeek-V3"})");
    // An empty track or platform still makes a key of its own.
    EXPECT_NE(topicCacheKey(context), topicCacheKey(TopicRequestContext {t("7"), {}, t("3")}));
}

struct ParseCase {
    const char* text;
    std::vector<RecommendedTopic> topics;
};

// Items are split at ||| and then at :::, and both parts are trimmed. In the sixth case the third
// part and the blank item vanish, and 乙 has no description because nothing follows its separator.
// Text with neither separator, such as ABCD, gives no topic at all, while repeated topics are
// kept.
TEST(ParseTopicText, readsContentAndDescriptionAndDropsItemsWithoutContent)
{
    const ParseCase cases[] = {
        {"A:::a1|||B|||:::a3", {{"A", t("a1")}, {"B", std::nullopt}}},
        {"A:::x|||B", {{"A", t("x")}, {"B", std::nullopt}}},
        {"ABCD", {}},
        {":::d", {}},
        {":::description", {}},
        {" 甲 ::: 说明 ::: 其余 ||| |||乙:::", {{"甲", t("说明")}, {"乙", std::nullopt}}},
        {"同一个|||同一个", {{"同一个", std::nullopt}, {"同一个", std::nullopt}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseTopicText(QString::fromUtf8(c.text)), c.topics) << c.text;
}

TEST(TopicRecords, haveTheirJsonAndTextForms)
{
    // An absent description is left out of the JSON, whereas the text form below prints absent
    // values as null.
    EXPECT_EQ(recommendedTopicToJson({"A", std::nullopt}).dump(), R"({"content":"A"})");
    EXPECT_EQ(recommendedTopicToJson({"A", t("a")}).dump(), R"({"content":"A","description":"a"})");
    EXPECT_EQ(topicErrorToJson(TopicRecommendationState::failed(QStringLiteral("坏了")).error.value()).dump(),
              R"({"code":"unknown_error","message":"坏了"})");
    EXPECT_EQ(textForm(TopicRecommendationState::initialState()),
              QStringLiteral("TopicRecommendationState(status: TopicRecommendationStatus.initial, topics: [], error: null, "
                             "cacheKey: null, thinkingText: null)"));
}

} // namespace
} // namespace ltt::topics
