// The small fields of the publish forms (topics, radios, time, title) and the kit's typed
// dropdown and pager as the history and accounts pages use them.

#include "control_test_support.h"

#include "core/formatting.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/text_fields.h"
#include "publish/controls/multi_select_field.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/publish_title_field.h"
#include "publish/controls/radio_group_field.h"

#include <QCalendarWidget>
#include <QCompleter>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::HostWindow;
using test::PendingCalls;

// Hosts a field whose searches stay open until a test answers them. Selections and removals report
// into the same jsons list, so its last entry is the whole selection after the latest change,
// whatever caused it.
struct MultiSelectFixture : testing::Test {
    HostWindow window;
    PendingCalls<std::optional<MultiSelectOptions>, QString> search;
    std::vector<int> errors;
    std::vector<QString> jsons;

    MultiSelectField* make(const QString& stored = {})
    {
        MultiSelectFieldSettings settings;
        settings.label = QStringLiteral("*话题");
        settings.initialSelection = stored;
        settings.search = search.function();
        settings.onError = [this](int code) { errors.push_back(code); };
        settings.onSelected = [this](const QString&, const QString&, const QString& json) { jsons.push_back(json); };
        settings.onRemoved = [this](const QString&, const QString&, const QString& json) { jsons.push_back(json); };
        auto* field = window.host(new MultiSelectField(std::move(settings)));
        field->edit()->setFocus();
        return field;
    }
    // Types the text, waits for the one search it sets off and answers that call by its index,
    // which is the count before typing. The closing wait looks for any offered option, so it
    // proves the new answer arrived only if the field offered none beforehand. A failed assertion
    // leaves just this helper; the test that called it runs on.
    void offer(MultiSelectField* field, const QString& typed, MultiSelectOptions options)
    {
        const int before = search.count();
        QTest::keyClicks(field->edit(), typed);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == before + 1; }));
        search.answer(before, std::move(options));
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !field->offeredOptions().isEmpty(); }));
    }
};

TEST_F(MultiSelectFixture, lettersTypedWithinThePauseSearchOnceWithTheWholeText)
{
    MultiSelectField* field = make();
    QTest::keyClicks(field->edit(), QStringLiteral("abc"));
    EXPECT_EQ(search.count(), 0);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1; }));
    EXPECT_EQ(std::get<0>(search.call(0).arguments), QStringLiteral("abc"));
    // Pending means that the pause is still running: the search has been called but not answered,
    // and this is already false.
    EXPECT_FALSE(field->searchPending());
    search.answer(0, MultiSelectOptions {{"1", "Alpha"}, {"2", "Beta"}});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field->offeredOptions().size() == 2; }));
    EXPECT_EQ(field->offeredOptions(), (QStringList {"Alpha", "Beta"}));
}

