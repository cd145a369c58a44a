// Renders the Douyin, Kuaishou and WeChat Channels settings panels side by side, each with a
// post that has choices stored, in both themes to PNG files in the build folder
// (gallery/video-panels-light.png, -dark.png), for a person to look at.

#include "publish/controls/gallery_support.h"
#include "publish/settings/douyin_settings_panel.h"
#include "publish/settings/kuaishou_settings_panel.h"
#include "publish/settings/shipinhao_settings_panel.h"
#include "publishers/douyin_lookups.h"
#include "support/spin.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::galleryFile;
using test::GalleryPage;
// Gives the suite its own name; the theme parameter and the file suffix come from the base.
struct VideoPanelsGallery : test::ThemedGallery {};

TEST_P(VideoPanelsGallery, theThreePanelsWithStoredChoices)
{
    GalleryPage page;
    page.resize(1900, 1000);
    auto* row = new QHBoxLayout(&page);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The panels need somewhere to send their updates; here they are dropped, as only the look of
    // the stored choices counts.
    const SendViewUpdate ignore = [](const PendingPost&, const Json&) {};

    ViewDouyinEntity douyin;
    douyin.id = QStringLiteral("dy");
    douyin.name = QStringLiteral("周末海边的日落");
    douyin.videoDesc = QStringLiteral("海风和晚霞 #旅行");
    douyin.allowSave = 1;
    douyin.publicType = 2;
    douyin.immediatelyPublish = true;
    douyin.location = QStringLiteral(R"({"poi_id":"p1","poi_name":"三亚湾"})");
    DouyinPanelLookups dyLookups;
    // Answers with no entries and hands the cursor back as it came, so the position does not
    // advance.
    dyLookups.collections = [](QString, qint64 cursor) -> QCoro::Task<publishers::DouyinCollectionPage> {
        co_return publishers::DouyinCollectionPage {{}, cursor};
    };
    dyLookups.locations = [](QString, QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
    dyLookups.content = ContentFieldLookups {};

    ViewKuaishouEntity kuaishou;
    kuaishou.id = QStringLiteral("ks");
    kuaishou.videoDesc = QStringLiteral("一起看日落");
    kuaishou.visibilityType = 1;
    // Not publishing at once goes with the stored time below, so this panel shows the delayed
    // state while the other two publish immediately.
    kuaishou.immediatelyPublish = false;
    kuaishou.delayAt = QStringLiteral("2026-12-24 20:30:00");
    kuaishou.collection = QStringLiteral(R"({"collectionId":7,"photoSize":3,"title":"海边日常"})");
    kuaishou.domain = QStringLiteral(R"({"firstDomain":"旅游","secondDomain":"国内游"})");
    KuaishouPanelLookups ksLookups;
    ksLookups.collections = [](QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
    ksLookups.locations = [](QString, QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
    // The one branch offered matches the domain stored above: a first level with a single second
    // level, whose own children are absent and which therefore ends the tree.
    ksLookups.domains = [](QString) -> QCoro::Task<SelectOptions> {
        co_return SelectOptions {{Json("旅游"), QStringLiteral("旅游"),
                                  std::vector<SelectOption> {{Json("国内游"), QStringLiteral("国内游"), std::nullopt}}}};
    };
    ksLookups.content = ContentFieldLookups {};

    ViewShipinhaoEntity shipinhao;
    shipinhao.id = QStringLiteral("sph");
    shipinhao.name = QStringLiteral("海边日落");
    shipinhao.immediatelyPublish = true;
    // The name and the creator's nickname are both stored, as the event's label is put together
    // from the two.
    shipinhao.event = QStringLiteral(R"({"eventTopicId":"e1","eventName":"冬日旅行","eventCreatorNickname":"微信视频号"})");
    ShipinhaoPanelLookups sphLookups;
    sphLookups.collections = [](QString, int) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
    sphLookups.events = [](QString, QString) -> QCoro::Task<Json> { co_return Json::object(); };
    sphLookups.locations = [](QString, QString) -> QCoro::Task<Json> { co_return Json::object(); };
    sphLookups.content = ContentFieldLookups {};

    workspace::ViewEntity view;
    view.name = QStringLiteral("周末海边的日落");
    // No state holder is passed, so the panels show just the records given here.
    auto* dy = new DouyinSettingsPanel(douyin, view, nullptr, DouyinPanelOptions {ignore, dyLookups});
    auto* ks = new KuaishouSettingsPanel(kuaishou, view, nullptr, KuaishouPanelOptions {ignore, ksLookups});
    auto* sph = new ShipinhaoSettingsPanel(shipinhao, view, nullptr, ShipinhaoPanelOptions {ignore, sphLookups});
    ks->setMinimumWidth(860);
    // Adding the panels to the row makes the page their parent, so they are destroyed with it when
    // the test ends.
    row->addWidget(dy, 0, Qt::AlignTop);
    row->addWidget(ks, 0, Qt::AlignTop);
    row->addWidget(sph, 0, Qt::AlignTop);
    page.show();
    // The lookups answer through coroutines and the layout settles in the event loop, so it runs
    // for a while before the picture is taken.
    ltt::test::spinFor(300);
    page.grab().save(galleryFile(QStringLiteral("video-panels-") + suffix() + QStringLiteral(".png")));
}

// Names the two runs light and dark instead of by their index, so a test report tells which theme
// it was.
INSTANTIATE_TEST_SUITE_P(BothThemes, VideoPanelsGallery, testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::dark ? "dark" : "light"; });

} // namespace
} // namespace ltt::publish
