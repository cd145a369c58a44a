// The option lists of the publish forms: the searchable list and its lookup fields, the
// collection selector and the select field, driven through their boxes and floating lists.

#include "control_test_support.h"

#include "core/translator.h"
#include "kit/text_fields.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/select_field.h"

#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::HostWindow;
using test::PendingCalls;

// Id and data both derive from the label: "春日活动" gets the id "春日活动-id" and the data {"name":
// "春日活动"}. Equal labels therefore give equal items, which lets a test compare a picked selection
// with a freshly built list.
DropdownItems items(std::initializer_list<const char*> labels)
{
    DropdownItems made;
    for (const char* label : labels)
        made.push_back({QString::fromUtf8(label) + QStringLiteral("-id"), QString::fromUtf8(label),
                        Json {{"name", label}}});
    return made;
}

// The ids run from `from` to `from + count - 1`, so numbered(9, 5) holds 9 to 13 and shares 9 and
// 10 with numbered(1, 10). The paging tests need such overlaps to tell known ids from new ones.
DropdownItems numbered(int from, int count)
{
    DropdownItems made;
    for (int i = from; i < from + count; ++i)
        made.push_back({QString::number(i), QStringLiteral("合集 %1").arg(i), Json {{"id", i}}});
    return made;
}

// Reads the labels from the list's content, not from what is painted, and in row order, so a
// comparison also checks the order.
QStringList rowLabels(const FloatingOptionList* list)
{
    QStringList labels;
    for (const FloatingOptionRow& row : list->content().rows)
        labels << row.label;
    return labels;
}

// `index` counts the rows now in the list, not the items loaded: once "1" is typed in the
// collection test, index 1 is collection 10. The click goes to the viewport, because rowRect() is
// taken in its coordinates.
void clickRow(FloatingOptionList* list, int index)
{
    OptionRowsView* rows = list->rowsView();
    test::clickAt(rows->viewport(), rows->rowRect(index).center());
}

// No search answers by itself here. A test answers each recorded call by its index, so it can look
// at the field while it is loading, or let answers arrive out of order.
struct OptionListFixture : testing::Test {
    HostWindow window;
    PendingCalls<DropdownLookup, QString> search;
    // One entry for each call of onSelected: the data of the picked item and the whole selection
    // after the pick.
    std::vector<std::pair<Json, DropdownItems>> picked;
    int cleared = 0;

    SearchableOptionList* make(DropdownItems initial = {})
    {
        SearchableOptionListSettings settings;
        settings.initialSelection = std::move(initial);
        settings.label = QStringLiteral("活动");
        settings.hint = QStringLiteral("请选择活动");
        settings.search = search.function();
        settings.onSelected = [this](const Json& data, const DropdownItems& selection) { picked.emplace_back(data, selection); };
        settings.onClear = [this] { ++cleared; };
        return window.host(new SearchableOptionList(std::move(settings)));
    }
    // The text that the field handed to its search in that call, with calls counted from 0.
    QString query(int call) const { return std::get<0>(search.call(call).arguments); }
};