TEST_F(MultiSelectFixture, clearingTheTextOffersNothingAndDoesNotSearch)
{
    MultiSelectField* field = make();
    QTest::keyClick(field->edit(), Qt::Key_A);
    // Backspace empties the text before the pause ends. With no pending search left there is
    // nothing that could still call later, so the zero count needs no wait.
    QTest::keyClick(field->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(field->searchPending());
    EXPECT_TRUE(field->offeredOptions().isEmpty());
    EXPECT_EQ(search.count(), 0);
}

TEST_F(MultiSelectFixture, aFourthOptionOrOneOutsideTheLastAnswerIsRefusedWithCodeOne)
{
    MultiSelectField* field = make(QStringLiteral(R"({"1":"Alpha","2":"Beta"})"));
    EXPECT_EQ(field->chipCount(), 2);
    // Two chips are stored and the limit is three. The answer holds two new keys and the known key
    // 2 under another name, to be tried in turn below.
    offer(field, QStringLiteral("g"), {{"3", "Gamma"}, {"4", "Delta"}, {"2", "Beta 2"}});
    field->addSelectedOption(QStringLiteral("Gamma"));
    EXPECT_EQ(jsons.back(), QStringLiteral(R"({"1":"Alpha","2":"Beta","3":"Gamma"})"));
    // Gamma took the last place. From here each choice is refused with code 1 and leaves the chips
    // alone; the limit holds even for key 2, which would not have added a chip.
    field->addSelectedOption(QStringLiteral("Delta"));
    field->addSelectedOption(QStringLiteral("Beta 2")); // a selected key, but 3 are held
    field->addSelectedOption(QStringLiteral("不在列表"));
    EXPECT_EQ(errors, (std::vector<int> {1, 1, 1}));
    EXPECT_EQ(field->chipCount(), 3);
}

TEST_F(MultiSelectFixture, aSelectedKeyChosenAgainIsReplacedWithoutANewChip)
{
    MultiSelectField* field = make(QStringLiteral(R"({"2":"Beta"})"));
    // With room left, the key decides: 2 is held already, so its title changes from Beta to Beta 2
    // and the count stays at 1. A title does not identify an option.
    offer(field, QStringLiteral("b"), {{"2", "Beta 2"}});
    field->addSelectedOption(QStringLiteral("Beta 2"));
    EXPECT_EQ(field->chipCount(), 1);
    EXPECT_EQ(jsons.back(), QStringLiteral(R"({"2":"Beta 2"})"));
}

TEST_F(MultiSelectFixture, deletingTheOnlyChipHandsOverAnEmptyObject)
{
    MultiSelectField* field = make(QStringLiteral(R"({"7":"话题"})"));
    test::click(field->chipDeleteButton(0));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !jsons.empty(); }));
    EXPECT_EQ(jsons.back(), QStringLiteral("{}"));
    EXPECT_EQ(field->chipCount(), 0);
}

TEST_F(MultiSelectFixture, aFailingSearchReportsCodeTwoAndOffersNothing)
{
    MultiSelectField* field = make();
    QTest::keyClick(field->edit(), Qt::Key_X);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return search.count() == 1; }));
    // std::nullopt stands for a search that failed, as opposed to an answer with no options. Code
    // 2 keeps it apart from the code 1 of a refused choice.
    search.answer(0, std::nullopt);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int> {2});
    EXPECT_TRUE(field->offeredOptions().isEmpty());
}

TEST(MultiSelectRestoreTest, onlyAStoredJsonObjectGivesChips)
{
    for (const auto& [stored, chips] : std::vector<std::pair<QString, int>> {
             {R"({"b":"B","a":"A"})", 2}, {R"(["a","b"])", 0}, {"not json", 0}, {"", 0}}) {
        MultiSelectFieldSettings settings;
        settings.initialSelection = stored;
        MultiSelectField field(settings);
        EXPECT_EQ(field.chipCount(), chips) << stored.toStdString();
        if (chips == 2)
            EXPECT_EQ(field.selection().front().first, QStringLiteral("b"));
    }
}

TEST(RadioGroupFieldTest, aClickChoosesAndReportsEvenTheChosenValueAndSuffixesRunTogether)
{
    HostWindow window;
    std::vector<int> reported;
    auto* field = window.host(new RadioGroupField<int>(
        {QStringLiteral("radio1"), 360, QStringLiteral("可见"), 72},
        {{1, QStringLiteral("公开"), std::nullopt}, {2, QStringLiteral("私密"), QStringLiteral("(仅自己)")}}, 9,
        [&reported](const int& value) { reported.push_back(value); }));
    // The initial value 9 matches neither option, so the group starts with nothing chosen instead
    // of falling back to the first.
    EXPECT_FALSE(field->currentIndex());
    EXPECT_EQ(static_cast<AppText*>(field->optionWidget(1)->findChildren<AppText*>().front())->text(),
              QStringLiteral("私密(仅自己)"));
    test::click(field->optionWidget(1));
    test::click(field->optionWidget(1));
    EXPECT_EQ(reported, (std::vector<int> {2, 2}));
    EXPECT_EQ(field->currentIndex(), 1);
}

