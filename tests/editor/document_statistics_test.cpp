// The statistics line's counts, its number format and when it recounts.

#include "toolbar_test_documents.h"

#include "editor/document_statistics.h"
#include "kit/hover_tooltip.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::editor::testing {
namespace {

// Checks the statistics line at three levels: the number format alone, the two counting functions
// over whole documents, and the widgets that show the result. The badge case applies a transaction
// and reads the labels straight afterwards, with no turn of the event loop between, so the recount
// has to finish inside apply. The last case needs no document and drives its widget with hand-made
// events.
TEST(DocumentStatisticsTest, formatCountSwitchesToWanAtTenThousand)
{
    // 9999 and 10000 sit on either side of the switch. From there the count is divided by 10000
    // and rounded to one decimal: 1234567 becomes 123.4567 and shows as 123.5, where cutting off
    // would give 123.4.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, "0"}, {9999, "9999"}, {10000, "1.0万"}, {12345, "1.2万"}, {1234567, "123.5万"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(formatCount(count), text) << count;
}

TEST(DocumentStatisticsTest, countsTopLevelTextsAndPictures)
{
    const Json image {{"type", "image"}, {"data", {{"url", "https://cdn.test/a.png"}}}};
    const Json emptyImage {{"type", "image"}, {"data", {{"url", ""}}}};
    const Json nestedImage = storedParagraph("x", Json::array({image}));
    struct Case {
        const char* name;
        std::vector<Json> blocks;
        int characters;
        int images;
    };
    // Inner spaces count and outer ones don't, so the second row is a, space, b and c. The emoji
    // is four UTF-8 bytes but one character. In the images row only the two top-level pictures
    // with a url count; the one inside the paragraph is skipped, and its x is the single
    // character.
    const std::vector<Case> cases = {
        {"two paragraphs", {storedParagraph("ab"), storedParagraph("cd")}, 4, 0},
        {"outer spaces trimmed", {storedParagraph("  a b"), storedParagraph("c  ")}, 4, 0},
        {"emoji outside the BMP", {storedParagraph("a\xF0\x9F\x98\x80")}, 2, 0},
        {"nested text not counted", {storedParagraph("ab", Json::array({storedParagraph("hidden")}))}, 2, 0},
        {"images", {image, emptyImage, nestedImage, image}, 1, 2},
        {"empty document", {}, 0, 0},
    };
    for (const Case& c : cases) {
        auto state = stateOfBlocks(c.blocks);
        EXPECT_EQ(documentCharacterCount(state->document()), c.characters) << c.name;
        EXPECT_EQ(documentImageCount(state->document()), c.images) << c.name;
    }
}

TEST(DocumentStatisticsTest, badgeRecountsAfterEveryTransaction)
{
    auto state = stateOfBlocks({storedParagraph("ab")});
    DocumentStatsBadge badge(*state);
    badge.show();
    EXPECT_EQ(badge.line()->characterText(), "2字");
    EXPECT_EQ(badge.line()->imageTooltip(), "文档暂无图片");
    // Offset 2 is the end of "ab", so the text becomes "abcde", and Path {1} is just past the last
    // block. Both steps go into one transaction, so a single apply has to refresh both labels.
    Transaction transaction = state->transaction();
    transaction.insertText(*state->document().nodeAtPath(Path {0}), 2, QStringLiteral("cde"));
    transaction.insertNode(Path {1}, Node::create(QStringLiteral("image"), Json {{"url", "https://cdn.test/p.png"}}));
    ASSERT_TRUE(state->apply(std::move(transaction)).isApplied());
    EXPECT_EQ(badge.line()->characterText(), "5字");
    EXPECT_EQ(badge.line()->imageText(), "1");
    EXPECT_EQ(badge.line()->imageTooltip(), "文档包含 1 张图片");
    EXPECT_EQ(HoverTooltip::of(badge.line()->imagePart())->message(), "文档包含 1 张图片");
}

TEST(DocumentStatisticsTest, hoverTapBuilderRebuildsOnHoverAndTapsAnywhere)
{
    int taps = 0;
    // Keeps the hover flag of every build, so a rebuild too many shows up at the end as well as a
    // missing one.
    std::vector<bool> built;
    HoverTapBuilder builder(
        [&](bool hovering, QWidget* parent) {
            built.push_back(hovering);
            auto* label = new QLabel(hovering ? QStringLiteral("over") : QStringLiteral("out"), parent);
            label->setFixedSize(60, 20);
            return label;
        },
        [&] { ++taps; });
    builder.resize(60, 20);
    builder.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&builder, &enter);
    EXPECT_EQ(static_cast<QLabel*>(builder.content())->text(), "over");
    QTest::mouseClick(&builder, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(taps, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&builder, &leave);
    EXPECT_EQ(static_cast<QLabel*>(builder.content())->text(), "out");
    EXPECT_EQ(built, (std::vector<bool> {false, true, false}));
}

} // namespace
} // namespace ltt::editor::testing
