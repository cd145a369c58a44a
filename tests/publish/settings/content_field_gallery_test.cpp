// Renders the four content fields with their suggestion lists open, and the sticker dialog, in
// both themes to PNG files in the build folder (gallery/content-fields-light.png, -dark.png,
// gallery/xhs-stickers-light.png, -dark.png), for a person to look at.

#include "content_field_test_support.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "publish/controls/gallery_support.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/suggestion_list.h"
#include "support/spin.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::galleryFile;
using test::GalleryPage;
// Adds nothing to the themed base; it exists so that these tests form a suite of their own, which
// the instantiation at the end runs once per theme.
struct ContentFieldGallery : test::ThemedGallery {};

// One field of the picture: the platform and post it is made for, the text put into it, the kind
// of list that text must open, and what the scripted lookup of that kind answers.
struct GalleryField {
    ContentFieldPlatform platform;
    PendingPost post;
    QString text;
    SuggestionKind kind;
    Json answer;
};

// Each field gets a scripted lookup, its text and a caret at the end, and the picture is taken
// only once every list is open. The fields go through the same query and lookup path as in the
// panels; only the answers are made up.
TEST_P(ContentFieldGallery, everyVariantWithItsSuggestionsOpen)
{
    GalleryPage page;
    page.resize(900, 760);
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(60);
    // The wide gaps between rows and columns leave room for the lists that open beside the fields,
    // so that one list does not cover the next field.
    grid->setVerticalSpacing(230);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    ViewXhsEntity note;
    note.id = QStringLiteral("xhs");
    std::vector<GalleryField> fields {
        {ContentFieldPlatform::douyin, ViewDouyinEntity {}, QStringLiteral("周末去海边 #旅"), SuggestionKind::topic,
         Json::array({Json {{"chaName", "旅行"}, {"viewNumFormat", "1.2亿"}, {"cid", "1"}},
                      Json {{"chaName", "旅行vlog"}, {"viewNumFormat", "3560.4万"}, {"cid", "2"}},
                      Json {{"chaName", "旅游攻略"}, {"viewNumFormat", "9876"}, {"cid", "3"}}})},
        {ContentFieldPlatform::kuaishou, ViewKuaishouEntity {}, QStringLiteral("和 @小"), SuggestionKind::mention,
         Json::array({test::kuaishouFriend(1, "小强"), test::kuaishouFriend(2, "小美同学"), test::kuaishouFriend(3, "小王")})},
        {ContentFieldPlatform::shipinhao, ViewShipinhaoEntity {}, QStringLiteral("感谢 @城"), SuggestionKind::mention,
         Json::array({Json {{"username", "v1"}, {"nickName", "城市日记"}, {"headImgUrl", ""}},
                      Json {{"username", "v2"}, {"nickName", "城南旧事"}, {"headImgUrl", ""}}})},
        {ContentFieldPlatform::xiaohongshu, note, QStringLiteral("今日穿搭分享 #穿"), SuggestionKind::topic,
         Json::array({Json {{"id", "a"}, {"name", "穿搭"}, {"view_num_format", "52亿"}},
                      Json {{"id", "b"}, {"name", "穿搭分享"}, {"view_num_format", "8.1亿"}}})},
    };
    // Held by pointer because the functions a ScriptedLookup hands out capture its address. Stored
    // by value, the entries would move when the vector grows, and those functions would point at
    // the old places.
    std::vector<std::unique_ptr<test::ScriptedLookups>> lookups;
    std::vector<SpecialContentField*> made;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto scripted = std::make_unique<test::ScriptedLookups>();
        (fields[i].kind == SuggestionKind::topic ? scripted->topics : scripted->mentions).answer = fields[i].answer;
        SpecialContentFieldSettings settings;
        settings.platform = fields[i].platform;
        settings.post = fields[i].post;
        settings.lookups = scripted->functions();
        auto* field = new SpecialContentField(std::move(settings));
        // Fills the grid row by row with two fields each: index 2 goes to row 1, column 0, and
        // index 3 to row 1, column 1.
        grid->addWidget(field, int(i / 2), int(i % 2), Qt::AlignTop | Qt::AlignLeft);
        made.push_back(field);
        lookups.push_back(std::move(scripted));
    }
    page.show();
    // The caret has to follow the text, since a query is read from what stands before it. In
    // "周末去海边 #旅" the caret goes to 8, the end, which makes "旅" the query.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        made[i]->textEdit()->setPlainText(fields[i].text);
        made[i]->setCaret(int(fields[i].text.size()));
    }
    // The lookups are coroutines and the lists open later, so this spins until every field has its
    // floating list. One missing list fails the assertion and no picture is written.
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            SuggestionList* list = made[i]->suggestionList(fields[i].kind);
            if (!list || !list->floatingList())
                return false;
        }
        return true;
    }));
    // Gives the event loop a moment to lay out and paint the opened lists before the page is
    // grabbed.
    ltt::test::spinFor(50);
    page.grab().save(galleryFile(QStringLiteral("content-fields-") + suffix() + QStringLiteral(".png")));
}

TEST_P(ContentFieldGallery, theStickerDialog)
{
    GalleryPage page;
    page.resize(720, 460);
    auto* column = new QVBoxLayout(&page);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    ViewXhsEntity note;
    note.id = QStringLiteral("xhs");
    note.publishContent = QStringLiteral("今天的心情");
    SpecialContentFieldSettings settings;
    settings.platform = ContentFieldPlatform::xiaohongshu;
    settings.post = note;
    // Empty lookups are enough here: the text holds no trigger, and the test only opens the
    // stickers.
    settings.lookups = ContentFieldLookups {};
    auto* field = new SpecialContentField(std::move(settings));
    column->addWidget(field);
    page.show();
    field->stickerButton()->click();
    // The click does not have to open the dialog at once, so the test waits until some modal panel
    // is registered as open.
    ASSERT_TRUE(ltt::test::spinUntil([] { return !ModalPanel::openPanels().empty(); }));
    ltt::test::spinFor(400);
    page.grab().save(galleryFile(QStringLiteral("xhs-stickers-") + suffix() + QStringLiteral(".png")));
    // The open panels are listed statically, not per page. One left open could satisfy the wait
    // above too early in the run for the other theme.
    for (ModalPanel* panel : ModalPanel::openPanels())
        panel->close();
}

// The generator turns the parameter into the end of the test name, so a run reads as .../light or
// .../dark and can be filtered by theme.
INSTANTIATE_TEST_SUITE_P(BothThemes, ContentFieldGallery, testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::dark ? "dark" : "light"; });

} // namespace
} // namespace ltt::publish
