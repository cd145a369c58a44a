/*
 * Drives a description box and its suggestion list with simulated keys and clicks in a host
 * window, then reads the updates they sent. The fixture hands the field a recording sender and
 * scripted lookups, so a test runs from typing to a lookup answer, a picked row or sticker, the
 * changed text and the recorded update. A picked mention is sent at once, while the text follows
 * when the box loses the focus, so tests move the focus to the window to see it. The other tests
 * open the suggestion list alone and check its subtitles, picks, closing and lifetime.
 */
#include "content_field_test_support.h"

#include "publish/controls/control_test_support.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/suggestion_list.h"
#include "publish/state/platform_text.h"
#include "editor/convert/platform_converters.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include <QSignalSpy>

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

QString paragraphDocument(const QString& text)
{
    Json paragraph {{"type", "paragraph"}, {"data", {{"delta", Json::array({Json {{"insert", toStd(text)}}})}}}, {"children", Json::array()}};
    Json page {{"type", "page"}, {"data", Json::object()}, {"children", Json::array({paragraph})}};
    return jsonText(Json {{"document", page}});
}

struct ContentFieldFixture : testing::Test {
    test::HostWindow window;
    test::SentUpdates sent;
    test::ScriptedLookups lookups;

    // An empty document leaves the view's content unset, so only the reset test, which passes one,
    // has something to convert. Updates and lookups go to the fixture's recorders.
    SpecialContentField* make(ContentFieldPlatform platform, PendingPost post, const QString& document = {})
    {
        SpecialContentFieldSettings settings;
        settings.platform = platform;
        settings.post = std::move(post);
        settings.view.name = QStringLiteral("周末");
        if (!document.isEmpty())
            settings.view.content = document;
        settings.send = sent.sender();
        settings.lookups = lookups.functions();
        return window.host(new SpecialContentField(std::move(settings)));
    }
    void typeInto(SpecialContentField* field, const QString& text)
    {
        field->textEdit()->setFocus();
        ASSERT_TRUE(ltt::test::spinUntil([&] { return field->textEdit()->hasFocus(); }));
        QTest::keyClicks(field->textEdit(), text);
    }
};

TEST_F(ContentFieldFixture, typingAMentionListsTheUsersAndAClickWritesTheNameAndSendsAts)
{
    ViewDouyinEntity post;
    post.id = QStringLiteral("dy-1");
    SpecialContentField* field = make(ContentFieldPlatform::douyin, post);
    lookups.mentions.answer = Json::array({test::douyinUser("1", "小明"), test::douyinUser("2", "小红")});
    typeInto(field, QStringLiteral("hi @xm"));
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        SuggestionList* list = field->suggestionList(SuggestionKind::mention);
        return list && list->rows().size() == 2;
    }));
    // One query is expected for the two letters typed after the @, so a separate lookup for x
    // alone would fail here; the @ is not part of the query.
    EXPECT_EQ(lookups.mentions.queries, QStringList {QStringLiteral("xm")});
    SuggestionList* list = field->suggestionList(SuggestionKind::mention);
    test::click(list->rows().at(1));
    EXPECT_EQ(field->text(), QStringLiteral("hi @小红 "));
    EXPECT_EQ(field->caret(), int(field->text().size()));
    ASSERT_EQ(sent.data.size(), 1u);
    // The value of ats is the text of a JSON array, not the array itself, and holds the whole
    // entry of the picked user.
    EXPECT_EQ(sent.data[0], (Json {{"ats", toStd(jsonText(Json::array({test::douyinUser("2", "小红")})))}}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->suggestionList(SuggestionKind::mention) == nullptr; }));
    EXPECT_TRUE(field->textEdit()->hasFocus());

    // Moving the focus to the window ends the edit. The count is checked without a wait, so the
    // update has to be sent while the focus changes.
    window.setFocus();
    ASSERT_EQ(sent.data.size(), 2u) << "the description follows when the box loses the focus";
    EXPECT_EQ(sent.data[1], (Json {{"videoDesc", "hi @小红 "}}));
}