TEST_F(OptionListFixture, focusSearchesTheEmptyTextShowsTheSpinnerAndThenListsTheAnswer)
{
    SearchableOptionList* list = make();
    list->edit()->setFocus();
    // The search has been asked but not answered, so the checks up to the answer see the loading
    // state. The list must already float by then, without waiting for rows.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1 && list->floatingList(); }));
    EXPECT_EQ(query(0), QString());
    EXPECT_TRUE(list->floatingList()->showsSpinner());
    // mapTo() turns a point of the box into window coordinates, so the list's position must be in
    // those too: 44 below the top of the box, at its left edge.
    EXPECT_EQ(list->floatingList()->pos(), list->box()->mapTo(&window, QPoint(0, 44)));
    EXPECT_EQ(list->floatingList()->width(), list->box()->width());
    search.answer(0, items({"春日活动", "夏日活动"}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(rowLabels(list->floatingList()), (QStringList {"春日活动", "夏日活动"}));
    EXPECT_FALSE(list->floatingList()->showsSpinner());
}

TEST_F(OptionListFixture, everyEditSearchesAndTheLastAnswerToArriveDecidesTheRows)
{
    SearchableOptionList* list = make();
    list->edit()->setFocus();
    QTest::keyClicks(list->edit(), QStringLiteral("ab"));
    // Three calls: number 0 is the empty text searched on focus, 1 is "a" and 2 is "ab". The
    // indexes below rely on this order.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 3; }));
    EXPECT_EQ(query(1), QStringLiteral("a"));
    EXPECT_EQ(query(2), QStringLiteral("ab"));
    // The newest search is answered first and the older one after it. The older answer still
    // replaces the rows, going from one row to two; call 0 stays unanswered throughout.
    search.answer(2, items({"AB 新"}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->results().size() == 1; }));
    search.answer(1, items({"a 旧", "Ab 旧"}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->results().size() == 2; }));
    EXPECT_EQ(rowLabels(list->floatingList()), (QStringList {"a 旧", "Ab 旧"}));
    // A row matches when its label holds the typed text in any letter case.
    EXPECT_FALSE(list->floatingList()->content().rows[0].matches);
    // The field still holds "ab", although these rows answer the search for "a". "Ab 旧" contains
    // it once letter case is ignored, "a 旧" does not.
    EXPECT_TRUE(list->floatingList()->content().rows[1].matches);
}

TEST_F(OptionListFixture, aFailingSearchShowsNoResult)
{
    SearchableOptionList* list = make();
    list->edit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1; }));
    // An answer of nullopt stands for a failed search. It must end the loading as a real answer
    // does, and the list stays open to show its empty text.
    search.answer(0, std::nullopt);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->isLoading(); }));
    EXPECT_TRUE(list->floatingList()->showsEmptyText());
}

TEST_F(OptionListFixture, aPickShowsTheLabelClosesTheListAndClearingDoesNotSearch)
{
    SearchableOptionList* list = make();
    list->edit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1; }));
    // With nothing selected there is nothing to clear, so the button is hidden until the pick
    // below.
    EXPECT_TRUE(list->box()->clearButton()->isHidden());
    search.answer(0, items({"春日活动", "夏日活动"}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->isLoading(); }));
    clickRow(list->floatingList(), 1);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].first, (Json {{"name", "夏日活动"}}));
    EXPECT_EQ(picked[0].second, items({"夏日活动"}));
    EXPECT_EQ(list->box()->text(), QStringLiteral("夏日活动"));
    // A pick also takes the focus from the field, so the list goes away and a later focus can open
    // it anew.
    EXPECT_FALSE(list->floatingList());
    EXPECT_FALSE(list->edit()->hasFocus());
    EXPECT_FALSE(list->box()->clearButton()->isHidden());

    // Clearing changes the box from the label to the empty text, yet this must not count as an
    // edit: the two earlier results stay and the search count remains 1.
    test::click(list->box()->clearButton());
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(list->selection().empty());
    EXPECT_EQ(list->box()->text(), QString());
    EXPECT_EQ(list->results().size(), 2u);
    EXPECT_EQ(search.count(), 1);
}

// A press moves the focus to what takes it on click: the field must keep it, or the list closes
// before the release and the click picks nothing.
TEST_F(OptionListFixture, pressingARowKeepsTheFieldFocusedAndTheListOpenUntilTheReleasePicksIt)
{
    SearchableOptionList* list = make();
    list->edit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1; }));
    search.answer(0, items({"春日活动", "夏日活动"}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->isLoading(); }));
    OptionRowsView* rows = list->floatingList()->rowsView();
    const QPoint at = rows->rowRect(0).center();
    QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, at);
    // Lets the effects of the press, such as a focus change or a deferred close, take place before
    // the release. Without it the checks below could pass while the list was still about to close.
    QApplication::processEvents();
    EXPECT_TRUE(list->edit()->hasFocus());
    ASSERT_TRUE(list->floatingList());
    EXPECT_TRUE(list->floatingList()->isVisible());
    // Press and release are sent separately but at the same point, computed before the press, so
    // both fall on row 0.
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].second, items({"春日活动"}));
}