// Takes the place of the picker dialogs and answers inside the call, so a click on the calendar
// button has run the whole sequence when it returns. A date or time left unset is handed on as
// std::nullopt, which means dismissed. The range offered for the date is kept for checking.
class AnsweringPicker : public PublishTimePicker {
public:
    std::optional<QDate> date;
    std::optional<QTime> time;
    QDate first, last;
    void pickDate(QWidget*, QDate, QDate from, QDate to, std::function<void(std::optional<QDate>)> done) override
    {
        first = from;
        last = to;
        done(date);
    }
    void pickTime(QWidget*, QTime, std::function<void(std::optional<QTime>)> done) override { done(time); }
};

// The picker is shared with the field, so a test can set its answers after the field is built.
// Each change is kept as the immediate flag and the time text.
struct TimeFieldFixture : testing::Test {
    HostWindow window;
    std::shared_ptr<AnsweringPicker> picker = std::make_shared<AnsweringPicker>();
    std::vector<std::pair<bool, std::optional<QString>>> changes;

    PublishTimeField* make(GeneralPublishTimeIIOptions choice, std::optional<QString> time = std::nullopt)
    {
        PublishTimeFieldSettings settings;
        settings.identityKey = QStringLiteral("time1");
        settings.initialChoice = choice;
        settings.initialTime = std::move(time);
        settings.picker = picker;
        settings.onChanged = [this](bool now, std::optional<QString> text) { changes.emplace_back(now, text); };
        return window.host(new PublishTimeField(std::move(settings)));
    }
};

TEST_F(TimeFieldFixture, laterThenNowWithoutATimeReportsOnlyTheNow)
{
    PublishTimeField* field = make(GeneralPublishTimeIIOptions::immediately);
    EXPECT_TRUE(field->delayedInput()->isHidden());
    test::click(field->optionWidget(GeneralPublishTimeIIOptions::delay));
    EXPECT_FALSE(field->delayedInput()->isHidden());
    // Choosing to post later is not yet a change to report, because there is no time to go with
    // it. Going back reports true without a time.
    EXPECT_TRUE(changes.empty());
    test::click(field->optionWidget(GeneralPublishTimeIIOptions::immediately));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(true, std::optional<QString>()));
    EXPECT_EQ(field->choice(), GeneralPublishTimeIIOptions::immediately);
}

