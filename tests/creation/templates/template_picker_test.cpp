// The template picker in a test host over the local back end, driven as a user would.

#include "template_picker_fixture.h"

#include "creation/templates/ui/template_editor.h"
#include "creation/templates/ui/template_picker_metrics.h"
#include "kit/toasts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "support/view_lifecycle.h"

#include <QScrollBar>

namespace ltt::templates::picker_test {
namespace {

using ltt::test::topPanel;
using TPM = TemplatePickerMetrics;

// Opens the template picker on the test window, works it through clicks and new parameters, and
// compares three things: the requests the local back end recorded, the state of the shared store,
// and the widgets on show. A picker event goes to the store, the store asks the back end, and its
// new state comes back as cards, messages or heights, so settle() or spinUntil() stands between an
// action and the checks that depend on a load or an animation. Recorded requests are cleared just
// before the step under test, which lets the checks compare exact counts and paths.
QStringList names(const QList<TemplateCard*>& cards)
{
    QStringList out;
    for (const TemplateCard* card : cards)
        out << card->tpl()->name;
    return out;
}

// One choice made under domain 1. A field left unset has to be missing from the query altogether,
// since the test compares whole query strings.
struct StartCase {
    std::optional<QString> sub;
    std::optional<QString> trackId;
    std::string systemQuery; // empty: no system request, the list is cleared
};

class PickerStart : public TemplatePickerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PickerStart, loadsTheOwnTemplatesAfreshThenClearsOrLoadsTheSystemOnes)
{
    const StartCase& c = GetParam();
    // A list from an earlier choice, which a domain alone must not keep.
    store->add(template_event::LoadSystemTemplates {QStringLiteral("1"), QStringLiteral("11"), std::nullopt});
    // The seeded list has to arrive before the picker opens, otherwise there would be nothing for
    // the picker to clear.
    settle();
    // Guards the domain-only case: with an empty list here, the later check for an empty list
    // would pass even if the picker cleared nothing.
    ASSERT_FALSE(store->state().systemTemplates.empty());
    // Drops the seeding request, which went to the same system path and would be counted as the
    // picker's own.
    m_backend.clearRequests();

