/*
 * Covers the path from a short description to a generated studio: the preset catalogue and its
 * paging, the form's checks and request body, and the attempt that sends the request. The preset
 * and form cases call plain functions with fixed values. The attempt cases use a clock moved by
 * hand and an answer released by the case, so each one picks the order of tick, limit and answer.
 * The attempt has to be started first, because the hand clock ignores ticks and limits that are
 * not running. Its outcome is read from a spy on `ended`.
 */
#include "studio/studios/generation/studio_generation_form.h"
#include "studio/studios/generation/studio_generation_presets.h"
#include "studio_generation_fixture.h"

#include "support/spin.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

// Returns the keys in the order the object iterates them. The expected lists below are not
// alphabetical, so comparing against them checks the order of writing as well as the set of keys.
QStringList bodyKeys(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

TEST(StudioGenerationPresets, catalogueHoldsTheHundredNamesInOrderWithFourFilledParts)
{
    // The names are split at spaces, so a space inside a name is typed as an underscore and put
    // back after the split: "SaaS_产品写作社" becomes "SaaS 产品写作社". Replacing before the split would
    // cut such a name in two.
    const QStringList names = QStringLiteral(
        "新人写作陪跑工作室 短视频脚本文案中台 品牌公众号矩阵策划社 科技快讯编辑部 城市生活方式杂志社 教培知识星球 "
        "职场成长研究所 财经热点解析社 情绪疗愈故事馆 二次元文化共创工坊 母婴经验共享站 旅行攻略共创营 健身营养智囊团 "
        "SaaS_产品写作社 ESG_可持续观察站 电商转化写作部 游戏评测实验室 医疗健康解读社 AI_办公效率指南 国潮文化内容局 "
        "本地餐饮口碑助推工作室 智能家居体验官实验室 新能源汽车试驾日记工作室 酒旅目的地灵感营 运动潮牌社群加速器 "
        "数字收藏品叙事馆 校园品牌共创工作室 跨境电商新品雷达站 节日营销创意引擎 品牌客户成功故事库 语言学习沉浸营 "
        "STEM_科学探究社 考研学霸陪跑团 设计软件实战营 财商启蒙课堂 职场英语晨读社 K12_数学解题工坊 研学旅行策划组 "
        "教师成长分享社 在线播客训练营 AI_产品观察局 Web3_实验室 云原生工程共创营 低代码自动化实践社 网络安全应急解读组 "
        "XR_沉浸内容工坊 智慧城市案例库 数据可视化故事馆 SaaS_增长观察站 开源项目维护营 家居收纳灵感屋 养宠幸福研究社 "
        "慢旅行故事铺 城市跑步同好会 露营灵感补给站 田园亲子体验社 极简生活践行派 咖啡文化巡礼 城市夜生活指南 "
        "花艺疗愈工作坊 远程办公效率社 创业者增长日记 HR_赋能智库 项目管理实战营 B2B_销售手册工厂 产品运营复盘社 "
        "企业文化共创站 OKR_经验共享库 智慧财务创新营 法务合规洞察组 消费趋势洞察局 ESG_投研周刊 二手经济观察室 "
        "地产市场数据营 创投路演故事集 跨境支付情报站 供应链数字化案例馆 宏观经济日评组 保险规划智囊团 银行业务创新营 "
        "国风手工艺传习所 戏剧读书会 独立音乐人共创社 摄影叙事实验室 动画创作灵感库 文学书评夜航船 电竞战术解析屋 "
        "剧本杀内容中台 动漫情报速递站 体育赛事故事局 女性健康科普社 运动康复指导站 营养轻食研发组 情绪韧性训练营 "
        "睡眠管理实验室 社区养老服务智库 志愿者成长日志 防灾减灾知识库 文物守护者联盟 城市更新观察团")
                                .split(QLatin1Char(' '))
                                .replaceInStrings(QStringLiteral("_"), QStringLiteral(" "));
    const auto& texts = studioGenerationPresetTexts();
    // Both sizes are asserted, not just expected, because the loop indexes the two lists up to 99.
    ASSERT_EQ(texts.size(), 100u);
    ASSERT_EQ(names.size(), 100);
    for (int i = 0; i < 100; ++i) {
        const QString& text = texts[std::size_t(i)];
        const QStringList parts = text.split(QLatin1Char('|'));
        // Stops here on a wrong count, since `parts[0]` and `parts[1]` are read below.
        ASSERT_EQ(parts.size(), 4) << i;
        EXPECT_EQ(parts[0], names[i]) << i;
        for (const QString& part : parts)
            EXPECT_FALSE(part.trimmed().isEmpty()) << i;
        // A filled form passes the description check at once.
        EXPECT_FALSE(validateStudioDescription(parts[1])) << i;
    }
    EXPECT_EQ(texts[0], QStringLiteral("新人写作陪跑工作室|打造针对图文和短视频写作初学者的陪跑工作室，提供选题拆解、结构训练和每日反馈机制，帮助成员形成稳定的创作习惯。|帮助新手创作者在 60 天内完成 20 篇成品内容并建立个人风格。|刚踏入内容行业的职场新人、大学生与自由职业者。"));
    EXPECT_EQ(loadStudioGenerationPresets().size(), 100u);
}

TEST(StudioGenerationPresets, anEntryWithoutExactlyFourPartsIsRefusedWithItsText)
{
    // One part too few, one too many, and an empty text. The error repeats the entry unchanged, so
    // for the empty text the message ends right after the colon and space.
    for (const QString& text : {QStringLiteral("名|描述|目标"), QStringLiteral("名|描述|目标|受众|多余"), QString()}) {
        const auto preset = parseStudioGenerationPreset(text);
        ASSERT_FALSE(preset.ok()) << text.toStdString();
        EXPECT_EQ(preset.error().message, QStringLiteral("Invalid preset entry: ") + text);
    }
    const auto preset = parseStudioGenerationPreset(QStringLiteral("名|描述|目标|受众"));
    ASSERT_TRUE(preset.ok());
    EXPECT_EQ(*preset, (StudioGenerationPreset {"名", "描述", "目标", "受众"}));
}

TEST(StudioGenerationPresets, pagingWrapsAndSelectsThePagesFirstPreset)
{
    using Cursor = StudioGenerationPresetCursor;
    struct Row {
        int count;
        int pages;
    };
    // Ten presets fill a page and a started page counts whole, so 11 give 2 pages. An empty
    // catalogue still counts as one page, which keeps the label and the wrapping meaningful.
    for (const Row row : {Row {0, 1}, Row {1, 1}, Row {10, 1}, Row {11, 2}, Row {100, 10}})
        EXPECT_EQ(Cursor::pageCount(row.count), row.pages) << row.count;

    const Cursor opening = Cursor::opening(100);
    EXPECT_EQ(opening, (Cursor {0, 0}));
    EXPECT_EQ(nextPresetPageLabel(opening.page, 100), QStringLiteral("换一批 (1/10)"));
    // Turning the page also moves the selection to the new page's first preset: page 1 starts at 1
    // * 10 = 10.
    EXPECT_EQ(opening.nextPage(100), (Cursor {1, 10}));
    // Page 9 is the last of ten, so the next one is page 0, and the old selection 95 is given up
    // for preset 0.
    EXPECT_EQ((Cursor {9, 95}).nextPage(100), (Cursor {0, 0}));
    // Selecting a preset brings its page along: 37 / 10 gives page 3.
    EXPECT_EQ(opening.selecting(37), (Cursor {3, 37}));
    EXPECT_EQ((Cursor {0, 3}).nextPage(15), (Cursor {1, 10}));
    // The range is half open and cut at the count: page 1 of 15 presets covers 10 to 14. A page
    // past the end gives an empty range at 15 instead of running out of bounds.
    EXPECT_EQ(Cursor::pageRange(1, 15), std::make_pair(10, 15));
    EXPECT_EQ(Cursor::pageRange(3, 15), std::make_pair(15, 15));
    // With no presets there is nothing to select, so the cursor holds no index, and turning the
    // page leaves it unchanged.
    EXPECT_EQ(Cursor::opening(0), (Cursor {0, std::nullopt}));
    EXPECT_EQ(Cursor::opening(0).nextPage(0), Cursor::opening(0));
}

TEST(StudioGenerationForm, descriptionCheckTrimsAndCountsUtf16Units)
{
    struct Row {
        QString text;
        std::optional<QString> message;
    };
    // The third row has 13 units but 9 after trimming, so it is refused as too short; the fourth
    // has exactly 10 and passes. At the upper end 1000 passes and 1001 does not.
    const std::vector<Row> rows = {
        {QString(), QStringLiteral("请输入目标描述")},
        {QStringLiteral("    "), QStringLiteral("请输入目标描述")},
        {QStringLiteral("一二三四五六七八九    "), QStringLiteral("描述至少需要10个字符")},
        {QStringLiteral("一二三四五六七八九十"), std::nullopt},
        {QString(1000, QLatin1Char('a')), std::nullopt},
        {QString(1001, QLatin1Char('a')), QStringLiteral("描述不能超过1000个字符")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(validateStudioDescription(row.text), row.message) << row.text.size();
    // Nine characters and spaces: the counter is content, the check is not.
    EXPECT_FALSE(descriptionCounterWarns(QStringLiteral("一二三四五六七八九    ").size()));
    // The counter works on the raw length, so it warns at 0, below 10 and above 1000, while the 13
    // raw units above pass.
    for (const int n : {0, 9, 1001})
        EXPECT_TRUE(descriptionCounterWarns(n)) << n;
    EXPECT_FALSE(optionalCounterWarns(200));
    EXPECT_TRUE(optionalCounterWarns(201));
    EXPECT_EQ(lengthCounterText(12, 1000), QStringLiteral("12/1000"));
}

TEST(StudioGenerationForm, typingLimitKeepsWholeCharacters)
{
    // A thumb and a skin tone, each a surrogate pair. A limit counted in units could cut between
    // them or inside a pair.
    const QString thumb = QStringLiteral("👍🏽"); // four UTF-16 units, one character
    EXPECT_EQ(characterCount(thumb + QStringLiteral("ab")), 3);
    // Three characters here are "a", "b" and the whole emoji, six UTF-16 units in all.
    EXPECT_EQ(limitToCharacters(QStringLiteral("ab") + thumb + QStringLiteral("cd"), 3), QStringLiteral("ab") + thumb);
    EXPECT_EQ(limitToCharacters(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(limitToCharacters(QString(), 3), QString());
}

TEST(StudioGenerationForm, bodyCarriesOnlyWhatWasGiven)
{
    StudioGenerationForm form;
    form.description = QStringLiteral("  一个帮助新人写作的工作室  ");
    form.goal = QStringLiteral("   ");
    const Json bare = form.toRequest().toJson();
    // The blank goal is trimmed to nothing and left out, as is the audience that was not set. The
    // other four keys are written even with the form's defaults.
    EXPECT_EQ(bodyKeys(bare), QStringList({"description", "use_existing_virtual_humans", "preferred_collaboration_mode",
                                         "member_count"}));
    EXPECT_EQ(bare["description"], "一个帮助新人写作的工作室");
    EXPECT_EQ(bare["preferred_collaboration_mode"], "intelligent");
    EXPECT_EQ(bare["member_count"], 5);

    form.goal = QStringLiteral(" 完成二十篇 ");
    form.audience = QStringLiteral("大学生");
    form.memberCount = 8;
    form.useExistingVirtualHumans = true;
    // Traced: web search is added, web crawl is added, then web search is removed, leaving web
    // crawl alone. The toggle after this appends web search at the end.
    form.selectedCapabilityTypes = toggleCapabilityType(
        toggleCapabilityType(toggleCapabilityType({}, SystemCapabilityType::webSearch), SystemCapabilityType::webCrawl),
        SystemCapabilityType::webSearch);
    form.selectedCapabilityTypes = toggleCapabilityType(form.selectedCapabilityTypes, SystemCapabilityType::webSearch);
    const Json full = form.toRequest().toJson();
    EXPECT_EQ(bodyKeys(full), QStringList({"description", "use_existing_virtual_humans", "preferred_collaboration_mode",
                                         "target_audience", "primary_goal", "member_count", "system_capability_hints"}));
    EXPECT_EQ(full["primary_goal"], "完成二十篇");
    EXPECT_EQ(full["use_existing_virtual_humans"], true);
    // Removed and tapped again: the hints follow the order of the taps.
    EXPECT_EQ(full["system_capability_hints"], Json::parse(R"(["web_crawl", "web_search"])"));
}

TEST(StudioGenerationForm, sliderAndCountdownTexts)
{
    // The result stays between 1 and 10: 0.2 gives 1 and 12 gives 10.
    EXPECT_EQ(memberCountFromSlider(4.6), 5);
    EXPECT_EQ(memberCountFromSlider(0.2), 1);
    EXPECT_EQ(memberCountFromSlider(12), 10);
    EXPECT_EQ(memberCountText(5), QStringLiteral("5 人"));
    EXPECT_EQ(generationCountdownText(300), QStringLiteral("05:00"));
    EXPECT_EQ(generationCountdownText(299), QStringLiteral("04:59"));
    EXPECT_EQ(generationCountdownText(61), QStringLiteral("01:01"));
    EXPECT_EQ(generationCountdownText(0), QStringLiteral("00:00"));
}

class StudioGenerationAttemptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer has to be in place before `send()` is called, because the returned function
        // copies the pointer held at that moment.
        m_sender.held = std::make_shared<test::HeldAnswer>(test::generatedResponse());
        m_clock = new test::HandGenerationClock;
        m_attempt = std::make_unique<StudioGenerationAttempt>(m_sender.send(), m_clock);
    }
    AutoGenerateStudioRequest request() const
    {
        StudioGenerationForm form;
        form.description = QStringLiteral("一个帮助新人写作的工作室");
        return form.toRequest();
    }

    test::HeldSender m_sender;
    // The clock given to the current attempt. A case that builds another attempt must set this
    // again, or it would move a clock the new attempt does not listen to.
    test::HandGenerationClock* m_clock = nullptr;
    std::unique_ptr<StudioGenerationAttempt> m_attempt;
};

TEST_F(StudioGenerationAttemptTest, answerEndsTheAttemptOnceAndStopsTheCountdown)
{
    QSignalSpy ended(m_attempt.get(), &StudioGenerationAttempt::ended);
    ASSERT_TRUE(m_attempt->start(request()));
    // Two separate times: the wait is cut off after 120 s, while the countdown shown to the user
    // starts at 300 s.
    EXPECT_EQ(m_clock->limitMs, 120'000);
    EXPECT_EQ(m_attempt->remainingSeconds(), 300);
    m_clock->tick();
    EXPECT_EQ(generationCountdownText(m_attempt->remainingSeconds()), QStringLiteral("04:59"));
    // A second start during a running attempt is refused before anything is sent, so one request
    // stays recorded.
    EXPECT_FALSE(m_attempt->start(request()));
    EXPECT_EQ(m_sender.requests->size(), 1u);

    m_sender.held->release();
    // The answer comes back through a coroutine, so the end is waited for rather than expected
    // right after the release.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ended.size() == 1; }));
    const auto outcome = ended.at(0).at(0).value<StudioGenerationOutcome>();
    EXPECT_EQ(outcome.end, StudioGenerationEnd::generated);
    EXPECT_EQ(outcome.response->studio.name, QStringLiteral("写作工作室"));
    EXPECT_FALSE(m_clock->tickerRunning);
    EXPECT_FALSE(m_clock->limitRunning);
    EXPECT_FALSE(m_attempt->isRunning());
}

TEST_F(StudioGenerationAttemptTest, limitEndsTheWaitAndALateAnswerIsDropped)
{
    QSignalSpy ended(m_attempt.get(), &StudioGenerationAttempt::ended);
    ASSERT_TRUE(m_attempt->start(request()));
    m_clock->reachLimit();
    // The hand clock emits the limit directly, so the end is already recorded here without
    // spinning.
    ASSERT_EQ(ended.size(), 1);
    const auto outcome = ended.at(0).at(0).value<StudioGenerationOutcome>();
    EXPECT_EQ(outcome.end, StudioGenerationEnd::timedOut);
    EXPECT_EQ(outcome.errorText, QStringLiteral("Exception: 请求超时，请稍后刷新列表查看结果"));
    EXPECT_FALSE(m_clock->tickerRunning);

    // Releases the first answer after its attempt has ended, then leaves 50 ms in which a wrong
    // second `ended` would show up.
    m_sender.held->release();
    ltt::test::spinFor(50);
    EXPECT_EQ(ended.size(), 1);
    // The next attempt starts afresh and is not ended by the first one's answer.
    ASSERT_TRUE(m_attempt->start(request()));
    EXPECT_EQ(m_attempt->remainingSeconds(), 300);
}

TEST_F(StudioGenerationAttemptTest, refusalEndsWithTheServicesTextAndCountdownZeroOnlyStopsTheTicker)
{
    // Replaced before `send()` runs below; the attempt built in `SetUp` keeps the earlier answer.
    m_sender.held = std::make_shared<test::HeldAnswer>(ApiError(ErrorCode::Internal, QStringLiteral("自动生成工作室失败: Exception: 名额已满")));
    m_attempt = std::make_unique<StudioGenerationAttempt>(m_sender.send(), m_clock = new test::HandGenerationClock);
    QSignalSpy ended(m_attempt.get(), &StudioGenerationAttempt::ended);
    ASSERT_TRUE(m_attempt->start(request()));
    // One tick more than the 300 seconds on the countdown. `tick()` stops emitting once the ticker
    // has been stopped, so the surplus has no effect.
    m_clock->tick(301);
    EXPECT_TRUE(m_attempt->countdownEnded());
    EXPECT_FALSE(m_clock->tickerRunning);
    // The countdown is display only: at zero the request is still awaited, and `ended` comes from
    // the answer below.
    EXPECT_TRUE(m_attempt->isRunning());
    EXPECT_TRUE(ended.isEmpty());

    m_sender.held->release();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ended.size() == 1; }));
    const auto outcome = ended.at(0).at(0).value<StudioGenerationOutcome>();
    EXPECT_EQ(outcome.end, StudioGenerationEnd::failed);
    // The attempt puts "Exception: " before the service's text without looking at what it holds,
    // so the word appears twice here.
    EXPECT_EQ(outcome.errorText, QStringLiteral("Exception: 自动生成工作室失败: Exception: 名额已满"));
}

} // namespace
} // namespace ltt::studio
