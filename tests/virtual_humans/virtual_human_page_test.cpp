/*
 * Exercises the persona page as a user would: cards in the grid are clicked, and the right pane,
 * the open panels, the toasts and the requests sent tell the result. The list is loaded when the
 * page is built, so a test that needs a special answer sets it first, and showPage() waits until
 * loading is over. A click selects an index in the bloc, which decides what the right pane shows.
 * A deletion goes from the detail view through a confirmation prompt to the back end and, if it
 * succeeds, on to a reload of the list.
 */
#include "core/api_client.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/lottie_view.h"
#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"
#include "virtual_human_fixture.h"
#include "virtual_humans/ui/profile_section_views.h"
#include "virtual_humans/ui/virtual_human_card_grid.h"
#include "virtual_humans/ui/virtual_human_detail_view.h"
#include "virtual_humans/ui/virtual_human_page.h"
#include "virtual_humans/ui/virtual_humans_install.h"
#include "shell/route_table.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Json;
using backend::Reply;

class VirtualHumanPageTest : public test::VirtualHumanTest {
protected:
    VirtualHumanPage* showPage()
    {
        auto* page = host(new VirtualHumanPage());
        // An EXPECT, as ASSERT needs a function returning void; callers get the page even if
        // loading has not ended in time.
        EXPECT_TRUE(test::spinUntil([&] { return !page->bloc()->state().isLoading; }));
        return page;
    }

    // Personas carry their index in the list as value, from 0, and the two entries have constants
    // of their own. Gives null when no card has the value.
    static VirtualHumanCard* card(VirtualHumanPage* page, int value)
    {
        for (VirtualHumanCard* c : page->grid()->cards())
            if (c->value() == value)
                return c;
        return nullptr;
    }

    // Clicks the card and reads the detail view straight after, without waiting. A missing card is
    // reported and gives null, so callers assert the result before using it.
    VirtualHumanDetailView* open(VirtualHumanPage* page, int index)
    {
        VirtualHumanCard* c = card(page, index);
        EXPECT_TRUE(c);
        if (!c)
            return nullptr;
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
        return page->detailView();
    }

    // What the right pane shows: a part's class, whether it is handed in or still a placeholder.
    static QString partClass(const QWidget* shown)
    {
        // A widget without this property gives an invalid QVariant, and its objectName is taken as
        // the class instead.
        const QVariant placeholder = shown->property("partClass");
        return placeholder.isValid() ? placeholder.toString() : shown->objectName();
    }

    static QString rowValue(QWidget* view, const QString& label)
    {
        for (ProfileRow* row : view->findChildren<ProfileRow*>())
            if (row->label() == label)
                return row->value();
        return QStringLiteral("<no row>");
    }
};

TEST_F(VirtualHumanPageTest, theListOpensOnTheCreateEntryAndATappedCardShowsItsProfile)
{
    VirtualHumanPage* page = showPage();
    ASSERT_EQ(page->grid()->cards().size(), 6u); // two entries, three built-in personas, one own
    EXPECT_TRUE(card(page, kCreateEntry)->isSelected());
    EXPECT_EQ(partClass(page->rightContent()), QStringLiteral("VirtualHumanCreateForm"));
    // Indexes 0 to 2 are the built-in personas and 3 is the user's own, an order the tests below
    // rely on when they open 0 or 3.
    EXPECT_EQ(card(page, 0)->badgeText(), QStringLiteral("系统"));
    EXPECT_EQ(card(page, 3)->badgeText(), QStringLiteral("专属"));
    EXPECT_EQ(card(page, kCreateEntry)->title(), QStringLiteral("虚拟人"));
    EXPECT_EQ(card(page, kGenerateEntry)->title(), QStringLiteral("AI生成"));

    QTest::mouseClick(card(page, kGenerateEntry), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(page->bloc()->state().selectedIndex, kGenerateEntry);
    EXPECT_EQ(partClass(page->rightContent()), QStringLiteral("VirtualHumanCreationDialog"));

    VirtualHumanDetailView* view = open(page, 1);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->virtualHuman()->id, QStringLiteral("vh-sys-2"));
    // Only the selected card plays; the others stand on frame 0.
    for (VirtualHumanCard* c : page->grid()->cards())
        EXPECT_EQ(c->animationView()->isPlaying(), c->value() == 1) << c->value();
    // The border widths may reach their values some time after the click, so they are waited for
    // rather than read at once.
    EXPECT_TRUE(test::spinUntil([&] { return card(page, 1)->borderWidth() == 2.0 && card(page, kGenerateEntry)->borderWidth() == 0.0; }));
}