    open(paramsFor(c.sub, c.trackId));
    // The two loads run side by side, so the back end may see them in either order.
    const auto own = m_backend.requests("/api/v1/user-article-templates");
    const auto system = m_backend.requests("/api/v1/system-article-templates");
    ASSERT_EQ(own.size(), 1u);
    // The order of the parameters counts too. For the case with track 111 the text becomes
    // domain_id=1&track_id=111&page=1&page_size=100.
    EXPECT_EQ(own[0].query, "domain_id=1" + std::string(c.sub ? "&sub_domain_id=" + c.sub->toStdString() : "")
                                + std::string(c.trackId ? "&track_id=" + c.trackId->toStdString() : "")
                                + "&page=1&page_size=100");
    // A domain without sub-domain or track is too wide for system templates: the picker asks for
    // none and the seeded list goes away.
    if (c.systemQuery.empty()) {
        EXPECT_TRUE(system.empty());
        EXPECT_TRUE(store->state().systemTemplates.empty());
    } else {
        ASSERT_EQ(system.size(), 1u);
        EXPECT_EQ(system[0].query, c.systemQuery);
        EXPECT_FALSE(store->state().systemTemplates.empty());
    }
}

// A sub-domain or a track is each enough to ask for system templates. Their page holds 20, while
// the own templates above are asked for by 100.
INSTANTIATE_TEST_SUITE_P(
    Selections, PickerStart,
    ::testing::Values(StartCase {std::nullopt, std::nullopt, ""},
                      StartCase {QStringLiteral("11"), std::nullopt, "domain_id=1&sub_domain_id=11&page=1&page_size=20"},
                      StartCase {std::nullopt, QStringLiteral("111"), "domain_id=1&track_id=111&page=1&page_size=20"}));

TEST_F(TemplatePickerTest, anotherTrackReloadsOnlyTheSystemListAnotherDomainBothAndTheSameParametersNothing)
{
    PickerHost& h = open();
    // Opening has already loaded both lists; those requests must not count towards the reloads
    // below.
    m_backend.clearRequests();

    h.picker->setParams(h.params());
    // Read right after setParams, without settling: a load started by equal parameters would still
    // have its flag up here.
    EXPECT_FALSE(store->state().isLoadingUser || store->state().isLoadingSystem);

    TemplatePickerParams tracked = h.params();
    tracked.track = track(QStringLiteral("111"));
    h.picker->setParams(tracked);
    // Has to come before settle(), because after it the flag would be down whether or not an own
    // load had run.
    EXPECT_FALSE(store->state().isLoadingUser);
    settle();
    EXPECT_EQ(paths(), std::vector<std::string>({"/api/v1/system-article-templates"}));
    EXPECT_EQ(names(h.picker->systemCards()), QStringList({"科技新品解读", "行业趋势观察", "AI 工具测评", "大模型应用案例"}));

    m_backend.clearRequests();
    TemplatePickerParams otherDomain = tracked;
    // Only the domain changes; the track set above stays in the parameters. The own list depends
    // on the domain, so both lists are due again.
    otherDomain.domainId = QStringLiteral("2");
    h.picker->setParams(otherDomain);
    settle();
    std::vector<std::string> both = paths();
    // The two loads run side by side and may be recorded in either order, so the paths are sorted
    // before they are compared.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, std::vector<std::string>({"/api/v1/system-article-templates", "/api/v1/user-article-templates"}));
}

// One state of the picker and the height in pixels its box must come to rest at.
struct HeightCase {
    bool expanded;
    bool selected;
    std::optional<QString> sub;
    int height;
};

class PickerHeight : public TemplatePickerTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PickerHeight, theBoxIsAsHighAsItsStateAsks)
{
    const HeightCase& c = GetParam();
    seedOwn(1);
    // The expansion is held in one shared object and not in the picker, so it has to be set before
    // the picker is built.
    creation::CreationSectionExpansion::instance().templatePickerExpanded = c.expanded;
    TemplatePickerParams params = paramsFor(c.sub);
    if (c.selected)
        params.selectedTemplate = sampleTemplateWithId(QStringLiteral("1001"));
    PickerHost& h = open(params);
    // Waits for the exact height, as the box may take some time to reach it; on a timeout the
    // message prints the height it had instead.
    ASSERT_TRUE(spinUntil([&] { return h.picker->box()->isVisible() && h.picker->box()->height() == c.height; }))
        << h.picker->box()->height();
    // The summary stands in for the hidden rows, so it needs both a collapsed box and a selection.
    // An expanded picker shows the selection on its cards.
    EXPECT_EQ(h.picker->summary()->isVisible(), !c.expanded && c.selected);
    EXPECT_EQ(h.picker->userRow()->isVisible(), c.expanded);
    EXPECT_EQ(h.picker->systemLabel()->isVisible(), c.expanded && c.sub.has_value());
    if (!c.expanded && c.selected) {
        EXPECT_EQ(h.picker->summary()->nameText()->text(), "选中的模版");
        EXPECT_EQ(h.picker->summary()->sectionText()->text(), "2 个章节");
    }
}

// Collapsed, the box grows from 66 to 160 when it has a selection to sum up. Expanded, it is 400
// with the own row alone and 660 in the case that shows the system list as well.
INSTANTIATE_TEST_SUITE_P(States, PickerHeight,
                         ::testing::Values(HeightCase {false, false, QStringLiteral("11"), 66},
                                           HeightCase {false, true, QStringLiteral("11"), 160},
                                           HeightCase {true, false, std::nullopt, 400},
                                           HeightCase {true, true, QStringLiteral("11"), 660}));

