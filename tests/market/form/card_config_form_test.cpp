// The card form driven as a user drives it: the field controls with their filters and reports,
// the main input, the send button and the advanced options panel.

#include "card_form_fixture.h"

#include "market/form/config_form_send_button.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

namespace ltt::market::test {
namespace {

// Text as an input method commits it (key clicks cannot type an emoji).
void commitText(QWidget* target, const QString& text)
{
    // The event is delivered before sendEvent returns, so the widget already holds the text when a
    // test reads it on the next line. The whole string arrives as one commit, which keeps both
    // halves of an emoji together.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// One control on its own, over a model of just its field.
class FieldControlTest : public CardFormTest {
protected:
    // Builds the control for one config and shows it in the window. The result is null for a type
    // that has no control, such as hidden, so a test that means to use the control must pass a
    // type that has one.
    FieldControl* control(AIConfig config)
    {
        // Each call replaces the model and destroys the one before, so a test finishes with one
        // control before it asks for the next.
        m_model = std::make_unique<CardFormModel>(std::vector {config});
        // A report is written to the model first and then read back by sync, so the control shows
        // what the model made of the text. The callback reaches the control through m_built
        // because built has no value yet while the callback is being made.
        FieldControl* built = buildFieldControl(m_model->configs().front(), *m_model, [this](const QString& text) {
            m_reports << text;
            m_model->fieldChanged(m_model->configs().front(), text);
            m_built->sync();
        }, m_window.get());
        m_built = built;
        if (built) {
            // The control sits in no layout here, so it gets its size by hand; it must be shown
            // for the visibility checks and for focus to work.
            built->resize(360, built->sizeHint().height());
            built->show();
        }
        return built;
    }
    std::unique_ptr<CardFormModel> m_model;
    // The control of the latest call, held without owning it; the report callback syncs through
    // it.
    FieldControl* m_built = nullptr;
    // The texts the control reported, in order. They are collected across calls of control(), so a
    // test clears them where it wants to count afresh.
    QStringList m_reports;
};

TEST_F(FieldControlTest, theNumberFieldFiltersTypingAndPastingAndStepsWithinItsRange)
{
    // The cast is unchecked and relies on the type "number" giving a number field; the other casts
    // in these tests rely on their type string in the same way.
    auto* number = static_cast<ConfigNumberField*>(control(config("n", "number", true, 10, 100)));
    QLineEdit* edit = number->lineEdit();
    // With no value entered, the field starts at its minimum.
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("输入数值"));
    edit->setFocus();
    edit->selectAll();
    // The 5 replaces the selected text, lies under the minimum of 10 and is raised to 10 at once,
    // without waiting for the field to lose focus.
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_9);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    // The corrected text has three digits and the cursor stands behind the last, so further typing
    // goes on at the end.
    EXPECT_EQ(edit->cursorPosition(), 3);