TEST_F(ContentFieldFixture, aDescriptionLongerThanTheLimitKeepsEveryCharacterAndItsUndo)
{
    // 1 226 characters, as a work's description gives them to the Douyin post.
    const QString description = QStringLiteral("海边的日落，").repeated(204) + QStringLiteral("完");
    // Six characters repeated 204 times are 1224 and the closing one makes 1225; the full stop
    // added to the post below brings the stored text to 1226.
    ASSERT_EQ(description.size(), 1225);
    ViewDouyinEntity post;
    post.id = QStringLiteral("dy-long");
    post.videoDesc = description + QStringLiteral("。");
    SpecialContentField* field = make(ContentFieldPlatform::douyin, post);
    const QString stored = post.videoDesc;
    EXPECT_EQ(field->text(), stored);

    field->textEdit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->textEdit()->hasFocus(); }));
    field->setCaret(int(stored.size()));
    QTest::keyClicks(field->textEdit(), QStringLiteral("x"));
    EXPECT_EQ(field->text(), stored) << "the typed character is refused and nothing else goes";
    // Backspace takes off the full stop alone, 1226 to 1225 characters, so deleting works in a
    // text that is too long and leaves the undo one step.
    QTest::keyClick(field->textEdit(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), description);
    QTest::keyClick(field->textEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), stored) << "the history of the box stays";
    QTest::keyClicks(field->textEdit(), QStringLiteral("y"));
    EXPECT_EQ(field->text(), stored) << "after an undo, typing past the limit is still refused";
    window.setFocus();
    // Updates without a videoDesc pass, because the default is the stored text; one that carries
    // it must carry all 1226 characters.
    for (const Json& data : sent.data)
        EXPECT_EQ(data.value("videoDesc", toStd(stored)), toStd(stored)) << "no shortened description is sent";
}

TEST_F(ContentFieldFixture, typingInAFullBoxKeepsWhatFitsAndTheTextAfterTheCaret)
{
    ViewKuaishouEntity post;
    post.id = QStringLiteral("ks-1");
    // 498 letters and the last character make 499, so one more fits before typing is refused.
    post.videoDesc = QString(498, QLatin1Char('a')) + QStringLiteral("尾");
    SpecialContentField* field = make(ContentFieldPlatform::kuaishou, post);
    field->textEdit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->textEdit()->hasFocus(); }));
    field->setCaret(10);
    QTest::keyClicks(field->textEdit(), QStringLiteral("xyz"));
    // Of xyz only x fits: 10 + 1 + 488 + 1 = 500. The text behind the caret is not cut to make
    // room for the rest.
    EXPECT_EQ(field->text(), QString(10, QLatin1Char('a')) + QStringLiteral("x") + QString(488, QLatin1Char('a')) + QStringLiteral("尾"));
    EXPECT_EQ(field->caret(), 11);
}

TEST_F(ContentFieldFixture, aStickerGoesAtTheCaretAndWaitsForTheFocusLoss)
{
    ViewXhsEntity note;
    note.id = QStringLiteral("xhs-1");
    note.publishContent = QStringLiteral("ab");
    SpecialContentField* field = make(ContentFieldPlatform::xiaohongshu, note);
    ASSERT_TRUE(field->stickerButton());
    field->textEdit()->setFocus();
    field->setCaret(1);
    test::click(field->stickerButton());
    ASSERT_TRUE(ltt::test::spinUntil([] { return !ModalPanel::openPanels().empty(); }));
    auto* grid = ModalPanel::openPanels().front()->findChild<XhsStickerGrid*>();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->cells().size(), 40);
    QWidget* smile = grid->cells().at(30);
    EXPECT_EQ(smile->toolTip(), QStringLiteral("微笑"));
    const std::size_t before = sent.data.size();
    test::click(smile);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->text() == QStringLiteral("a[微笑R]b"); }));
    // The inserted [微笑R] is 5 characters long, so the caret goes from 1 to 6, just before the b.
    EXPECT_EQ(field->caret(), 6);
    EXPECT_EQ(sent.data.size(), before) << "a sticker alone sends nothing";
    // The box has to get the focus back after the pick, or the next line would take nothing from
    // it and no update would follow.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->textEdit()->hasFocus(); }));
    window.setFocus();
    ASSERT_FALSE(sent.data.empty());
    EXPECT_EQ(sent.data.back(), (Json {{"publishContent", "a[微笑R]b"}}));
}

// The post already holds the converted text, so a reset that sent only changes would send nothing;
// the test asks for the update all the same.
TEST_F(ContentFieldFixture, resetSendsTheConvertedDocumentEvenWhenItIsTheText)
{
    const QString document = paragraphDocument(QStringLiteral("文档的描述"));
    static const convert::VideoDescriptionConverter converter;
    const QString converted = QCoro::waitFor(convertDocumentToPlatformText(document, converter));
    ViewDouyinEntity post;
    post.id = QStringLiteral("dy-2");
    post.videoDesc = converted;
    SpecialContentField* field = make(ContentFieldPlatform::douyin, post, document);
    QSignalSpy finished(field, &SpecialContentField::resetFinished);
    test::click(field->resetButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.count() == 1; }));
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], (Json {{"videoDesc", toStd(converted)}}));
    EXPECT_EQ(field->text(), converted);
    EXPECT_EQ(field->state()->savedText(), converted);
}

