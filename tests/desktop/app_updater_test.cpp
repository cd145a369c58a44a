/*
 * Checks how an update feed is parsed, how version texts compare and what an update check reports.
 * The fixture serves a feed of each test's making from a loopback server, and check() runs the
 * whole way from the request to the outcome. A presenter that only records outcomes takes the
 * place of the notice, so tests can count what the user would have seen. The notice itself is
 * opened as a message box in the last test.
 */
#include "desktop/app_updater.h"
#include "loopback_server.h"

#include "core/app_config.h"
#include "core/service_registry.h"
#include "models/errors.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>

#include "desktop/run_to_end.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

namespace ltt::desktop {
namespace {

// Wraps the items in a small RSS document. The sparkle prefix is declared here because the items
// use it, and a namespace-aware XML reader refuses an undeclared prefix.
QByteArray feed(const QString& items)
{
    return (QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><title>岚拓拓</title>%1</channel>
</rss>)").arg(items)).toUtf8();
}

QString item(const QString& version, const QString& url)
{
    // The two-argument arg() fills both places of %1 and the %2 in a single pass, so a percent
    // sign within the version cannot be mistaken for a place to fill.
    return QStringLiteral(R"(<item><title>岚拓拓 %1</title><description>修复问题</description>
      <enclosure url="%2" sparkle:version="%1" length="1" type="application/octet-stream"/></item>)")
        .arg(version, url);
}

TEST(Appcast, readsVersionTitleAndDownloadOfEachItem)
{
    // The first item carries its version as an attribute of the enclosure, the last one as an
    // element of its own. The middle one has none and is left out, so three items give two.
    const auto items = parseAppcast(feed(item(QStringLiteral("9.1.0"), QStringLiteral("https://dl.example.com/9.1.0.deb"))
                                         + QStringLiteral("<item><title>no version</title></item>")
                                         + QStringLiteral("<item><sparkle:version>9.2</sparkle:version></item>")));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (AppcastItem {QStringLiteral("9.1.0"), QStringLiteral("岚拓拓 9.1.0"),
                                      QUrl(QStringLiteral("https://dl.example.com/9.1.0.deb")), QStringLiteral("修复问题")}));
    EXPECT_EQ(items[1].version, QStringLiteral("9.2"));
}

TEST(Appcast, refusesTextThatIsNotAFeed)
{
    // Three ways to be no feed: XML that breaks off, text that is no XML, and well-formed XML with
    // another root element.
    EXPECT_THROW(parseAppcast("<rss><channel><item>"), AppException);
    EXPECT_THROW(parseAppcast("{\"json\": true}"), AppException);
    EXPECT_THROW(parseAppcast("<html></html>"), AppException);
}

TEST(VersionComparison, comparesNumbersPartByPart)
{
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts below it as text. Missing
    // parts count as zero, a leading v is ignored, and 2.0-beta comes before 2.0. The result is
    // exactly -1, 0 or 1.
    struct Row {
        const char* left;
        const char* right;
        int order;
    } rows[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"v2.0.1", "2.0.0", 1}, {"0.1.0", "0.1.1", -1},
        {"2.0-beta", "2.0", -1}, {"10", "9.9.9", 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(compareVersions(QString::fromLatin1(row.left), QString::fromLatin1(row.right)), row.order)
            << row.left << " vs " << row.right;
}

class AppUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Status and body are read when a request comes in, so a test can set them after SetUp,
        // and change them between two checks.
        m_server.server().Get("/api/v1/auto-updater", [this](const httplib::Request&, httplib::Response& r) {
            r.status = m_status;
            r.set_content(m_body.toStdString(), "application/rss+xml");
        });
        m_server.start();
        m_updater.setFeedUrl(QUrl(m_server.url("/api/v1/auto-updater")));
        // Keeps each presented outcome in m_shown instead of opening a window.
        m_updater.setPresenter([this](const UpdateCheckOutcome& outcome) { m_shown.push_back(outcome); });
    }

    UpdateCheckOutcome check(bool inBackground) { return test::runToEnd(m_updater.checkForUpdates(inBackground)); }

    test::LoopbackServer m_server;
    AppUpdater m_updater;
    std::vector<UpdateCheckOutcome> m_shown;
    int m_status = 200;
    QByteArray m_body;
};

