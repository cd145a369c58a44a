// Renders the four article platforms' settings panels side by side in both themes to PNG files
// in the build folder (gallery/article-panels-light.png, -dark.png), for a person to look at.

#include "content_field_test_support.h"

#include "publish/controls/gallery_support.h"
#include "publish/settings/bjh_settings_panel.h"
#include "publish/settings/toutiao_settings_panel.h"
#include "publish/settings/xhs_settings_panel.h"
#include "publish/settings/zhihu_settings_panel.h"
#include "support/spin.h"

#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::galleryFile;
using test::GalleryPage;
// Adds nothing to ThemedGallery; a type of its own gives the suite its name and lets the
// instantiation at the end apply to this gallery alone.
struct ArticlePanelGallery : test::ThemedGallery {};

// Saves a 240 × 180 tile with the name written on its colour and returns the path of the file. The
// name goes into the file name, so the same name replaces the earlier picture.
QString swatchFile(const QString& name, QColor color)
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, name);
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString file = galleryFile(QStringLiteral("swatch-") + name + QStringLiteral(".png"));
    image.save(file);
    return file;
}

// Media can be any record with id, mediaType, mediaURL and sortOrder. Besides making the rows this
// writes their swatch files. Panels share those files, which is harmless because number and colour
// both follow from i: swatch 1 comes out the same for each panel.
template <typename Media>
std::vector<Media> galleryMedia(int count)
{
    const QColor colors[] = {QColor(0x4a7bd0), QColor(0xd0784a), QColor(0x5aa36b)};
    std::vector<Media> rows;
    for (int i = 0; i < count; ++i) {
        Media row;
        row.id = QStringLiteral("g%1").arg(i);
        row.mediaType = QStringLiteral("image");
        (void)swatchFile(QString::number(i + 1), colors[i % 3]);
        // The address must end in the same i + 1 that named the swatch, because the picture lookup
        // in gallerySettings() finds the file by that last part.
        row.mediaURL = QStringLiteral("https://img.gallery.test/%1").arg(i + 1);
        row.sortOrder = i;
        rows.push_back(row);
    }
    return rows;
}

// Each of the four records converts to PendingPost at the call, so one helper serves all the
// panels.
ArticlePanelSettings gallerySettings(PendingPost post)
{
    ArticlePanelSettings settings;
    settings.post = std::move(post);
    settings.view.name = QStringLiteral("春天的第一场雨");
    // The gallery has no store behind it, so an update that a panel sends is dropped.
    settings.send = [](const PendingPost&, const Json&) {};
    // The tiles fetch remote pictures only; each address stands for its swatch in the gallery folder.
    settings.imageServices.cacheImage = [](QString address, bool) -> QCoro::Task<std::optional<QString>> {
        // Takes what follows the last slash: an address ending in /2 gives swatch-2.png. The file
        // must have been written before, which galleryMedia() does while the post is being filled.
        co_return galleryFile(QStringLiteral("swatch-") + address.section(QLatin1Char('/'), -1) + QStringLiteral(".png"));
    };
    return settings;
}