TEST_F(VirtualHumanPageTest, aBuiltInPersonaShowsTwelveSectionsAndNoButtonsAnOwnOneThirteenAndBoth)
{
    VirtualHumanPage* page = showPage();
    VirtualHumanDetailView* system = open(page, 0);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->sectionTitles().size(), 12);
    // The memory section is the one a built-in persona lacks: 13 - 1 = 12.
    EXPECT_FALSE(system->sectionTitles().contains(QStringLiteral("虚拟人记忆")));
    EXPECT_FALSE(system->editButton());
    EXPECT_FALSE(system->deleteButton());
    EXPECT_EQ(rowValue(system, QStringLiteral("领域")), QStringLiteral("科技"));

    VirtualHumanDetailView* own = open(page, 3);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->sectionTitles(),
              (QStringList {QStringLiteral("基础信息"), QStringLiteral("虚拟人记忆"), QStringLiteral("外观特征"), QStringLiteral("家庭背景"),
                            QStringLiteral("教育背景"), QStringLiteral("职业经历"), QStringLiteral("个性特征"), QStringLiteral("社交圈"),
                            QStringLiteral("生活方式"), QStringLiteral("内心冲突"), QStringLiteral("关键事件"), QStringLiteral("未来规划"),
                            QStringLiteral("其他属性")}));
    ASSERT_TRUE(own->editButton());
    ASSERT_TRUE(own->deleteButton());
    EXPECT_EQ(own->deleteButton()->text(), QStringLiteral("删除虚拟人"));
    // The height keeps one decimal even when whole, while the age below shows none; tags are
    // joined with a comma and a space.
    EXPECT_EQ(rowValue(own, QStringLiteral("身高（厘米）")), QStringLiteral("165.0"));
    EXPECT_EQ(rowValue(own, QStringLiteral("标签")), QStringLiteral("科技博主, 产品经理"));
    EXPECT_EQ(rowValue(own, QStringLiteral("年龄")), QStringLiteral("28"));

    QTest::mouseClick(own->editButton(), Qt::LeftButton);
    EXPECT_TRUE(page->isEditing());
    EXPECT_EQ(partClass(page->rightContent()), QStringLiteral("VirtualHumanEditForm"));
    // Choosing a card leaves edit mode, also the card already chosen.
    QTest::mouseClick(card(page, 3), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(page->isEditing());
    EXPECT_TRUE(page->detailView());
}

TEST_F(VirtualHumanPageTest, emptySectionsShowTheirEmptyTextsAndAPersonaWithoutAnimationHasNone)
{
    // persona() leaves property and memory null and the animation empty, so the view has no
    // profile data to fill its sections from.
    setPersonas(Json::array({persona("a", "0", "空白")}));
    VirtualHumanPage* page = showPage();
    VirtualHumanDetailView* view = open(page, 0);
    ASSERT_TRUE(view);
    QStringList texts;
    for (AppText* t : view->findChildren<AppText*>())
        texts << t->text();
    for (const char* empty : {"暂无关键事件", "暂无未来规划", "暂无其他属性"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(empty))) << empty;
    // Both rows are there although the data is not: an unknown age reads 0, and missing tags read
    // as empty text, not as "<no row>".
    EXPECT_EQ(rowValue(view, QStringLiteral("年龄")), QStringLiteral("0"));
    EXPECT_EQ(rowValue(view, QStringLiteral("标签")), QString());
    // Without an animation the profile leaves its view out, whereas the card falls back to the
    // default one.
    EXPECT_FALSE(view->findChild<LottieView*>(QStringLiteral("profileAnimation")));
    EXPECT_EQ(card(page, 0)->animationView()->asset(), QString::fromLatin1(kDefaultAnimationAsset));
}

