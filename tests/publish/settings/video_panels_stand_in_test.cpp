// The video panels on the creator sites' stand-in: the lookups carry the first account's
// cookies and the stored choice is what the site answered.

#include "publishers/lookup_stand_in_test.h"

#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "local-backend/pending_post_routes.h"
#include "publish/controls/control_test_support.h"
#include "publish/settings/douyin_settings_panel.h"
#include "publish/settings/shipinhao_settings_panel.h"
#include "publish/settings/video_panel_parts.h"
#include "publish/video_cover_editor.h"
#include "kit/scroll_frame.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <malloc.h>

namespace ltt::test {
namespace {

class VideoPanelsStandInTest : public LookupStandInTest {};

// Freed memory is filled by the allocator and its checks abort on a damaged heap, so that a
// frame that goes on using what another one freed fails the test where it happens.
class FreedMemoryFilled {
public:
    FreedMemoryFilled()
    {
        mallopt(M_PERTURB, 0xa5);
        mallopt(M_CHECK_ACTION, 3);
    }
    ~FreedMemoryFilled() { mallopt(M_PERTURB, 0); }
    FreedMemoryFilled(const FreedMemoryFilled&) = delete;
    FreedMemoryFilled& operator=(const FreedMemoryFilled&) = delete;
};

TEST_F(VideoPanelsStandInTest, theDouyinCollectionsComeWithTheFirstAccountsCookiesAndAChoiceStoresTheSitesEntry)
{
    const QString cookie = cookieOf("douyin");
    publish::ViewDouyinCookieEntity link;
    link.platformEntity = accountWith(QStringLiteral("acc-1"), QStringLiteral("douyin"),
                                      {{cookie.section(QLatin1Char('='), 0, 0), cookie.section(QLatin1Char('='), 1)}});
    publish::ViewDouyinEntity post;
    post.id = QStringLiteral("dy-1");
    post.viewDouyinCookies = std::vector {link};
    std::vector<Json> sent;
    publish::DouyinPanelOptions options;
    options.send = [&sent](const publish::PendingPost&, const Json& data) { sent.push_back(data); };
    publish::DouyinSettingsPanel panel(post, {}, nullptr, options);
    publish::CollectionSelector* selector = panel.collectionSelector();
    ASSERT_TRUE(spinUntil([&] { return selector->state().initialized && !selector->state().loading; }));
    ASSERT_EQ(selector->state().allItems.size(), 12u);
    EXPECT_EQ(lastRequest("douyin", "/web/api/mix/list/").header("cookie"), cookie.toStdString());
    EXPECT_EQ(panel.collectionCursor(), selector->state().allItems.back().data["create_time"].get<qint64>());

    selector->pickCollection(selector->state().allItems.front());
    ASSERT_EQ(sent.size(), 1u);
    const Json stored = Json::parse(sent[0]["collection"].get<std::string>());
    EXPECT_EQ(stored["mix_name"], "演示合集1");
    EXPECT_TRUE(publish::douyinMixJson(stored)) << "the entry reads back as a collection";
}

// The publish page's side pane is narrower than a video panel's column and scrolls only up and
// down: the panel takes the pane's width and its row scrolls the column sideways, so no field
// runs under the pane's scroll bar or past its edge out of reach.
TEST_F(VideoPanelsStandInTest, aVideoPanelInTheSidePaneScrollsItsColumnSidewaysWithinThePane)
{
    const QString cookie = cookieOf("douyin");
    publish::ViewDouyinCookieEntity link;
    link.platformEntity = accountWith(QStringLiteral("acc-1"), QStringLiteral("douyin"),
                                      {{cookie.section(QLatin1Char('='), 0, 0), cookie.section(QLatin1Char('='), 1)}});
    publish::ViewDouyinEntity post;
    post.id = QStringLiteral("dy-2");
    post.viewDouyinCookies = std::vector {link};
    publish::DouyinPanelOptions options;
    options.send = [](const publish::PendingPost&, const Json&) {};
    QWidget window;
    window.resize(360, 700);
    auto* pane = new QScrollArea(&window);
    applyListScrollBehaviour(pane);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setGeometry(0, 0, 360, 700);
    auto* panel = new publish::DouyinSettingsPanel(post, {}, nullptr, options);
    pane->setWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(spinUntil([&] { return panel->collectionSelector()->state().initialized && !panel->collectionSelector()->state().loading; }));
    QCoreApplication::processEvents();
    EXPECT_LE(panel->width(), pane->viewport()->width());
    auto* row = panel->findChild<QScrollArea*>();
    ASSERT_NE(row, nullptr);
    EXPECT_GT(row->horizontalScrollBar()->maximum(), 0) << "the column that does not fit scrolls sideways";
    EXPECT_LE(row->mapTo(&window, QPoint(row->width(), 0)).x(), pane->viewport()->mapTo(&window, QPoint(pane->viewport()->width(), 0)).x());
}

// A video work's panels on a shown window: the cover's own add, replace and remove steps (what
// the first-frame cover and "从本地上传" run after their upload) and the 视频号 panel's collections
// from the site each pass what they await to it whole.
TEST_F(VideoPanelsStandInTest, theCoverStepsAndTheShipinhaoCollectionsKeepWhatTheyAwaitAlive)
{
    const FreedMemoryFilled filled;
    const Json stored = backend::PendingPostRoutes::addPendingPost(m_backend, "douyin", "41", "acc-1");
    publish::ViewDouyinEntity douyin;
    douyin.id = QString::fromStdString(stored["id"].is_string() ? stored["id"].get<std::string>() : stored["id"].dump());
    std::vector<Json> reloads;
    publish::DouyinPanelOptions douyinOptions;
    douyinOptions.send = [&reloads](const publish::PendingPost&, const Json& data) { reloads.push_back(data); };
    publish::test::HostWindow window;
    auto* panel = window.host(new publish::DouyinSettingsPanel(douyin, {}, nullptr, douyinOptions));

    const publish::VideoCoverEditor::Options cover = publish::videoPanelCoverOptions(*panel);
    const QString key = QStringLiteral("u/2024/05/cover-") + QString(40, QLatin1Char('k')) + QStringLiteral(".png");
    const QString url = QStringLiteral("https://cdn.example.com/") + key;
    const std::optional<QString> id = awaitTask(cover.onAdd(key, url));
    ASSERT_TRUE(id) << "the cover's media row was stored";
    EXPECT_EQ(reloads.size(), 1u);
    QCoro::waitFor(cover.onReplace(key + QStringLiteral("-2"), url + QStringLiteral("-2"), publish::CoverSlot {*id, url}));
    EXPECT_EQ(reloads.size(), 2u);
    QCoro::waitFor(cover.onRemove(publish::CoverSlot {*id, url + QStringLiteral("-2")}));
    EXPECT_EQ(m_backend.requests("/api/v1/douyin-view-del-media").size(), 1u);
    const std::optional<Json> left = backend::PendingPostRoutes::pendingPost(m_backend, "douyin", douyin.id.toStdString());
    ASSERT_TRUE(left);
    EXPECT_TRUE((*left)["douyin_view_media"].empty()) << left->dump();

    const QString cookie = cookieOf("shipinhao");
    publish::ViewShipinhaoCookieEntity link;
    link.platformEntity = accountWith(QStringLiteral("acc-2"), QStringLiteral("shipinhao"),
                                      {{cookie.section(QLatin1Char('='), 0, 0), cookie.section(QLatin1Char('='), 1)}});
    publish::ViewShipinhaoEntity shipinhao;
    shipinhao.id = QStringLiteral("sph-1");
    shipinhao.viewShipinhaoCookies = std::vector {link};
    publish::ShipinhaoPanelOptions shipinhaoOptions;
    shipinhaoOptions.send = [](const publish::PendingPost&, const Json&) {};
    auto* channels = window.host(new publish::ShipinhaoSettingsPanel(shipinhao, {}, nullptr, shipinhaoOptions));
    publish::CollectionSelector* selector = channels->collectionSelector();
    ASSERT_TRUE(spinUntil([&] { return selector->state().initialized && !selector->state().loading; }));
    EXPECT_FALSE(selector->state().allItems.empty());
    EXPECT_EQ(lastRequest("shipinhao", "/cgi-bin/mmfinderassistant-bin/collection/get_collection_list").header("cookie"),
              cookie.toStdString());
}

} // namespace
} // namespace ltt::test
