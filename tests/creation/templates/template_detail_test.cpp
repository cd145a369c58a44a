// The template details opened from a picker's card, with their copy and delete flows, over the
// local back end.

#include "template_picker_fixture.h"
#include "template_typing.h"

#include "creation/templates/ui/template_detail_dialog.h"
#include "creation/templates/ui/template_text_input.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toasts.h"


namespace ltt::templates::picker_test {
namespace {

using ltt::test::topPanel;

// Each test opens a picker, clicks through to the details and then follows whatever dialog comes
// to the top. Dialogs are looked up again after a step that replaces them, and reloads meant for
// later wait in delays until the test calls runDelayed.
class TemplateDetailTest : public TemplatePickerTest {
protected:
    // The details of the first own card (own) or the first system card of a shown picker.
    TemplateDetailDialog* openDetails(bool own)
    {
        seedOwn(1);
        PickerHost& h = open();
        picker = h.picker;
        // value(0) yields a null pointer for an empty list where indexing would fail, so a picker
        // without cards ends in a failed expectation and a null result.
        TemplateCard* card = own ? picker->userCards().value(0) : picker->systemCards().value(0);
        // ASSERT_ macros return nothing and so cannot stand in a function with a result; hence the
        // expectation, the early return, and the ASSERT_TRUE in each caller.
        EXPECT_TRUE(card);
        if (!card)
            return nullptr;
        click(card->detailButton());
        return qobject_cast<TemplateDetailDialog*>(topPanel() ? topPanel()->content() : nullptr);
    }
    template <typename Dialog>
    static Dialog* shown()
    {
        // Looks at the top panel alone, so a result also proves that the dialog is in front. No
        // panel, or content of another type, gives null.
        return qobject_cast<Dialog*>(topPanel() ? topPanel()->content() : nullptr);
    }
    static void type(TemplateTextInput* input, const QString& text) { typeInto(input, text); }
    // Counts the requests since the last clearRequests. The copy test clears first and sees one
    // list request after its reload; the deletion test does not clear and sees two.
    std::size_t requests(const std::string& endpoint) const { return m_backend.requests("/api/v1/" + endpoint).size(); }