TEST_F(TimeFieldFixture, aPickedDateAndTimeAreJoinedWithZeroSecondsAndReported)
{
    PublishTimeField* field = make(GeneralPublishTimeIIOptions::delay);
    // The last allowed day, so the upper bound counts as inside the range. The 41 seconds are
    // dropped, not rounded: 23:59:41 becomes 23:59:00.
    picker->date = QDate(2030, 1, 1);
    picker->time = QTime(23, 59, 41);
    test::click(field->delayedInput()->calendarButton());
    EXPECT_EQ(picker->first, QDate(2024, 1, 1));
    EXPECT_EQ(picker->last, QDate(2030, 1, 1));
    EXPECT_EQ(field->delayedInput()->text(), QStringLiteral("2030-01-01 23:59:00"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(false, std::optional<QString>("2030-01-01 23:59:00")));
}

TEST_F(TimeFieldFixture, dismissingTheTimePickerLeavesTheFieldUnchanged)
{
    PublishTimeField* field = make(GeneralPublishTimeIIOptions::delay, QStringLiteral("2026-05-01 08:30:00"));
    // The time is left unset, so the date is answered and the time picker dismissed. The picked
    // 2027-02-02 must be thrown away, as the field takes over both parts or neither.
    picker->date = QDate(2027, 2, 2);
    test::click(field->delayedInput()->calendarButton());
    EXPECT_EQ(field->delayedInput()->text(), QStringLiteral("2026-05-01 08:30:00"));
    EXPECT_TRUE(changes.empty());
}

TEST(DelayedTimeTextTest, aStoredTimeIsShownInLocalTimeAndAnUnreadableOneShowsNothing)
{
    // The expected text goes through the same conversion to local time, so the test holds in any
    // time zone.
    const QDateTime utc(QDate(2026, 3, 4), QTime(1, 2, 3), QTimeZone::utc());
    EXPECT_EQ(delayedTimeText(QStringLiteral("2026-03-04T01:02:03Z")),
              utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(delayedTimeText(QStringLiteral("2026-03-04 10:00:00")), QStringLiteral("2026-03-04 10:00:00"));
    EXPECT_EQ(delayedTimeText(QStringLiteral("明天")), QString());
    EXPECT_EQ(delayedTimeText(std::nullopt), QString());
}

TEST(DatePickerDialogTest, offersNoDateOutsideTheYearsAllowed)
{
    DatePickerDialog dialog(QDate(2026, 6, 1), kFirstPublishDate, kLastPublishDate);
    // One day before the first allowed date and, further down, one day after the last.
    // QCalendarWidget moves such a selection to the nearest bound instead of rejecting it.
    dialog.calendar()->setSelectedDate(QDate(2023, 12, 31));
    EXPECT_EQ(dialog.calendar()->selectedDate(), QDate(2024, 1, 1));
    dialog.calendar()->setSelectedDate(QDate(2030, 1, 2));
    EXPECT_EQ(dialog.calendar()->selectedDate(), QDate(2030, 1, 1));
    TimePickerDialog time(QTime(21, 5));
    EXPECT_EQ(time.timeEdit()->displayFormat(), QStringLiteral("HH:mm"));
}

struct TitleFixture : testing::Test {
    HostWindow window;
    std::vector<Json> sent;

    PublishTitleField* make(bool required, const QString& name = QStringLiteral("旧标题"))
    {
        ViewDouyinEntity post;
        post.id = QStringLiteral("p1");
        post.name = name;
        PublishTitleFieldSettings settings;
        settings.post = post;
        settings.viewName = QStringLiteral("文档名");
        settings.required = required;
        settings.send = [this](const PendingPost&, const Json& data) { sent.push_back(data); };
        return window.host(new PublishTitleField(std::move(settings)));
    }
};

TEST_F(TitleFixture, leavingTheInputSendsTheTitleOnceAndResetSendsTheViewName)
{
    PublishTitleField* field = make(true);
    EXPECT_TRUE(field->showsRequiredMark());
    field->input()->lineEdit()->setFocus();
    QTest::keyClicks(field->input()->lineEdit(), QStringLiteral(" v2"));
    EXPECT_TRUE(sent.empty()); // never while the input has the focus
    field->input()->lineEdit()->clearFocus();
    field->input()->lineEdit()->setFocus();
    field->input()->lineEdit()->clearFocus();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json {{"name", "旧标题 v2"}}));
    // Reset differs from leaving: each click sends, even when the text is the view name already.
    // One send from before and two from here make three.
    test::click(field->resetButton());
    test::click(field->resetButton());
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], (Json {{"name", "文档名"}}));
}

