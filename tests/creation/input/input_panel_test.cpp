/*
 * Checks the creation input panel, its two layout and label rules, and the read-only preview of a
 * creation's inputs. Panel tests build the widget with makePanel(), which wires the callbacks to
 * recording lists in the fixture, then act on its chips and fields or push new inputs through
 * setInputs(). The picture chip leads to a dialog in the window's overlay, the memory chip to a
 * picker in a modal panel, and the avatar to the topic assistant, whose visibility is tracked by a
 * notifier shared with the panel. The duration of the topic hint is a setting that outlives a
 * single test, so tests that shorten it put it back.
 */
#include "creation_input_fixture.h"

#include "core/key_value_storage.h"
#include "creation/input/ui/creation_input_panel.h"
#include "creation/input/ui/creation_preview.h"
#include "creation/input/ui/image_generation_settings_dialog.h"
#include "creation/input/ui/memory_fragment_picker.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/topic_recommendation_service.h"
#include "creation/topics/ui/topic_recommendation_panel.h"
#include "kit/app_chip.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace ltt::creation::test {
namespace {

TEST(CreationInputPanelRules, theAssistantListShrinksWithTheWindowBelow888)
{
    // Below 888 the list gives up one pixel for each pixel the window loses: 800 - 308 = 492. At
    // 888 the same sum reaches 580, which is the cap, so a window of 1000 gets 580 and not 692.
    EXPECT_EQ(topicAssistantListHeight(800), 492);
    EXPECT_EQ(topicAssistantListHeight(888), 580);
    EXPECT_EQ(topicAssistantListHeight(1000), 580);
}

TEST(CreationInputPanelRules, thePictureBadgeNamesThePlacement)
{
    // Each case holds the enabled flag, the mode, the count and the expected label, where no value
    // means no badge. The disabled flag wins over a valid mode, and an unknown mode such as "grid"
    // yields no badge instead of a default one.
    const std::vector<std::tuple<bool, QString, int, std::optional<QString>>> cases = {
        {true, kMainImageMode, 1, QStringLiteral("主图")},
        {true, kPerParagraphMode, 1, QStringLiteral("每段")},
        {true, kCustomCountMode, 3, QStringLiteral("3张")},
        {false, kCustomCountMode, 3, std::nullopt},
        {true, QStringLiteral("grid"), 1, std::nullopt},
    };
    for (const auto& [enabled, mode, count, label] : cases)
        EXPECT_EQ(imagePlacementLabel(enabled, {mode, count, false, std::nullopt, std::nullopt}), label) << mode.toStdString();
}

class InputPanelTest : public CreationInputTest {
protected:
    void SetUp() override
    {
        CreationInputTest::SetUp();
        // A new notifier for each test keeps an assistant left open in one test from counting as
        // visible in the next.
        notifier = std::make_shared<topics::TopicRecommendationNotifier>(std::make_shared<topics::TopicRecommendationService>());
    }
    void TearDown() override
    {
        // A plain pointer does not notice when its widget is destroyed, so it is cleared before
        // the base teardown runs.
        panel = nullptr;
        CreationInputTest::TearDown();
    }

    // Fills in the image values a test left out (main picture, count 1, no super resolution) and
    // keeps those it gave, so a count of 3 stays 3. The inputs are taken by value, which leaves
    // the caller's copy unchanged. Inputs sent later through setInputs() do not get these
    // defaults.
    CreationInputPanel* makePanel(CreationInputPanelInputs inputs)
    {
        inputs.image.mode = inputs.image.mode.value_or(kMainImageMode);
        inputs.image.count = inputs.image.count.value_or(1);
        inputs.image.useSuperResolution = inputs.image.useSuperResolution.value_or(false);
        CreationInputPanelCallbacks callbacks;
        callbacks.onSubmit = [this] { ++submits; };
        callbacks.onMemoryToggled = [this](const QString&, bool on) { memoryReports.push_back(on); };
        // Keeps the topic next to the flag, because the panel hands over the text typed at the
        // moment of the tap.
        callbacks.onWebSearchToggled = [this](const QString& topic, bool on) { webReports.push_back({topic, on}); };
        callbacks.onImageSettingsChanged = [this](bool on, const Json& map) { imageReports.push_back({on, map}); };
        callbacks.onMemorySelectionChanged = [this](const GroupedSelection& s) { selections.push_back(s); };
        panel = host(new CreationInputPanel(std::move(inputs), callbacks, notifier));
        return panel;
    }