    // Null until openDetails has run.
    TemplatePickerDialog* picker = nullptr;
};

TEST(TemplateDetailCards, theBadgeShowsTheStoredOrderAndOptionalPartsShowOnlyWhereGiven)
{
    // isRequired is left at its default here. The checks that the first card has no optional chip
    // and no tag rest on that default being true.
    TemplateSection plain;
    plain.title = QStringLiteral("开头");
    plain.sortOrder = 0;
    plain.example = QString();
    TemplateKeyPoint bare;
    bare.title = QStringLiteral("要点");
    plain.points = {bare};
    TemplateSection rich = plain;
    // 7 fits no position in such a short example, so a badge that counted cards instead of showing
    // the stored order would fail here.
    rich.sortOrder = 7;
    rich.isRequired = false;
    rich.example = QStringLiteral("例如");
    TemplateKeyPoint tagged = bare;
    tagged.isRequired = false;
    tagged.example = QStringLiteral("一句话");
    tagged.keywords = {QStringLiteral("数据"), QStringLiteral("对比")};
    rich.points = {tagged, bare};

    TemplateSectionCard first(plain);
    EXPECT_EQ(first.badgeText(), "0");
    EXPECT_EQ(first.optionalChip(), nullptr);
    EXPECT_EQ(first.exampleBox(), nullptr);
    ASSERT_EQ(first.keyPointCards().size(), 1);
    EXPECT_EQ(first.keyPointCards()[0]->keywords(), nullptr);
    EXPECT_EQ(first.keyPointCards()[0]->optionalTag(), nullptr);

    TemplateSectionCard second(rich);
    EXPECT_EQ(second.badgeText(), "7");
    EXPECT_TRUE(second.optionalChip());
    EXPECT_TRUE(second.exampleBox());
    ASSERT_EQ(second.keyPointCards().size(), 2);
    TemplateKeyPointCard* point = second.keyPointCards()[0];
    EXPECT_TRUE(point->optionalTag());
    EXPECT_TRUE(point->exampleBox());
    ASSERT_TRUE(point->keywords());
    EXPECT_EQ(point->keywords()->chips().size(), 2);
}

TEST_F(TemplateDetailTest, aSystemTemplateOffersCopyButNotDeleteAnOwnOneBoth)
{
    // The dialog is closed at the end of each pass, so in the second one the top panel can only be
    // the own template's details.
    for (const bool own : {false, true}) {
        TemplateDetailDialog* details = openDetails(own);
        ASSERT_TRUE(details);
        EXPECT_EQ(details->tpl()->isCustom, own);
        EXPECT_EQ(details->titleText()->text(), details->tpl()->name);
        EXPECT_EQ(details->copyButton()->tooltipText(), "复制模版");
        // The button is missing altogether for a system template, not merely disabled.
        EXPECT_EQ(details->deleteButton() != nullptr, own);
        EXPECT_EQ(details->sectionCards().size(), int(details->tpl()->sections.size()));
        click(details->closeButton());
        EXPECT_TRUE(ModalPanel::openPanels().empty());
    }
}

TEST_F(TemplateDetailTest, choosingFromTheDetailsReportsTheTemplateAndCloses)
{
    TemplateDetailDialog* details = openDetails(false);
    ASSERT_TRUE(details);
    // The pointer is taken before the click because the dialog closes with it and must not be read
    // afterwards. The check below then asks for the very same template object, not an equal one.
    const ArticleTemplatePtr shownTemplate = details->tpl();
    click(details->selectButton());
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    ASSERT_EQ(hosts.back()->calls.size(), 1u);
    EXPECT_EQ(hosts.back()->calls[0], shownTemplate);
    EXPECT_TRUE(picker->systemCards()[0]->isSelected());
}

TEST_F(TemplateDetailTest, anUntouchedCopySendsTheProposedNameClosesEverythingAndReloadsLater)
{
    TemplateDetailDialog* details = openDetails(false);
    ASSERT_TRUE(details);
    const ArticleTemplatePtr source = details->tpl();
    click(details->copyButton());
    auto* form = shown<CopyTemplateDialog>();
    ASSERT_TRUE(form);
    // The form takes the place of the details: were it stacked on them, two panels would be open.
    EXPECT_EQ(ModalPanel::openPanels().size(), 1u);
    EXPECT_EQ(form->nameInput()->text(), source->name + " 副本");
    EXPECT_EQ(form->descriptionInput()->text(), source->description);
    // From here the counts cover only what the confirmation causes, which lets the copy be read at
    // index 0 and the reload be counted as exactly 1.
    m_backend.clearRequests();
    click(form->confirmButton());
    // Both conditions are needed: the request shows that the copy went out, the entry in delays
    // that the reload was put off and not run at once.
    ASSERT_TRUE(spinUntil([&] { return requests("article-templates/copy") == 1 && delays.size() == 1; }));
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    const Json body = m_backend.requests("/api/v1/article-templates/copy")[0].json();
    EXPECT_EQ(body, Json({{"template_id", source->id.toStdString()},
                          {"name", source->name.toStdString() + " 副本"},
                          {"description", source->description.toStdString()}}));
    EXPECT_EQ(delays[0], 100);
    // The copy reaches the list by itself; the reload that follows fetches it again.
    ASSERT_TRUE(spinUntil([&] { return store->state().userTemplates.size() == 2; }));
    runDelayed();
    settle();
    // One own template was seeded and one copied, so the list holds two before the reload and must
    // still hold two after it. A reload that added to the list would show more.
    EXPECT_EQ(requests("user-article-templates"), 1u);
    EXPECT_EQ(picker->userCards().size(), 2);
}

// The copy dialog used to close as the copy went out: a refused copy lost the typed name.
TEST_F(TemplateDetailTest, aRefusedCopyKeepsTheDialogOpenWithTheTypedTextsAndSaysWhy)
{
    TemplateDetailDialog* details = openDetails(false);
    ASSERT_TRUE(details);
    click(details->copyButton());
    // A QPointer turns null if the dialog is destroyed, so the waits and checks below can ask
    // whether it still exists. A plain pointer would dangle.
    QPointer<CopyTemplateDialog> form = shown<CopyTemplateDialog>();
    ASSERT_TRUE(form);
    type(form->nameInput(), QStringLiteral("我的改写"));
    type(form->descriptionInput(), QStringLiteral("换个角度"));
    backend::TemplateRoutes::refuse(m_backend, "article-templates/copy", "名称已存在");
    click(form->confirmButton());
    // The request count is already 1 while the answer is outstanding; only isCopying going back to
    // false shows that the refusal has been handled.
    ASSERT_TRUE(spinUntil([&] { return requests("article-templates/copy") == 1 && form && !form->isCopying(); }));
    EXPECT_TRUE(spinUntil([&] {
        for (const ShownToast& toast : shownToasts())
            if (toast.kind == ToastKind::error && toast.message.contains(QStringLiteral("名称已存在")))
                return true;
        return false;
    }));
    ASSERT_TRUE(form);
    EXPECT_EQ(shown<CopyTemplateDialog>(), form.data());
    EXPECT_FALSE(form->copied());
    EXPECT_EQ(form->nameInput()->text(), QStringLiteral("我的改写"));
    EXPECT_EQ(form->descriptionInput()->text(), QStringLiteral("换个角度"));
    // A refused copy changes nothing in the list, so no reload may be waiting.
    EXPECT_TRUE(delays.empty());

    // From this call on the endpoint accepts copies again, and the same form is confirmed a second
    // time with its texts untouched.
    backend::TemplateRoutes::refuse(m_backend, "article-templates/copy", "");
    click(form->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return ModalPanel::openPanels().empty() && delays.size() == 1; }));
    // The refused and the accepted attempt both count, and back() picks the accepted one.
    EXPECT_EQ(requests("article-templates/copy"), 2u);
    EXPECT_EQ(m_backend.requests("/api/v1/article-templates/copy").back().json()["name"], "我的改写");
}

