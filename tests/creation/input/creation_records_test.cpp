/*
 * Covers two records behind the option views: a config field, whose choices are decoded from JSON
 * held in text, and a selection of segments grouped by document. Both have to keep the order they
 * were given, so the inputs are deliberately out of sorted order.
 */
#include "creation/input/creation_config_field.h"
#include "creation/input/grouped_selection.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

Json fieldJson(const char* text)
{
    return parseJson(QByteArray(text)).value();
}

TEST(CreationConfigField, embeddedListsAreDecodedAgainInTheirOrder)
{
    const Result<CreationConfigField> field = CreationConfigField::fromJson(fieldJson(
        R"({"id":7,"card_id":1,"title":"平台","key":"platform","type":"multi_tag","options":"[\"B\",\"A\"]",)"
        R"("multi_options":"{\"知乎\":[\"问答\",2],\"头条\":[\"文章\"]}","default_value":"","min":1,"max":9,"divisions":8})"));
    ASSERT_TRUE(field.ok()) << field.error().message.toStdString();
    EXPECT_EQ(field.value().id, QStringLiteral("7"));
    // B before A shows that the options are not sorted.
    EXPECT_EQ(field.value().options, (QStringList {QStringLiteral("B"), QStringLiteral("A")}));
    // The categories follow the JSON too: sorted by code point, the second name would come first.
    EXPECT_EQ(field.value().categories(), (QStringList {QStringLiteral("知乎"), QStringLiteral("头条")}));
    EXPECT_EQ(field.value().categoryItems(QStringLiteral("知乎")).size(), 2u);
    EXPECT_FALSE(field.value().defaultValue);
    EXPECT_EQ(field.value().max, 9.0);
    EXPECT_EQ(field.value().divisions, 8);
}

TEST(CreationConfigField, aFieldWithoutItsKeyTitleOrTypeTextIsUnreadable)
{
    // The last text lacks its type and also holds broken options; either is enough to make it
    // unreadable.
    for (const char* text : {R"({"title":"a","type":"switch"})", R"({"title":"a","key":3,"type":"switch"})",
                             R"({"key":"a","type":"switch"})", R"({"title":"a","key":"a","options":"[1,"})"})
        EXPECT_FALSE(CreationConfigField::fromJson(fieldJson(text)).ok()) << text;
    const Result<CreationConfigField> empty =
        CreationConfigField::fromJson(fieldJson(R"({"title":"a","key":"a","type":"tag","options":""})"));
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty.value().options);
}

TEST(GroupedSelection, keepsDocumentsAndSegmentsInTheOrderTheyWereChosen)
{
    GroupedSelection selection;
    selection.toggleSegment(QStringLiteral("d2"), QStringLiteral("s3"), true);
    selection.toggleSegment(QStringLiteral("d1"), QStringLiteral("s1"), true);
    selection.toggleSegment(QStringLiteral("d2"), QStringLiteral("s2"), true);
    EXPECT_EQ(selection.countSelectedSegments(), 3);
    // Looks up the text of a chosen segment. Returning nothing for s2 stands for a segment whose
    // text is not at hand: it is left out of the texts, yet it still counted among the three
    // above.
    const QStringList texts = selectionTexts(selection, [](const QString& document, const QString& segment) -> std::optional<QString> {
        if (segment == QStringLiteral("s2"))
            return std::nullopt;
        return document + QLatin1Char('/') + segment;
    });
    // Documents stand in the order of their first choice, so d2 comes before d1, and choosing s2
    // later did not move d2. With a text for s2 the list would be d2/s3, d2/s2, d1/s1.
    EXPECT_EQ(texts, (QStringList {QStringLiteral("d2/s3"), QStringLiteral("d1/s1")}));

    selection.toggleSegment(QStringLiteral("d1"), QStringLiteral("s1"), false);
    // Taking away the last segment of a document removes the document as well, so no empty group
    // is left behind.
    EXPECT_FALSE(selection.hasDocument(QStringLiteral("d1")));
    EXPECT_EQ(selection.countSelectedSegments(), 2);
}

} // namespace
} // namespace ltt::creation