TEST_F(TitleFixture, aStoredTitleLongerThanTheLimitIsKeptWholeAndTypingPastTheLimitIsRefused)
{
    // Ten characters four times over make 40, ten past the limit of 30. A maximum length set on
    // QLineEdit would cut such a text, so the limit has to act on typing alone.
    const QString stored = QStringLiteral("一二三四五六七八九十").repeated(4);
    PublishTitleField* field = make(false, stored);
    QLineEdit* edit = field->input()->lineEdit();
    EXPECT_EQ(field->text(), stored);
    edit->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return edit->hasFocus(); }));
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(field->text(), stored);
    // Deleting is allowed although the 39 characters left are still too many, and undo may then go
    // back to 40.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), stored.chopped(1));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), stored) << "the history of the input stays";
    QTest::keyClicks(edit, QStringLiteral("y"));
    EXPECT_EQ(field->text(), stored) << "after an undo, typing past the limit is still refused";
    window.setFocus();
    EXPECT_TRUE(sent.empty()) << "leaving sends nothing: the title is the stored one";

    ViewDouyinEntity other;
    other.id = QStringLiteral("p2");
    other.name = stored + QStringLiteral("再");
    field->setPendingPost(other);
    EXPECT_EQ(field->text(), other.name);

    // This post is given no name, so the input starts empty: of 31 typed letters the first 30 are
    // taken.
    ViewDouyinEntity shortOne;
    shortOne.id = QStringLiteral("p3");
    field->setPendingPost(shortOne);
    edit->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, QString(31, QLatin1Char('a')));
    EXPECT_EQ(field->text(), QString(30, QLatin1Char('a'))) << "the limit still holds for what is typed";
    window.setFocus();
}

TEST_F(TitleFixture, aStoredChangeOfThePostKeepsWhatIsTypedAndAnotherPostResetsTheText)
{
    PublishTitleField* field = make(false);
    EXPECT_FALSE(field->showsRequiredMark());
    QLineEdit* edit = field->input()->lineEdit();
    edit->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, QStringLiteral("ab"));
    // Three stored characters and two typed ones put the cursor at 5, and one step left at 4. Off
    // the end it can reveal a text that was set anew, since QLineEdit::setText() moves the cursor
    // to the end.
    QTest::keyClick(edit, Qt::Key_Left);

    // Same id and title with a different publicType: an update of the post being edited, so text,
    // cursor and focus stay.
    ViewDouyinEntity stored;
    stored.id = QStringLiteral("p1");
    stored.name = QStringLiteral("旧标题");
    stored.publicType = 2;
    field->setPendingPost(stored);
    EXPECT_EQ(field->text(), QStringLiteral("旧标题ab"));
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_TRUE(edit->hasFocus());

    ViewDouyinEntity other;
    other.id = QStringLiteral("p2");
    other.name = QStringLiteral("文档名");
    field->setPendingPost(other);
    EXPECT_EQ(field->text(), QStringLiteral("文档名"));
    EXPECT_EQ(field->lastSentTitle(), QStringLiteral("文档名"));
    window.setFocus();
}

struct TypedDropdownFixture : testing::Test {
    HostWindow window;
    std::vector<std::optional<QString>> changes;
    AppSelect* make(std::optional<QString> value)
    {
        return window.host(new AppSelect({{"1", "已失效"}, {"0", "登录成功"}}, std::move(value),
                                         [this](std::optional<QString> chosen) { changes.push_back(chosen); },
                                         AppSelect::Options {QStringLiteral("请选择状态"), ButtonSize::medium, true}));
    }
};

TEST_F(TypedDropdownFixture, theMenuIsTwoButtonsPlusElevenHighAndColoursTheChosenItem)
{
    AppSelect* select = make(QStringLiteral("0"));
    select->setFixedWidth(240);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(select->shownText(), QStringLiteral("登录成功"));
    EXPECT_TRUE(select->showsClear());
    test::clickAt(select, QPoint(20, select->height() / 2));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return select->menuContent() && select->menuContent()->isVisible(); }));
    EXPECT_EQ(select->menuContent()->height(), 2 * buttonSizeMetrics(ButtonSize::medium).height + 11);
    EXPECT_EQ(select->menuContent()->width(), 240);
    // Ten pixels under the control, in window coordinates. The position is waited for, because the
    // menu may still be moving when it becomes visible.
    const int below = select->mapTo(&window, QPoint(0, select->height() + 10)).y();
    EXPECT_TRUE(ltt::test::spinUntil([&] { return select->menuContent()->mapTo(&window, QPoint(0, 0)).y() == below; }));
    EXPECT_EQ(select->itemColor("0"), withAlpha(applicationTheme().primaryColor, 0.10));
    EXPECT_EQ(select->itemColor("1"), QColor(Qt::transparent));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return select->arrowRotation() == 180.0; }));
    select->choose(QStringLiteral("0"));
    EXPECT_EQ(changes, (std::vector<std::optional<QString>> {QStringLiteral("0")}));
}

