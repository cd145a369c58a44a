/*
 * Checks how an address becomes a short host label on a chip, and which addresses a click passes
 * on to the desktop. The label and layout tests call the chip's functions directly. The opening
 * tests install a URL opener that records each address and returns a chosen answer, so no browser
 * starts. The gallery draws chips beside titles once per theme and saves the pictures, checking
 * only that saving worked.
 */
#include "editor/convert/link_host_chip.h"

#include "kit/theme.h"
#include "kit/toasts.h"
#include "settings/url_opener.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::convert::test {
namespace {

TEST(LinkHostChipTest, showsTheHostWithoutWwwCutAfterTenCharacters)
{
    const struct {
        QString address;
        QString label;
    } rows[] = {
        {QStringLiteral("https://www.abcdefghijk.com/news/1"), QStringLiteral("abcdefghij...")},
        {QStringLiteral("https://www.abcdefghij/x"), QStringLiteral("abcdefghij")},
        {QStringLiteral("http://news.test"), QStringLiteral("news.test")},
        {QStringLiteral("HTTPS://WWW.Example.ORG"), QStringLiteral("example.or...")},
        {QStringLiteral("not an address"), QString()},
        {QStringLiteral("/a/relative/path"), QString()},
        {QStringLiteral("mailto:someone@example.com"), QString()},
        {QString(), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(linkHostLabel(row.address), row.label) << row.address.toStdString();
}

TEST(LinkHostChipTest, anAddressWithoutHostTakesNoRoomInItsRow)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    // With margins and spacing at zero, the second chip's x position shows just the width the
    // first one takes.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* none = linkHostChip(QStringLiteral("/relative"), &row);
    QWidget* chip = linkHostChip(QStringLiteral("https://www.example.com"), &row);
    layout->addWidget(none);
    layout->addWidget(chip);
    // The stretch takes the spare width of the 300 pixel row, so the chips aren't widened to fill
    // it.
    layout->addStretch();
    row.resize(300, 40);
    row.show();
    QApplication::processEvents();

    EXPECT_EQ(none->size(), QSize(0, 0));
    EXPECT_EQ(chip->x(), 0);
    // Stops the test before the static_cast below if the widget is of another type.
    ASSERT_NE(dynamic_cast<LinkHostChip*>(chip), nullptr);
    EXPECT_EQ(static_cast<LinkHostChip*>(chip)->label(), QStringLiteral("example.co..."));
    EXPECT_GT(chip->width(), 2 * LinkHostChipMetrics::kPaddingX);
}

// Replaces the process-wide URL opener for each test. The lambda reads m_desktopAnswer at the time
// of the call, so a test can change the answer after SetUp.
class OpenLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::setUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return m_desktopAnswer;
        });
    }
    // The installed lambda points at this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { settings::setUrlOpener({}); }

    std::vector<QUrl> m_opened;
    bool m_desktopAnswer = true;
};

TEST_F(OpenLinkTest, onlyWebAddressesReachTheBrowser)
{
    const struct {
        QString address;
        QString opened; // "" when nothing may be opened
    } rows[] = {
        {QStringLiteral("https://example.com/a?b=1"), QStringLiteral("https://example.com/a?b=1")},
        {QStringLiteral(" http://example.com "), QStringLiteral("http://example.com")},
        {QStringLiteral("example.com/page"), QStringLiteral("http://example.com/page")},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("/a/relative/path"), QString()},
        {QString(), QString()},
    };
    for (const auto& row : rows) {
        // Emptied for each row, so that the count below belongs to this address alone.
        m_opened.clear();
        openLinkInBrowser(row.address);
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(m_opened.empty()) << row.address.toStdString();
        } else {
            // An assertion rather than an expectation, since the next line reads the first
            // element.
            ASSERT_EQ(m_opened.size(), 1u) << row.address.toStdString();
            EXPECT_EQ(m_opened[0].toString(), row.opened);
        }
    }
}

// Covers two failures: the desktop answers false for the first address, and the second is no web
// address at all. Neither may show a toast or change a pixel of the window.
TEST_F(OpenLinkTest, aSourceThatCannotBeOpenedLeavesTheScreenAsItWas)
{
    m_desktopAnswer = false;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const QString addresses[] = {QStringLiteral("https://www.unreachable.test/x"), QStringLiteral("not an address")};
    std::vector<QPushButton*> sources;
    for (const QString& address : addresses) {
        auto* row = new QHBoxLayout();
        auto* title = new QPushButton(QStringLiteral("来源"), &window);
        // The address is captured by value because the click comes after the loop variable is
        // gone.
        QObject::connect(title, &QPushButton::clicked, &window, [address] { openLinkInBrowser(address); });
        row->addWidget(title);
        row->addWidget(linkHostChip(address, &window));
        row->addStretch();
        column->addLayout(row);
        sources.push_back(title);
    }
    window.resize(360, 120);
    window.show();
    QApplication::processEvents();
    // Taken once the pending layout and show events have run; otherwise the later picture could
    // differ without any click being the cause.
    const QImage before = window.grab().toImage();

    for (QPushButton* source : sources)
        QTest::mouseClick(source, Qt::LeftButton);
    QApplication::processEvents();

    // Two clicks but one recorded address: "not an address" is dropped before the opener is
    // called.
    EXPECT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(shownToasts(&window).empty());
    EXPECT_EQ(window.grab().toImage(), before);
}

class LinkHostChipGallery : public ::testing::TestWithParam<Brightness> {
protected:
    // Set before the page is built, since the test reads the theme's colours while creating its
    // widgets. The controller is shared by the whole process, hence the return to light
    // afterwards.
    void SetUp() override { ThemeController::instance().setBrightness(GetParam(), false); }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }
};

TEST_P(LinkHostChipGallery, chipsBesideSourceTitles)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, appColors().card);
    page.setPalette(palette);
    auto* column = new QVBoxLayout(&page);
    // In order: a host that is cut, one that fits, one in Chinese characters and an address with
    // no host.
    const QString addresses[] = {QStringLiteral("https://www.abcdefghijk.com/news/1"), QStringLiteral("https://news.test/a"),
                                 QStringLiteral("https://www.中文新闻网站.cn/a"), QStringLiteral("/no/host")};
    for (const QString& address : addresses) {
        auto* row = new QHBoxLayout();
        auto* title = new QLabel(QStringLiteral("一条搜索结果的标题"), &page);
        title->setStyleSheet(QStringLiteral("color: %1").arg(appColors().text.name()));
        row->addWidget(title);
        row->addWidget(linkHostChip(address, &page));
        row->addStretch();
        column->addLayout(row);
    }
    page.resize(360, 160);
    page.show();
    QApplication::processEvents();
    const QImage image = page.grab().toImage();
    const QString folder = ltt::test::buildPath(QStringLiteral("gallery"));
    // QImage::save doesn't create folders, so without this the save would fail on a fresh build
    // directory.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/link-host-chip-%1.png")
                                        .arg(GetParam() == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"))));
}

// Runs the gallery twice, and the theme in the file name keeps the second picture from overwriting
// the first.
INSTANTIATE_TEST_SUITE_P(Themes, LinkHostChipGallery, ::testing::Values(Brightness::light, Brightness::dark));

} // namespace
} // namespace ltt::convert::test
