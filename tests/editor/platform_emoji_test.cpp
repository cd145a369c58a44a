// Xiaohongshu's bracketed emoji codes drawn as pictures with the text's offsets kept.

#include "editor/platform_emoji.h"

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

using Kind = EmojiSpan::Kind;

// Adds up the lengths of the spans, so a case can prove that replacing a code changes no offset:
// the total must equal the raw text's size in UTF-16 units.
int displayLength(const std::vector<EmojiSpan>& spans)
{
    int length = 0;
    for (const EmojiSpan& span : spans)
        length += span.length();
    return length;
}

TEST(PlatformEmojiTest, codesAreTheFortyInPaletteOrder)
{
    const QStringList& codes = platformEmojiCodes();
    ASSERT_EQ(codes.size(), 40);
    EXPECT_EQ(codes.front(), QStringLiteral("doge"));
    EXPECT_EQ(codes[20], QStringLiteral("暗中观察R"));
    EXPECT_EQ(codes.back(), QStringLiteral("喝奶茶R"));
    EXPECT_EQ(platformEmojiImagePath(QStringLiteral("笑哭R")), QStringLiteral("assets/images/xhs/笑哭R.png"));
}

TEST(PlatformEmojiTest, spansReplaceKnownCodesAndKeepTheTextLength)
{
    struct Row {
        const char* text;
        std::vector<EmojiSpan> spans;
    };
    // A picture stands for the "[" alone, and hidden spaces fill the rest of the code: "[笑哭R]" has
    // 5 units, so 1 + 4, and "[doge]" has 6, so 1 + 5.
    const QString spaces4(4, QLatin1Char(' '));
    const QString spaces5(5, QLatin1Char(' '));
    // Near misses stay plain text: a name without its "R", a code with no closing bracket and a
    // code in the wrong case. Empty text gives no spans at all, not one empty span.
    const Row rows[] = {
        {"你好[笑哭R]世界",
         {{Kind::text, "你好"}, {Kind::picture, "笑哭R"}, {Kind::hidden, spaces4}, {Kind::text, "世界"}}},
        {"[笑哭]", {{Kind::text, "[笑哭]"}}},
        {"[doge][doge]",
         {{Kind::picture, "doge"}, {Kind::hidden, spaces5}, {Kind::picture, "doge"}, {Kind::hidden, spaces5}}},
        {"a[笑哭R", {{Kind::text, "a[笑哭R"}}},
        {"plain words", {{Kind::text, "plain words"}}},
        {"", {}},
        {"[DOGE]", {{Kind::text, "[DOGE]"}}},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const auto spans = buildEmojiSpans(text);
        EXPECT_EQ(spans, row.spans) << row.text;
        EXPECT_EQ(displayLength(spans), text.size()) << row.text;
    }
}

} // namespace
} // namespace ltt::editor

#include <QTest>

namespace ltt::editor {
namespace {

TEST(PlatformEmojiTextFieldTest, valueStaysRawWhileCodesDrawAsOnePicture)
{
    PlatformEmojiTextField field;
    field.resize(400, 40);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("ab[doge]c"));
    EXPECT_EQ(field.text(), QStringLiteral("ab[doge]c"));
    // "[" takes the picture's room, the rest of the code none.
    EXPECT_DOUBLE_EQ(field.xForOffset(3) - field.xForOffset(2), kPlatformEmojiPictureSize);
    // Offsets 3 to 8 lie inside or just after the code and share one x; only the "c" between 8 and
    // 9 adds width again.
    EXPECT_DOUBLE_EQ(field.xForOffset(8), field.xForOffset(3));
    EXPECT_GT(field.xForOffset(9), field.xForOffset(8));
    EXPECT_EQ(field.offsetAtX(field.xForOffset(9)), 9);

    // From the end, the first Backspace takes "c" and the second takes the "]" that is not drawn.
    // The five characters "[doge" are then drawn as letters, wider than the picture.
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("ab[doge")) << "deleting the hidden \"]\" leaves the code as text";
    EXPECT_GT(field.xForOffset(7) - field.xForOffset(2), kPlatformEmojiPictureSize);
}

} // namespace
} // namespace ltt::editor