TEST_F(TemplatePickerTest, failedListsShowTheirMessagesInPlaceOfThePanel)
{
    // Both refusals are set before the picker opens, so its very first loads fail and there is no
    // earlier list to fall back on.
    backend::TemplateRoutes::refuse(m_backend, "user-article-templates", "我的模版加载失败");
    backend::TemplateRoutes::refuse(m_backend, "system-article-templates", "推荐模版加载失败");
    PickerHost& h = open();
    EXPECT_FALSE(h.picker->box()->isVisible());
    ASSERT_TRUE(h.picker->errorText()->isVisible());
    const AIArticleTemplateState& failed = store->state();
    // With two failures the own message comes first, joined to the system one by a dash.
    EXPECT_EQ(h.picker->errorText()->text(), *failed.errorMessageUser + " - " + *failed.errorMessageSystem);
    // Only the end is compared, because the store puts its own wording in front of the back end's
    // message.
    EXPECT_TRUE(failed.errorMessageUser->endsWith("我的模版加载失败"));
    EXPECT_TRUE(failed.errorMessageSystem->endsWith("推荐模版加载失败"));

    backend::TemplateRoutes::refuse(m_backend, "system-article-templates", "");
    h.picker->reloadUserTemplates();
    h.picker->reloadSystemTemplates();
    settle();
    // With the system list loaded again, the text shrinks to the own message, without a dash left
    // over. One remaining error is still enough to keep the box hidden.
    EXPECT_EQ(h.picker->errorText()->text(), *store->state().errorMessageUser);
    EXPECT_FALSE(store->state().hasErrorSystem);

    backend::TemplateRoutes::refuse(m_backend, "user-article-templates", "");
    h.picker->reloadUserTemplates();
    settle();
    EXPECT_TRUE(h.picker->box()->isVisible());
    EXPECT_FALSE(h.picker->errorText()->isVisible());
    // The views take turns: the window never had to hold two of them.
    EXPECT_EQ(m_window->height(), 700);
}

TEST_F(TemplatePickerTest, withoutOwnTemplatesTheOwnRowIsTheNewTemplateCardAloneElseItComesLast)
{
    PickerHost& empty = open();
    // Nothing was seeded, so the single item is the card for a new template. It counts among the
    // row's items but not among userCards().
    ASSERT_EQ(empty.picker->userRow()->items().size(), 1);
    EXPECT_TRUE(empty.picker->newTemplateCard());
    EXPECT_TRUE(empty.picker->userCards().isEmpty());
    EXPECT_FALSE(empty.picker->userRow()->canScrollForward());

    seedOwn(2);
    empty.picker->reloadUserTemplates();
    settle();
    EXPECT_EQ(names(empty.picker->userCards()), QStringList({"我的模版1", "我的模版2"}));
    // Two own cards and the card for a new template make three items.
    EXPECT_EQ(empty.picker->userRow()->items().size(), 3);
    EXPECT_TRUE(empty.picker->newTemplateCard());
}

TEST_F(TemplatePickerTest, onlyOwnCardsOfferEditingAndShowHowOftenTheyWereUsed)
{
    seedOwn(2, 1);
    PickerHost& h = open();
    const QList<TemplateCard*> own = h.picker->userCards();
    ASSERT_EQ(own.size(), 2);
    ASSERT_TRUE(own[0]->editButton());
    EXPECT_EQ(own[0]->editButton()->tooltipText(), "编辑模版");
    // A template without a count to show gets no label at all, so the test looks for a null
    // pointer and not for an empty text.
    EXPECT_EQ(own[0]->countLabel(), nullptr);
    ASSERT_TRUE(own[1]->countLabel());
    EXPECT_EQ(own[1]->countLabel()->text(), "3 次生成");
    EXPECT_EQ(own[1]->sectionText()->text(), "2 个章节");

    click(own[0]->editButton());
    auto* editor = topPanel() ? topPanel()->findChild<TemplateEditor*>() : nullptr;
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleText(), "编辑模版");
    // The editor must receive the very template of the clicked card, along with the sub-domain the
    // picker was opened for.
    EXPECT_EQ(editor->controller()->inputs().tpl, own[0]->tpl());
    EXPECT_EQ(editor->controller()->inputs().subDomainId, QStringLiteral("11"));
    // Closes the editor before the test goes on with the picker underneath.
    topPanel()->close();

    const QList<TemplateCard*> system = h.picker->systemCards();
    ASSERT_FALSE(system.isEmpty());
    // System templates can be looked at but not edited: the detail button takes the place of the
    // edit button.
    for (const TemplateCard* card : system) {
        EXPECT_EQ(card->editButton(), nullptr);
        EXPECT_EQ(card->countLabel(), nullptr);
        EXPECT_EQ(card->detailButton()->tooltipText(), "模版详情");
    }
}