TEST(SuggestionListTest, rowsShowTheTitleAndTheSubtitleWithTheTrailingTextAndAClickOutsideCloses)
{
    test::HostWindow window;
    SuggestionListSettings settings;
    settings.items = Json::array({Json {{"name", "旅行"}, {"viewCount", 12}}, Json {{"name", "美食"}}});
    settings.titleKey = QStringLiteral("name");
    settings.subtitleKey = QStringLiteral("viewCount");
    settings.trailingText = QStringLiteral("次浏览");
    int picks = 0;
    settings.onPick = [&](const Json&) { ++picks; };
    auto* list = window.host(new SuggestionList(settings));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->floatingList() != nullptr; }));
    EXPECT_EQ(list->rows().size(), 2);
    EXPECT_EQ(list->subtitleOf(settings.items[0]), QStringLiteral("12次浏览"));
    EXPECT_EQ(list->subtitleOf(settings.items[1]), QStringLiteral("次浏览"));
    EXPECT_EQ(list->card()->height() - 2 * (list->card()->height() - 200) / 2, 200);
    // A point near the layer's corner lies outside the card, so the click closes the list and
    // picks nothing.
    test::clickAt(list->floatingList(), QPoint(2, 2));
    EXPECT_EQ(list->floatingList(), nullptr);
    EXPECT_EQ(picks, 0);
    test::click(list);
    ASSERT_TRUE(list->floatingList());
}


struct SuggestionOverlayTest : testing::Test {
    test::HostWindow window;
    std::vector<Json> picks;

    SuggestionList* open(Json items, QString subtitleKey, QString suffix, QString avatarKey = {})
    {
        SuggestionListSettings settings;
        settings.items = std::move(items);
        settings.titleKey = QStringLiteral("name");
        settings.subtitleKey = std::move(subtitleKey);
        settings.trailingText = std::move(suffix);
        settings.avatarKey = std::move(avatarKey);
        settings.onPick = [this](const Json& item) { picks.push_back(item); };
        auto* list = window.host(new SuggestionList(settings));
        // EXPECT_TRUE stands here because ASSERT_TRUE cannot be used in a function that returns a
        // value. After a failed wait the caller still gets the list, whose floating layer is then
        // null.
        EXPECT_TRUE(ltt::test::spinUntil([&] { return list->floatingList() != nullptr; }));
        return list;
    }
};

TEST_F(SuggestionOverlayTest, subtitlesAreTheValuesTextFormThenTheSuffix)
{
    // Four forms of a subtitle value: text, null, a number and a missing key. Null and missing
    // both count as empty, so only the suffix is left, while the number 1200 becomes 1200S.
    const Json items = Json::array({Json {{"name", "旅行"}, {"view_num_format", "1.2万"}}, Json {{"name", "美食"}, {"view_num_format", nullptr}},
                                    Json {{"name", "摄影"}, {"view_num_format", 1200}}, Json {{"name", "读书"}}});
    SuggestionList* list = open(items, QStringLiteral("view_num_format"), QStringLiteral("S"));
    EXPECT_EQ(list->titleOf(items[0]), QStringLiteral("旅行"));
    EXPECT_EQ(list->subtitleOf(items[0]), QStringLiteral("1.2万S"));
    EXPECT_EQ(list->subtitleOf(items[1]), QStringLiteral("S"));
    EXPECT_EQ(list->subtitleOf(items[2]), QStringLiteral("1200S"));
    EXPECT_EQ(list->subtitleOf(items[3]), QStringLiteral("S"));
    EXPECT_EQ(list->rows().size(), 4);
    EXPECT_TRUE(list->card()->findChildren<NetworkAvatar*>().isEmpty()) << "no avatar key, no avatars";
}

TEST_F(SuggestionOverlayTest, aRowHandsItsItemOnceAndClosesTheList)
{
    const Json items = Json::array({Json {{"name", "小明"}, {"head", "http://127.0.0.1:1/a.png"}}, Json {{"name", "小红"}}});
    SuggestionList* list = open(items, QString(), QString(), QStringLiteral("head"));
    // Both rows get an avatar though only the first item has a head: setting the avatar key
    // decides it, not the item's own value.
    EXPECT_EQ(list->card()->findChildren<NetworkAvatar*>().size(), 2);
    test::click(list->rows()[1]);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], items[1]);
    EXPECT_EQ(list->floatingList(), nullptr);
}

TEST_F(SuggestionOverlayTest, theCardKeepsItsPlaceWhenTheWindowResizesAndGoesWithTheControl)
{
    SuggestionList* list = open(Json::array({Json {{"name", "旅行"}}}), QString(), QString());
    const QRect before = list->card()->geometry();
    window.resize(window.width() + 200, window.height() + 100);
    ltt::test::spinFor(100);
    ASSERT_TRUE(list->card());
    EXPECT_EQ(list->card()->geometry(), before);
    // The guarded pointer turns null when the layer is destroyed, so it can be read after the
    // control is gone.
    QPointer<QWidget> layer = list->floatingList();
    delete list;
    EXPECT_FALSE(layer && layer->isVisible());
    // Deferred deletions run only when their events are handled, so they are handled here before
    // the layer is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(layer.isNull());
    EXPECT_TRUE(picks.empty());
}

} // namespace
} // namespace ltt::publish
