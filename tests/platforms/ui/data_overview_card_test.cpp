/*
 * Tests the statistics card against a test back end whose overview route a test can replace. A
 * card is built by loadedCard(), which waits until the answer has taken it out of its pending
 * phase; the test then reads the phase, the message or the visible texts. The fixture signs in a
 * demo user before each test and restores the light theme afterwards, since the theme controller
 * is one shared instance.
 */
#include "kit/app_text.h"
#include "kit/theme.h"
#include "platforms/ui/data_overview_card.h"
#include "support/backend_test.h"
#include "support/screenshots.h"

#include <QSignalSpy>

namespace ltt::test {

using namespace ltt::platforms;

namespace {

// Labels hidden inside the card are left out, so a text that exists but is not shown counts as
// missing.
QStringList cardTexts(const QWidget& card)
{
    QStringList texts;
    for (const AppText* text : card.findChildren<AppText*>())
        if (text->isVisibleTo(&card))
            texts << text->text();
    return texts;
}

} // namespace

class DataOverviewCardTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
    }
    void TearDown() override
    {
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    std::unique_ptr<DataOverviewCard> loadedCard()
    {
        auto card = std::make_unique<DataOverviewCard>();
        card->resize(1100, 420);
        card->show();
        // ASSERT cannot be used in a function that returns a value, so after a timeout the still
        // pending card is returned and the caller's own checks go on.
        EXPECT_TRUE(spinUntil([&] { return card->phase() != DataOverviewCard::Phase::pending; }));
        return card;
    }
};

TEST_F(DataOverviewCardTest, showsTheFiveStatisticsOfTheBackEndsOverviewInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const auto card = loadedCard();
        ASSERT_EQ(card->phase(), DataOverviewCard::Phase::shown);
        ASSERT_EQ(card->statCards().size(), 5);
        const QStringList texts = cardTexts(*card);
        EXPECT_TRUE(texts.contains(QStringLiteral("数据概览")));
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(QStringLiteral("更新时间: ")); }));
        EXPECT_TRUE(texts.contains(QStringLiteral("登录 0")));
        EXPECT_TRUE(texts.contains(QStringLiteral("失效 0")));
        card->grab().save(brightness == Brightness::light ? ltt::test::galleryFile(QStringLiteral("ltt_overview_light.png"))
                                                          : ltt::test::galleryFile(QStringLiteral("ltt_overview_dark.png")));
    }
    // Two themes built two cards, and each may ask only once.
    EXPECT_EQ(m_backend.requests("/api/v1/data-analytics/overview").size(), 2u);
}

TEST_F(DataOverviewCardTest, aRefusalNoDataAndAMissingDateEachShowTheirText)
{
    m_backend.route("GET", "/api/v1/data-analytics/overview", [](const backend::Call&) { return backend::Reply::fail(3, "later"); });
    // The temporary card lives until the end of the full expression, so its message can still be
    // read here.
    EXPECT_EQ(loadedCard()->messageText(), QStringLiteral("Error: Failed to load overview data"));

    m_backend.route("GET", "/api/v1/data-analytics/overview", [](const backend::Call&) { return backend::Reply::ok(nullptr); });
    const auto empty = loadedCard();
    EXPECT_EQ(empty->phase(), DataOverviewCard::Phase::empty);
    EXPECT_EQ(empty->messageText(), QStringLiteral("No data available"));

    // Every count is present and only the date is left out, so the card must still reach the shown
    // phase, just without its update line.
    m_backend.route("GET", "/api/v1/data-analytics/overview", [](const backend::Call&) {
        const backend::Json counts = {{"total", 1}, {"yesterday", 0}};
        return backend::Reply::ok({{"accounts", {{"total", 1}, {"active", 1}, {"inactive", 0}}},
                                   {"fans", counts}, {"contents", counts}, {"views", counts}, {"earnings", counts}});
    });
    const auto undated = loadedCard();
    ASSERT_EQ(undated->phase(), DataOverviewCard::Phase::shown);
    const QStringList texts = cardTexts(*undated);
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(QStringLiteral("更新时间")); }));
}

} // namespace ltt::test