TEST_F(OptionListFixture, anInitialSelectionIsShownWithoutSearchingAndRefocusSearchesItsLabel)
{
    SearchableOptionList* list = make(items({"夏日活动"}));
    EXPECT_EQ(list->box()->text(), QStringLiteral("夏日活动"));
    EXPECT_EQ(search.count(), 0);
    list->edit()->setFocus();
    // On refocus the text already in the box is searched, not the empty text that a field without
    // a selection starts with.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1; }));
    EXPECT_EQ(query(0), QStringLiteral("夏日活动"));
    search.answer(0, items({"春日活动", "夏日活动"}));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->isLoading(); }));
    // These rows arrive after the initial selection was set, so the mark must be worked out for
    // each answer. Here the selected item stands second.
    EXPECT_TRUE(list->floatingList()->content().rows[1].selected);
    EXPECT_FALSE(list->floatingList()->content().rows[0].selected);
}

TEST(LookupFieldTest, theFieldsShowTheirOwnTextsUnlessOthersAreGiven)
{
    // Empty settings make both fields fall back to their own translated texts, while `question`
    // overrides label and hint of the same field type.
    PublishLookupField event(LookupFieldSettings {});
    PublishLocationField location(LocationFieldSettings {});
    LookupFieldSettings question;
    question.label = QStringLiteral("问题");
    question.hint = QStringLiteral("搜索问题");
    PublishLookupField zhihu(question);
    // The cast is unchecked, so captionWidget() must really be an AppText; a caption of another
    // type would make this undefined behaviour.
    EXPECT_EQ(static_cast<AppText*>(event.captionWidget())->text(), translate("platform.publish.general.event"));
    EXPECT_EQ(event.hint(), translate("platform.publish.general.eventSelect"));
    EXPECT_EQ(static_cast<AppText*>(location.captionWidget())->text(), translate("platform.publish.general.location"));
    EXPECT_EQ(location.hint(), translate("platform.publish.general.locationSelect"));
    EXPECT_EQ(static_cast<AppText*>(zhihu.captionWidget())->text(), QStringLiteral("问题"));
    EXPECT_EQ(zhihu.hint(), QStringLiteral("搜索问题"));
    // The checks above compare with translate() itself, so they would hold even if it merely gave
    // the key back. This one shows that the event text is really translated.
    EXPECT_NE(translate("platform.publish.general.event"), QStringLiteral("platform.publish.general.event"));
}

// The three loaders are recorded apart, so a test can count and answer the first page, a refresh
// and a next page separately. Of a change only the data is kept.
struct CollectionFixture : testing::Test {
    HostWindow window;
    PendingCalls<DropdownLookup> first, refresh, next;
    std::vector<Json> changed;

    CollectionSelector* make()
    {
        CollectionSelectorSettings settings;
        settings.loadFirstPage = first.function();
        settings.refresh = refresh.function();
        settings.loadNextPage = next.function();
        settings.onChanged = [this](const Json& data, const DropdownItems&) { changed.push_back(data); };
        return window.host(new CollectionSelector(std::move(settings)));
    }
    // Brings a selector to the state most paging checks start from: first page answered, field
    // focused, list open. The first page is asked for without any focus, which is why call 0 can
    // be answered right after make().
    CollectionSelector* opened(DropdownItems firstPage)
    {
        CollectionSelector* selector = make();
        // ASSERT_ macros work only in functions returning void. This helper returns a pointer, so
        // it uses EXPECT_ and goes on after a failed check.
        EXPECT_FALSE(selector->progress()->isHidden());
        first.answer(0, std::move(firstPage));
        EXPECT_TRUE(ltt::test::spinUntil([&] { return selector->state().initialized; }));
        selector->edit()->setFocus();
        EXPECT_TRUE(ltt::test::spinUntil([&] { return selector->floatingList() != nullptr; }));
        return selector;
    }
    // Reaching the end of the rows is what asks for the next page. A QScrollBar signals only a
    // changed value, so the bar must have room to move.
    static void scrollToEnd(CollectionSelector* selector)
    {
        QScrollBar* bar = selector->floatingList()->rowsView()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
};

TEST_F(CollectionFixture, aFirstPageOfNineOffersNoMoreAndScrollingLoadsNothing)
{
    // Nine rows are one short of the ten with which the next test offers more. The list then has
    // no footer and no refresh button, and no next page is asked for.
    CollectionSelector* selector = opened(numbered(1, 9));
    EXPECT_FALSE(selector->offersMore());
    EXPECT_EQ(selector->floatingList()->content().footer, FloatingListFooter::none);
    EXPECT_TRUE(selector->floatingList()->refreshButton()->isHidden());
    scrollToEnd(selector);
    EXPECT_EQ(next.count(), 0);
}

TEST_F(CollectionFixture, aFullPageOffersMoreAndAPageOfKnownIdsEndsPagingWithoutRows)
{
    CollectionSelector* selector = opened(numbered(1, 10));
    EXPECT_TRUE(selector->offersMore());
    EXPECT_EQ(selector->floatingList()->content().footer, FloatingListFooter::loadMore);
    EXPECT_FALSE(selector->floatingList()->refreshButton()->isHidden());
    scrollToEnd(selector);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return next.count() == 1; }));
    // The footer changes as soon as the page is asked for, before any answer, and the running load
    // blocks a second request.
    EXPECT_EQ(selector->floatingList()->content().footer, FloatingListFooter::loadingMore);
    scrollToEnd(selector); // while a page loads, no second one is asked for
    EXPECT_EQ(next.count(), 1);
    // Ten rows would count as a full page, but all their ids are known. Nothing is appended, the
    // total stays 10, and paging ends; otherwise the same page could be asked for again and again.
    next.answer(0, numbered(1, 10));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !selector->state().loadingMore; }));
    EXPECT_FALSE(selector->state().hasMore);
    EXPECT_EQ(selector->state().allItems.size(), 10u);
    EXPECT_EQ(selector->floatingList()->content().footer, FloatingListFooter::none);
}

