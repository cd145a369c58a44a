// Pictures of the generation dialog's form, its generating and timed-out views, the result
// dialog and the entry card in both themes, for a person to look at. Runs only when
// LTT_GENERATION_SCREENSHOTS names a folder to write them to.

#include "generation_view_fixture.h"

#include "kit/theme.h"
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"
#include "studio/studios/ui/generation/studio_generation_result_dialog.h"
#include "support/screenshots.h"

namespace ltt::studio::test {
namespace {

// Puts the folder-naming screenshot base around the view test, so each picture is taken from the
// same signed-in window and hand-driven dialog that the view tests use. The constructor passes the
// variable's name to the base.
class GenerationScreenshots : public ltt::test::NamedFolderScreenshots<GenerationViewTest> {
protected:
    GenerationScreenshots()
        : NamedFolderScreenshots("LTT_GENERATION_SCREENSHOTS")
    {
    }
    void save(QWidget* widget, const QString& name)
    {
        // Runs the event loop before the grab, so that pending layout, repaints and transitions
        // can reach the picture.
        ltt::test::spinFor(500);
        widget->grab().save(shotPath(name));
    }
    void closeAll()
    {
        // Goes over the panels open at this moment, then runs the event loop so that their closing
        // has time to play out before the next picture of the same window.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        ltt::test::spinFor(400);
    }
};

// Builds an answer whose members go from filled to bare: 小岚 has a name, a role and 2 of 3
// capabilities, 阿文 has no role and 1 of 2, and the third has neither and 0 of 0.
AutoGenerateStudioResponse richResponse()
{
    AutoGenerateStudioResponse response = generatedResponse(QStringLiteral("新人写作陪跑工作室"));
    response.studio.description = QStringLiteral("为写作初学者提供选题拆解、结构训练和每日反馈的陪跑工作室。");
    for (const auto& [name, role, mounted, total] :
         std::vector<std::tuple<QString, QString, int, int>> {{QStringLiteral("小岚"), QStringLiteral("主编"), 2, 3},
                                                              {QStringLiteral("阿文"), QString(), 1, 2},
                                                              {QString(), QString(), 0, 0}}) {
        StudioMember member;
        // An empty string in the table means the field is left as constructed, not set to empty
        // text.
        if (!name.isEmpty())
            member.nickname = name;
        if (!role.isEmpty())
            member.customRole = role;
        member.mountedCapabilities = mounted;
        member.totalCapabilities = total;
        response.studio.members.push_back(member);
    }
    response.plan.studio.systemCapabilities = {QStringLiteral("联网搜索"), QStringLiteral("网页抓取")};
    SoftCapabilityEnable titled;
    titled.softCapability = SoftCapability {};
    titled.softCapability->name = QStringLiteral("标题优化");
    titled.softCapability->description = QStringLiteral("为每篇稿件给出三个更吸引人的标题");
    // The second entry stays as constructed, so the dialog is also pictured with an entry that was
    // given no name or description.
    response.softCapabilities = {titled, SoftCapabilityEnable {}};
    return response;
}

TEST_F(GenerationScreenshots, formGeneratingTimedOutAndResultInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Each theme pass gets its own held answer, put in place before handOptions asks the
        // sender for its send function.
        sender.held = std::make_shared<HeldAnswer>(generatedResponse());
        AutoGenerateStudioDialog* dialog = open(handOptions());
        press(dialog->formView()->capabilityChips()[0]);
        save(m_window.get(), QStringLiteral("generation-form-") + theme);
        // A single character is submitted for the invalid picture. The preset is applied before
        // the second submit, whose request the next two pictures show running and then timed out.
        dialog->formView()->descriptionEdit()->setPlainText(QStringLiteral("短"));
        dialog->submit();
        save(m_window.get(), QStringLiteral("generation-invalid-") + theme);
        dialog->applyStudioGenerationPreset(0);
        dialog->submit();
        clock->tick(5);
        save(m_window.get(), QStringLiteral("generation-generating-") + theme);
        clock->reachLimit();
        save(m_window.get(), QStringLiteral("generation-timed-out-") + theme);
        closeAll();

        (void)showStudioGenerationResultDialog(m_window.get(), richResponse(), {});
        save(m_window.get(), QStringLiteral("generation-result-") + theme);
        closeAll();

        auto* card = new AutoGenerateStudioEntryCard({}, m_window.get());
        card->setGeometry(40, 40, 400, 200);
        card->show();
        save(m_window.get(), QStringLiteral("generation-entry-card-") + theme);
        auto* narrow = new AutoGenerateStudioEntryCard({}, m_window.get());
        // The first card spans x 40 to 440 and this one starts at 460, so both fit in one picture
        // with a 20 pixel gap.
        narrow->setGeometry(460, 40, 320, 220);
        narrow->show();
        save(m_window.get(), QStringLiteral("generation-entry-cards-") + theme);
        // The cards are children of the window that both passes share, so without this the light
        // pair would still be there in the dark pictures.
        delete card;
        delete narrow;
    }
    // The controller is one shared instance, so the dark theme would otherwise carry over into
    // later tests in the same run.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::studio::test