    const auto paste = [&](const QString& text) {
        edit->selectAll();
        QApplication::clipboard()->setText(text);
        edit->paste();
    };
    // The letter is dropped and the digits before it are kept; 12 lies within 10 to 100 and needs
    // no correction.
    paste(QStringLiteral("12a"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // Twenty digits are more than a qint64 can hold, about 9.2e18 at most. Such a paste is refused
    // as a whole: the text stays 12 and is not cut to the maximum of 100.
    paste(QStringLiteral("12345678901234567890"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(m_reports.last(), QStringLiteral("12"));

    number->step(-1);
    EXPECT_EQ(edit->text(), QStringLiteral("11"));
    // From here on nothing may be reported: setText is not typing, and at 10 the minus button and
    // at 100 the plus button have nowhere to go.
    const qsizetype reports = m_reports.size();
    edit->setText(QStringLiteral("10"));
    QTest::mouseClick(number->minusButton(), Qt::LeftButton);
    edit->setText(QStringLiteral("100"));
    QTest::mouseClick(number->plusButton(), Qt::LeftButton);
    EXPECT_EQ(m_reports.size(), reports);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

TEST_F(FieldControlTest, anEmptiedNumberFieldReportsEmptyAndShowsItsLeastValueAgain)
{
    auto* number = static_cast<ConfigNumberField*>(control(config("n", "number", true, 3, 9)));
    QLineEdit* edit = number->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The text shown and the value held part ways here. The report and the model say empty while
    // the field displays 3 again, so the required message appears and the form cannot be submitted
    // until a number is entered.
    EXPECT_EQ(m_reports, QStringList {QString()});
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    EXPECT_EQ(m_model->formValue(QStringLiteral("n")), QString());
    EXPECT_EQ(number->frame()->errorLine()->message(), QStringLiteral("名称n 是必填项"));
    EXPECT_FALSE(m_model->canSubmitForm());
}

TEST_F(FieldControlTest, theSliderShowsTheRoundedValueAndReportsWholeNumbers)
{
    auto* slider = static_cast<ConfigSliderField*>(control(config("s", "slider", false, 1, 5)));
    EXPECT_EQ(slider->slider()->maximum() - slider->slider()->minimum(), 4);
    // The badge rounds but does not limit: 7.6 shows as 8, while the handle stops at the maximum
    // of 5. Text that is no number counts as the minimum, 1, and 2.5 rounds up to 3.
    const std::pair<const char*, std::pair<const char*, int>> cases[] = {
        {"3", {"3", 3}}, {"7.6", {"8", 5}}, {"x", {"1", 1}}, {"2.5", {"3", 3}}};
    for (const auto& [value, shown] : cases) {
        // The value goes straight into the model, past the report callback, so sync has to be
        // called by hand.
        m_model->fieldChanged(m_model->configs().front(), QString::fromUtf8(value));
        slider->sync();
        EXPECT_EQ(slider->badgeText(), QString::fromUtf8(shown.first)) << value;
        EXPECT_EQ(slider->slider()->value(), shown.second) << value;
    }
    m_reports.clear();
    // The last case left the handle at 3, so one step to the right gives 4, reported as a whole
    // number.
    QTest::keyClick(slider->slider(), Qt::Key_Right);
    EXPECT_EQ(m_reports, QStringList {QStringLiteral("4")});
    EXPECT_EQ(slider->badgeText(), QStringLiteral("4"));

    // With equal ends there is nothing to choose, so the slider is disabled and rests on the
    // single value.
    auto* flat = static_cast<ConfigSliderField*>(control(config("f", "slider", false, 5, 5)));
    EXPECT_FALSE(flat->slider()->isEnabled());
    EXPECT_EQ(flat->slider()->value(), 5);
}

TEST_F(FieldControlTest, fiveOptionsMakeARowOfChoicesSixADropDown)
{
    auto* row = static_cast<ConfigSingleSelectField*>(control(config("o", "single_select", true, 0, 0, 5)));
    EXPECT_FALSE(row->isDropdown());
    ASSERT_EQ(row->choices().size(), 5u);
    // Before any choice is made the first option counts as selected.
    EXPECT_TRUE(row->choices()[0]->property("selected").toBool());
    // The second click on the same choice reports v2 again and does not take the selection away.
    QTest::mouseClick(row->choices()[2], Qt::LeftButton);
    QTest::mouseClick(row->choices()[2], Qt::LeftButton);
    EXPECT_EQ(m_reports, (QStringList {QStringLiteral("v2"), QStringLiteral("v2")}));
    EXPECT_TRUE(row->choices()[2]->property("selected").toBool());
    EXPECT_FALSE(row->choices()[0]->property("selected").toBool());

    m_reports.clear();
    // Twelve options are well past the five that still make a row.
    auto* dropdown = static_cast<ConfigSingleSelectField*>(control(config("p", "single_select", true, 0, 0, 12)));
    ASSERT_TRUE(dropdown->isDropdown());
    EXPECT_EQ(dropdown->shownOption(), QStringLiteral("选项0"));
    QTest::mouseClick(dropdown->dropdown(), Qt::LeftButton);
    // The list need not be there as soon as the click returns, so the test waits for it; the
    // assertion guards the uses of openList() below.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dropdown->openList() != nullptr; }));
    EXPECT_LE(dropdown->openList()->height(), 300);
    // The items are found by object name, which ends in the option's index counted from 0.
    auto* item = dropdown->openList()->findChild<QWidget*>(QStringLiteral("option_7"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->property("selected").toBool());
    // Choosing by index reports the option's value, v7, while the closed control shows its label,
    // 选项7.
    dropdown->choose(7);
    EXPECT_EQ(m_reports, QStringList {QStringLiteral("v7")});
    EXPECT_EQ(dropdown->shownOption(), QStringLiteral("选项7"));
}

TEST_F(FieldControlTest, textFieldsCountTheirTextAndTheClearButtonReportsEmpty)
{
    AIConfig rich = config("r", "rich_text", true, 3, 5);
    // For rich text maxLens decides the kind of editor: 4 gives a text area with several lines, 1
    // gives a line edit and no text area.
    rich.maxLens = 4;
    auto* area = static_cast<ConfigRichTextField*>(control(rich));
    ASSERT_NE(area->textEdit(), nullptr);
    area->textEdit()->setFocus();
    QTest::keyClicks(area->textEdit(), QStringLiteral("ab"));
    // Two characters are allowed while typing but fall short of the minimum of 3, hence the amber
    // counter.
    EXPECT_EQ(area->counter()->text(), QStringLiteral("2/5"));
    EXPECT_EQ(area->counter()->color(), CardFormMetrics::amber());
    // The line break counts as a character: ab, the break and cd make 5, the maximum, so e, f and
    // g are refused. The length now lies within 3 to 5 and the counter returns to its usual
    // colour.
    QTest::keyClick(area->textEdit(), Qt::Key_Return);
    QTest::keyClicks(area->textEdit(), QStringLiteral("cdefg"));
    EXPECT_EQ(area->textEdit()->toPlainText(), QStringLiteral("ab\ncd"));
    EXPECT_EQ(area->counter()->color(), appColors().hint);

    rich.maxLens = 1;
    auto* line = static_cast<ConfigRichTextField*>(control(rich));
    EXPECT_EQ(line->textEdit(), nullptr);
    ASSERT_NE(line->lineEdit(), nullptr);

    auto* input = static_cast<ConfigInputField*>(control(config("i", "input", true, 1, 3)));
    input->lineEdit()->setFocus();
    // The limit of 3 counts the emoji as one character although it takes two UTF-16 units, so b
    // still fits and c does not.
    for (const char* piece : {"a", "😀", "b", "c"})
        commitText(input->lineEdit(), QString::fromUtf8(piece));
    EXPECT_EQ(input->lineEdit()->text(), QString::fromUtf8("a😀b"));
    EXPECT_TRUE(input->lineEdit()->font().italic() == false);
    ASSERT_TRUE(input->clearButton()->isVisible());
    m_reports.clear();
    QTest::mouseClick(input->clearButton(), Qt::LeftButton);
    EXPECT_EQ(m_reports, QStringList {QString()});
    EXPECT_EQ(input->frame()->errorLine()->message(), QStringLiteral("名称i 是必填项"));
    // Italic goes with the empty field and upright with entered text, so clearing has to switch
    // the font as well as the value.
    EXPECT_TRUE(input->lineEdit()->font().italic());
    // A hidden field and a type the form does not know both give no control.
    EXPECT_EQ(control(config("h", "hidden")), nullptr);
    EXPECT_EQ(control(config("c", "colour")), nullptr);
}

TEST_F(FieldControlTest, theFrameMarksRequiredFieldsAndShowsHelpAndMessagesOnlyWhenThereAreAny)
{
    AIConfig plain = config("a", "input");
    // Without a description there is no help icon at all, whereas the error line exists from the
    // start and is merely not visible.
    plain.description.clear();
    FieldControl* bare = control(plain);
    EXPECT_EQ(bare->frame()->labelText(), QStringLiteral("名称a"));
    EXPECT_EQ(bare->frame()->helpIcon(), nullptr);
    EXPECT_FALSE(bare->frame()->errorLine()->isVisible());
    FieldControl* marked = control(config("b", "input", true));
    EXPECT_EQ(marked->frame()->labelText(), QStringLiteral("名称b *"));
    ASSERT_NE(marked->frame()->helpIcon(), nullptr);
    EXPECT_EQ(HoverTooltip::of(marked->frame()->helpIcon())->message(), QStringLiteral("说明b"));
}

TEST_F(CardFormTest, aCardWithoutATextFieldShowsNoForm)
{
    // Neither a number nor a hidden field can serve as the main input. The form then takes no
    // height and has no send button, so sendButton() can be null.
    CardConfigForm* form = makeForm({config("n", "number", true, 1, 5), config("h", "hidden")});
    EXPECT_FALSE(form->hasForm());
    EXPECT_EQ(form->height(), 0);
    EXPECT_EQ(form->sendButton(), nullptr);
}

TEST_F(CardFormTest, typingInTheMainInputChecksEveryFieldAndTheButtonFollows)
{
    // The text field t becomes the main input, with its description as the placeholder, and q goes
    // to the advanced panel.
    CardConfigForm* form = makeForm({config("t", "input", true, 2, 20), config("q", "input", true)});
    QPlainTextEdit* main = form->mainInput();
    EXPECT_EQ(main->placeholderText(), QStringLiteral("说明t"));
    EXPECT_EQ(form->sendButton()->look(), ConfigFormSendButton::Look::idle);
    main->setFocus();
    commitText(main, QString::fromUtf8("写😀"));
    // This counter works in UTF-16 units: 写 is one and the emoji two, which makes 3. The limit of
    // the input field control counts the same emoji as one.
    EXPECT_EQ(form->mainCounter()->text(), QStringLiteral("3/20"));
    // Typing in the main input also checks q, which was not touched. Its message is set although
    // the panel stays closed, and the button stays idle because q is required and empty.
    EXPECT_EQ(form->control(QStringLiteral("q"))->frame()->errorLine()->message(), QStringLiteral("名称q 是必填项"));
    EXPECT_FALSE(form->advancedPanel()->isVisible());
    EXPECT_EQ(form->sendButton()->look(), ConfigFormSendButton::Look::idle);
    EXPECT_EQ(form->shownTags(), QStringList {QString::fromUtf8("名称t: 写😀")});

    auto* q = static_cast<ConfigInputField*>(form->control(QStringLiteral("q")));
    q->lineEdit()->setFocus();
    // The key events go straight to the widget, so q can be filled while the panel is closed. With
    // both required fields filled the button changes to send.
    QTest::keyClicks(q->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(form->sendButton()->look(), ConfigFormSendButton::Look::send);
    main->setFocus();
    // Return by itself adds a line; submitting from the keyboard takes Ctrl and Return.
    QTest::keyClick(main, Qt::Key_Return);
    EXPECT_EQ(main->toPlainText(), QString::fromUtf8("写😀\n"));
    EXPECT_TRUE(m_submits.empty());
}

TEST_F(CardFormTest, aSubmitSendsEveryFieldInOrderAndEmptiesOnlyTheMainInput)
{
    CardConfigForm* form = makeForm({config("n", "number", false, 2, 9), config("t", "input", true),
                                     config("s", "slider", false, 1, 5), config("o", "single_select", false, 0, 0, 3),
                                     config("h", "hidden")});
    QTest::mouseClick(form->advancedToggle(), Qt::LeftButton);
    EXPECT_TRUE(form->advancedPanel()->isVisible());
    // One step up from the minimum of 2 gives the 3 found in the submitted data.
    static_cast<ConfigNumberField*>(form->control(QStringLiteral("n")))->step(1);
    QTest::mouseClick(static_cast<ConfigSingleSelectField*>(form->control(QStringLiteral("o")))->choices()[1],
                      Qt::LeftButton);
    form->mainInput()->setFocus();
    commitText(form->mainInput(), QStringLiteral("春天"));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);

    ASSERT_EQ(m_submits.size(), 1u);
    // The keys follow the order of the configs and all values are strings. The untouched slider
    // sends its minimum, the option its value and not its label, and the hidden field an empty
    // string.
    EXPECT_EQ(m_submits[0].dump(), R"({"n":"3","t":"春天","s":"1","o":"v1","h":""})");
    EXPECT_TRUE(m_console.contains(QStringLiteral("提交表单数据: ")));
    // After the submit the main input is emptied and the panel closes, but the other fields keep
    // their values for the next one. The tags show this: t has lost its tag, and the hidden field
    // has none.
    EXPECT_EQ(form->mainInput()->toPlainText(), QString());
    EXPECT_FALSE(form->advancedPanel()->isVisible());
    EXPECT_EQ(form->shownTags(), (QStringList {QStringLiteral("名称n: 3"), QStringLiteral("名称s: 1"),
                                               QStringLiteral("名称o: 选项1")}));
    EXPECT_EQ(static_cast<ConfigNumberField*>(form->control(QStringLiteral("n")))->lineEdit()->text(),
              QStringLiteral("3"));
}

TEST_F(CardFormTest, aRefusedSubmitOpensTheAdvancedOptionsAndSendsNothing)
{
    CardConfigForm* form = makeForm({config("t", "input", true, 3, 20), config("n", "number", false, 1, 5)});
    form->mainInput()->setFocus();
    QTest::keyClicks(form->mainInput(), QStringLiteral("ab"));
    // The button is grey and, with the main field's own message, a press does nothing.
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    EXPECT_FALSE(form->advancedPanel()->isVisible());
    // Ctrl and Return try the submit even while the button is idle. Two characters are short of
    // the 3 required, so it is refused, the panel opens and the typed text stays.
    QTest::keyClick(form->mainInput(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(m_submits.empty());
    EXPECT_TRUE(form->advancedPanel()->isVisible());
    EXPECT_EQ(form->mainError()->message(), QStringLiteral("名称t 最少需要 3 个字"));
    EXPECT_EQ(form->mainInput()->toPlainText(), QStringLiteral("ab"));
    QTest::mouseClick(form->panelCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(form->advancedPanel()->isVisible());
}

TEST_F(CardFormTest, anEmptyRequiredMainFieldMakesThePressDoNothing)
{
    CardConfigForm* form = makeForm({config("t", "input", true), config("q", "input", true)});
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(m_submits.empty());
    // A press on the idle button does not even run the checks, so neither the main field nor q
    // gets a message.
    EXPECT_EQ(form->mainError()->message(), QString());
    EXPECT_FALSE(form->mainError()->isVisible());
    EXPECT_FALSE(form->control(QStringLiteral("q"))->frame()->errorLine()->isVisible());
}

TEST_F(CardFormTest, anOptionalEmptyMainFieldSubmitsOnceTheRequiredOnesAreFilled)
{
    CardConfigForm* form = makeForm({config("t", "input"), config("o", "single_select", true, 0, 0, 2)});
    // Nothing has to be filled in first: t is optional, and the required o already has its first
    // option, which is submitted as v0.
    EXPECT_EQ(form->sendButton()->look(), ConfigFormSendButton::Look::send);
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    ASSERT_EQ(m_submits.size(), 1u);
    EXPECT_EQ(m_submits[0].dump(), R"({"t":"","o":"v0"})");
}

TEST_F(CardFormTest, whileGeneratingTheButtonStopsAndTheSubmitActionDoesNothing)
{
    CardConfigForm* form = makeForm({config("t", "input", true)});
    // The one field is the main input, so there is nothing to put in a panel and no toggle for it.
    EXPECT_EQ(form->advancedToggle(), nullptr);
    form->mainInput()->setFocus();
    QTest::keyClicks(form->mainInput(), QStringLiteral("hi"));
    form->setGenerating(true);
    EXPECT_EQ(form->sendButton()->look(), ConfigFormSendButton::Look::stop);
    // During a generation the keyboard submit is ignored and a press on the button asks to stop;
    // neither touches the text, so the same hi can be submitted afterwards.
    QTest::keyClick(form->mainInput(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(m_submits.empty());
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    EXPECT_EQ(m_stops, 1);
    EXPECT_EQ(form->mainInput()->toPlainText(), QStringLiteral("hi"));
    form->setGenerating(false);
    QTest::keyClick(form->mainInput(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_submits.size(), 1u);
}

TEST_F(CardFormTest, fourFieldsOrMoreSitInCellsThreeOrFewerOnePerRow)
{
    // The main input does not count towards the layout: this form has two fields in its panel and
    // the next one four.
    CardConfigForm* few = makeForm({config("t", "input", true), config("a", "input"), config("b", "input")});
    QTest::mouseClick(few->advancedToggle(), Qt::LeftButton);
    // The widths are known once the opened panel has been laid out, so the test waits for one.
    ltt::test::spinUntil([&] { return few->control(QStringLiteral("b"))->width() > 0; });
    EXPECT_GT(few->control(QStringLiteral("a"))->width(), 320);
    EXPECT_GT(few->control(QStringLiteral("b"))->y(), few->control(QStringLiteral("a"))->y());

    CardConfigForm* many = makeForm({config("t", "input", true), config("a", "input"), config("b", "input"),
                                     config("c", "input"), config("d", "input")});
    QTest::mouseClick(many->advancedToggle(), Qt::LeftButton);
    // In the grid a cell is exactly 320 wide, so waiting for that width also waits for the layout.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return many->control(QStringLiteral("b"))->width() == 320; }));
    EXPECT_EQ(many->control(QStringLiteral("a"))->y(), many->control(QStringLiteral("b"))->y());
    // A cell of 320 and a gap of 16 put the second column 336 to the right of the first.
    EXPECT_EQ(many->control(QStringLiteral("b"))->x() - many->control(QStringLiteral("a"))->x(), 336);
}

} // namespace
} // namespace ltt::market::test