TEST_F(TemplatePickerTest, theSelectedCardOffersDeselectionAndTheCardAndBothButtonsReportTheirTemplate)
{
    PickerHost& h = open();
    // Keeps the template and not the card: after each click the cards are fetched from the picker
    // again, so no check relies on an old card pointer surviving the change.
    const ArticleTemplatePtr first = h.picker->systemCards()[0]->tpl();
    EXPECT_EQ(h.picker->systemCards()[0]->selectText(), "选择");

    click(h.picker->systemCards()[0]->selectButton());
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0], first);
    TemplateCard* chosen = h.picker->systemCards()[0];
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(chosen->selectText(), "取消选择");
    EXPECT_FALSE(h.picker->systemCards()[1]->isSelected());

    click(chosen->selectButton());
    ASSERT_EQ(h.calls.size(), 2u);
    // Deselecting reports the same template again, not null. The receiver has to tell the two
    // apart by the selection it holds.
    EXPECT_EQ(h.calls[1], first);
    EXPECT_EQ(h.picker->systemCards()[0]->selectText(), "选择");

    // A click on the card away from its buttons.
    TemplateCard* card = h.picker->systemCards()[1];
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 110));
    QApplication::processEvents();
    ASSERT_EQ(h.calls.size(), 3u);
    EXPECT_EQ(h.calls[2], card->tpl());
    EXPECT_TRUE(h.picker->systemCards()[1]->isSelected());
}

TEST_F(TemplatePickerTest, collapsingOnePickerShowsTheNextOneCollapsed)
{
    PickerHost& first = open();
    EXPECT_TRUE(first.picker->isExpanded());
    click(first.picker->toggleButton());
    EXPECT_FALSE(first.picker->isExpanded());
    EXPECT_FALSE(first.picker->userRow()->isVisible());

    TemplatePickerParams chosen = paramsFor(QStringLiteral("11"));
    chosen.selectedTemplate = sampleTemplateWithId(QStringLiteral("7"));
    // The second picker is built while the first one still exists, and takes over the collapsed
    // state through the shared expansion. It has a selection, so it rests at the height with the
    // summary.
    PickerHost& second = open(chosen);
    EXPECT_FALSE(second.picker->isExpanded());
    EXPECT_TRUE(spinUntil([&] { return second.picker->box()->height() == TPM::kCollapsedSelectedHeight; }));
    // The summary's change button is a second way to expand, besides the toggle.
    click(second.picker->summary()->changeButton());
    EXPECT_TRUE(second.picker->isExpanded());
    EXPECT_TRUE(second.picker->userRow()->isVisible());
}

TEST_F(TemplatePickerTest, theArrowsStepOneCardWithinTheRowsRange)
{
    seedOwn(6);
    PickerHost& h = open();
    TemplateCardRow* row = h.picker->userRow();
    QScrollBar* bar = row->scrollBar();
    // The range is known only after layout. More than two steps of it leave room for one full step
    // forward that ends short of the maximum.
    ASSERT_TRUE(spinUntil([&] { return bar->maximum() > 2 * TPM::kScrollStep; }));
    // Six own cards and the card for a new template take 7 × 296 = 2072 px. A row 900 px wide, for
    // example, could then scroll by 1172.
    EXPECT_EQ(bar->maximum(), 7 * TPM::kScrollStep - row->width());
    EXPECT_FALSE(row->backArrow()->isVisible());

    click(row->forwardArrow());
    ASSERT_TRUE(spinUntil([&] { return bar->value() == 296; }));
    EXPECT_TRUE(row->backArrow()->isVisible());

    // Only 100 px are left, less than a step of 296, so the arrow has to stop at the maximum and
    // then disappear.
    bar->setValue(bar->maximum() - 100);
    click(row->forwardArrow());
    ASSERT_TRUE(spinUntil([&] { return bar->value() == bar->maximum(); }));
    EXPECT_FALSE(row->forwardArrow()->isVisible());

    // The same at the other end: a full step back from 100 would lead to -196, and the row has to
    // stop at 0.
    bar->setValue(100);
    click(row->backArrow());
    ASSERT_TRUE(spinUntil([&] { return bar->value() == 0; }));
    EXPECT_FALSE(row->backArrow()->isVisible());
    EXPECT_TRUE(row->forwardArrow()->isVisible());
}

