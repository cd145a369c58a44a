// The views around one creation, offscreen: the sources strip and its drawer, the parameters,
// the action item, the topic header and the content view with its two hooks.

#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/creation_action_button.h"
#include "creation/instant/ui/creation_content_view.h"
#include "creation/input/image_generation_settings.h"
#include "creation/instant/ui/creation_parameters_view.h"
#include "creation/instant/ui/creation_sources_strip.h"
#include "creation/instant/ui/creation_topic_header.h"
#include "creation/instant/ui/finished_creation_view.h"
#include "creation/instant/ui/live_creation_view.h"
#include "kit/buttons.h"
#include "settings/url_opener.h"
#include "support/spin.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::creation::test {
namespace {

// Numbers run from 1 and appear in title, address and summary alike, so list[1] is "site2". A
// count of 0 gives an empty list.
std::vector<SearchContext> sources(int count)
{
    std::vector<SearchContext> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({QStringLiteral("来源 %1").arg(i), QStringLiteral("https://site%1.example.com/page").arg(i),
                        QStringLiteral("摘要 %1").arg(i), i, std::nullopt});
    return list;
}

// Addresses handed to the desktop, instead of opening them.
class OpenedLinks {
public:
    // The opener is shared by the whole process and captures this object, so it must not stay
    // installed longer than the object lives. Returning true reports each address as opened.
    OpenedLinks()
    {
        settings::setUrlOpener([this](const QUrl& url) {
            urls << url.toString();
            return true;
        });
    }
    // Clears the opener, which would otherwise write into a destroyed list.
    ~OpenedLinks() { settings::setUrlOpener({}); }
    QStringList urls;
};

TEST(CreationSourcesStrip, showsAtMostEightCardsAndAMoreCardAboveThree)
{
    struct Case {
        int sources;
        int cards;
        QString more;
    };
    // The number on the extra card is the total, not how many are hidden: 12 sources give 8 cards
    // and "12". The card appears from 4 sources on, even though all four are already shown.
    for (const Case& c : {Case {3, 3, {}}, Case {4, 4, QStringLiteral("查看更多 4")}, Case {8, 8, QStringLiteral("查看更多 8")},
                          Case {12, 8, QStringLiteral("查看更多 12")}}) {
        int asked = 0;
        CreationSourcesStrip strip(sources(c.sources), [&] { ++asked; });
        strip.resize(760, 400);
        strip.show();
        EXPECT_EQ(int(strip.cards().size()), c.cards) << c.sources;
        // A missing card is read as an empty text, so the row with 3 sources can use the same
        // comparison.
        EXPECT_EQ(strip.moreCard() ? strip.moreCard()->text() : QString(), c.more) << c.sources;
        if (strip.moreCard()) {
            QTest::mouseClick(strip.moreCard(), Qt::LeftButton);
            EXPECT_EQ(asked, 1);
        }
    }
}

TEST(CreationSourcesStrip, aCardNamesItsPlaceAndSiteAndOpensOnlyWebAddresses)
{
    OpenedLinks opened;
    std::vector<SearchContext> list = sources(2);
    // The second card now has a file address. Both cards are clicked below, but a single address
    // reaches the opener.
    list[1].url = QStringLiteral("file:///etc/passwd");
    CreationSourcesStrip strip(list, {});
    strip.show();
    const std::vector<SourceCard*> cards = strip.cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->footerText(), QStringLiteral("1 - site1.example.com"));
    // Text without a host gives "unknown" here, whereas hostLabelOf returns such text itself.
    EXPECT_EQ(sourceSiteName(QStringLiteral("页面")), QStringLiteral("unknown"));
    QTest::mouseClick(cards[0], Qt::LeftButton);
    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_EQ(opened.urls, QStringList {QStringLiteral("https://site1.example.com/page")});
}

TEST(AllResourcesDrawer, aRowOpensItsSourceAndClosesTheDrawer)
{
    OpenedLinks opened;
    AllResourcesDrawer drawer(sources(12));
    drawer.resize(AllResourcesDrawer::kWidth, 700);
    drawer.show();
    // The drawer lists all twelve, unlike the strip, which stops at eight cards.
    ASSERT_EQ(drawer.rows().size(), 12u);
    int closes = 0;
    // The drawer asks to be closed through a signal, so the test counts requests instead of
    // looking at its visibility.
    QObject::connect(&drawer, &AllResourcesDrawer::closeRequested, [&] { ++closes; });
    QTest::mouseClick(drawer.rows()[1], Qt::LeftButton);
    EXPECT_EQ(opened.urls, QStringList {QStringLiteral("https://site2.example.com/page")});
    EXPECT_EQ(closes, 1);
}