TEST_F(TemplateDetailTest, cancellingTheCopyLeavesNoDialogAndSendsNothing)
{
    TemplateDetailDialog* details = openDetails(true);
    ASSERT_TRUE(details);
    click(details->copyButton());
    auto* form = shown<CopyTemplateDialog>();
    ASSERT_TRUE(form);
    click(form->cancelButton());
    // Cancelling a copy closes the details too, whereas cancelling a deletion leads back to them.
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    EXPECT_TRUE(delays.empty());
    EXPECT_EQ(requests("article-templates/copy"), 0u);
}

// Both texts of a case have to be blank, since the test expects a message under each field.
struct BlankCase {
    QString name;
    QString description;
};

class CopyFormBlanks : public TemplateDetailTest, public ::testing::WithParamInterface<BlankCase> {};

// Texts of nothing but white space used to pass the form's check and be sent as the copy's.
TEST_P(CopyFormBlanks, emptyOrWhiteSpaceFieldsGetTheirMessagesAndNothingIsSent)
{
    TemplateDetailDialog* details = openDetails(true);
    ASSERT_TRUE(details);
    click(details->copyButton());
    auto* form = shown<CopyTemplateDialog>();
    ASSERT_TRUE(form);
    // The form opens with a proposed name and the source's description, so even the empty case has
    // to be typed to clear them.
    type(form->nameInput(), GetParam().name);
    type(form->descriptionInput(), GetParam().description);
    click(form->confirmButton());
    // The messages are read without waiting: the form checks its texts during the click itself.
    EXPECT_EQ(form->nameInput()->error(), QStringLiteral("请输入模板名称"));
    EXPECT_EQ(form->descriptionInput()->error(), QStringLiteral("请输入模板描述"));
    EXPECT_EQ(shown<CopyTemplateDialog>(), form);
    EXPECT_FALSE(form->copied());

    // Valid texts go out as typed, white space and all.
    type(form->nameInput(), QStringLiteral(" 我的副本 "));
    // The earlier messages must not block a second try on the same form.
    type(form->descriptionInput(), QStringLiteral("改写版"));
    click(form->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return requests("article-templates/copy") == 1; }));
    // Had the blank attempt been sent, it would sit at index 0 and its name would fail this
    // comparison.
    EXPECT_EQ(m_backend.requests("/api/v1/article-templates/copy")[0].json()["name"], " 我的副本 ");
}

INSTANTIATE_TEST_SUITE_P(Fields, CopyFormBlanks,
                         ::testing::Values(BlankCase {QString(), QString()},
                                           BlankCase {QStringLiteral("   "), QStringLiteral(" \n ")}));

TEST_F(TemplateDetailTest, cancellingTheDeletionReturnsToTheDetailsAndConfirmingDeletesAndReloadsLater)
{
    TemplateDetailDialog* details = openDetails(true);
    ASSERT_TRUE(details);
    // Copied because the details are gone by the time the request body is checked.
    const QString id = details->tpl()->id;
    click(details->deleteButton());
    auto* question = shown<DeleteTemplateDialog>();
    ASSERT_TRUE(question);
    click(question->cancelButton());
    // The comparison is with the original pointer: the details are kept while the question is
    // shown, not built anew.
    ASSERT_TRUE(spinUntil([&] { return shown<TemplateDetailDialog>() == details; }));
    EXPECT_EQ(requests("delete-article-templates"), 0u);

    click(details->deleteButton());
    // The first question was cancelled, so its pointer is stale and the new dialog has to be
    // fetched.
    question = shown<DeleteTemplateDialog>();
    ASSERT_TRUE(question);
    click(question->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return ModalPanel::openPanels().empty() && delays.size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return requests("delete-article-templates") == 1; }));
    EXPECT_EQ(m_backend.requests("/api/v1/delete-article-templates")[0].json(), Json({{"id", id.toStdString()}}));
    // The card goes away before runDelayed, so its removal does not depend on the reload.
    ASSERT_TRUE(spinUntil([&] { return picker->userCards().isEmpty(); }));
    runDelayed();
    settle();
    EXPECT_EQ(requests("user-article-templates"), 2u);
}

} // namespace
} // namespace ltt::templates::picker_test
