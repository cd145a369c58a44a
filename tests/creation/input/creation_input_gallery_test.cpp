/*
 * Renders the option views into a real window and saves each scene as a picture, once per theme,
 * so changes in looks can be compared by eye. One long test builds the shared records first, then
 * walks through the scenes in a fixed order for the light and then the dark theme. Scenes share
 * the window, the expansion flags and the topic notifier, so each one has to undo what the next
 * would inherit. Nothing compares pixels: the test fails when a picture cannot be written or a
 * dialog does not open.
 */
#include "creation_input_fixture.h"

#include "creation/input/ui/creation_config_form.h"
#include "creation/input/ui/creation_domain_picker.h"
#include "creation/input/ui/creation_input_panel.h"
#include "creation/input/ui/creation_preview.h"
#include "creation/input/ui/image_generation_settings_dialog.h"
#include "creation/input/ui/memory_fragment_picker.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/topic_recommendation_service.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "support/screenshots.h"

#include <QDir>
#include <QPlainTextEdit>

namespace ltt::creation::test {
namespace {

// Screenshots of the option views in both themes, in the build's gallery/creation_input_screens.
class CreationInputGallery : public CreationInputTest {
protected:
    // The file name is the scene name plus the theme suffix, so the two passes do not overwrite
    // each other: dialog-custom_count becomes dialog-custom_count-light.png and
    // dialog-custom_count-dark.png. The assertion returns from this helper alone, so a failed
    // write marks the test failed but the later scenes still run.
    void save(const QString& name)
    {
        // Layout and show work arrives as posted events, and handling one can post another, hence
        // several passes before the grab.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString folder = ltt::test::galleryFolder(QStringLiteral("creation_input_screens"));
        const QString suffix = ThemeController::instance().theme().isDark() ? QStringLiteral("-dark") : QStringLiteral("-light");
        ASSERT_TRUE(m_window->grab().save(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png")));
    }
    void clearWindow()
    {
        // takeAt hands the item over to the caller, so both the widget and its layout item are
        // deleted here. A spacer item has no widget, and deleting the null pointer does nothing.
        // The loop ends when takeAt returns null for an empty layout.
        while (QLayoutItem* item = m_window->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
};

TEST_F(CreationInputGallery, optionViewsInBothThemes)
{
    m_window->resize(1100, 860);
    m_window->setAutoFillBackground(true);
    // The memory scene further down asks for doc-2, so at least that many documents have to be
    // seeded.
    seedDocuments(3);
    const VirtualHumanPtr human = sampleVirtualHuman(QString::fromLatin1(kPersona));
    // One field for each of five types. The choices are JSON held as text inside JSON, which is
    // why their quotes are escaped. The slider runs from 200 to 2000 in 9 divisions, a step of
    // 200.
    const CreationConfigFields fields = creationConfigFieldsFromJson(parseJson(QByteArray(
        R"([{"title":"模型","key":"model","type":"dropdown","options":"[\"DeepSeek-V3\",\"DeepSeek-R1\"]"},)"
        R"({"title":"字数","key":"length","type":"slider","min":200,"max":2000,"divisions":9},)"
        R"({"title":"配图说明","key":"captions","type":"switch"},)"
        R"({"title":"风格","key":"style","type":"tag","options":"[\"严谨\",\"幽默\",\"故事化\"]"},)"
        R"({"title":"平台","key":"platform","type":"multi_tag","multi_options":"{\"知乎\":[\"回答\",\"文章\"],\"头条\":[\"微头条\"]}"}])")).value()).value();
    // The values have to match the fields above to show as chosen: 800 is three steps up from 200,
    // and the platform value is an item of the first category, not a category name. The captions
    // switch has no value on purpose of showing that case too.
    const Json options = parseJson(QByteArray(R"({"model":"DeepSeek-R1","length":800,"style":"幽默","platform":"文章"})")).value();
    auto notifier = std::make_shared<topics::TopicRecommendationNotifier>(std::make_shared<topics::TopicRecommendationService>());

    // Window, records and notifier live through both passes, so whatever a pass changes on them is
    // still there for the second one.
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        QPalette palette = m_window->palette();
        // appColors() follows the current theme, so the colour is read after the brightness is
        // set. The window fills its background from this palette, which would otherwise keep the
        // light colour in the dark pass.
        palette.setColor(QPalette::Window, appColors().windowBackground);
        m_window->setPalette(palette);

        // The light pass leaves both flags false. Without this reset the dark pass would save
        // collapsed sections under the name of the open ones.
        CreationSectionExpansion::instance() = {};
        auto* form = host(new CreationConfigForm(fields, options, Json::object(), {}, {}));
        auto* picker = host(new CreationDomainPicker(human, {}, {human->domains[0], human->domains[0].subDomains[0],
                                                                 human->domains[0].subDomains[0].tracks[0]}));
        save(QStringLiteral("form-and-domains-open"));
        CreationSectionExpansion::instance().configFormExpanded = false;
        CreationSectionExpansion::instance().domainPickerExpanded = false;
        // The flags were written directly and not through the views, so both are rebuilt by hand
        // to take up the collapsed state.
        form->rebuild();
        picker->rebuild();
        save(QStringLiteral("form-and-domains-collapsed"));
        clearWindow();

        CreationInputPanelInputs inputs;
        inputs.estimatedPoints = 18;
        inputs.hasTopicText = true;
        inputs.imageGenerationEnabled = true;
        inputs.image = {kCustomCountMode, 3, false, std::nullopt, std::nullopt};
        auto* bare = host(new CreationInputPanel(inputs, {}, notifier));
        bare->topicField()->setPlainText(QStringLiteral("为什么火星上的日落是蓝色的"));
        // The expanding spacer takes the spare height, so the panel is not stretched over the
        // window. The layout owns it until clearWindow removes it.
        m_window->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        save(QStringLiteral("input-panel-without-virtual-human"));
        clearWindow();

        inputs.virtualHuman = human;
        // The topic text, points and image values carry over from the scene before; the persona is
        // what differs. This panel stays hosted until after the memory picker, so the dialogs are
        // pictured on top of it.
        auto* panel = host(new CreationInputPanel(inputs, {}, notifier));
        panel->topicField()->setPlainText(QStringLiteral("火星上能种土豆吗？"));
        m_window->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // A toggle would close a panel that is already open, so the state is asked first.
        if (!notifier->topicPanelVisible())
            notifier->toggleTopicPanel();
        save(QStringLiteral("input-panel-assistant-open"));
        notifier->closeTopicPanel();

        for (const QString& mode : {kMainImageMode, kPerParagraphMode, kCustomCountMode}) {
            auto* dialog = new ImageGenerationSettingsDialog({true, {mode, 3, true, ImageEngine::volcEngine, QStringLiteral("volc_4_3")}}, {}, {});
            Overlay::of(m_window.get())->insert(dialog, true);
            // The picture has to wait for the end of the opening, or it would catch the dialog
            // halfway.
            ASSERT_TRUE(ltt::test::spinUntil([dialog] { return dialog->hasOpened(); }));
            save(QStringLiteral("dialog-") + mode);
            // The dialog leaves the overlay before it is deleted, so the overlay is not left
            // holding a dead widget, and the next mode starts without it.
            Overlay::of(m_window.get())->remove(dialog);
            delete dialog;
        }
        // The same dialog with image generation switched off and default values.
        auto* veiled = new ImageGenerationSettingsDialog({false, {}}, {}, {});
        Overlay::of(m_window.get())->insert(veiled, true);
        ASSERT_TRUE(ltt::test::spinUntil([veiled] { return veiled->hasOpened(); }));
        save(QStringLiteral("dialog-veiled"));
        Overlay::of(m_window.get())->remove(veiled);
        delete veiled;

        auto bloc = makeBloc();
        // The documents are loaded first and then the segments of doc-2, both before the picker is
        // built, so its first picture already has the segment chosen below to show.
        run(*bloc, virtual_humans::memory_event::InitialLoad {QString::fromLatin1(kPersona)});
        run(*bloc, virtual_humans::memory_event::FetchSegments {QStringLiteral("doc-2")});
        GroupedSelection chosen;
        chosen.setSegments(QStringLiteral("doc-2"), {QStringLiteral("doc-2-seg-1")});
        m_window->resize(1100, 900);
        auto* memory = new MemoryFragmentPicker(bloc, chosen, {});
        openModalPanel(memory, m_window.get());
        ltt::test::spinFor(400); // the panel's fade-in, for the picture only
        save(QStringLiteral("memory-picker"));
        closeModalPanel(memory);
        clearWindow();

        CreationPreviewInputs preview;
        preview.virtualHuman = human;
        preview.domain = human->domains[0];
        preview.subDomain = human->domains[0].subDomains[0];
        preview.configFields = fields;
        preview.configValues = options;
        preview.memoryEnabled = true;
        preview.imageGenerationEnabled = true;
        auto chosenTemplate = std::make_shared<templates::ArticleTemplate>();
        chosenTemplate->name = QStringLiteral("科普三段式");
        chosenTemplate->description = QStringLiteral("从一个问题出发，讲清原理，再落到生活。");
        templates::TemplateSection first;
        first.title = QStringLiteral("抛出问题");
        first.description = QStringLiteral("用一个反常识的现象开头");
        templates::TemplateKeyPoint point;
        point.title = QStringLiteral("现象描述");
        first.points = {point};
        templates::TemplateSection second;
        second.title = QStringLiteral("讲清原理");
        chosenTemplate->sections = {first, second};
        preview.articleTemplate = chosenTemplate;
        auto* column = host(new CreationPreview(preview));
        column->setFixedWidth(360);
        save(QStringLiteral("preview"));
        clearWindow();
        // Puts back the height that the memory scene raised to 900, so the dark pass starts at the
        // same size as the light one.
        m_window->resize(1100, 860);
    }
}

} // namespace
} // namespace ltt::creation::test