TEST_F(CollectionFixture, aNextPageAppendsNewIdsAndAShortPageEndsPaging)
{
    CollectionSelector* selector = opened(numbered(1, 10));
    scrollToEnd(selector);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return next.count() == 1; }));
    next.answer(0, numbered(9, 5)); // 9 and 10 are known
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !selector->state().loadingMore; }));
    // Ten loaded plus the new ids 11, 12 and 13 make 13; the known 9 and 10 are skipped. The page
    // had five rows, short of ten, so paging ends although it brought new ids.
    EXPECT_EQ(selector->state().allItems.size(), 13u);
    EXPECT_EQ(selector->state().allItems.back().id, QStringLiteral("13"));
    EXPECT_FALSE(selector->state().hasMore);
}

TEST_F(CollectionFixture, typingFiltersLocallyAndAShortFilteredListHidesLoadMoreAndRefresh)
{
    CollectionSelector* selector = opened(numbered(1, 12));
    QTest::keyClicks(selector->edit(), QStringLiteral("1"));
    EXPECT_EQ(selector->state().filteredItems.size(), 4u); // 1, 10, 11, 12
    // Twelve collections are loaded, but the offer goes by what the filter leaves: with four rows
    // neither loading more nor refreshing is shown.
    EXPECT_FALSE(selector->offersMore());
    EXPECT_TRUE(selector->floatingList()->refreshButton()->isHidden());
    // The single call is the first page loaded in opened(). Filtering works on the loaded items
    // and asks none of the three loaders.
    EXPECT_EQ(first.count() + refresh.count() + next.count(), 1);
    clickRow(selector->floatingList(), 1);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (Json {{"id", 10}}));
    EXPECT_EQ(selector->box()->text(), QStringLiteral("合集 10"));
    // The pick writes "合集 10" into the box, but the search text keeps the typed "1": a label set
    // by a pick is not taken for typing.
    EXPECT_EQ(selector->state().searchText, QStringLiteral("1"));
}

TEST_F(CollectionFixture, aRefreshWhileOneRunsDoesNothingAndItsAnswerReplacesTheRows)
{
    CollectionSelector* selector = opened(numbered(1, 10));
    // The click starts a refresh that stays unanswered, so the direct call after it meets a
    // running one and must be dropped.
    test::click(selector->floatingList()->refreshButton());
    selector->refreshCollections();
    EXPECT_EQ(refresh.count(), 1);
    // The answer holds the ids 20 to 28. With 20 in front, the old rows 1 to 10 were replaced and
    // not appended to; nine rows are also a short page, so nothing more is offered.
    refresh.answer(0, numbered(20, 9));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !selector->state().loading; }));
    EXPECT_EQ(selector->state().allItems.front().id, QStringLiteral("20"));
    EXPECT_FALSE(selector->state().hasMore);
}