// The id matters to the content view, which makes it the second half of its key; the parameters
// view tests use the default.
QdwIMAiCardCallRecord callRecordWith(const QString& rawRequest, const QString& id = QStringLiteral("c1"))
{
    QdwIMAiCardCallRecord record;
    record.id = id;
    record.rawRequest = rawRequest;
    return record;
}

TEST(CreationParametersView, showsTheChosenValuesOnlyAndNothingForAnUnreadableRequest)
{
    // Of these inputs just the style is shown: the empty tone counts as unset, and the topic, time
    // and creation mode are left out, as are the keys outside "inputs".
    const QString chosen = QString::fromUtf8(
        R"({"card_id":"c","raw_text":"t","inputs":{"query":"话题","time":"2024","tone":"","style":"幽默","creation_mode":"pro"},"response_mode":"streaming","user":"u"})");
    CreationParametersView view(callRecordWith(chosen), {});
    EXPECT_EQ(view.values(), QStringList {QStringLiteral("幽默")});
    EXPECT_NE(view.findChild<QWidget*>(), nullptr);
    // Three ways to have nothing to show: inputs without a displayable key, text that is not JSON,
    // and valid JSON that is not an object. Each leaves the view without a single child widget, so
    // no empty frame remains.
    for (const QString& shown :
         {QString::fromUtf8(R"({"inputs":{"query":"话题","virtual_human":"v"}})"), QStringLiteral("not json"), QStringLiteral("[1]")}) {
        CreationParametersView nothing(callRecordWith(shown), {});
        EXPECT_TRUE(nothing.showsNothing()) << shown.toStdString();
        EXPECT_EQ(nothing.findChild<QWidget*>(), nullptr);
    }
    // No record at all is accepted and treated like a record with nothing to show.
    EXPECT_TRUE(CreationParametersView(std::nullopt, {}).showsNothing());
}

TEST(CreationParametersView, writesTheInputsInTheFormsWordsAndLeavesOutIdsAndUnsetValues)
{
    // What the service records for a creation from the panel: the request's own keys, then the options.
    const QString sent = QString::fromUtf8(
        R"({"card_id":"c","raw_text":"t","response_mode":"streaming","user":"u","inputs":{"creation_mode":"normal","enable_image_generation":false,"role_id":"vh-sys-1","template_id":null,)"
        R"("memories":null,"domain_and_sub_domain_and_track":"科技-人工智能-","domain_id":"d1","sub_domain_id":null,)"
        R"("track_id":null,"content_length":1500.0,"with_headings":true,"model":"DeepSeek-V3","image_generation_count":2,)"
        R"("image_generation_resolution":"square_512","image_generation_use_sr":false}})");
    CreationParameterNames names;
    // These titles label the configured options, so "content_length" appears under the title given
    // here. The image options have no entry in this list and still get a label from the view.
    names.fields = creationConfigFieldsFromJson(
                       parseJson(QByteArray(R"([{"title":"字数","key":"content_length","type":"slider"},)"
                                            R"({"title":"附带小标题","key":"with_headings","type":"switch"},)"
                                            R"({"title":"模型","key":"model","type":"dropdown"}])"))
                           .value())
                       .value();
    // An empty answer means the id is unknown, and the view then drops the entry.
    names.virtualHumanName = [](const QString& id) { return id == QStringLiteral("vh-sys-1") ? QStringLiteral("小岚") : QString(); };
    CreationParametersView view(callRecordWith(sent), names);
    // The values follow the order of the request. 1500.0 is written as "1500", a false switch is
    // shown as "no" while null entries vanish, and the domain path "科技-人工智能-" loses its empty
    // third part. The size label is looked up from the preset, so a new wording there does not
    // break this test.
    EXPECT_EQ(view.values(), (QStringList {QStringLiteral("图片生成：否"), QStringLiteral("虚拟人：小岚"), QStringLiteral("创作领域：科技 / 人工智能"),
                                           QStringLiteral("字数：1500"), QStringLiteral("附带小标题：是"), QStringLiteral("模型：DeepSeek-V3"),
                                           QStringLiteral("图片数量：2"), QStringLiteral("图片尺寸：") + findSizePreset(QStringLiteral("square_512")).label,
                                           QStringLiteral("超分辨率：否")}));

    // A virtual human the page does not know is left out rather than shown by its id.
    EXPECT_FALSE(CreationParametersView(callRecordWith(sent), {}).values().join(QString()).contains(QStringLiteral("vh-sys-1")));
}

