/*
 * Checks the rules for making a persona without opening a window: how typed text is limited and
 * read as numbers, how a form becomes a profile and a JSON body, and how answers and option lists
 * are read back. The save tests start from one complete set of form values, and each problem row
 * spoils a single value in a fresh copy, so a message can only come from that value.
 */
#include "kit/lottie_view.h"
#include "virtual_humans/virtual_human_making.h"

#include <gtest/gtest.h>

#include <set>

namespace ltt::virtual_humans {
namespace {

TEST(PersonaMakingRules, theAgeFieldCutsOneCharacterFromAValueAboveAHundred)
{
    // One call removes at most one character. "101" is above 100 and becomes "10", while "1234"
    // becomes "123", which is still above 100 and is left at that.
    const std::pair<const char*, const char*> rows[] = {
        {"101", "10"}, {"100", "100"}, {"0", "0"}, {"1234", "123"}, {"", ""},
        // Too long for a 64-bit integer: it does not read, so it stays.
        {"123456789012345678901234", "123456789012345678901234"},
    };
    for (const auto& [typed, kept] : rows)
        EXPECT_EQ(limitAgeInput(QString::fromLatin1(typed)), QString::fromLatin1(kept)) << typed;
}

TEST(PersonaMakingRules, wholeNumbersReadOnlyPlainIntegers)
{
    // Spaces around the digits are ignored and a leading zero does not mean octal: "045" reads as
    // 45, not 37. Fractions and exponents give no value instead of being rounded.
    const std::pair<const char*, std::optional<qint64>> rows[] = {
        {"045", 45}, {" 7 ", 7}, {"-3", -3}, {"45.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"1e3", std::nullopt},
    };
    for (const auto& [text, value] : rows)
        EXPECT_EQ(readWholeNumber(QString::fromLatin1(text)), value) << text;
    EXPECT_EQ(readRealNumber(QStringLiteral("170.5")), 170.5);
    EXPECT_FALSE(readRealNumber(QString()));
    EXPECT_EQ(heightText(170), QStringLiteral("170.0"));
}

TEST(PersonaMakingRules, seedingBuildsBasicInfoFromTheFormAndKeepsWhatTheFormCannotEdit)
{
    VirtualHumanProperty stored;
    stored.basicInfo.nationality = QStringLiteral("中国");
    stored.basicInfo.tags = {QStringLiteral("博主")};
    stored.basicInfo.birthday = QStringLiteral("1990-05-05");
    stored.career.currentJob = QStringLiteral("记者");

    // The birthday is worked out from the given year and the age: 2026 - 30 = 1996, set to 1
    // January. It replaces the stored 1990-05-05, while nationality, tags and career come through
    // from the stored profile.
    const VirtualHumanProperty seeded = seedBasicInfo(stored, QStringLiteral("林晓"), QStringLiteral("30"), QStringLiteral("女"), 2026);
    EXPECT_EQ(seeded.basicInfo.name, QStringLiteral("林晓"));
    EXPECT_EQ(seeded.basicInfo.fullName, QStringLiteral("林晓"));
    EXPECT_EQ(seeded.basicInfo.age, 30);
    EXPECT_EQ(seeded.basicInfo.birthday, QStringLiteral("1996-01-01"));
    EXPECT_EQ(seeded.basicInfo.gender, QStringLiteral("女"));
    EXPECT_EQ(seeded.basicInfo.nationality, QStringLiteral("中国"));
    EXPECT_EQ(seeded.basicInfo.tags, QStringList {QStringLiteral("博主")});
    EXPECT_EQ(seeded.career.currentJob, QStringLiteral("记者"));

    // An empty age gives 0 but no birthday; a birthday worked out from that 0 would wrongly be
    // 2026-01-01.
    const VirtualHumanProperty noAge = seedBasicInfo({}, QStringLiteral("a"), QString(), QString(), 2026);
    EXPECT_EQ(noAge.basicInfo.age, 0);
    EXPECT_TRUE(noAge.basicInfo.birthday.isEmpty());
}

// A complete form that passes the save checks. The spaces are deliberate: the body trims the name
// and the age but keeps those in the dialogue. The domains stand as "2" before "1" so that a
// sorted result would be noticed.
ProfileFormValues filledValues()
{
    ProfileFormValues v;
    v.avatar = QStringLiteral("assets/images/lottie/ai_virtual_exclusive_chemist.json");
    v.name = QStringLiteral("  林晓 ");
    v.sex = QStringLiteral("女");
    v.ageText = QStringLiteral(" 28 ");
    v.domains = {std::make_shared<const CreationDomainOption>(CreationDomainOption {QStringLiteral("2"), QStringLiteral("财经")}),
                 std::make_shared<const CreationDomainOption>(CreationDomainOption {QStringLiteral("1"), QStringLiteral("科技")})};
    v.dialogue = QStringLiteral(" 你好 ");
    v.personality = QStringLiteral("温和");
    v.property.career.industry = QStringLiteral("互联网");
    return v;
}

TEST(PersonaMakingRules, theSaveChecksReportTheFirstMissingValueInTheirOrder)
{
    // Everything is missing here, so the avatar message shows that this check comes first.
    EXPECT_EQ(profileFormProblem({}), QStringLiteral("请选择一个人物形象"));
    const std::pair<std::function<void(ProfileFormValues&)>, const char*> rows[] = {
        {[](ProfileFormValues& v) { v.name = QStringLiteral("   "); }, "请输入姓名"},
        {[](ProfileFormValues& v) { v.sex.clear(); }, "请选择性别"},
        {[](ProfileFormValues& v) { v.ageText = QStringLiteral(" "); }, "请输入年龄"},
        {[](ProfileFormValues& v) { v.domains.clear(); }, "请至少选择一个创作领域"},
    };
    // Each row works on its own copy, so a value spoiled by one row cannot cause the message of
    // the next.
    for (const auto& [spoil, message] : rows) {
        ProfileFormValues v = filledValues();
        spoil(v);
        EXPECT_EQ(profileFormProblem(v), QString::fromUtf8(message));
    }
    EXPECT_FALSE(profileFormProblem(filledValues()));
}

TEST(PersonaMakingRules, theSaveBodiesKeepTheirOrderWithTheAgeANumberAndThePropertyOneText)
{
    const Result<Json> create = simpleVirtualHumanBody(filledValues());
    ASSERT_TRUE(create.ok());
    std::vector<std::string> keys;
    // The expected keys are not in alphabetical order, so this holds only while Json iterates in
    // the order of insertion.
    for (auto it = create.value().begin(); it != create.value().end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"avatar", "name", "sex", "age", "domain_ids", "dialogue", "personality", "property"}));
    EXPECT_EQ(create.value()["name"], "林晓");
    EXPECT_EQ(create.value()["age"], 28);
    EXPECT_EQ(create.value()["domain_ids"], Json::array({"2", "1"}));
    EXPECT_EQ(create.value()["dialogue"], " 你好 ");
    ASSERT_TRUE(create.value()["property"].is_string());
    // The property is JSON text inside the JSON body, so it takes a second parse to reach the
    // industry.
    EXPECT_EQ(Json::parse(create.value()["property"].get<std::string>())["career"]["industry"], "互联网");