    std::shared_ptr<topics::TopicRecommendationNotifier> notifier;
    CreationInputPanel* panel = nullptr;
    int submits = 0;
    std::vector<bool> memoryReports;
    std::vector<std::pair<QString, bool>> webReports;
    std::vector<std::pair<bool, Json>> imageReports;
    std::vector<GroupedSelection> selections;
};

TEST_F(InputPanelTest, withoutAVirtualHumanThereIsNoAvatarAndTheMemoryChipIsInert)
{
    makePanel({});
    // isVisibleTo() asks whether the child would show if the panel did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(panel->avatar()->isVisibleTo(panel));
    EXPECT_EQ(panel->topicHint(), QStringLiteral("请输入创作主题"));
    EXPECT_TRUE(panel->memoryChip()->isVisibleTo(panel));
    EXPECT_TRUE(panel->memoryChip()->isInert());
    // Sending depends on the topic field: it is disabled while the field is empty and enabled as
    // soon as text is set.
    EXPECT_FALSE(panel->sendButton()->isEnabled());
    panel->topicField()->setPlainText(QStringLiteral("火星"));
    EXPECT_TRUE(panel->sendButton()->isEnabled());
    tap(panel->sendButton());
    EXPECT_EQ(submits, 1);
}

TEST_F(InputPanelTest, theMemoryChipFollowsTheOwnerAndTheMemoryLink)
{
    // Two different outcomes are told apart here. This human removes the memory chip altogether,
    // while the next one, made with false as its second argument, leaves the chip visible but
    // inert.
    makePanel({sampleVirtualHuman(QStringLiteral("vh-sys"), true, QStringLiteral("0"))});
    EXPECT_FALSE(panel->memoryChip()->isVisibleTo(panel));
    EXPECT_EQ(panel->topicHint(), QStringLiteral("说说你想写的科技话题"));

    VirtualHumanPtr silent = sampleVirtualHuman(QStringLiteral("vh-2"), false);
    // The hint is cleared on a copy, so the sample itself stays as it was made.
    auto empty = std::make_shared<VirtualHuman>(*silent);
    empty->hintText.clear();
    panel->setInputs({empty});
    EXPECT_TRUE(panel->memoryChip()->isVisibleTo(panel));
    EXPECT_TRUE(panel->memoryChip()->isInert());
    // Having no virtual human brings up the general hint, but a human whose hint is empty does not
    // fall back to it.
    EXPECT_EQ(panel->topicHint(), QString()) << "an empty hint text is the hint";
    EXPECT_TRUE(panel->avatar()->isVisibleTo(panel));
}

TEST_F(InputPanelTest, thePointsBadgeNeedsAnEstimateAndATopic)
{
    // Each case holds the points, whether there is a topic, and whether the badge shows. Both
    // conditions are needed: zero points hide it despite a topic, and 12.4 points hide it without
    // one.
    const std::vector<std::tuple<double, bool, bool>> cases = {{12.4, true, true}, {0, true, false}, {12.4, false, false}};
    makePanel({});
    for (const auto& [points, hasTopic, shown] : cases) {
        CreationInputPanelInputs inputs;
        inputs.estimatedPoints = points;
        inputs.hasTopicText = hasTopic;
        panel->setInputs(inputs);
        EXPECT_EQ(panel->pointsBadge()->isVisibleTo(panel), shown) << points << hasTopic;
    }
    // The last case hides the badge, yet its text is still kept up to date, with 12.4 written as
    // the whole number 12.
    EXPECT_EQ(panel->pointsText(), QStringLiteral("预估12积分"));
}

TEST_F(InputPanelTest, thePictureChipOpensOneDialogWhoseChangesAreStoredAndReported)
{
    CreationInputPanelInputs inputs;
    inputs.imageGenerationEnabled = true;
    inputs.image = {kCustomCountMode, 3, false, std::nullopt, std::nullopt};
    makePanel(inputs);
    EXPECT_EQ(panel->imageChip()->badge(), QStringLiteral("3张"));
    tap(panel->imageChip());
    // The guarded pointer turns null when the dialog is destroyed, which is how the test sees that
    // a second tap replaces the first dialog.
    QPointer<ImageGenerationSettingsDialog> first = panel->imageDialog();
    tap(panel->imageChip());
    // Objects released with deleteLater() are not destroyed by the tap itself, so their pending
    // deletions are carried out here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    int dialogs = 0;
    // Other widgets may lie in the overlay too. The cast gives null for them, so they add nothing
    // to the count.
    for (QWidget* entry : Overlay::of(m_window.get())->entries())
        dialogs += qobject_cast<ImageGenerationSettingsDialog*>(entry) != nullptr;
    EXPECT_EQ(dialogs, 1);

    // One step from 3 to 4 has to reach three places: the reported map, the chip's badge and the
    // stored settings.
    tap(panel->imageDialog()->plusButton());
    ASSERT_EQ(imageReports.size(), 1u);
    EXPECT_TRUE(imageReports[0].first);
    EXPECT_EQ(imageReports[0].second["image_generation_count"], 4);
    EXPECT_EQ(panel->imageChip()->badge(), QStringLiteral("4张"));
    // A separate storage object reads the values back, so the check does not rest on anything the
    // panel holds in memory. The enabled flag has its own key and is stored as text, apart from
    // the settings map.
    const KeyValueStorage store;
    EXPECT_EQ(parseJson(store.value(QString::fromLatin1(kImageGenerationSettingsKey))), imageReports[0].second);
    EXPECT_EQ(store.value(QString::fromLatin1(kImageGenerationEnabledKey)), QStringLiteral("true"));
}

TEST_F(InputPanelTest, webSearchFlipsAndTheOwnersChangedInputWins)
{
    makePanel({});
    panel->topicField()->setPlainText(QStringLiteral("量子"));
    tap(panel->webSearchChip());
    ASSERT_EQ(webReports.size(), 1u);
    EXPECT_EQ(webReports[0], std::make_pair(QStringLiteral("量子"), true));
    // The input was false before and is false again, so the true set by the user's tap stays.
    panel->setInputs({});
    EXPECT_TRUE(panel->webSearchEnabled()) << "an unchanged input keeps the panel's own flag";
    // The panel reacts to a change of the input, not to its value. To make false count as a
    // change, the input first goes to true and then back: false, true, false.
    CreationInputPanelInputs on;
    on.webSearchEnabled = true;
    panel->setInputs(on);
    CreationInputPanelInputs off;
    panel->setInputs(off);
    EXPECT_FALSE(panel->webSearchEnabled());
}

TEST_F(InputPanelTest, anEmptyConfirmTurnsMemoryOffAndAnotherPersonaEmptiesTheSelection)
{
    seedDocuments(1);
    makePanel({sampleVirtualHuman(QString::fromLatin1(kPersona))});
    tap(panel->memoryChip());
    ASSERT_TRUE(panel->memoryBloc());
    // Looks at the panel opened last and gives null when there is none or when it holds something
    // other than a picker.
    auto findPicker = [] { return ModalPanel::openPanels().empty() ? nullptr
                                   : qobject_cast<MemoryFragmentPicker*>(ModalPanel::openPanels().back()->content()); };
    MemoryFragmentPicker* picker = findPicker();
    ASSERT_TRUE(picker);
    // The documents load asynchronously, and the segment below belongs to one of them.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->memoryBloc()->state().documents.empty(); }));
    picker->toggleSegment(QStringLiteral("doc-1"), QStringLiteral("doc-1-seg-1"), true);
    picker->confirm();
    EXPECT_TRUE(panel->memoryEnabled());
    EXPECT_EQ(panel->memoryChip()->badge(), QStringLiteral("1段"));

    tap(panel->memoryChip());
    // The first picker's panel may still be closing after its confirm. Waiting until a single open
    // panel is left keeps findPicker() from returning the old picker.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ModalPanel::openPanels().size() == 1u && !ModalPanel::openPanels().back()->isClosed(); }));
    picker = findPicker();
    ASSERT_TRUE(picker);
    // Unticks the one chosen segment, so the confirm hands over an empty selection. That counts as
    // turning memory off, which gives the second report, and the badge goes away.
    picker->toggleSegment(QStringLiteral("doc-1"), QStringLiteral("doc-1-seg-1"), false);
    picker->confirm();
    EXPECT_EQ(memoryReports, (std::vector<bool> {true, false}));
    EXPECT_FALSE(panel->memoryChip()->badge());

    // A selection belongs to one persona's memories. Changing the persona drops the loaded memory
    // state and reports an empty selection, so the owner does not keep ids from the previous one.
    panel->setInputs({sampleVirtualHuman(QStringLiteral("vh-other"), false)});
    EXPECT_FALSE(panel->memoryBloc());
    ASSERT_FALSE(selections.empty());
    EXPECT_TRUE(selections.back().selectedIds.empty());
}

TEST_F(InputPanelTest, theAvatarOpensTheAssistantAroundTheInputAndTheHintShowsOnce)
{
    // A short duration lets the test see the hint both appear and go. It is put back right after,
    // as another test expects 5000.
    topicHintDurationMs() = 30;
    makePanel({sampleVirtualHuman(QStringLiteral("vh-1"))});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->hintVisible(); }));
    EXPECT_TRUE(ltt::test::spinUntil([&] { return !panel->hintVisible(); }));
    topicHintDurationMs() = 5000;

    tap(panel->avatar());
    EXPECT_TRUE(notifier->topicPanelVisible());
    ASSERT_TRUE(panel->assistantHeader());
    ASSERT_TRUE(panel->assistantPanel());
    // Ties the widget to the height rule checked at the top, using the real height of the test
    // window.
    EXPECT_EQ(panel->assistantPanel()->maximumHeight(), topicAssistantListHeight(m_window->height()));
    panel->closeRecommendationPanel();
    EXPECT_FALSE(notifier->topicPanelVisible());
    EXPECT_FALSE(panel->assistantHeader());
}