TEST_F(VirtualHumanPageTest, whatThePageShowsInPlaceOfThePanes)
{
    struct Case {
        Reply reply;
        QString shown;
    } cases[] = {
        {Reply::ok(Json::array()), QStringLiteral("没有可用的虚拟人")},
        {Reply::fail(3, "服务维护中"), QStringLiteral("Error: 服务维护中")},
    };
    // An empty list is a successful answer, yet it replaces the panes just as a failure does; even
    // the two entries are missing.
    for (const Case& c : cases) {
        answerList(c.reply);
        VirtualHumanPage* page = showPage();
        EXPECT_EQ(page->shownMessage(), c.shown);
        EXPECT_TRUE(page->grid()->cards().empty());
        delete page;
    }
    // Retry loads again and shows the list once the back end answers it.
    answerList(Reply::fail(3, "服务维护中"));
    VirtualHumanPage* page = showPage();
    // The answer changes after the page has failed, so the list can come only from the retry: two
    // entries and one persona make 3 cards.
    answerList(Reply::ok(Json::array({persona("a", "0")})));
    auto* retry = page->findChild<AppButton*>(QStringLiteral("virtualHumanRetry"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return page->grid()->cards().size() == 3; }));
}

TEST_F(VirtualHumanPageTest, aSelectionPastTheEndShowsTheChoosePrompt)
{
    setPersonas(Json::array({persona("a", "0"), persona("b", "0"), persona("c", "0")}));
    VirtualHumanPage* page = showPage();
    const int before = int(requestCount(kListPath));
    page->bloc()->add(ai_virtual_human_event::InitWithIndex {7});
    // isLoading is already false when the event is added, so waiting on it alone could pass before
    // the reload starts; the raised request count shows that it has.
    ASSERT_TRUE(test::spinUntil([&] { return int(requestCount(kListPath)) > before && !page->bloc()->state().isLoading; }));
    ASSERT_TRUE(test::spinUntil([&] { return page->bloc()->state().selectedIndex == 7; }));
    // Three personas give indexes 0 to 2. The 7 is kept as asked, not cut to 2, and the prompt
    // stands in for the profile.
    EXPECT_EQ(page->shownMessage(), QStringLiteral("请选择一个虚拟身份，或点击下方添加新身份"));
}

TEST_F(VirtualHumanPageTest, cancellingOrTappingOutsideTheQuestionDeletesNothing)
{
    VirtualHumanPage* page = showPage();
    for (bool outside : {false, true}) {
        VirtualHumanDetailView* view = open(page, 3);
        ASSERT_TRUE(view);
        QSignalSpy finished(view, &VirtualHumanDetailView::deletionFinished);
        QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
        ModalPanel* panel = test::topPanel();
        ASSERT_TRUE(panel);
        auto* prompt = qobject_cast<DangerConfirmPrompt*>(panel->content());
        ASSERT_TRUE(prompt);
        QStringList texts;
        for (AppText* t : prompt->findChildren<AppText*>())
            texts << t->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("确认删除")));
        EXPECT_TRUE(texts.contains(QStringLiteral("确定要删除这个专属虚拟人吗？\n(注意：如果当前虚拟人被 AI 工作室使用，会连带从工作室中移除。\n此操作不可恢复)")));
        if (outside)
            QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        // deletionFinished also comes when the question is turned down, which gives a definite
        // moment at which to count the requests.
        ASSERT_TRUE(test::spinUntil([&] { return finished.size() == 1; }));
        EXPECT_EQ(requestCount(kDeletePath), 0u);
    }
}