TEST_P(ArticlePanelGallery, theFourPanelsAsTheyOpen)
{
    GalleryPage page;
    // 4 × 420 + 40 = 1720, where the 40 are the left and right margins. The three gaps of 20
    // between the panels come out of the columns' share.
    page.resize(4 * 420 + 40, 1000);
    auto* row = new QHBoxLayout(&page);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);
    // Panels of different heights keep their own height and line up at the top instead of being
    // stretched.
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    ViewBjhEntity bjh;
    bjh.id = QStringLiteral("b");
    bjh.name = QStringLiteral("春天的第一场雨");
    // A cover type of 3 goes with the three pictures made below; Toutiao uses 1 with one picture.
    bjh.coverType = 3;
    bjh.categorys = QStringLiteral(R"({"cate_d1": "科技", "cate_d2": "数码"})");
    bjh.viewBjhMedia = galleryMedia<ViewBjhMedia>(3);
    BjhPanelLookups bjhLookups;
    bjhLookups.categories = [](QString) -> QCoro::Task<std::optional<SelectOptions>> {
        // Offers the two levels that categorys stores above, 科技 with 数码 under it, so the stored
        // path has a matching option at both.
        co_return SelectOptions {{Json("科技"), QStringLiteral("科技"), SelectOptions {{Json("数码"), QStringLiteral("数码"), std::nullopt}}}};
    };
    row->addWidget(new BjhSettingsPanel(gallerySettings(bjh), bjhLookups), 0, Qt::AlignTop);

    ViewToutiaoEntity toutiao;
    toutiao.id = QStringLiteral("t");
    toutiao.name = QStringLiteral("春天的第一场雨");
    toutiao.coverType = 1;
    toutiao.articleAdType = 3;
    toutiao.claimOrigin = 1;
    toutiao.location = QStringLiteral(R"({"city": "北京", "city_code": "110000"})");
    toutiao.viewToutiaoMedia = galleryMedia<ViewToutiaoMedia>(1);
    ToutiaoPanelLookups toutiaoLookups;
    toutiaoLookups.config = []() -> QCoro::Task<std::optional<ToutiaoPublishConfig>> {
        ToutiaoPublishConfig config;
        // The single entry is a pair of key and shown label.
        config.disclaimers = {{QStringLiteral("network"), QStringLiteral("取材网络")}};
        co_return config;
    };
    toutiaoLookups.cities = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownItems {}; };
    row->addWidget(new ToutiaoSettingsPanel(gallerySettings(toutiao), toutiaoLookups), 0, Qt::AlignTop);

    ViewXhsEntity xhs;
    xhs.id = QStringLiteral("x");
    xhs.name = QStringLiteral("春日野餐");
    xhs.publishContent = QStringLiteral("周末去公园野餐 #野餐");
    xhs.isPublic = true;
    xhs.immediatelyPublish = true;
    xhs.location = QStringLiteral(R"({"poiOid": "p1", "name": "朝阳公园"})");
    xhs.viewXhsMedia = galleryMedia<ViewXhsMedia>(2);
    XhsPanelLookups xhsLookups;
    xhsLookups.places = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownItems {}; };
    xhsLookups.content = ContentFieldLookups {};
    row->addWidget(new XhsSettingsPanel(gallerySettings(xhs), xhsLookups), 0, Qt::AlignTop);

    ViewZhihuEntity zhihu;
    zhihu.id = QStringLiteral("z");
    zhihu.name = QStringLiteral("春天的第一场雨");
    zhihu.creationDeclare = QStringLiteral("no");
    // An object from topic id to topic name, here with two topics.
    zhihu.bindTopics = QStringLiteral(R"({"19551556": "写作", "19563625": "自媒体"})");
    zhihu.event = QStringLiteral(R"({"question": {"id": "1", "title": "下雨天适合做什么？"}})");
    zhihu.viewZhihuMedia = galleryMedia<ViewZhihuMedia>(1);
    ZhihuPanelLookups zhihuLookups;
    zhihuLookups.config = []() -> QCoro::Task<std::optional<ZhihuPublishConfig>> {
        ZhihuPublishConfig config;
        // The key matches the creationDeclare stored above, so the panel has a label for it.
        config.disclaimers = {{QStringLiteral("no"), QStringLiteral("无声明")}};
        co_return config;
    };
    zhihuLookups.questions = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownItems {}; };
    zhihuLookups.topics = [](QString) -> QCoro::Task<std::optional<MultiSelectOptions>> { co_return MultiSelectOptions {}; };
    row->addWidget(new ZhihuSettingsPanel(gallerySettings(zhihu), zhihuLookups), 0, Qt::AlignTop);

    page.show();
    // Gives picture lookups and layout time to finish. The grab below waits on no condition, so a
    // tile that takes longer is missing from the picture.
    ltt::test::spinFor(600);
    page.grab().save(galleryFile(QStringLiteral("article-panels-") + suffix() + QStringLiteral(".png")));
}

// Names the two runs light and dark instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothThemes, ArticlePanelGallery, testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::dark ? "dark" : "light"; });

} // namespace
} // namespace ltt::publish