TEST_F(InputPanelTest, theHintShowsOncePerPanelForFiveSecondsAndItsTimerGoesWithThePanel)
{
    EXPECT_EQ(topicHintDurationMs(), 5000);
    makePanel({sampleVirtualHuman(QStringLiteral("vh-1"))});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->hintVisible(); }));
    // findChild() searches the panel's own descendants, so finding the timer here also shows that
    // it is destroyed together with the panel.
    auto* timer = panel->findChild<QTimer*>(QStringLiteral("topicHintTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);

    // Shown again before the time is up: the bubble is not started a second time.
    panel->hide();
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(timer->isActive());
    EXPECT_GT(timer->remainingTime(), 4000);

    // Guarded pointers have to be taken before the delete. The plain timer pointer would dangle
    // afterwards and could not be tested.
    const QPointer<QWidget> bubble = panel->hintBubble();
    const QPointer<QTimer> guardedTimer = timer;
    delete panel;
    // The fixture's pointer is cleared by hand, since the widget was deleted outside the teardown.
    panel = nullptr;
    EXPECT_TRUE(bubble.isNull());
    EXPECT_TRUE(guardedTimer.isNull()) << "released with the panel, the timer cannot fire";
}

TEST_F(InputPanelTest, aHintThatWentAwayStaysAwayWhenThePanelIsShownAgain)
{
    topicHintDurationMs() = 30;
    makePanel({sampleVirtualHuman(QStringLiteral("vh-1"))});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->hintVisible(); }));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->hintVisible(); }));
    // Put back before the panel is shown again: a hint that wrongly started anew would then stay
    // up for five seconds and be caught below, while one of 30 ms might already be gone.
    topicHintDurationMs() = 5000;
    panel->hide();
    panel->show();
    // Several rounds let events that were queued by earlier ones run as well, so a delayed start
    // of the hint would show.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(panel->hintVisible());
    EXPECT_FALSE(panel->findChild<QTimer*>(QStringLiteral("topicHintTimer"))->isActive());
}