TEST_F(VirtualHumanPageTest, confirmingSendsOnlyTheIdAndEveryFailureShowsItsTextAndKeepsTheList)
{
    VirtualHumanPage* page = showPage();
    for (const test::RefusedAnswer& row : test::refusedAnswers()) {
        SCOPED_TRACE(row.what);
        m_backend.route("POST", kDeletePath, [reply = row.reply](const backend::Call&) { return reply; });
        // Cleared for each answer, so the counts below cover this attempt: one deletion sent, and
        // no reload of the list.
        m_backend.clearRequests();
        VirtualHumanDetailView* view = open(page, 3);
        ASSERT_TRUE(view);
        const VirtualHumanList before = page->bloc()->state().virtualHumans;
        QSignalSpy finished(view, &VirtualHumanDetailView::deletionFinished);
        QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
        auto* prompt = qobject_cast<DangerConfirmPrompt*>(test::topPanel()->content());
        ASSERT_TRUE(prompt);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(test::spinUntil([&] { return finished.size() == 1; }));
        ASSERT_EQ(m_backend.requests(kDeletePath).size(), 1u);
        EXPECT_EQ(m_backend.requests(kDeletePath)[0].json(), (Json {{"id", "vh-own-1"}}));
        ASSERT_FALSE(shownToasts().empty());
        // A message in the row follows the prefix as it is, as in "Exception: 名称已存在"; a row
        // without one expects the page's own text, "Exception: 删除虚拟人失败".
        EXPECT_EQ(shownToasts().front().message, QStringLiteral("Exception: ") + row.message.value_or(QStringLiteral("删除虚拟人失败")));
        EXPECT_EQ(shownToasts().front().kind, ToastKind::error);
        EXPECT_EQ(requestCount(kListPath), 0u);
        EXPECT_EQ(page->bloc()->state().virtualHumans, before);
        EXPECT_EQ(page->bloc()->state().selectedIndex, 3);
    }
}

TEST_F(VirtualHumanPageTest, aDeletionReloadsTheListAndEndsOnTheCreateEntry)
{
    VirtualHumanPage* page = showPage();
    VirtualHumanDetailView* view = open(page, 3);
    ASSERT_TRUE(view);
    const std::size_t loads = requestCount(kListPath);
    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<DangerConfirmPrompt*>(test::topPanel()->content())->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(kListPath) > loads && !page->bloc()->state().isLoading; }));
    EXPECT_EQ(shownToasts().front().message, QStringLiteral("虚拟人删除成功"));
    // Index 3 no longer exists after the deletion: three personas are left, which with the two
    // entries make 5 cards.
    EXPECT_EQ(page->bloc()->state().selectedIndex, kCreateEntry);
    EXPECT_EQ(page->bloc()->state().virtualHumans.size(), 3u);
    EXPECT_EQ(page->grid()->cards().size(), 5u);

    // The back end refuses a built-in persona and an unknown id.
    for (const char* id : {"vh-sys-1", "no-such"}) {
        // Sent straight through a client with the demo user's token, since the page offers no
        // delete button for a built-in persona.
        const Result<ApiResponse> answer = test::awaitTask(
            tokenApiClient(demoToken()).post(QString::fromLatin1(kDeletePath), Json {{"id", id}}));
        EXPECT_FALSE(answer.ok()) << id;
    }
}

} // namespace
} // namespace ltt::virtual_humans

namespace ltt::virtual_humans {
namespace {

TEST_F(VirtualHumanPageTest, theRouteBuildsThePageWhichProvidesItsHolder)
{
    // Has to come before buildRoutePage(), which finds the page for the path through what is
    // installed here.
    installVirtualHumans();
    QWidget* built = host(buildRoutePage(QStringLiteral("/ai_virtual_human"), {}));
    auto* page = qobject_cast<VirtualHumanPage*>(built);
    ASSERT_TRUE(page);
    // Looked up from the grid, a widget of the page, to show that the page's own bloc can be
    // reached from there.
    EXPECT_EQ(findHolder<AIVirtualHumanBloc>(page->grid()), page->bloc());
    ASSERT_TRUE(test::spinUntil([&] { return !page->bloc()->state().isLoading; }));
    EXPECT_EQ(page->grid()->cards().size(), 6u);
    // The builder is kept outside the test, so it is emptied again and later tests do not find it
    // installed.
    routePages().virtualHumans = {};
}

} // namespace
} // namespace ltt::virtual_humans
