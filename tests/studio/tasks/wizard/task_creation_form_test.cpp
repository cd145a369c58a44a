// The wizard's rules without a window: validation on trimmed UTF-16 lengths, the copy rule that
// keeps the studio, the request a form becomes and the cut of typed text at a character the user
// sees.

#include "studio/tasks/wizard/task_creation_form.h"

#include "studio/studios/generation/studio_generation_form.h"
#include "support/scoped_zone.h"

#include <gtest/gtest.h>

namespace ltt::studio::test {
namespace {

// Repeats a string and not a single QChar, because an emoji such as kEmoji takes two of them. A
// count of zero gives an empty string.
QString repeated(const QString& unit, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

const QString kEmoji = QString::fromUtf8("😀");

// One input and the message it must give; no error value means that the text is valid.
struct TextCase {
    QString text;
    std::optional<QString> error;
};

TEST(TaskCreationFormRules, titleIsCheckedOnItsTrimmedLengthInUtf16Units)
{
    // Both bounds are met from either side: 2 and 255 pass, 1 and 256 fail. 128 emoji make 256
    // units and are too long. Text of nothing but blanks, the ideographic space and U+FEFF
    // included, asks for a title instead of calling it too short.
    const std::vector<TextCase> cases = {
        {repeated(QStringLiteral("a"), 2), std::nullopt},
        {repeated(QStringLiteral("a"), 255), std::nullopt},
        {QStringLiteral("a"), QStringLiteral("任务标题至少需要2个字符")},
        {repeated(QStringLiteral("a"), 256), QStringLiteral("任务标题不能超过255个字符")},
        {QStringLiteral(" a "), QStringLiteral("任务标题至少需要2个字符")},
        {QString(3, QChar(0x3000)), QStringLiteral("请输入任务标题")},
        {QString(QChar(0xFEFF)) + QStringLiteral(" \t\n"), QStringLiteral("请输入任务标题")},
        {QString(), QStringLiteral("请输入任务标题")},
        {kEmoji, std::nullopt}, // one emoji is two units
        {repeated(kEmoji, 128), QStringLiteral("任务标题不能超过255个字符")},
        {QStringLiteral("  好的  "), std::nullopt},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TaskCreationForm::titleError(c.text), c.error) << c.text.toStdString();
}

TEST(TaskCreationFormRules, descriptionIsCheckedOnItsTrimmedLength)
{
    // The last case is 13 units as typed but 9 once trimmed, so it is too short.
    const std::vector<TextCase> cases = {
        {repeated(QStringLiteral("描"), 10), std::nullopt},
        {repeated(QStringLiteral("描"), 2000), std::nullopt},
        {repeated(QStringLiteral("描"), 9), QStringLiteral("任务描述至少需要10个字符")},
        {repeated(QStringLiteral("描"), 2001), QStringLiteral("任务描述不能超过2000个字符")},
        {QStringLiteral("   "), QStringLiteral("请输入任务描述")},
        {QStringLiteral("  ") + repeated(QStringLiteral("x"), 9) + QStringLiteral("  "),
         QStringLiteral("任务描述至少需要10个字符")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TaskCreationForm::descriptionError(c.text), c.error) << c.text.toStdString();
}

TEST(TaskCreationFormRules, aCopyNeverClearsTheStudioAndBlanknessIgnoresTheModel)
{
    TaskCreationForm form;
    form.selectedStudioId = QStringLiteral("s1");
    // An empty optional means "not given" to copyWith(), so the old studio stays. A copy can
    // therefore change the studio but not remove it.
    EXPECT_EQ(form.copyWith({.selectedStudioId = std::nullopt}).selectedStudioId, QStringLiteral("s1"));
    EXPECT_EQ(form.copyWith({.title = QStringLiteral("t")}).selectedStudioId, QStringLiteral("s1"));
    EXPECT_FALSE(form.isBlank());
    TaskCreationForm blank;
    blank.isPrimaryModel = true;
    EXPECT_TRUE(blank.isBlank());
}

TEST(TaskCreationFormRules, theRequestCarriesTheTextsAsTypedAndIsScheduledFiveMinutesLaterInUtc)
{
    // Has to be in force before the local time is made, since that time is read in the current
    // zone. Ten in Shanghai is 02:00 UTC, and five minutes more give 02:05.
    ltt::test::ScopedZone zone("Asia/Shanghai");
    TaskCreationForm form;
    form.title = QStringLiteral("  周报  ");
    form.description = QStringLiteral(" 整理本周的数据并写成报告 ");
    form.priority = TaskPriority::high;
    form.isPrimaryModel = true;
    const QDateTime tenLocal(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::LocalTime);
    const Json body = taskRequestFromForm(form, tenLocal).toJson();
    // Validation trims, the request does not: the outer blanks are sent.
    EXPECT_EQ(body["title"], "  周报  ");
    EXPECT_EQ(body["description"], " 整理本周的数据并写成报告 ");
    // No studio is sent as an empty string, while an absent workflow or model below is sent as
    // null.
    EXPECT_EQ(body["assigned_studio_id"], "");
    EXPECT_EQ(body["scheduled_time"], "2026-03-02T02:05:00.000Z");
    EXPECT_EQ(body["type"], "content_creation");
    EXPECT_EQ(body["priority"], "high");
    EXPECT_TRUE(body["workflow_id"].is_null());
    EXPECT_TRUE(body["execution_model"].is_null());
    EXPECT_EQ(body["configuration"], Json::object());
    EXPECT_EQ(body["is_primary_model"], true);
}

TEST(TaskCreationFormRules, typedTextIsCountedAndCutByCharactersTheUserSees)
{
    // Three emoji joined by zero-width joiners are seen as one character, as is "e" with a
    // combining accent. Together with "a" that makes 3, and a cut at 2 must leave both clusters
    // whole.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    const QString accented = QStringLiteral("e") + QChar(0x0301);
    EXPECT_EQ(characterCount(family + accented + QStringLiteral("a")), 3);
    EXPECT_EQ(limitToCharacters(family + accented + QStringLiteral("ab"), 2), family + accented);
    EXPECT_EQ(limitToCharacters(QStringLiteral("ab"), 5), QStringLiteral("ab"));
}

} // namespace
} // namespace ltt::studio::test