    // Passing an id turns the same body into an update, with the id placed ahead of the other
    // keys.
    const Result<Json> update = simpleVirtualHumanBody(filledValues(), QStringLiteral("vh-9"));
    ASSERT_TRUE(update.ok());
    EXPECT_EQ(update.value().begin().key(), "id");
    EXPECT_EQ(update.value()["id"], "vh-9");

    ProfileFormValues tooLong = filledValues();
    // These 24 digits do not fit a 64-bit integer. The age field leaves such text alone, so the
    // body has to refuse it.
    tooLong.ageText = QStringLiteral("123456789012345678901234");
    EXPECT_FALSE(simpleVirtualHumanBody(tooLong).ok());
}

TEST(PersonaMakingRules, theFillInChecksAndBodyUseTheTextsAsTyped)
{
    FillInInputs in {QStringLiteral(" "), QStringLiteral("30"), QStringLiteral("男"), QStringLiteral("简介"), QStringLiteral("风格"),
                     QStringLiteral("a,b")};
    EXPECT_FALSE(fillInProblem(in)); // a name of spaces is not empty here
    const Result<Json> body = fillInBody(in);
    ASSERT_TRUE(body.ok());
    // Comparing the whole dump fixes the key order, the age as a number and the domains as one
    // comma-joined text, unlike the list of ids in the save body.
    EXPECT_EQ(body.value().dump(),
              R"({"name":" ","age":30,"gender":"男","dialogue":"简介","personality":"风格","creation_domains":"a,b"})");

    const std::pair<std::function<void(FillInInputs&)>, const char*> rows[] = {
        {[](FillInInputs& v) { v.name.clear(); }, "请先填写姓名"},
        {[](FillInInputs& v) { v.ageText.clear(); }, "请先填写年龄"},
        {[](FillInInputs& v) { v.gender.clear(); }, "请先选择性别"},
        {[](FillInInputs& v) { v.domainNames.reset(); }, "请选择创作领域"},
    };
    // The name of one space in the base input passes, so the name row has to clear it completely
    // to get its message.
    for (const auto& [spoil, message] : rows) {
        FillInInputs v = in;
        spoil(v);
        EXPECT_EQ(fillInProblem(v), QString::fromUtf8(message));
    }
}

TEST(PersonaMakingRules, aFillInAnswerReadsAsAPropertyOrFails)
{
    // A null answer counts as an empty profile, not as a failure.
    const Result<VirtualHumanProperty> none = readFillInAnswer(Json());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().keyEvents.empty());
    EXPECT_FALSE(readFillInAnswer(Json("not a profile")).ok());
    // The plans must be a list: a bare text is refused, while the same text inside an array is
    // read below.
    EXPECT_FALSE(readFillInAnswer(Json {{"future_plans", "写书"}}).ok());
    const Result<VirtualHumanProperty> read = readFillInAnswer(Json {{"future_plans", {"写书"}}});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().futurePlans, QStringList {QStringLiteral("写书")});
}