TEST_F(AppUpdaterTest, aForegroundCheckShowsTheNewestVersionWithItsLink)
{
    // The newest version stands in the middle, so taking simply the first or the last item would
    // fail.
    m_body = feed(item(QStringLiteral("98.0.0"), QStringLiteral("https://dl.example.com/98.deb"))
                  + item(QStringLiteral("99.1.0"), QStringLiteral("https://dl.example.com/99.deb"))
                  + item(QStringLiteral("0.0.1"), QStringLiteral("https://dl.example.com/old.deb")));
    const auto outcome = check(false);
    ASSERT_TRUE(outcome.newer);
    EXPECT_EQ(outcome.newer->version, QStringLiteral("99.1.0"));
    EXPECT_EQ(outcome.newer->downloadUrl, QUrl(QStringLiteral("https://dl.example.com/99.deb")));
    ASSERT_EQ(m_shown.size(), 1u);
    // The presenter gets the same update that the caller gets back.
    EXPECT_EQ(m_shown.front().newer, outcome.newer);
}

// The outcome still tells the caller of the update; only the presenter is left out.
TEST_F(AppUpdaterTest, aBackgroundCheckOnlyLogs)
{
    m_body = feed(item(QStringLiteral("99.0.0"), QStringLiteral("https://dl.example.com/99.deb")));
    EXPECT_TRUE(check(true).newer);
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(AppUpdaterTest, theRunningVersionOrOlderIsNoUpdate)
{
    // The feed offers exactly the running version. Equal is not newer, and the empty error text
    // tells this outcome from a failed check.
    m_body = feed(item(applicationVersion(), QStringLiteral("https://dl.example.com/same.deb")));
    const auto outcome = check(false);
    EXPECT_FALSE(outcome.newer);
    EXPECT_TRUE(outcome.error.isEmpty());
}

TEST_F(AppUpdaterTest, anUnreadableFeedIsAnErrorNotACrash)
{
    // One row fails by its HTTP status, the other arrives with 200 but breaks off within a tag.
    // Both failures come back as text in the outcome, not as an exception.
    for (const auto& [status, body] : std::vector<std::pair<int, QByteArray>> {{500, "oops"}, {200, "<rss><chan"}}) {
        m_status = status;
        m_body = body;
        const auto outcome = check(true);
        EXPECT_FALSE(outcome.newer);
        EXPECT_FALSE(outcome.error.isEmpty()) << status;
    }
}

TEST_F(AppUpdaterTest, aFeedLargerThanItsBoundIsAnErrorNotReadWhole)
{
    const QByteArray items = feed(item(QStringLiteral("99.0.0"), QStringLiteral("https://dl.example.com/99.deb")));
    m_body = items;
    // The padding is an XML comment in front of the item, so the feed stays well-formed and only
    // its size can be the reason for the error. The spaces alone reach the limit; the rest of the
    // feed takes it beyond.
    m_body.insert(m_body.indexOf("<item>"), "<!--" + QByteArray(AppUpdater::kFeedMaxBytes, ' ') + "-->");
    const auto outcome = check(true);
    EXPECT_FALSE(outcome.newer);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("larger than"))) << outcome.error.toStdString();
}

TEST_F(AppUpdaterTest, onlyAWebAddressBecomesALink)
{
    // The update is still reported, and only its link is dropped because the scheme is not a web
    // address.
    m_body = feed(item(QStringLiteral("99.0.0"), QStringLiteral("javascript:alert(1)")));
    const auto outcome = check(true);
    ASSERT_TRUE(outcome.newer);
    EXPECT_TRUE(outcome.newer->downloadUrl.isEmpty());
}

TEST(UpdateNotice, showsTheVersionAndTheDownloadLink)
{
    AppUpdater::showOutcome(UpdateCheckOutcome {QStringLiteral("0.1.0"),
                                                AppcastItem {QStringLiteral("9.0.0"), {}, QUrl(QStringLiteral("https://dl.example.com/9.deb")), {}},
                                                {}});
    // showOutcome returns while its box is still open and hands out no pointer, so the box is
    // looked up among the visible top-level windows.
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("9.0.0")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("https://dl.example.com/9.deb")));
    // Plain text keeps markup that a feed might contain from being rendered in the box.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    box->grab().save(ltt::test::galleryFile(QStringLiteral("ltt-update-notice.png")));
    // Closed here so that the box doesn't stay open for later tests in the process.
    box->close();
}

} // namespace
} // namespace ltt::desktop