// The flags of a row used to be worked out only when it scrolled and once after the first
// frame, so a row that became wider than its room later (cards arriving, a narrower window)
// stayed without its forward arrow until the user scrolled it by other means.
TEST_F(TemplatePickerTest, aRowWhoseRangeChangesWithoutAScrollShowsOrHidesItsForwardArrow)
{
    seedOwn(6);
    // Keeps the own list waiting, so that the row is first laid out without cards and its range
    // grows afterwards without a scroll.
    holdUserList();
    // The host is put together here step by step, which lets the test look at the picker while its
    // own load is still pending.
    hosts.push_back(std::make_unique<PickerHost>(paramsFor(), store, points));
    TemplatePickerDialog* picker = host(hosts.back()->picker);
    ASSERT_TRUE(spinUntil([&] { return picker->progressView()->isVisible() && picker->progressView()->height() > 0; }));
    EXPECT_TRUE(picker->userCards().isEmpty());

    release = true;
    TemplateCardRow* row = picker->userRow();
    ASSERT_TRUE(spinUntil([&] { return row->forwardArrow()->isVisible(); }));
    // Proves that the arrow appeared because the range changed, not because something scrolled the
    // row.
    EXPECT_EQ(row->scrollBar()->value(), 0);

    // Room for all seven items: 7 × 296 px and the margins around the row.
    m_window->resize(2200, 700);
    ASSERT_TRUE(spinUntil([&] { return !row->canScrollForward(); }));
    EXPECT_FALSE(row->forwardArrow()->isVisible());
    m_window->resize(1000, 700);
    ASSERT_TRUE(spinUntil([&] { return row->forwardArrow()->isVisible(); }));
    // The row still stands at its start after both resizes, so only the forward arrow may come
    // back.
    EXPECT_FALSE(row->backArrow()->isVisible());
}

TEST_F(TemplatePickerTest, aClosedPickerLeavesNoConnectionTimerOrAnimationBehind)
{
    seedOwn(6);
    ltt::test::OpenAndClose run;
    run.make = [&] {
        auto* picker = new TemplatePickerDialog(paramsFor(QStringLiteral("11")), store, points, m_window.get());
        m_window->layout()->addWidget(picker);
        return picker;
    };
    // The store and the points outlive the picker, so a connection it failed to drop would remain
    // on them.
    run.watched = {store.get(), points.get()};
    // Closed in the middle of an arrow's scroll.
    run.opened = [&](QWidget* view) {
        auto* picker = static_cast<TemplatePickerDialog*>(view);
        // Not ready until both loads have ended and the row has somewhere to scroll; an earlier
        // step would start no animation to close in the middle of.
        if (store->state().isLoadingUser || store->state().isLoadingSystem || !picker->userRow()->canScrollForward())
            return false;
        picker->userRow()->scrollTemplateRow(true);
        return true;
    };
    EXPECT_EQ(ltt::test::leftoversOf(run), QStringList());
}