// Three levels deep along "tech", "ai", "llm". Leaves come in two forms, no child list (nullopt)
// and an empty one ("phone"), and values are of two JSON types, strings and the number 7, so tests
// can cover each.
SelectOptions categoryTree()
{
    return {SelectOption {Json("tech"), QStringLiteral("科技"),
                          SelectOptions {{Json("ai"), QStringLiteral("Artificial Intelligence"),
                                          SelectOptions {{Json("llm"), QStringLiteral("大模型"), std::nullopt}}},
                                         {Json("phone"), QStringLiteral("手机"), SelectOptions {}}}},
            SelectOption {Json(7), QStringLiteral("生活"), std::nullopt}};
}

struct SelectFixture : testing::Test {
    HostWindow window;
    // Choices and clears share one log, so their order can be checked. A clear is stored as the
    // text "cleared" with its level.
    std::vector<std::pair<QString, int>> events;

    SelectField* make(SelectChoices restored) { return start(std::move(restored)); }

    // `none`: the earlier choice could not be read.
    SelectField* start(std::optional<SelectChoices> restored)
    {
        SelectFieldSettings settings;
        settings.label = QStringLiteral("分类");
        settings.width = 700;
        settings.loadOptions = []() -> QCoro::Task<std::optional<SelectOptions>> { co_return categoryTree(); };
        // The captures of a lambda coroutine live in the lambda object, not in the coroutine's
        // frame. The stored function must therefore outlive the task that reads `restored`.
        settings.loadInitialSelection = [restored]() -> QCoro::Task<std::optional<SelectChoices>> { co_return restored; };
        settings.onChanged = [this](const SelectOption& option, int level) { events.emplace_back(option.label, level); };
        settings.onCleared = [this](int level) { events.emplace_back(QStringLiteral("cleared"), level); };
        auto* field = window.host(new SelectField(std::move(settings)));
        // The boxes appear once the loaded options and the earlier choice have been taken in.
        // Waiting here lets each test use levelBox(0) at once.
        EXPECT_TRUE(ltt::test::spinUntil([field] { return field->isStarted(); }));
        return field;
    }
};

TEST_F(SelectFixture, aRestoredTwoLevelPathOpensBothBoxesAndReportsLevelZeroThenOne)
{
    // The restored choices carry only level and value, with empty labels. The labels in the events
    // and boxes must therefore come from the loaded tree.
    SelectField* field = make({{0, {Json("tech"), {}, std::nullopt}}, {1, {Json("ai"), {}, std::nullopt}}});
    EXPECT_EQ(events, (std::vector<std::pair<QString, int>> {{"科技", 0}, {"Artificial Intelligence", 1}}));
    EXPECT_EQ(field->deepest(), 3);
    // Two levels are restored and "ai" has children, so a third, empty box is open for the next
    // choice. Its hint names the option chosen above it; level 0 has none above and shows the
    // plain hint.
    EXPECT_EQ(field->shownLevels(), 3);
    EXPECT_EQ(field->levelBox(0)->box()->text(), QStringLiteral("科技"));
    EXPECT_EQ(field->levelBox(1)->box()->text(), QStringLiteral("Artificial Intelligence"));
    EXPECT_EQ(field->levelBox(2)->hint(), QStringLiteral("请选择Artificial Intelligence"));
    EXPECT_EQ(field->levelBox(0)->hint(), QStringLiteral("请选择"));
}