TEST(PersonaMakingRules, extraAttributeValuesShowAsTexts)
{
    EXPECT_EQ(attributeValueTexts(Json()), QStringList());
    // Numbers in the list turn into text, so 8 shows as "8".
    EXPECT_EQ(attributeValueTexts(Json::array({"7", 8})), (QStringList {QStringLiteral("7"), QStringLiteral("8")}));
    // An object gives one "key: value" text per entry, and a bare text becomes a list of one.
    EXPECT_EQ(attributeValueTexts(Json {{"早", "跑步"}, {"晚", "读书"}}), (QStringList {QStringLiteral("早: 跑步"), QStringLiteral("晚: 读书")}));
    EXPECT_EQ(attributeValueTexts(Json("先跑起来")), QStringList {QStringLiteral("先跑起来")});
}

TEST(PersonaMakingRules, bothAvatarOrdersHoldTheSame28AnimationsThatAllLoad)
{
    const auto& styles = generationAvatarStyles();
    ASSERT_EQ(styles.size(), 28u);
    EXPECT_EQ(styles.front().path, QStringLiteral("assets/images/lottie/ai_virtual_exclusive_engineer.json"));
    EXPECT_EQ(styles[4].name, QStringLiteral("科技达人"));
    const QStringList& form = profileFormAvatars();
    ASSERT_EQ(form.size(), 28);
    EXPECT_EQ(form.front(), QStringLiteral("assets/images/lottie/ai_virtual_exclusive_chemist.json"));
    EXPECT_EQ(form.back(), QStringLiteral("assets/images/lottie/ai_virtual_mysterious.json"));
    // Sets ignore order, which differs between the two lists. With 28 entries in each list and 28
    // distinct paths in equal sets, neither list can hold a duplicate.
    std::set<QString> a, b;
    for (const AvatarStyle& s : styles) {
        a.insert(s.path);
        EXPECT_TRUE(lottieAssetLoads(s.path)) << s.path.toStdString();
    }
    for (const QString& p : form)
        b.insert(p);
    EXPECT_EQ(a.size(), 28u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(exampleDescriptions().size(), 15);
}

TEST(PersonaMakingRules, domainOptionsReadIdsAndNamesAsTexts)
{
    // Ids may arrive as numbers or texts; the number 1 is read as "1".
    const Result<CreationDomainOptions> options = creationDomainOptionsFromJson(Json::array({{{"id", 1}, {"name", "科技"}}, {{"id", "b"}, {"name", "财经"}}}));
    ASSERT_TRUE(options.ok());
    ASSERT_EQ(options.value().size(), 2u);
    EXPECT_EQ(options.value()[0]->id, QStringLiteral("1"));
    EXPECT_EQ(domainNamesText(options.value()), QStringLiteral("科技,财经"));
    // No domains gives no value rather than an empty text, the same absent state that the fill-in
    // check reports.
    EXPECT_FALSE(domainNamesText({}));
    EXPECT_FALSE(creationDomainOptionsFromJson(Json::object()).ok());
}

} // namespace
} // namespace ltt::virtual_humans