TEST(CreationActionButton, twoQuickTapsRunTheActionOnceAndTheItemIsIdleAfterwards)
{
    int runs = 0;
    bool release = false;
    CreationActionButton::Options options;
    options.label = QStringLiteral("生成图表");
    options.showsCost = true;
    // Keeps the action running until release is set, by sleeping on a fresh 5 ms timer in each
    // round. The await returns to the event loop, which lets the second click arrive while the
    // first run is unfinished. The counter and the flag are captured by reference and declared
    // before the button, so they outlive it.
    options.action = [&]() -> QCoro::Task<> {
        ++runs;
        while (!release) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(5);
            co_await tick;
        }
    };
    CreationActionButton button(options);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The button is busy by now, so this click is dropped rather than queued: runs is still 1
    // after the first run has ended.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isBusy());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    // The action notices the flag on its next tick, not at once, hence the spin.
    release = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !button.isBusy(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(button.isTapEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(CreationActionButton, aFailingActionLeavesTheItemIdleAndReachesTheCaller)
{
    CreationActionButton::Options options;
    options.label = QStringLiteral("失败");
    // The co_return is never reached but makes this a coroutine. The exception is therefore kept
    // in the task and thrown where it is awaited, not by the call that creates the task.
    options.action = []() -> QCoro::Task<> {
        throw std::runtime_error("refused");
        co_return;
    };
    CreationActionButton button(options);
    bool thrown = false;
    // Catching inside a coroutine shows that run() passes the exception on to whoever awaits it.
    // The lambda has a name because the coroutine reaches its captures through the lambda object,
    // which a temporary would take with it.
    auto run = [&]() -> QCoro::Task<bool> {
        try {
            co_await button.run();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        co_return true;
    };
    auto task = run();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return thrown; }));
    // The busy flag must be cleared on the failing path too, or the item would ignore taps from
    // then on.
    EXPECT_FALSE(button.isBusy());
    EXPECT_TRUE(button.isTapEnabled());

    // An item without an action ignores the click and does not turn busy, yet keeps the hand
    // cursor.
    CreationActionButton inert(CreationActionButton::Options {QString(), QStringLiteral("AI 可能性"), {}, false, {}, {}});
    inert.show();
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_FALSE(inert.isBusy());
    EXPECT_EQ(inert.cursor().shape(), Qt::PointingHandCursor);
}

TEST(CreationTopicHeader, theMenusOneEntryHandsTheTopicBack)
{
    int edits = 0;
    CreationTopicHeader header(QStringLiteral("一个话题"), [&] { ++edits; });
    header.resize(700, 120);
    header.show();
    // The click has to return with the menu open, so the menu must not block in its own event
    // loop; the checks below depend on that.
    QTest::mouseClick(header.menuButton(), Qt::LeftButton);
    ASSERT_NE(header.menu(), nullptr);
    ASSERT_EQ(header.menu()->actions().size(), 1);
    QAction* edit = header.menu()->actions().front();
    EXPECT_EQ(edit->text(), QStringLiteral("再次创作"));
    // The entry carries a fixed key beside its translated text, so it can be told apart whatever
    // the wording.
    EXPECT_EQ(edit->data().toString(), QStringLiteral("edit"));
    edit->trigger();
    EXPECT_EQ(edits, 1);
}

// Event name, run and task are the same for each piece, so tests differ in the text alone.
editor::ai::TextChunkEvent piece(const QString& text)
{
    return {QStringLiteral("text_chunk"), QStringLiteral("run"), QStringLiteral("task"), text};
}

// Holds one page state and the view on it, and installs a builder that counts how often a finished
// view is made. That count tells a kept view from a rebuilt one, which pointers alone cannot
// prove, as a new widget may reuse an old address.
class CreationContentViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The builder is a process-wide hook that captures the fixture, so TearDown has to remove
        // it. Its label shows the creation id, or "none" without an open creation.
        setFinishedCreationViewBuilder([this](InstantCreationPageState& state, QWidget* parent) {
            ++finishedMade;
            auto* label = new QLabel(state.data().openCreation ? state.data().openCreation->id : QStringLiteral("none"), parent);
            return static_cast<QWidget*>(label);
        });
    }
    void TearDown() override
    {
        // The view goes before the hooks are cleared, so it does not meet a changed builder while
        // alive.
        view.reset();
        setFinishedCreationViewBuilder({});
        setLiveCreationViewBuilder({});
    }
    // Sets creation, call record and the finished flag in one update, so the view does not see a
    // finished page with an old record. Without an id the open creation is cleared. The text
    // pieces are left alone, which the rebuild test relies on.
    void finishWith(const std::optional<QString>& creationId, const QString& callId)
    {
        page.update([&](InstantCreationPageData& d) {
            if (creationId) {
                d.openCreation = QdwIMAiRagCreation {};
                d.openCreation->id = *creationId;
            } else {
                d.openCreation.reset();
            }
            d.callRecord = callRecordWith(QString(), callId);
            d.isFinished = true;
        });
    }
    void open()
    {
        view = std::make_unique<CreationContentView>(page);
        view->resize(700, 400);
        view->show();
    }

    // Declared before the view, which works on it, so that the view is destroyed first.
    InstantCreationPageState page {nullptr};
    std::unique_ptr<CreationContentView> view;
    int finishedMade = 0;
};

