/*
 * These tests pin the plain helpers behind the member and studio screens: sorting failures into
 * error kinds, wording removal errors, filtering members, and turning times, names and counts into
 * text. Nearly all are tables of input and expected output that need neither a back end nor a
 * window. The exception is the runner test, which waits on timers and so spins the event loop
 * until its coroutines report back. Tests about time capture one "now" and hand it to the helper,
 * so a slow run cannot shift an expected age.
 */
#include "studio/members/member_display.h"
#include "studio/members/members_async_handler.h"
#include "studio/members/members_errors.h"
#include "studio/studios/studio_format.h"
#include "studio/studios/virtual_member_cubit.h"

#include "support/spin.h"

#include <QTimer>

#include <qcorotimer.h>

#include <gtest/gtest.h>

namespace ltt::studio::test {
namespace {

using Kind = MembersFailure::Kind;

TEST(MemberErrors, classifyAndReadTheCodeByTheRulesInOrder)
{
    // An empty code means that none may be found. A null message leaves the text unchecked for
    // that row.
    struct Row {
        MembersFailure failure;
        MembersErrorType type;
        std::optional<int> code;
        const char* message;
    };
    // The rows fix which rule wins. A socket failure is a network error even when its text holds
    // 401, though the code is still read. "403 与 400" goes by 403, and "第 5 次，共 100 条" yields 100
    // because the lone 5 is no code. "码 4011" still classifies as authentication, yet gives no
    // code, since 401 is just part of a longer number there. The leading "Exception: " is cut from
    // an exception's text but kept for plain text.
    const Row rows[] = {
        {{Kind::exception, "Exception: 请求失败 HTTP 401"}, MembersErrorType::authentication, 401, "请求失败 HTTP 401"},
        {MembersFailure::timedOut(30'000), MembersErrorType::network, std::nullopt, nullptr},
        {{Kind::socket, "Exception: 401"}, MembersErrorType::network, 401, "401"},
        {{Kind::exception, "Exception: 服务 500"}, MembersErrorType::server, 500, "服务 500"},
        {{Kind::exception, "第 5 次，共 100 条"}, MembersErrorType::server, 100, nullptr},
        {{Kind::exception, "什么也没有"}, MembersErrorType::unknown, std::nullopt, nullptr},
        {{Kind::exception, "错误 400"}, MembersErrorType::validation, 400, nullptr},
        {{Kind::exception, "403 与 400"}, MembersErrorType::permission, 403, nullptr},
        {{Kind::exception, "码 4011"}, MembersErrorType::authentication, std::nullopt, nullptr},
        {MembersFailure::plainText("Exception: 原样"), MembersErrorType::unknown, std::nullopt, "Exception: 原样"},
    };
    for (const Row& row : rows) {
        const MembersErrorInfo info = MembersErrorInfo::fromError(row.failure);
        EXPECT_EQ(info.type, row.type) << row.failure.text.toStdString();
        EXPECT_EQ(info.code, row.code) << row.failure.text.toStdString();
        EXPECT_FALSE(info.details);
        if (row.message) {
            EXPECT_EQ(info.message, QString::fromUtf8(row.message));
        }
    }
    // Absent details are printed as the word null, and the message appears without its prefix.
    EXPECT_EQ(MembersErrorInfo::fromError({Kind::exception, "Exception: 错误 400"}).toString(),
              "MembersErrorInfo(type: MembersErrorType.validation, message: 错误 400, details: null, code: 400)");
}

TEST(MemberErrors, removalTextsMapByTheFirstMatchingWords)
{
    // Matching goes by order: "权限与网络" holds both the permission and the network words and gets the
    // permission text. The last row matches no known words, so what remains after cutting the
    // operation text and both "Exception: " prefixes is shown, here "服务器忙".
    const std::pair<const char*, const char*> rows[] = {
        {"Exception: 从工作室移除虚拟人失败: Exception: 404 NOT FOUND", "该成员可能已经被删除或不存在"},
        {"未找到", "该成员可能已经被删除或不存在"},
        {"Permission denied", "没有删除该成员的权限"},
        {"权限与网络", "没有删除该成员的权限"},
        {"网络断开", "网络连接失败，请检查网络后重试"},
        {"Request Timeout", "请求超时，请稍后重试"},
        {"Exception: 从工作室移除虚拟人失败: Exception: 服务器忙", "服务器忙"},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(memberRemoveErrorText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(MemberErrors, theRunnerGivesUpAtItsLimitAndTheLoadStillEnds)
{
    bool ended = false;
    // The outer optional is empty until the runner returns. The inner one is empty when the load
    // ended without a failure, so the two cases can be told apart.
    std::optional<std::optional<MembersFailure>> outcome;
    // The load takes 300 ms against a limit of 20 ms, which leaves a wide gap in which the runner
    // has given up and the load is still going.
    auto slow = [&ended]() -> QCoro::Task<> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(300);
        co_await timer;
        ended = true;
    };
    // A lambda coroutine finds its captures in the closure object, not in its own frame, so the
    // lambdas here are named locals that outlive the suspended work.
    auto run = [&]() -> QCoro::Task<> { outcome = co_await MembersAsyncHandler::run(slow, 20); };
    auto task = run();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return outcome.has_value(); }, 10'000));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(classifyApiError(**outcome), MembersErrorType::network);
    EXPECT_FALSE(ended);
    // Giving up does not cancel the load. Waiting for it also matters for lifetime, because it
    // writes to the local flag when its timer fires.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return ended; }, 10'000));

    // Without the reset the next wait would pass at once on the first run's outcome.
    outcome.reset();
    auto quick = []() -> QCoro::Task<> { co_return; };
    auto again = [&]() -> QCoro::Task<> { outcome = co_await MembersAsyncHandler::run(quick, 20); };
    auto second = again();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return outcome.has_value(); }, 10'000));
    EXPECT_FALSE(outcome->has_value());
}

StudioMember memberNamed(std::optional<QString> nickname, QString personaId, std::optional<QString> role = {})
{
    StudioMember m;
    // The id must be built first, as the next line moves the persona id away.
    m.id = personaId + "-m";
    m.virtualHumanId = std::move(personaId);
    m.nickname = std::move(nickname);
    m.customRole = std::move(role);
    return m;
}

TEST(MemberTexts, theSearchFiltersFromTwoCharactersByNicknameOrPersonaIdAndRole)
{
    const std::vector<StudioMember> all = {memberNamed("Alice", "vh-a"), memberNamed(std::nullopt, "vh-xyz"),
                                           memberNamed("Bob", "vh-b", "编辑 Writer")};
    const auto ids = [&](const QString& search) {
        std::vector<QString> out;
        for (const StudioMember& m : filterMembers(all, search))
            out.push_back(m.virtualHumanId);
        return out;
    };
    // One character is below the minimum, so "x" keeps all three members although it occurs in
    // "vh-xyz". Blanks are trimmed before counting, so two spaces are no search either. From two
    // characters on, case is ignored: "XY" finds the member without a nickname by its persona id,
    // and " writ " finds Bob by his role.
    EXPECT_EQ(ids("x").size(), 3u);
    EXPECT_EQ(ids("  ").size(), 3u);
    EXPECT_EQ(ids("XY"), (std::vector<QString> {"vh-xyz"}));
    EXPECT_EQ(ids(" writ "), (std::vector<QString> {"vh-b"}));
    EXPECT_EQ(ids("al"), (std::vector<QString> {"vh-a"}));
}

TEST(MemberTexts, joinTimesCountWholeDaysElapsed)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime h23 = now.addSecs(-23 * 3600);
    const QDateTime h25 = now.addSecs(-25 * 3600);
    const QDateTime d7 = now.addDays(-7);
    // The label follows elapsed days, not the calendar. At noon, 23 hours ago is 13:00 on the
    // previous date and still reads "今天", while 25 hours make one whole day and read "昨天". From
    // seven days on the date is shown.
    EXPECT_EQ(formatJoinTime(h23, now), "今天 " + h23.toString("HH:mm"));
    EXPECT_EQ(formatJoinTime(h25, now), "昨天 " + h25.toString("HH:mm"));
    EXPECT_EQ(formatJoinTime(now.addDays(-3), now), "3天前");
    EXPECT_EQ(formatJoinTime(d7, now), d7.toString("yyyy/MM/dd"));
}

TEST(MemberTexts, namesAndAbilityCountsFallBackAsTheViewsShowThem)
{
    StudioMember m = memberNamed(std::nullopt, "vh-1");
    // The two names fall back differently: the title goes to a fixed label, while the display name
    // tries the persona's name before it settles for "Unknown".
    EXPECT_EQ(memberTitle(m), "虚拟成员");
    EXPECT_EQ(memberDisplayName(m), "Unknown");
    EXPECT_EQ(memberRoleLine(m), "未设置角色");
    m.virtualHuman = VirtualHumanSummary {.name = "小新"};
    EXPECT_EQ(memberDisplayName(m), "小新");
    EXPECT_FALSE(memberAnimation(m));
    m.virtualHuman->animation = QString();
    EXPECT_FALSE(memberAnimation(m));

    struct Row {
        qint64 total, mounted;
        const char* text;
        AbilityTone tone;
    };
    // The text reads mounted/total. A total of zero gives "0/0" and the neutral tone even when
    // three are reported as mounted.
    for (const Row& r : {Row {0, 3, "0/0", AbilityTone::none}, Row {4, 0, "0/4", AbilityTone::unmounted},
                         Row {4, 3, "3/4", AbilityTone::mounted}}) {
        m.totalCapabilities = r.total;
        m.mountedCapabilities = r.mounted;
        EXPECT_EQ(abilityCountText(m), r.text);
        EXPECT_EQ(abilityTone(m), r.tone);
    }
}

TEST(StudioTexts, initialsPickTheirColourByTheLowerCasedCodeUnit)
{
    EXPECT_EQ(studioInitial("Alpha"), "A");
    // The initial is shown in upper case but its colour is picked from the lower-cased letter, so
    // both spellings of a name share one colour. A blank name still gets an initial, "?", and an
    // empty one still gets a colour.
    EXPECT_EQ(studioAvatarRgb("Alpha"), 0x2C3E50u);
    EXPECT_EQ(studioAvatarRgb("alpha"), 0x2C3E50u);
    EXPECT_EQ(studioInitial("   "), "?");
    EXPECT_EQ(studioAvatarRgb(""), 0x2ECC71u);
    EXPECT_EQ(studioAvatarRgb("云工作室"), 0x34495Eu);
}

TEST(StudioTexts, agesCountTruncatedUnits)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Units are cut, not rounded: 25 hours are one day. A time two minutes ahead, as from a clock
    // that runs differently, reads as just now.
    const std::pair<QDateTime, const char*> active[] = {
        {now.addSecs(-30), "刚刚"},      {now.addSecs(-59 * 60), "59分钟前"}, {now.addSecs(-25 * 3600), "1天前"},
        {now.addSecs(120), "刚刚"},      {now.addSecs(-3 * 3600), "3小时前"},
    };
    for (const auto& [t, text] : active)
        EXPECT_EQ(formatStudioActiveAgo(t, now), QString::fromUtf8(text));
    const QDateTime d30 = now.addDays(-30);
    // Weeks are whole sevens, so 13 days give 13 / 7 = 1 and 29 days give 4. At 30 days the date
    // takes over, with month and day unpadded, unlike the join time's date. A future day counts as
    // today.
    const std::pair<QDateTime, QString> created[] = {
        {now.addDays(-6), "6天前"}, {now.addDays(-13), "1周前"}, {now.addDays(-29), "4周前"},
        {now.addDays(2), "今天"},   {now.addSecs(-3600), "今天"},
        {d30, QStringLiteral("%1/%2/%3").arg(d30.date().year()).arg(d30.date().month()).arg(d30.date().day())},
    };
    for (const auto& [t, text] : created)
        EXPECT_EQ(formatStudioCreatedAge(t, now), text);
}

} // namespace
} // namespace ltt::studio::test