TEST_F(TypedDropdownFixture, theCrossClearsToNoneAndAnUnknownValueShowsTheHint)
{
    AppSelect* select = make(QStringLiteral("1"));
    test::clickAt(select, QPoint(select->width() - 22, select->height() / 2));
    EXPECT_EQ(changes, (std::vector<std::optional<QString>> {std::nullopt}));
    EXPECT_FALSE(select->showsClear());
    EXPECT_EQ(select->shownText(), QStringLiteral("请选择状态"));
    // No item has the value 9, so the control looks as if nothing were chosen: hint, no cross, no
    // coloured item.
    AppSelect* unknown = make(QStringLiteral("9"));
    EXPECT_FALSE(unknown->showsClear());
    EXPECT_EQ(unknown->shownText(), QStringLiteral("请选择状态"));
    EXPECT_EQ(unknown->itemColor("9"), QColor(Qt::transparent));
}

TEST(PagerWindowTest, windowsFollowTheCurrentPage)
{
    // Both ends count. A range from 1 to 0 is empty, which is what the case without pages expects.
    auto range = [](int from, int to) {
        std::vector<int> pages;
        for (int i = from; i <= to; ++i)
            pages.push_back(i);
        return pages;
    };
    struct Case { int total, max, current, from, to; };
    // Away from the ends the window reaches (max - 1) / 2 pages to each side in whole numbers: 4
    // for a maximum of 10, so page 6 gives 2 to 10, nine pages. Near an end it is filled up to the
    // maximum: page 5 gives 1 to 10 and page 8 gives 3 to 12. For a maximum of 5 the reach is 2.
    for (const Case& c : std::vector<Case> {{12, 10, 1, 1, 10}, {12, 10, 5, 1, 10}, {12, 10, 6, 2, 10},
                                            {12, 10, 7, 3, 11}, {12, 10, 8, 3, 12}, {12, 10, 12, 3, 12},
                                            {7, 5, 3, 1, 5}, {7, 5, 4, 2, 6}, {7, 5, 5, 3, 7}, {7, 5, 7, 3, 7},
                                            {0, 5, 1, 1, 0}})
        EXPECT_EQ(visiblePageNumbers(c.total, c.max, c.current), range(c.from, c.to))
            << c.total << "/" << c.max << "@" << c.current;
}

TEST(PagerTest, theCurrentPageStillReportsArrowsStopAtTheEndsAndTheGapStandsBeforeNext)
{
    HostWindow window;
    std::vector<int> asked;
    AppPager::Look look;
    look.gap = 20;
    look.selectedBackground = applicationTheme().primaryColor;
    auto* pager = window.host(new AppPager(3, 1, [&asked](int page) { asked.push_back(page); }, 10, look));
    EXPECT_FALSE(pager->previousButton()->isEnabled());
    EXPECT_TRUE(pager->nextButton()->isEnabled());
    test::click(pager->pageButton(1));
    EXPECT_EQ(asked, std::vector<int> {1});
    // The right() of a QRect is its last pixel, x + width - 1, so one more is taken off to get the
    // free space between the buttons.
    EXPECT_EQ(pager->nextButton()->x() - pager->pageButton(3)->geometry().right() - 1, 4 + 20); // spacing and gap
    // Without pages both ends are reached at once, so neither arrow works, and a page number that
    // is not shown has no button.
    AppPager empty(0, 1, {}, 5);
    EXPECT_FALSE(empty.previousButton()->isEnabled());
    EXPECT_FALSE(empty.nextButton()->isEnabled());
    EXPECT_EQ(empty.pageButton(1), nullptr);
}

} // namespace
} // namespace ltt::publish