TEST_F(CreationContentViewTest, aPlaceholderUntilTheFirstPieceThenTheLiveTextWhichFinishesTheRun)
{
    // Starts a run without any text, so the view opened next has just the placeholder to show.
    page.resetCreationView(QStringLiteral("话题"));
    open();
    EXPECT_EQ(view->shows(), CreationContentView::Shows::placeholder);
    page.update([](InstantCreationPageData& d) { d.textChunks.push_back(piece(QStringLiteral("第一段"))); });
    page.chunkFeed()->add(piece(QStringLiteral("第一段")));
    EXPECT_EQ(view->shows(), CreationContentView::Shows::live);
    QWidget* live = view->body();
    // This piece goes into the page's list and not into the feed, yet its text is expected below,
    // so the live view follows the list.
    page.update([](InstantCreationPageData& d) { d.textChunks.push_back(piece(QStringLiteral("，第二段"))); });
    EXPECT_EQ(view->body(), live) << "the live view follows the run, it is not made again";
    auto* text = qobject_cast<QTextEdit*>(live);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("第一段，第二段"));
    // Closing the stream does not set the flag directly; the live view finishes the run
    // afterwards, so the test waits for it.
    page.closeChunkStream();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return page.data().isFinished; }));
}

TEST_F(CreationContentViewTest, theFinishedViewStaysForItsKeyAndIsBuiltAgainForAnotherRecord)
{
    page.update([](InstantCreationPageData& d) { d.textChunks = {piece(QStringLiteral("正文"))}; });
    finishWith(QStringLiteral("77"), QStringLiteral("c1"));
    open();
    EXPECT_EQ(view->shows(), CreationContentView::Shows::finished);
    // The key joins creation id and call record id with a dash: "77" and "c1" give "77-c1".
    EXPECT_EQ(view->finishedKey(), QStringLiteral("77-c1"));
    QWidget* first = view->finishedView();
    page.update([](InstantCreationPageData& d) { d.errorText = QStringLiteral("别的变化"); });
    // Writes new record objects with the same ids. Neither this nor the unrelated error text
    // changes the key or the pieces, so the same widget stays and the count remains 1.
    finishWith(QStringLiteral("77"), QStringLiteral("c1"));
    EXPECT_EQ(view->finishedView(), first);
    EXPECT_EQ(finishedMade, 1);

    finishWith(QStringLiteral("78"), QStringLiteral("c2"));
    EXPECT_EQ(view->finishedKey(), QStringLiteral("78-c2"));
    EXPECT_EQ(finishedMade, 2);
    // The key is still "78-c2" here, so the ids are not the only reason to rebuild: replaced text
    // must not leave the old text on screen.
    page.update([](InstantCreationPageData& d) { d.textChunks = {piece(QStringLiteral("新的正文"))}; });
    EXPECT_EQ(finishedMade, 3) << "a new list of pieces builds it again";

    // Without an open creation the first half is the word "null", so the key still changes with
    // the call record.
    finishWith(std::nullopt, QStringLiteral("c9"));
    EXPECT_EQ(view->finishedKey(), QStringLiteral("null-c9"));
}

TEST_F(CreationContentViewTest, withoutAnInstalledHookTheFinishedTextIsShownAsMarkdown)
{
    // Takes out the counting builder from SetUp before the view is opened, so the built-in one is
    // used.
    setFinishedCreationViewBuilder({});
    page.update([](InstantCreationPageData& d) { d.textChunks = {piece(QStringLiteral("# 标题\n\n正文"))}; });
    finishWith(QStringLiteral("5"), QStringLiteral("c5"));
    open();
    auto* text = qobject_cast<QTextEdit*>(view->finishedView());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // Plain text would begin with "# "; starting with the heading's words shows that the Markdown
    // was interpreted.
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("标题")));
}

} // namespace
} // namespace ltt::creation::test