// The parameter tells whether the picker is still visible when the delayed reload comes due.
class PickerSave : public TemplatePickerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PickerSave, savingSendsTheTemplateClosesTheEditorAndReloadsAfter100msOnlyWhileShown)
{
    const bool shown = GetParam();
    PickerHost& h = open();
    click(h.picker->newTemplateCard());
    // A guarded pointer, because closing may delete the panel; the wait below accepts a deleted
    // panel as well as a closed one.
    QPointer<ModalPanel> panel = topPanel();
    ASSERT_TRUE(panel);
    auto* editor = panel->findChild<TemplateEditor*>();
    ASSERT_TRUE(editor);
    editor->controller()->nameField()->setText(QStringLiteral("新的周报"));
    editor->controller()->descriptionField()->setText(QStringLiteral("每周一篇"));
    m_backend.clearRequests();
    click(editor->saveButton());
    // The editor goes once the store has the template.
    ASSERT_TRUE(spinUntil([&] { return panel.isNull() || panel->isClosed(); }));
    // The reload has been asked for with a delay of 100 ms but is held back until runDelayed(), so
    // the test need not race a real timer.
    ASSERT_EQ(delays, std::vector<int>({100}));
    settle();
    ASSERT_EQ(paths(), std::vector<std::string>({"/api/v1/create-article-templates"}));
    EXPECT_EQ(m_backend.requests()[0].json()["name"], "新的周报");
    // The new card is there before any reload: it comes from the store's handling of the save, not
    // from a fresh list.
    EXPECT_EQ(names(h.picker->userCards()), QStringList({"新的周报"}));

    if (!shown)
        h.picker->hide();
    runDelayed();
    settle();
    // Shown, the create request is followed by one list request. Hidden, the create request stays
    // alone, as the reload is skipped when its time comes.
    EXPECT_EQ(paths().size(), shown ? 2u : 1u);
    if (shown)
        EXPECT_EQ(paths().back(), "/api/v1/user-article-templates");
}

INSTANTIATE_TEST_SUITE_P(Shown, PickerSave, ::testing::Bool());

// The editor used to close as the save went out: a refused save lost the whole template.
TEST_F(TemplatePickerTest, aRefusedSaveKeepsTheEditorOpenWithTheTypedTemplateAndSaysWhy)
{
    PickerHost& h = open();
    click(h.picker->newTemplateCard());
    QPointer<ModalPanel> panel = topPanel();
    ASSERT_TRUE(panel);
    auto* editor = panel->findChild<TemplateEditor*>();
    ASSERT_TRUE(editor);
    editor->controller()->nameField()->setText(QStringLiteral("新的周报"));
    editor->controller()->descriptionField()->setText(QStringLiteral("每周一篇"));
    backend::TemplateRoutes::refuse(m_backend, "create-article-templates", "名称已存在");
    m_backend.clearRequests();
    click(editor->saveButton());
    // Both conditions are needed: the loading flag is also down before the save starts, so the
    // recorded request shows that it went out.
    ASSERT_TRUE(spinUntil([&] { return paths().size() == 1 && !store->state().isLoadingUser; }));
    ASSERT_TRUE(spinUntil([&] {
        for (const ShownToast& toast : shownToasts())
            if (toast.kind == ToastKind::error && toast.message == QStringLiteral("保存模版失败"))
                return true;
        return false;
    }));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isClosed());
    EXPECT_EQ(editor->controller()->nameField()->text(), QStringLiteral("新的周报"));
    EXPECT_EQ(editor->controller()->descriptionField()->text(), QStringLiteral("每周一篇"));
    // A refused save must not plan a reload either.
    EXPECT_TRUE(delays.empty());

    backend::TemplateRoutes::refuse(m_backend, "create-article-templates", "");
    click(editor->saveButton());
    ASSERT_TRUE(spinUntil([&] { return panel.isNull() || panel->isClosed(); }));
    // The record was not cleared between the attempts, so it holds the refused and the accepted
    // save. Only the second one planned a reload, hence the single delay.
    EXPECT_EQ(paths(), std::vector<std::string>({"/api/v1/create-article-templates", "/api/v1/create-article-templates"}));
    EXPECT_EQ(delays, std::vector<int>({100}));
    settle();
    EXPECT_EQ(names(h.picker->userCards()), QStringList({"新的周报"}));
}

} // namespace
} // namespace ltt::templates::picker_test