TEST_F(SelectFixture, clearingLevelOneKeepsLevelZeroAndChoosingAtZeroDropsDeeperBoxesSilently)
{
    SelectField* field = make({{0, {Json("tech"), {}, std::nullopt}}, {1, {Json("ai"), {}, std::nullopt}}});
    // Restoring has already logged two events; dropping them leaves only what the click causes.
    events.clear();
    test::click(field->levelBox(1)->box()->clearButton());
    // Level 2 depended on the cleared choice, so its box goes, while the now empty box of level 1
    // stays: three shown levels become two.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->shownLevels() == 2; }));
    EXPECT_EQ(events, (std::vector<std::pair<QString, int>> {{"cleared", 1}}));
    EXPECT_EQ(field->levelBox(0)->box()->text(), QStringLiteral("科技"));
    EXPECT_TRUE(field->levelBox(1)->box()->text().isEmpty());

    events.clear();
    // The id is text, but the data keeps the value as the number 7, the type it has in the tree.
    // "生活" has no children, so one box remains, and the box dropped at level 1 logs no "cleared".
    field->levelBox(0)->pickOption({QStringLiteral("7"), QStringLiteral("生活"), Json {{"value", 7}}});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->shownLevels() == 1; }));
    EXPECT_EQ(events, (std::vector<std::pair<QString, int>> {{"生活", 0}}));
}

TEST_F(SelectFixture, anUnknownRestoredValueIsDroppedAndAnEmptyChildListIsALeaf)
{
    // "gone" is not in the tree, so it is neither reported nor shown, and the field begins with
    // one box as if nothing had been restored.
    SelectField* field = make({{0, {Json("gone"), {}, std::nullopt}}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(field->shownLevels(), 1);
    field->levelBox(0)->pickOption({QStringLiteral("tech"), QStringLiteral("科技"), Json {{"value", "tech"}}});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->shownLevels() == 2; }));
    field->levelBox(1)->pickOption({QStringLiteral("phone"), QStringLiteral("手机"), Json {{"value", "phone"}}});
    // "phone" sits at level 1 and its child list is empty, so the pick leads no deeper.
    EXPECT_EQ(field->depth(), 1);
}

TEST_F(SelectFixture, anUnreadableEarlierChoiceStillShowsTheBoxesEmpty)
{
    // Unlike failed options, an unreadable earlier choice does not stop the field from starting:
    // it shows one empty box, and a pick in it is reported as usual.
    SelectField* field = start(std::nullopt);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(field->shownLevels(), 1);
    ASSERT_TRUE(field->levelBox(0)) << "no box to choose anew";
    EXPECT_TRUE(field->levelBox(0)->box()->text().isEmpty());
    field->levelBox(0)->pickOption({QStringLiteral("7"), QStringLiteral("生活"), Json {{"value", 7}}});
    EXPECT_EQ(events, (std::vector<std::pair<QString, int>> {{"生活", 0}}));
}

TEST(SelectTreeTest, depthAndLevelSearch)
{
    EXPECT_EQ(selectTreeDepth(std::nullopt), 0);
    EXPECT_EQ(selectTreeDepth(SelectOptions {}), 0);
    EXPECT_EQ(selectTreeDepth(SelectOptions {{Json(1), QStringLiteral("a"), std::nullopt}}), 1);
    EXPECT_EQ(selectTreeDepth(categoryTree()), 3);
    // Must be a copy: categoryTree() returns a temporary, and a reference into it would dangle
    // after this line.
    const SelectOption tech = categoryTree().front();
    // "INTEL" is found inside "Artificial Intelligence" whatever the letter case. Only the direct
    // children of `tech` are searched, and an empty text, as below, lets both of them through.
    const DropdownItems found = selectLevelItems(tech, QStringLiteral("INTEL"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, QStringLiteral("ai"));
    EXPECT_EQ(found[0].data, (Json {{"value", "ai"}}));
    EXPECT_EQ(selectLevelItems(tech, {}).size(), 2u);
    EXPECT_TRUE(selectLevelItems(categoryTree().back(), {}).empty());
}

TEST(SelectFieldStartTest, aFailingLoadShowsNoBox)
{
    HostWindow window;
    SelectFieldSettings settings;
    settings.label = QStringLiteral("领域");
    bool asked = false;
    settings.loadOptions = [&asked]() -> QCoro::Task<std::optional<SelectOptions>> {
        asked = true;
        co_return std::nullopt;
    };
    auto* field = window.host(new SelectField(std::move(settings)));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return asked; }));
    // Gives the field a chance to act on the failed load. Checked straight after the call, the
    // absence of boxes would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->isStarted());
    EXPECT_EQ(field->shownLevels(), 0);
}

} // namespace
} // namespace ltt::publish
