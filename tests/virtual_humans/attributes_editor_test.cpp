/*
 * Exercises the editor of a persona's attributes as a user would, by typing, clicking and
 * confirming dialogs, and checks both the property it holds and the one it reports. The fixture
 * supplies the surrounding form's texts through a callback and records each report, so a test can
 * tell a silent seeding from a real edit. The AI fill-in sends those texts to the back end and
 * applies the answer when the event loop delivers it, while a hand-driven ticker stands in for its
 * countdown. List edits redraw through posted events, which is why tests settle before they look
 * at the widgets again.
 */
#include "making_fixture.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/text_fields.h"
#include "virtual_humans/ui/attribute_dialogs.h"
#include "virtual_humans/ui/virtual_human_attributes_editor.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "support/hand_ticker.h"

namespace ltt::virtual_humans {
namespace {

using backend::Json;
using backend::Reply;
using Variant = VirtualHumanAttributesEditor::Variant;
using test::HandTicker;

class AttributesEditorTest : public test::PersonaMakingTest {
protected:
    // The read callback copies m_inputs each time it is called, so a test may change the form
    // after the editor exists and before it clicks. Reports are counted as well as kept, because
    // the editor must also be shown to stay silent.
    VirtualHumanAttributesEditor* editor(Variant variant, VirtualHumanProperty start = {})
    {
        VirtualHumanAttributesEditor::Inputs inputs;
        inputs.read = [this] { return m_inputs; };
        inputs.onChanged = [this](const VirtualHumanProperty& p) {
            m_reported = p;
            ++m_reports;
        };
        auto* e = place(new VirtualHumanAttributesEditor(variant, std::move(inputs), std::move(start)));
        // A countdown gets a fresh ticker when it asks for one, and m_ticker points to the latest.
        // The fixture never deletes it, and it stays null until a countdown has started.
        e->setCountdownTickerFactory([this] { return m_ticker = new HandTicker(); });
        return e;
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Lets the queued redraw of a list edit run.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    // Panels may open only once the event loop runs, hence the spin. The EXPECT does not stop the
    // test, and a time-out can return null, so callers assert the pointer before using it.
    template <typename Dialog>
    Dialog* openDialog()
    {
        EXPECT_TRUE(test::spinUntil([] { return test::topPanel() && qobject_cast<Dialog*>(test::topPanel()->content()); }));
        return test::topPanel() ? qobject_cast<Dialog*>(test::topPanel()->content()) : nullptr;
    }

    // The two equal schools tell removal by position from removal by value. One extra attribute is
    // a plain string and the other a list, and the nationality is something the form's texts do
    // not supply.
    VirtualHumanProperty storedProperty() const
    {
        VirtualHumanProperty p;
        p.career.industry = QStringLiteral("出版");
        p.familyBackground.fatherAge = 60;
        p.education.schools = {QStringLiteral("北大"), QStringLiteral("北大")};
        p.extraAttributes = Json {{"口头禅", "慢慢来"}, {"幸运数字", Json::array({"7"})}};
        p.basicInfo.nationality = QStringLiteral("中国");
        return p;
    }

    FillInInputs m_inputs {QStringLiteral("林晓"), QStringLiteral("28"), QStringLiteral("女"), QStringLiteral("简介"),
                           QStringLiteral("风格"), QStringLiteral("科技,财经")};
    std::optional<VirtualHumanProperty> m_reported;
    int m_reports = 0;
    HandTicker* m_ticker = nullptr;
};

TEST_F(AttributesEditorTest, theCreateVariantStartsCollapsedTheEditOneExpandedAndNeitherReportsItsSeeding)
{
    VirtualHumanAttributesEditor* create = editor(Variant::create);
    EXPECT_FALSE(create->isExpanded());
    // The birthday is derived from the form's age as 1 January of the current year minus 28, so in
    // 2025 it would be 1997-01-01.
    EXPECT_EQ(create->property().basicInfo.birthday, QString::number(QDate::currentDate().year() - 28) + QStringLiteral("-01-01"));
    QTest::mouseClick(create->headerRow(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(create->isExpanded());
    EXPECT_EQ(create->field(QStringLiteral("身高 (厘米)"))->text(), QStringLiteral("0.0"));

    VirtualHumanAttributesEditor* edit = editor(Variant::edit, storedProperty());
    EXPECT_TRUE(edit->isExpanded());
    // The form's name fills a gap in the stored profile, while the stored nationality survives the
    // seeding.
    EXPECT_EQ(edit->property().basicInfo.name, QStringLiteral("林晓"));
    EXPECT_EQ(edit->property().basicInfo.nationality, QStringLiteral("中国"));
    // Neither editor may report what it was seeded with, nor the expansion by the header, because
    // the user has changed no value.
    EXPECT_EQ(m_reports, 0);
}

TEST_F(AttributesEditorTest, aWholeNumberFieldKeepsItsValueForTextThatIsNoInteger)
{
    VirtualHumanAttributesEditor* e = editor(Variant::edit, storedProperty());
    QLineEdit* father = e->field(QStringLiteral("父亲年龄"));
    ASSERT_TRUE(father);
    // Text that is no whole number leaves the stored 60 untouched, where truncating "45.5" would
    // give 45 and a failed parse of "abc" could give 0.
    for (const char* text : {"45.5", "abc"}) {
        father->setText(QString::fromLatin1(text));
        EXPECT_EQ(e->property().familyBackground.fatherAge, 60) << text;
    }
    // A leading zero is accepted and read as decimal, so "045" becomes 45.
    father->setText(QStringLiteral("045"));
    EXPECT_EQ(e->property().familyBackground.fatherAge, 45);
    ASSERT_TRUE(m_reported);
    EXPECT_EQ(m_reported->familyBackground.fatherAge, 45);
    // Free text is reported with its surrounding spaces, not trimmed.
    e->field(QStringLiteral("所属行业"))->setText(QStringLiteral(" 出版业 "));
    EXPECT_EQ(m_reported->career.industry, QStringLiteral(" 出版业 "));
}

TEST_F(AttributesEditorTest, aNumberDeletedCharacterByCharacterLeavesTheFieldUnset)
{
    // One whole-number field and one decimal field share the same steps. The value is read through
    // a function, since the two live in different sections and have different types.
    struct Row {
        const char* label;
        const char* typed;
        std::function<double(const VirtualHumanProperty&)> value;
    };
    const Row rows[] = {
        {"父亲年龄", "45", [](const VirtualHumanProperty& p) { return double(p.familyBackground.fatherAge); }},
        {"身高 (厘米)", "172.5", [](const VirtualHumanProperty& p) { return p.appearance.heightCm; }},
    };
    VirtualHumanAttributesEditor* e = editor(Variant::edit, storedProperty());
    for (const Row& row : rows) {
        QLineEdit* field = e->field(QString::fromUtf8(row.label));
        ASSERT_TRUE(field) << row.label;
        field->setFocus();
        // With everything selected, the first key replaces the old text instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(row.typed));
        ASSERT_TRUE(m_reported);
        EXPECT_EQ(row.value(*m_reported), QString::fromLatin1(row.typed).toDouble()) << row.label;
        // One backspace per typed character, so two for "45" and five for "172.5". The last one
        // leaves an empty field, which must reset the value to 0. This differs from text such as
        // "abc", which keeps the previous value.
        for (qsizetype i = 0; i < QString::fromLatin1(row.typed).size(); ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_TRUE(field->text().isEmpty()) << row.label;
        EXPECT_EQ(row.value(*m_reported), 0.0) << row.label;
        EXPECT_EQ(row.value(e->property()), 0.0) << row.label;
    }

    click(e->addKeyEventButton());
    auto* dialog = openDialog<KeyEventDialog>();
    ASSERT_TRUE(dialog);
    dialog->titleField()->lineEdit()->insert(QStringLiteral("毕业"));
    dialog->descriptionField()->lineEdit()->insert(QStringLiteral("离开校园"));
    QLineEdit* year = dialog->yearField()->lineEdit();
    year->selectAll();
    QTest::keyClicks(year, QStringLiteral("2019"));
    // Four backspaces empty the year again. If the last deletion were ignored, the year would stay
    // at 2, the first digit, and the dialog would accept it and close.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(year, Qt::Key_Backspace);
    click(dialog->okButton());
    EXPECT_TRUE(toastShown(QStringLiteral("请填写必要的信息(标题、描述和年份)")));
    ASSERT_TRUE(test::topPanel()) << "the dialog closed with the first digit as the year";
    EXPECT_EQ(test::topPanel()->content(), dialog);
    EXPECT_TRUE(e->property().keyEvents.empty());
}

TEST_F(AttributesEditorTest, removingOneOfTwoEqualChipsLeavesOneAndAddingGoesThroughTheItemDialog)
{
    VirtualHumanAttributesEditor* e = editor(Variant::edit, storedProperty());
    // Button 1 belongs to the second of two equal chips. Removal has to go by position, because
    // removing by value would take both schools.
    click(e->listField(QStringLiteral("学校"))->removeButton(1));
    // The property changes first and the chips are redrawn by a posted event, so the chip count
    // below is valid only after this.
    settle();
    EXPECT_EQ(e->property().education.schools, QStringList {QStringLiteral("北大")});
    ASSERT_EQ(e->listField(QStringLiteral("学校"))->texts().size(), 1);

    click(e->listField(QStringLiteral("学校"))->addButton());
    auto* dialog = openDialog<AttributeItemDialog>();
    ASSERT_TRUE(dialog);
    click(dialog->okButton()); // empty: the dialog stays
    EXPECT_EQ(test::topPanel()->content(), dialog);
    dialog->field()->lineEdit()->insert(QStringLiteral(" 清华 "));
    // Return confirms the dialog just as its button does, and the typed spaces are stored as they
    // are.
    QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return e->property().education.schools.size() == 2; }));
    EXPECT_EQ(e->property().education.schools.last(), QStringLiteral(" 清华 "));
}

TEST_F(AttributesEditorTest, aKeyEventNeedsATypedYearAndIsDeletedByItsOwnCard)
{
    VirtualHumanProperty start;
    start.keyEvents = {{QStringLiteral("同名"), QStringLiteral("甲"), QStringLiteral("一"), 2001},
                       {QStringLiteral("同名"), QStringLiteral("甲"), QStringLiteral("一"), 2001}};
    // The two events now differ only in their impact, so the one that remains shows whether the
    // clicked card deleted its own event or merely the first with the same title and year.
    start.keyEvents[1].impact = QStringLiteral("二");
    VirtualHumanAttributesEditor* e = editor(Variant::edit, start);
    click(e->keyEventCards()[1]->deleteButton());
    settle();
    ASSERT_EQ(e->property().keyEvents.size(), 1u);
    EXPECT_EQ(e->property().keyEvents[0].impact, QStringLiteral("一"));

    click(e->addKeyEventButton());
    auto* dialog = openDialog<KeyEventDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->yearField()->text(), QStringLiteral("0"));
    // Two spaces count as a title, as the stored event shows at the end. The first confirmation is
    // therefore refused for the year alone, which still stands at its initial 0.
    QTest::keyClicks(dialog->titleField()->lineEdit(), QStringLiteral("  "));
    dialog->descriptionField()->lineEdit()->insert(QStringLiteral("第一次登台"));
    click(dialog->okButton());
    EXPECT_TRUE(toastShown(QStringLiteral("请填写必要的信息(标题、描述和年份)")));
    // A year that is no whole number is refused too, and the dialog stays open with the other
    // fields intact for the next attempt.
    dialog->yearField()->setText(QStringLiteral("2019.5"));
    click(dialog->okButton());
    EXPECT_EQ(test::topPanel()->content(), dialog);
    dialog->yearField()->setText(QStringLiteral("2019"));
    click(dialog->okButton());
    ASSERT_TRUE(test::spinUntil([&] { return e->property().keyEvents.size() == 2; }));
    EXPECT_EQ(e->property().keyEvents[1].title, QStringLiteral("  "));
    EXPECT_EQ(e->property().keyEvents[1].year, 2019);
    // No impact was entered, yet the card still shows the label for it.
    EXPECT_TRUE(e->keyEventCards()[1]->shownTexts().contains(QStringLiteral("影响: ")));
}

TEST_F(AttributesEditorTest, anExtraAttributeUnderAnExistingNameIsReplacedInPlace)
{
    VirtualHumanAttributesEditor* e = editor(Variant::edit, storedProperty());
    click(e->addExtraAttributeButton());
    auto* dialog = openDialog<ExtraAttributeDialog>();
    ASSERT_TRUE(dialog);
    dialog->nameField()->lineEdit()->insert(QStringLiteral("口头禅"));
    // A name without a value is refused and the dialog stays open.
    click(dialog->okButton());
    EXPECT_TRUE(toastShown(QStringLiteral("请填写属性名称和值")));
    dialog->valueField()->lineEdit()->insert(QStringLiteral("再试一次"));
    click(dialog->okButton());
    // The old value was a plain string and the new one is a list, so waiting for an array cannot
    // be satisfied by the old entry.
    ASSERT_TRUE(test::spinUntil([&] { return e->property().extraAttributes["口头禅"].is_array(); }));
    // The dump also checks the order: the replaced name keeps its first place and is not moved
    // behind the other.
    EXPECT_EQ(e->property().extraAttributes.dump(), R"({"口头禅":["再试一次"],"幸运数字":["7"]})");

    // Taking the only item out of a list drops the whole attribute, so both its key and its field
    // must be gone after the redraw.
    click(e->listField(QStringLiteral("幸运数字"))->removeButton(0));
    settle();
    EXPECT_FALSE(e->property().extraAttributes.contains("幸运数字"));
    EXPECT_FALSE(e->listField(QStringLiteral("幸运数字")));
}

TEST_F(AttributesEditorTest, theFillInSendsTheFormsTextsAndAppliesTheAnswer)
{
    VirtualHumanAttributesEditor* e = editor(Variant::create);
    // The count is taken before the click, since earlier requests to this path would otherwise
    // pass for the refresh expected at the end.
    const std::size_t powers = requestCount(UserBloc::kPowerPath);
    click(e->aiButton());
    // The generating state is set within the click itself, before any answer can arrive.
    EXPECT_TRUE(e->isGenerating());
    EXPECT_EQ(e->aiButton()->text(), QStringLiteral("生成中..."));
    ASSERT_TRUE(test::spinUntil([&] { return !e->isGenerating(); }));
    EXPECT_EQ(lastBody(kPropertyPath)["creation_domains"], "科技,财经");
    // The form holds the age as the text "28", and the request carries it as a number.
    EXPECT_EQ(lastBody(kPropertyPath)["age"], 28);
    EXPECT_TRUE(toastShown(QStringLiteral("AI生成虚拟人物属性成功")));
    EXPECT_TRUE(e->isExpanded());
    ASSERT_TRUE(m_reported);
    EXPECT_EQ(m_reported->basicInfo.name, QStringLiteral("林晓"));
    EXPECT_FALSE(m_reported->keyEvents.empty());
    EXPECT_FALSE(e->overlay());
    // An answered fill-in is followed by one more request to the power path, and the test below
    // expects the same after an unreadable answer.
    EXPECT_TRUE(waitForRequests(UserBloc::kPowerPath, powers + 1));
}

TEST_F(AttributesEditorTest, anUnreadableSuccessKeepsTheProfileAndSaysSo)
{
    // The envelope reports success but its data is a string, so the failure arises only when the
    // profile is read.
    m_backend.route("POST", kPropertyPath, [](const backend::Call&) { return Reply::ok("不是属性"); });
    VirtualHumanAttributesEditor* e = editor(Variant::edit, storedProperty());
    const std::size_t powers = requestCount(UserBloc::kPowerPath);
    click(e->aiButton());
    EXPECT_EQ(e->aiButton()->text(), QStringLiteral("生成中...请勿离开页面"));
    ASSERT_TRUE(test::spinUntil([&] { return !e->isGenerating(); }));
    EXPECT_EQ(e->property().career.industry, QStringLiteral("出版"));
    EXPECT_EQ(e->field(QStringLiteral("所属行业"))->text(), QStringLiteral("出版"));
    // Nothing was applied, so nothing may be reported and the stored profile stays on screen.
    EXPECT_EQ(m_reports, 0);
    const std::vector<ShownToast> toasts = shownToasts(m_window.get());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front().kind, ToastKind::error);
    EXPECT_TRUE(toasts.front().message.startsWith(QStringLiteral("Exception: ")));
    EXPECT_TRUE(waitForRequests(UserBloc::kPowerPath, powers + 1));
}

TEST_F(AttributesEditorTest, anAnswerWithoutDataEmptiesEverySection)
{
    // Success with null data is read as an empty profile, unlike a string, which is an error. It
    // overwrites the stored sections and is reported, but without the success toast.
    m_backend.route("POST", kPropertyPath, [](const backend::Call&) { return Reply::ok(nullptr); });
    VirtualHumanAttributesEditor* e = editor(Variant::edit, storedProperty());
    click(e->aiButton());
    ASSERT_TRUE(test::spinUntil([&] { return !e->isGenerating(); }));
    ASSERT_TRUE(m_reported);
    EXPECT_EQ(m_reported->toJson(), VirtualHumanProperty::empty().toJson());
    EXPECT_FALSE(toastShown(QStringLiteral("AI生成虚拟人物属性成功")));
}

TEST_F(AttributesEditorTest, aLateAnswerAfterTheTimeOutStillAppliesAndExpandsTheCreateVariant)
{
    VirtualHumanAttributesEditor* e = editor(Variant::create);
    click(e->aiButton());
    // The click has to come first, because the ticker is created when the countdown starts.
    ASSERT_TRUE(m_ticker);
    ASSERT_TRUE(e->overlay());
    // Before the event loop runs again, so before any answer can arrive.
    m_ticker->tick(121);
    EXPECT_TRUE(toastShown(QStringLiteral("AI生成任务超时，请稍后重试")));
    EXPECT_FALSE(e->isGenerating());
    EXPECT_FALSE(e->isExpanded());
    // Generating already ended with the time-out, so the wait is on the report. The time-out does
    // not cancel the request, and its answer is still applied.
    ASSERT_TRUE(test::spinUntil([&] { return m_reported.has_value(); }));
    EXPECT_TRUE(e->isExpanded());
    EXPECT_EQ(e->property().career.currentJob, QStringLiteral("自媒体作者"));
}

TEST_F(AttributesEditorTest, theFillInChecksTheFormFirst)
{
    VirtualHumanAttributesEditor* e = editor(Variant::create);
    // The editor already exists, but it reads the form at the click, so it sees the missing
    // domains and stops before a request is sent.
    m_inputs.domainNames.reset();
    click(e->aiButton());
    EXPECT_TRUE(toastShown(QStringLiteral("请选择创作领域")));
    EXPECT_FALSE(e->isGenerating());
    EXPECT_EQ(requestCount(kPropertyPath), 0u);
}

} // namespace
} // namespace ltt::virtual_humans