TEST_F(InputPanelTest, thePreviewShowsOnlyTheCardsItsInputsFill)
{
    CreationPreviewInputs inputs;
    auto* preview = host(new CreationPreview(inputs));
    EXPECT_TRUE(preview->cardTitles().isEmpty());

    // The field definitions pass through the same JSON conversion as real ones. Both value() calls
    // rely on this literal being valid.
    inputs.configFields = creationConfigFieldsFromJson(parseJson(QByteArray(
        R"([{"title":"字数","key":"length","type":"slider"},{"title":"配图说明","key":"captions","type":"switch"}])")).value()).value();
    inputs.imageGenerationEnabled = true;
    preview->setInputs(inputs);
    // Fields without values give no lines, so the card holds just the picture badge and needs no
    // divider.
    EXPECT_EQ(preview->cardTitles(), QStringList {QStringLiteral("创作配置")});
    EXPECT_EQ(preview->featureBadges(), QStringList {QStringLiteral("图片生成已启用")});
    EXPECT_FALSE(preview->showsConfigDivider());

    const VirtualHumanPtr human = sampleVirtualHuman(QStringLiteral("vh-1"));
    inputs.virtualHuman = human;
    inputs.domain = human->domains[0];
    // The keys match those of the field definitions above, which is how a value finds its title
    // and type.
    inputs.configValues = parseJson(QByteArray(R"({"length":800.0,"captions":true})")).value();
    inputs.memoryEnabled = true;
    inputs.webSearchEnabled = true;
    // Turned off while memory and web search are on, so the picture badge from the first round has
    // to disappear and not merely be joined by the others.
    inputs.imageGenerationEnabled = false;
    auto chosen = std::make_shared<templates::ArticleTemplate>();
    chosen->name = QStringLiteral("科普三段式");
    templates::TemplateSection section;
    section.title = QStringLiteral("引子");
    chosen->sections = {section};
    inputs.articleTemplate = chosen;
    preview->setInputs(inputs);
    // The order counts too: human, domain, configuration, template.
    EXPECT_EQ(preview->cardTitles(), (QStringList {QStringLiteral("虚拟人"), QStringLiteral("创作领域"), QStringLiteral("创作配置"),
                                                   QStringLiteral("创作模板")}));
    // In the form's words: the slider's whole number, the switch as 是.
    EXPECT_EQ(preview->configLines(), (QStringList {QStringLiteral("字数: 800"), QStringLiteral("配图说明: 是")}));
    EXPECT_TRUE(preview->showsConfigDivider());
    EXPECT_EQ(preview->featureBadges(), (QStringList {QStringLiteral("记忆已启用"), QStringLiteral("联网搜索已启用")}));
    EXPECT_EQ(preview->domainChips(), QStringList {QStringLiteral("科学")});
    // No icon was set on the template, so this is the one shown in its place.
    EXPECT_EQ(preview->templateIconText(), QStringLiteral("📝"));
}

} // namespace
} // namespace ltt::creation::test
