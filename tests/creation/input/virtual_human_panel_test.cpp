/*
 * Drives the whole creation panel through its two modes. In page mode it restores stored choices,
 * loads the card's configuration from the local back end, keeps changes in the settings store and
 * submits on a tap; in a planned run it takes its settings from the task, waits for personas and
 * templates, and submits by itself or says why it cannot. The tests prepare storage and back end
 * first, because the panel reads them as it opens, and then wait for a state or log line before
 * checking. The rest covers column widths, scrolling, focus and what a closed panel leaves behind.
 */
#include "virtual_human_panel_fixture.h"

#include "core/api_client.h"
#include "creation/input/creation_panel_keys.h"
#include "creation/input/image_generation_settings.h"
#include "creation/input/ui/creation_domain_picker.h"
#include "creation/input/ui/creation_input_panel.h"
#include "creation/input/ui/creation_config_form.h"
#include "creation/input/ui/creation_preview.h"
#include "kit/app_chip.h"
#include "kit/buttons.h"
#include "kit/lottie_view.h"

#include "support/view_lifecycle.h"

#include <QEnterEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace ltt::creation::test {
namespace {

using ltt::test::spinUntil;
using virtual_humans::VirtualHumanList;

const QString kOptionsKey = QString::fromLatin1(kSelectedOptionsKey);
const QString kCategoriesKey = QString::fromLatin1(kSelectedCategoriesKey);

// Missing and unreadable text both give a null value, so a comparison with an expected object or
// member fails instead of throwing. Note that `contains` on null is simply false, and therefore
// does not prove that something was stored.
Json storedJson(const std::optional<QString>& text)
{
    return text ? parseJson(*text).value_or(Json()) : Json();
}

// ---- configuration -------------------------------------------------------------------------

TEST_F(VirtualHumanPanelTest, loadsTheCardFillsTheDefaultsAndEstimatesTheModeLive)
{
    openWith(twoHumans());
    // The answer to the card look-up arrives later than the first choice of a persona, so
    // `openWith` returning is not enough: wait for the fields before reading options or estimate.
    ASSERT_TRUE(spinUntil([&] { return panel->configFields().size() == 6; }));
    settle();
    const std::vector<backend::RecordedRequest> asked = m_backend.requests(backend::CreationConfigRoutes::kPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "card_id=1888081167047983104");
    const Json& options = panel->optionValues();
    EXPECT_EQ(options["model"], "DeepSeek-V3");
    EXPECT_EQ(options["content_length"], 1500.0);
    EXPECT_EQ(options["tone"], "严谨");
    EXPECT_EQ(options["with_headings"], true);
    EXPECT_EQ(panel->optionCategories()["article_form"], "长文");
    // The defaults are written to the store as soon as they are filled in, without any action by
    // the user.
    EXPECT_EQ(storedJson(stored(kOptionsKey)), options);
    // A started point counts in full: 1500 / 1000 = 1.5 becomes 2.
    EXPECT_EQ(panel->pointsEstimate(), 2); // 1500 characters at 1000 a point
    // The platform of the topic recommendations is checked as well, since the panel passes it on
    // to the shared notifier once the card is loaded.
    EXPECT_EQ(notifier->context().platform, std::optional<QString>(QStringLiteral("今日头条")));

    // Web search and pro mode go together: one tap switches both and stores both keys. The
    // estimate follows without another look-up, 1500 / 500 = 3.
    tap(panel->inputPanel()->webSearchChip());
    settle();
    EXPECT_TRUE(panel->isProMode());
    EXPECT_EQ(panel->pointsEstimate(), 3); // the "pro" rule: 500 a point
    EXPECT_EQ(stored(QStringLiteral("rag_web_search_enabled")), QStringLiteral("true"));
    EXPECT_EQ(stored(QStringLiteral("rag_creation_mode")), QStringLiteral("pro"));
}

// Every stored option change used to build the whole form anew: the slider under the pointer
// was replaced at its first step, so the length could not be dragged.
TEST_F(VirtualHumanPanelTest, theLengthSliderStaysUnderThePointerWhileDraggedAndTheEstimateFollows)
{
    openWith(twoHumans());
    ASSERT_TRUE(spinUntil([&] { return panel->configFields().size() == 6; }));
    settle();
    // Held in a QPointer so that a slider deleted by a rebuild reads as null instead of leaving a
    // dangling pointer.
    QPointer<QSlider> slider = panel->configForm()->slider(QStringLiteral("content_length"));
    ASSERT_TRUE(slider);
    ASSERT_EQ(slider->value(), 2); // 500 to 5000 in 9 steps: 1500
    {
        SliderDrag drag(slider);
        ASSERT_TRUE(slider->isSliderDown());
        drag.moveTo(6);
        // The stored change may reach the form through queued events, so these have to run while
        // the slider is still held. Checking straight after the move could miss a replacement that
        // comes a moment later.
        settle();
        ASSERT_TRUE(slider) << "the stored change replaced the slider being dragged";
        EXPECT_EQ(panel->configForm()->slider(QStringLiteral("content_length")), slider.data());
        EXPECT_TRUE(slider->isSliderDown());
        EXPECT_EQ(slider->value(), 6);
        // One step is (5000 - 500) / 9 = 500, so position 6 is 500 + 6 * 500 = 3500. At 1000 a
        // point that is 3.5, rounded up to 4.
        EXPECT_EQ(panel->optionValues()["content_length"], 3500);
        EXPECT_EQ(panel->pointsEstimate(), 4);

        drag.moveTo(8);
        settle();
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->value(), 8);
        EXPECT_EQ(panel->optionValues()["content_length"], 4500);
    }
    settle();
    ASSERT_TRUE(slider);
    EXPECT_FALSE(slider->isSliderDown());
    EXPECT_EQ(slider->value(), 8);
    // Position 8 is 500 + 8 * 500 = 4500, and 4.5 points round up to 5. The store is read after
    // the drag has ended, so it shows that the last value of the drag was kept.
    EXPECT_EQ(storedJson(stored(kOptionsKey))["content_length"], 4500);
    EXPECT_EQ(panel->pointsEstimate(), 5);
    EXPECT_EQ(m_backend.requests(backend::CreationConfigRoutes::kPath).size(), 1u) << "no second look-up of the card";
}

// The preview was built anew on every keystroke of the topic, its persona animation restarting.
TEST_F(VirtualHumanPanelTest, typingTheTopicKeepsFocusAndCaretAndLeavesThePreviewCardsAlone)
{
    openWith(twoHumans());
    ASSERT_TRUE(spinUntil([&] { return panel->configFields().size() == 6; }));
    settle();
    QPlainTextEdit* topic = panel->inputPanel()->topicField();
    // A widget gets the keyboard focus only in an active window, so the window is activated first
    // and the test waits until the field really has it.
    panel->activateWindow();
    topic->setFocus();
    ASSERT_TRUE(spinUntil([&] { return topic->hasFocus(); }));
    QPointer<LottieView> avatar = panel->preview()->findChild<LottieView*>();
    ASSERT_TRUE(avatar);
    // The counter starts at whatever opening the panel took, and the later checks use the
    // difference. That keeps the test independent of how many cards are built at the start.
    const int builds = panel->preview()->cardBuilds();

    QTest::keyClicks(topic, QStringLiteral("night run"));
    settle();
    EXPECT_TRUE(topic->hasFocus());
    EXPECT_EQ(topic->toPlainText(), QStringLiteral("night run"));
    // `night run` has 9 characters, so the caret must be at 9. Had the field been filled again
    // from outside while typing, the caret could have jumped.
    EXPECT_EQ(topic->textCursor().position(), 9);
    EXPECT_EQ(panel->preview()->cardBuilds(), builds);
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(avatar->isVisibleTo(panel.get()));

    // Another tone changes the options card alone.
    tap(panel->configForm()->valueChips(QStringLiteral("tone")).at(1));
    settle();
    // Exactly one more build: the card with the options. The persona's animation is the same
    // object as before and still visible.
    EXPECT_EQ(panel->preview()->cardBuilds(), builds + 1);
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(avatar->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->preview()->configLines().contains(QStringLiteral("文风: 幽默")));
}

TEST_F(VirtualHumanPanelTest, aStoredOptionOfADroppedFieldIsPrunedAndStoredAgainItsCategoryKept)
{
    // `gone` names a field the card does not have, while `model` names one it does. The first has
    // to go without taking the second along.
    store(kOptionsKey, QStringLiteral(R"({"gone":1,"model":"DeepSeek-R1"})"));
    store(kCategoriesKey, QStringLiteral(R"({"gone":"旧分类"})"));
    openWith(twoHumans());
    ASSERT_TRUE(spinUntil([&] { return !panel->configFields().empty(); }));
    settle();
    EXPECT_FALSE(panel->optionValues().contains("gone"));
    EXPECT_EQ(panel->optionValues()["model"], "DeepSeek-R1");
    EXPECT_FALSE(storedJson(stored(kOptionsKey)).contains("gone"));
    // Categories are treated differently from options: the entry of an unknown field stays in the
    // store.
    EXPECT_EQ(storedJson(stored(kCategoriesKey))["gone"], "旧分类");
}

TEST_F(VirtualHumanPanelTest, aRefusedCardIsLoggedAndLeavesTheFormEmptyAndTheEstimateZero)
{
    // The route is replaced before the panel opens, since the look-up follows from the choice of a
    // persona.
    m_backend.route("GET", backend::CreationConfigRoutes::kPath,
                    [](const backend::Call&) { return backend::Reply::fail(1, "卡片配置不可用"); });
    openWith(twoHumans());
    // Waiting for the log line comes first. The fields are empty and the estimate is 0 before any
    // answer too, so without the wait the checks below would prove nothing about a refusal.
    EXPECT_TRUE(sawLine(QStringLiteral("获取配置失败: ")));
    EXPECT_TRUE(panel->configFields().empty());
    EXPECT_EQ(panel->pointsEstimate(), 0);
}

TEST_F(VirtualHumanPanelTest, anAnswerWithoutItsListsIsAFailureThatKeepsTheSavedChoices)
{
    // The model comes before the length and the length is written as `800.0` on purpose of
    // comparison: the check below compares text, so even a rewrite that altered key order or
    // number format would show.
    const QString saved = QStringLiteral(R"({"model":"DeepSeek-R1","content_length":800.0})");
    store(kOptionsKey, saved);
    const Json seeded = backend::CreationConfigRoutes::seededConfig();
    // Two kinds of incomplete answer: one lacks the `config` list altogether, the other has it but
    // with null in place of the fee rules. Both are successful replies, so the failure has to come
    // from the panel's reading of them.
    const Json answers[] = {Json {{"fee_rate_rules", seeded["fee_rate_rules"]}}, Json {{"config", seeded["config"]}, {"fee_rate_rules", nullptr}}};
    for (const Json& answer : answers) {
        // Without this the second round would find the failure line of the first and go on before
        // its own answer has arrived.
        collector.clear();
        backend::CreationConfigRoutes::setConfig(m_backend, answer);
        openWith(twoHumans());
        ASSERT_TRUE(sawLine(QStringLiteral("获取配置失败: "))) << answer.dump();
        settle();
        EXPECT_TRUE(panel->configFields().empty()) << answer.dump();
        EXPECT_EQ(panel->optionValues()["model"], "DeepSeek-R1") << answer.dump();
        EXPECT_EQ(stored(kOptionsKey), saved) << answer.dump();
    }
}

TEST_F(VirtualHumanPanelTest, theLocalBackEndRefusesAnotherCard)
{
    // The back end knows the one card the panel asks for. Because it refuses others, the tests
    // that load a configuration also show that the panel sends the right card id.
    const TokenApiClient client = tokenApiClient(demoToken());
    const Result<ApiResponse> other =
        ltt::test::awaitTask(client.get(QString::fromLatin1(backend::CreationConfigRoutes::kPath),
                                        {{QStringLiteral("card_id"), QStringLiteral("42")}}));
    EXPECT_FALSE(other.ok());
}

// ---- submit --------------------------------------------------------------------------------

TEST_F(VirtualHumanPanelTest, theSendButtonHandsTheChoicesOverWithTheImageSettingsWinning)
{
    Json config = backend::CreationConfigRoutes::seededConfig();
    // The card gets a field under the same key that the image settings use. Without it the stored
    // count of 1 would be pruned as an option without a field, and there would be no conflict to
    // settle.
    config["config"].push_back({{"id", "cfg-9"}, {"title", "配图数"}, {"key", "image_generation_count"}, {"type", "slider"}, {"min", 1}, {"max", 9}});
    backend::CreationConfigRoutes::setConfig(m_backend, config);
    store(kOptionsKey, QStringLiteral(R"({"image_generation_count":1})"));
    store(QStringLiteral("rag_web_search_enabled"), QStringLiteral("true"));
    store(QStringLiteral("rag_generation_image_enabled"), QStringLiteral("true"));
    // Count 4 from the image settings stands against count 1 from the stored options; 4 has to
    // reach the request.
    store(QStringLiteral("image_generation_settings"), QStringLiteral(R"({"image_generation_mode":"custom_count","image_generation_count":4})"));
    openWith(twoHumans());
    ASSERT_TRUE(spinUntil([&] { return !panel->configFields().empty(); }));
    settle();

    QPlainTextEdit* field = panel->inputPanel()->topicField();
    // The topic is sent without its surrounding blanks.
    field->setPlainText(QStringLiteral("  火星上能种土豆吗  "));
    tap(panel->inputPanel()->sendButton());
    ASSERT_EQ(submits.size(), 1u);
    const CreationRequest& sent = submits[0].request;
    EXPECT_EQ(submits[0].topic, QStringLiteral("火星上能种土豆吗"));
    EXPECT_EQ(sent.creationMode, QStringLiteral("pro"));
    EXPECT_TRUE(sent.enableImageGeneration);
    EXPECT_EQ(sent.options.value()["image_generation_count"], 4);
    EXPECT_EQ(sent.options.value()["model"], "DeepSeek-V3");
    EXPECT_EQ(sent.roleId, std::optional<QString>(QStringLiteral("7")));
    // No domain was stored for persona `7`, so the path and its ids stay unset rather than being
    // sent as empty text. The same goes for the template.
    EXPECT_FALSE(sent.domainAndSubDomainAndTrack);
    EXPECT_FALSE(sent.domainId);
    EXPECT_FALSE(sent.subDomainId);
    EXPECT_FALSE(sent.trackId);
    EXPECT_FALSE(sent.templateId);
    EXPECT_FALSE(sent.memories);
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:7】 正常提交(pro): 模板=无, 图片=true")));

    // Blanks alone are no topic. The tap is ignored and the count of submits stays at 1.
    field->setPlainText(QStringLiteral("   "));
    tap(panel->inputPanel()->sendButton());
    EXPECT_EQ(submits.size(), 1u);
}

TEST_F(VirtualHumanPanelTest, theDomainPathIsSentAsNamesAndIds)
{
    // The domain and sub-domain are stored but no track, which gives a path of two levels.
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d1"));
    store(lastSubDomainPrefKey(QStringLiteral("7")), QStringLiteral("s2"));
    openWith(twoHumans());
    panel->submitVirtualHumanCreation(QStringLiteral("话题"));
    ASSERT_EQ(submits.size(), 1u);
    // The text joins the three names with hyphens and keeps the place of a missing track, hence
    // the hyphen at the end. The missing track id is left unset instead.
    EXPECT_EQ(submits[0].request.domainAndSubDomainAndTrack, std::optional<QString>(QStringLiteral("科学-前沿-")));
    EXPECT_EQ(submits[0].request.domainId, std::optional<QString>(QStringLiteral("d1")));
    EXPECT_EQ(submits[0].request.subDomainId, std::optional<QString>(QStringLiteral("s2")));
    EXPECT_FALSE(submits[0].request.trackId);
}

// ---- choices -------------------------------------------------------------------------------

TEST_F(VirtualHumanPanelTest, withoutVirtualHumansOnlyTheProgressShowsAndNothingIsStored)
{
    // `open` is used directly, because `openWith` would wait for a persona that never comes.
    open();
    settle();
    EXPECT_TRUE(panel->progressIndicator()->isVisible());
    EXPECT_FALSE(panel->content()->isVisible());
    EXPECT_FALSE(panel->selectedVirtualHuman());
    // With no choice made there is nothing to remember, so an id kept from an earlier session
    // would not be overwritten by an empty one.
    EXPECT_FALSE(stored(QString::fromLatin1(kLastVirtualHumanKey)));
}

TEST_F(VirtualHumanPanelTest, aRememberedVirtualHumanThatIsGoneChoosesAndStoresTheFirst)
{
    store(QString::fromLatin1(kLastVirtualHumanKey), QStringLiteral("gone"));
    openWith(twoHumans());
    EXPECT_EQ(panel->selectedVirtualHuman()->id, QStringLiteral("7"));
    // The fallback is also written back, so the stale id is gone from the store afterwards.
    EXPECT_EQ(stored(QString::fromLatin1(kLastVirtualHumanKey)), QStringLiteral("7"));
    EXPECT_TRUE(panel->content()->isVisible());
}

TEST_F(VirtualHumanPanelTest, aStoredDomainThatIsGoneSelectsTheFirstWhereTheSubDomainIsLookedUp)
{
    // The stored domain does not exist, but the stored sub-domain `s2` does exist within the first
    // domain.
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("gone"));
    store(lastSubDomainPrefKey(QStringLiteral("7")), QStringLiteral("s2"));
    openWith(twoHumans());
    ASSERT_TRUE(panel->selectedDomain());
    EXPECT_EQ(panel->selectedDomain()->id, QStringLiteral("d1"));
    EXPECT_EQ(stored(lastDomainPrefKey(QStringLiteral("7"))), QStringLiteral("d1"));
    ASSERT_TRUE(panel->selectedSubDomain());
    // The sub-domain is looked up in the domain that was actually chosen. It is restored although
    // the domain stored with it was not the one found.
    EXPECT_EQ(panel->selectedSubDomain()->id, QStringLiteral("s2"));
    EXPECT_FALSE(panel->selectedTrack());
    ASSERT_TRUE(panel->domainPicker());
    // The picker keeps a selection of its own, so it is checked apart from the panel's.
    ASSERT_TRUE(panel->domainPicker()->selection().subDomain);
    EXPECT_EQ(panel->domainPicker()->selection().subDomain->id, QStringLiteral("s2"));
    EXPECT_TRUE(panel->templatePicker());
}

TEST_F(VirtualHumanPanelTest, choosingTheChosenTemplateAgainStoresAnEmptyIdAndSendsNothing)
{
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d1"));
    openWith(twoHumans());
    const templates::ArticleTemplatePtr chosen = articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("科普三段式"));
    panel->applyCreationTemplate(chosen);
    EXPECT_EQ(panel->selectedTemplate(), chosen);
    EXPECT_EQ(stored(lastTemplatePrefKey(QStringLiteral("7"))), QStringLiteral("tpl-1"));
    // The state of the store follows because the scripted store passes this one event on to the
    // real one.
    EXPECT_EQ(templateStore->state().selectedTemplate, chosen);
    // Remembers how many events came before the second call, so that the loop below looks only at
    // those it caused.
    const std::size_t sent = templateStore->events.size();
    panel->applyCreationTemplate(chosen);
    EXPECT_FALSE(panel->selectedTemplate());
    // The key remains with empty text. A removed key would read as `nullopt` and would not equal
    // an empty string.
    EXPECT_EQ(stored(lastTemplatePrefKey(QStringLiteral("7"))), QString());
    // Lets an event that was queued rather than sent at once arrive before the list is searched.
    settle();
    for (std::size_t i = sent; i < templateStore->events.size(); ++i)
        EXPECT_FALSE(std::holds_alternative<templates::template_event::SelectTemplate>(templateStore->events[i]));
}

TEST_F(VirtualHumanPanelTest, clearingTheDomainInThePickerRemovesTheFourKeys)
{
    // All four levels are stored, so that each removal can be seen. `d1` is the first domain,
    // which makes the front chip below the chosen one.
    for (const auto& [key, value] : {std::pair {lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d1")},
                                     {lastSubDomainPrefKey(QStringLiteral("7")), QStringLiteral("s1")},
                                     {lastTrackPrefKey(QStringLiteral("7")), QStringLiteral("t1")},
                                     {lastTemplatePrefKey(QStringLiteral("7")), QStringLiteral("tpl-1")}})
        store(key, value);
    openWith(twoHumans());
    ASSERT_TRUE(panel->domainPicker());
    ASSERT_FALSE(panel->domainPicker()->domainChips().empty());
    tap(panel->domainPicker()->domainChips().front());
    settle();
    EXPECT_FALSE(panel->selectedDomain());
    for (const QString& key : {lastDomainPrefKey(QStringLiteral("7")), lastSubDomainPrefKey(QStringLiteral("7")),
                               lastTrackPrefKey(QStringLiteral("7")), lastTemplatePrefKey(QStringLiteral("7"))})
        EXPECT_FALSE(stored(key)) << key.toStdString();
    // Templates belong to a domain. Without one, a placeholder takes the place of the template
    // picker.
    EXPECT_TRUE(panel->templatePlaceholder());
    EXPECT_FALSE(panel->templatePicker());
}

TEST_F(VirtualHumanPanelTest, clickingAnotherVirtualHumanRestoresItsOwnChoices)
{
    // The two personas have different stored domains, so a mix-up of their keys would be visible.
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d2"));
    store(lastDomainPrefKey(QStringLiteral("8")), QStringLiteral("d1"));
    store(lastSubDomainPrefKey(QStringLiteral("8")), QStringLiteral("s1"));
    store(lastTrackPrefKey(QStringLiteral("8")), QStringLiteral("t2"));
    store(lastTemplatePrefKey(QStringLiteral("8")), QStringLiteral("tpl-2"));
    openWith(twoHumans());
    EXPECT_EQ(panel->selectedDomain()->id, QStringLiteral("d2"));
    ASSERT_EQ(panel->virtualHumanEntries().size(), 2);
    // Only the chosen one plays until the pointer comes over another.
    QWidget* other = panel->virtualHumanEntries()[1];
    EXPECT_TRUE(panel->virtualHumanEntries()[0]->findChild<LottieView*>()->isPlaying());
    EXPECT_FALSE(other->findChild<LottieView*>()->isPlaying());
    // The enter event is sent by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(other, &enter);
    EXPECT_TRUE(other->findChild<LottieView*>()->isPlaying());
    EXPECT_TRUE(panel->isHovered(QStringLiteral("8")));

    tap(other);
    settle();
    EXPECT_EQ(panel->selectedVirtualHuman()->id, QStringLiteral("8"));
    EXPECT_EQ(stored(QString::fromLatin1(kLastVirtualHumanKey)), QStringLiteral("8"));
    EXPECT_EQ(panel->selectedDomain()->id, QStringLiteral("d1"));
    EXPECT_EQ(panel->selectedSubDomain()->id, QStringLiteral("s1"));
    EXPECT_EQ(panel->selectedTrack()->id, QStringLiteral("t2"));
    // The stored template id is known by now, but an id alone is not enough: the template object
    // comes with a state of the template store.
    EXPECT_FALSE(panel->selectedTemplate());
    // The wanted template is already in this list, yet the lists are marked as loading. The panel
    // goes on waiting and chooses from a finished state.
    templateStore->show({articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("一")), articleTemplate(QStringLiteral("tpl-2"), QStringLiteral("二"))},
                        {}, true); // still loading: passed over
    EXPECT_FALSE(panel->selectedTemplate());
    // This time the wanted template is among the user's own, the second list, so both lists are
    // searched.
    templateStore->show({articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("一"))},
                        {articleTemplate(QStringLiteral("tpl-2"), QStringLiteral("二"))});
    ASSERT_TRUE(panel->selectedTemplate());
    EXPECT_EQ(panel->selectedTemplate()->id, QStringLiteral("tpl-2"));
}

TEST_F(VirtualHumanPanelTest, aTemplateRestoreStillWaitingIsAbandonedForAnotherVirtualHuman)
{
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d1"));
    store(lastTemplatePrefKey(QStringLiteral("7")), QStringLiteral("tpl-1"));
    openWith(twoHumans());
    // Persona `8` has no stored choices. The wait begun for persona `7` must end here, or the list
    // shown next would give `8` a template that belongs to `7`.
    panel->selectCreationVirtualHuman(panel->virtualHumans()[1]);
    templateStore->show({articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("一"))});
    settle();
    EXPECT_FALSE(panel->selectedTemplate());
}

// ---- planned run ---------------------------------------------------------------------------

VirtualHumanCreationPanelInputs plannedTask(const QString& title = QStringLiteral("火星上能种土豆吗"))
{
    VirtualHumanCreationPanelInputs inputs;
    inputs.isPlannedTask = true;
    inputs.initialTopic = title;
    inputs.virtualHumanId = QStringLiteral("8");
    return inputs;
}

class PlannedPresetsTest : public VirtualHumanPanelTest {
protected:
    // Every key the page mode would read, each set so that reading it would show.
    void storeEveryPageModeKey()
    {
        store(QString::fromLatin1(kVirtualHumanListCollapsedKey), QStringLiteral("true"));
        store(QString::fromLatin1(kWebSearchEnabledKey), QStringLiteral("true"));
        store(QString::fromLatin1(kImageGenerationEnabledKey), QStringLiteral("true"));
        store(QString::fromLatin1(kImageGenerationSettingsKey), QStringLiteral(R"({"image_generation_count":4})"));
        store(kOptionsKey, QStringLiteral(R"({"model":"stored"})"));
        store(kCategoriesKey, QStringLiteral(R"({"article_form":"长文"})"));
    }
};

// Searches lines already collected and does not wait, which suits checks that something was not
// logged.
bool sawAmong(const QList<QByteArray>& lines, const QString& text)
{
    const QByteArray needle = text.toUtf8();
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.contains(needle); });
}

TEST_F(PlannedPresetsTest, aPlannedRunWithoutPresetsTakesOfTheStoreOnlyTheListStateAndFillsNoDefaults)
{
    storeEveryPageModeKey();
    // No personas are shown, so the run stays at its presets: the log tag says it is not
    // initialised, and nothing is submitted or looked up.
    open(plannedTask());
    EXPECT_FALSE(panel->isListExpanded()) << "the one key a planned run reads";
    EXPECT_FALSE(panel->isWebSearchEnabled());
    EXPECT_FALSE(panel->isProMode());
    EXPECT_FALSE(panel->isImageGenerationEnabled());
    EXPECT_FALSE(panel->imageSettings());
    EXPECT_TRUE(panel->optionValues().empty());
    EXPECT_TRUE(panel->optionCategories().empty());
    EXPECT_EQ(panel->inputPanel()->topicText(), QStringLiteral("火星上能种土豆吗"));
    // This line closes the presets. Once it is in, any of the lines searched for below would have
    // been logged before it, so their absence means something.
    ASSERT_TRUE(sawLine(QStringLiteral("【计划任务创作:未初始化】初始化预设值完成")));
    const QList<QByteArray> lines = collector.datagrams(0);
    for (const QString& absent : {QStringLiteral("应用预设配置"), QStringLiteral("网络搜索状态"), QStringLiteral("图片生成状态"),
                                  QStringLiteral("应用图片生成设置")})
        EXPECT_FALSE(sawAmong(lines, absent)) << absent.toStdString();
    EXPECT_TRUE(m_backend.requests(backend::CreationConfigRoutes::kPath).empty());
}

TEST_F(PlannedPresetsTest, aPlannedRunsPresetsLandWithTheirFiveDebugLinesInOrder)
{
    storeEveryPageModeKey();
    VirtualHumanCreationPanelInputs task = plannedTask();
    // The task's values differ from the stored ones on each point: another model, web search off
    // instead of on, 3 images instead of 4. Each check below therefore tells which source was
    // used.
    task.creationConfigs = parseJson(QByteArray(R"({"model":"DeepSeek-R1"})")).value();
    task.webSearchEnabled = false;
    task.imageGenerationEnabled = true;
    task.imageGenerationSettings = parseJson(QByteArray(R"({"image_generation_count":3})")).value();
    open(task);
    EXPECT_EQ(panel->optionValues(), *task.creationConfigs);
    EXPECT_TRUE(panel->optionCategories().empty()) << "a planned run presets no categories";
    EXPECT_FALSE(panel->isWebSearchEnabled());
    EXPECT_FALSE(panel->isProMode());
    EXPECT_TRUE(panel->isImageGenerationEnabled());
    EXPECT_EQ(panel->imageSettings(), task.imageGenerationSettings);
    ASSERT_TRUE(sawLine(QStringLiteral("【计划任务创作:未初始化】初始化预设值完成")));
    const QStringList expected {QStringLiteral("【计划任务创作:未初始化】应用预设配置"),
                                QStringLiteral("【计划任务创作:未初始化】网络搜索状态: false"),
                                QStringLiteral("【计划任务创作:未初始化】图片生成状态: true"),
                                QStringLiteral("【计划任务创作:未初始化】应用图片生成设置"),
                                QStringLiteral("【计划任务创作:未初始化】初始化预设值完成")};
    // Goes through the lines in the order they arrived and notes each expected text it meets.
    // Equality with `expected` then covers order, missing lines and repeated lines at once.
    QStringList seen;
    for (const QByteArray& line : collector.datagrams(0))
        for (const QString& text : expected)
            if (line.contains(text.toUtf8()))
                seen << text;
    EXPECT_EQ(seen, expected);
}

TEST_F(VirtualHumanPanelTest, aStoredWebSearchFlagSetsWebSearchAndProModeTogetherInPageMode)
{
    for (const bool on : {false, true}) {
        store(QString::fromLatin1(kWebSearchEnabledKey), on ? QStringLiteral("true") : QStringLiteral("false"));
        openWith(twoHumans());
        EXPECT_EQ(panel->isWebSearchEnabled(), on);
        EXPECT_EQ(panel->isProMode(), on);
        // The panel is closed before the next value is stored, so the next round reads the flag
        // only as it opens.
        panel.reset();
    }
}

TEST_F(VirtualHumanPanelTest, aPlannedDomainThatMatchesNothingIsLoggedLoadsNoTemplateAndStillSubmits)
{
    VirtualHumanCreationPanelInputs task = plannedTask();
    // `dx` is not a domain of the persona. The template named below cannot be looked up without a
    // domain, so no event reaches the template store although the task gives a template id.
    task.domainId = QStringLiteral("dx");
    task.templateId = QStringLiteral("tpl-1");
    humans->show(twoHumans());
    open(task);
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】未找到领域ID: dx")));
    ASSERT_TRUE(spinUntil([&] { return !submits.empty(); }));
    EXPECT_FALSE(panel->selectedDomain());
    EXPECT_TRUE(templateStore->events.empty());
    // A domain that is not found costs the run its domain and template but does not stop it. The
    // topic is still submitted.
    EXPECT_EQ(submits[0].topic, QStringLiteral("火星上能种土豆吗"));
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】 自动执行提交(normal): 模板=无, 图片=false")));
}

TEST_F(VirtualHumanPanelTest, aPlannedTemplateNotAmongTheLoadedFallsBackToTheFirstWithoutATrack)
{
    VirtualHumanCreationPanelInputs task = plannedTask();
    task.domainId = QStringLiteral("d1");
    task.subDomainId = QStringLiteral("s1");
    task.templateId = QStringLiteral("missing");
    humans->show(twoHumans());
    open(task);
    // Waits until the panel has reached the template step before its events are read and the list
    // is sent.
    ASSERT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】模板ID: missing")));
    const bool askedWithoutTrack = std::any_of(templateStore->events.begin(), templateStore->events.end(), [](const auto& e) {
        // The request must ask for a fresh list for exactly this path. The track id has to be
        // unset, because the task names none.
        const auto* load = std::get_if<templates::template_event::LoadUserTemplates>(&e);
        return load && load->refresh && load->domainId == QStringLiteral("d1") && load->subDomainID == QStringLiteral("s1")
               && !load->trackID;
    });
    EXPECT_TRUE(askedWithoutTrack);
    // Neither template has the wanted id `missing`, so the first, `tpl-a`, is used and named in
    // the request.
    templateStore->show({articleTemplate(QStringLiteral("tpl-a"), QStringLiteral("甲")), articleTemplate(QStringLiteral("tpl-b"), QStringLiteral("乙"))});
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】设置模板: 甲(未找到指定模板，使用第一个)")));
    ASSERT_TRUE(spinUntil([&] { return !submits.empty(); }));
    EXPECT_EQ(panel->selectedDomain()->id, QStringLiteral("d1"));
    EXPECT_EQ(panel->selectedSubDomain()->id, QStringLiteral("s1"));
    EXPECT_FALSE(panel->selectedTrack());
    EXPECT_EQ(submits[0].request.templateId, std::optional<QString>(QStringLiteral("tpl-a")));
    EXPECT_EQ(submits[0].request.domainAndSubDomainAndTrack, std::optional<QString>(QStringLiteral("科学-科普-")));
    // The planned run keeps its template in the panel. The selection in the shared store stays
    // untouched, and other views of that store see no change.
    EXPECT_FALSE(templateStore->state().selectedTemplate);
}

TEST_F(VirtualHumanPanelTest, aTemplateStateAfterThePlannedTimeOutChangesNothing)
{
    // Shortened before the panel opens, so that the wait ends without any state from the template
    // store.
    plannedRunTimings().templateWaitMs = 30;
    VirtualHumanCreationPanelInputs task = plannedTask();
    task.domainId = QStringLiteral("d1");
    task.templateId = QStringLiteral("tpl-a");
    humans->show(twoHumans());
    open(task);
    ASSERT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】模板加载超时，跳过等待")));
    // This list does contain the wanted template, but it comes after the wait was given up. It
    // must not change a submit that is already under way, so the request goes out without a
    // template.
    templateStore->show({articleTemplate(QStringLiteral("tpl-a"), QStringLiteral("甲"))});
    ASSERT_TRUE(spinUntil([&] { return !submits.empty(); }));
    EXPECT_FALSE(panel->selectedTemplate());
    EXPECT_FALSE(submits[0].request.templateId);
}

TEST_F(VirtualHumanPanelTest, aPlannedRunSendsTheTaskSettingsWithALongTitleLoggedShortAndTouchesNoStoredChoice)
{
    // The stored values contradict the task: persona `8` although the run will take the first, web
    // search on, another model. If the run used or replaced any of them, a check below would fail.
    store(QString::fromLatin1(kLastVirtualHumanKey), QStringLiteral("8"));
    store(QStringLiteral("rag_web_search_enabled"), QStringLiteral("true"));
    store(kOptionsKey, QStringLiteral(R"({"model":"stored"})"));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // 25 characters, five more than the log shows: it cuts after 20 and adds three dots. The
    // submitted topic keeps its full length.
    const QString title = QStringLiteral("一二三四五六七八九十一二三四五六七八九十甲乙丙丁戊");
    VirtualHumanCreationPanelInputs task = plannedTask(title);
    // Without an id the run takes the first persona of the list, `7`, and not the remembered `8`.
    task.virtualHumanId.reset();
    task.creationConfigs = parseJson(QByteArray(R"({"model":"DeepSeek-R1","image_generation_count":1})")).value();
    task.imageGenerationEnabled = true;
    task.imageGenerationSettings = parseJson(QByteArray(R"({"image_generation_count":3})")).value();
    humans->show(twoHumans());
    open(task);
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:未初始化】未指定虚拟人，使用第一个: 小岚")));
    ASSERT_TRUE(spinUntil([&] { return !submits.empty(); }));
    EXPECT_TRUE(sawLine(QStringLiteral(" 准备提交: 一二三四五六七八九十一二三四五六七八九十...")));
    EXPECT_EQ(submits[0].topic, title);
    EXPECT_EQ(submits[0].request.roleId, std::optional<QString>(QStringLiteral("7")));
    EXPECT_EQ(submits[0].request.creationMode, QStringLiteral("normal"));
    EXPECT_TRUE(submits[0].request.enableImageGeneration);
    // Count 3 from the image settings replaces the 1 in the task's configuration, and the other
    // options go through unchanged.
    EXPECT_EQ(submits[0].request.options, parseJson(QByteArray(R"({"model":"DeepSeek-R1","image_generation_count":3})")).value());
    EXPECT_EQ(panel->pointsEstimate(), 0);
    EXPECT_TRUE(m_backend.requests(backend::CreationConfigRoutes::kPath).empty());

    // In page mode collapsing the list is stored. Doing it here shows that a planned run does not
    // write even this key.
    panel->toggleVirtualHumanList();
    settle();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of the file are compared, so a key that was added, altered or merely written again
    // in another form would be noticed.
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(VirtualHumanPanelTest, aPlannedRunWithoutATitleLogsWhyAndSubmitsNothing)
{
    humans->show(twoHumans());
    // The persona is there and the title is missing, and the logged line names both conditions.
    // That tells this case apart from one without a persona.
    open(plannedTask(QString()));
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】 自动执行条件不满足: 文本=false, 虚拟人=true")));
    settle();
    EXPECT_TRUE(submits.empty());
}

// Nobody watches an unattended run: one that cannot be submitted must end at once, saying why.
TEST_F(VirtualHumanPanelTest, aPlannedRunThatCannotBeSubmittedFailsAtOnceWithItsReason)
{
    struct Row {
        const char* name;
        QString title;
        std::optional<virtual_humans::VirtualHumanList> loaded; // none: the load is refused
        QString reason;
    };
    const Row rows[] = {
        {"noTitle", QString(), twoHumans(), VirtualHumanCreationPanel::kPlannedNoTopic},
        {"noVirtualHuman", QStringLiteral("火星上能种土豆吗"), virtual_humans::VirtualHumanList {},
         VirtualHumanCreationPanel::kPlannedNoVirtualHuman},
        {"listRefused", QStringLiteral("火星上能种土豆吗"), std::nullopt,
         VirtualHumanCreationPanel::kPlannedVirtualHumansFailed + QStringLiteral("服务繁忙")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The panel of the previous row goes first, so that it does not react to the list change
        // that follows.
        panel.reset();
        submits.clear();
        // Puts the list store back to an empty list without an error. Otherwise a new panel would
        // start with the personas of the row before.
        humans->finishLoading({});
        QStringList reasons;
        VirtualHumanCreationPanelInputs task = plannedTask(row.title);
        task.plannedRunFailed = [&](const QString& reason) { reasons << reason; };
        // The panel opens before the load ends, so the run has to react to the end of the load
        // rather than to a state it found.
        open(task);
        if (row.loaded)
            humans->finishLoading(*row.loaded);
        else
            humans->finishLoading({}, QStringLiteral("服务繁忙"));
        ASSERT_TRUE(spinUntil([&] { return !reasons.isEmpty(); }));
        settle();
        // Comparing the whole list shows that the reason was reported once and not again while the
        // queued events ran.
        EXPECT_EQ(reasons, QStringList {row.reason});
        EXPECT_TRUE(submits.empty());
    }
}

TEST_F(VirtualHumanPanelTest, aPlannedVirtualHumanThatMatchesNoneUsesTheFirst)
{
    VirtualHumanCreationPanelInputs task = plannedTask();
    // An id that matches nobody is handled like a missing one: the first persona is used and the
    // run goes on, with a log line of its own.
    task.virtualHumanId = QStringLiteral("nobody");
    humans->show(twoHumans());
    open(task);
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:未初始化】使用默认虚拟人: 小岚(7)")));
    ASSERT_TRUE(spinUntil([&] { return !submits.empty(); }));
    EXPECT_EQ(panel->selectedVirtualHuman()->id, QStringLiteral("7"));
}

// The run is not left to the watchdog: the reason goes to the run as the delay ends.
TEST_F(VirtualHumanPanelTest, aPanelClosedDuringThePlannedDelaySendsNothingAndEndsTheRunWithTheReason)
{
    // Long enough to close the panel between the log line and the submit. The logged text speaks
    // of 2 seconds all the same.
    plannedRunTimings().submitDelayMs = 200;
    humans->show(twoHumans());
    // Outlives the panel, because the reason is delivered through the callback after the panel has
    // been destroyed.
    QStringList reasons;
    VirtualHumanCreationPanelInputs task = plannedTask();
    task.plannedRunFailed = [&reasons](const QString& reason) { reasons << reason; };
    open(task);
    ASSERT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】 延迟2秒后提交")));
    panel.reset();
    EXPECT_TRUE(sawLine(QStringLiteral("【计划任务创作:8】 组件已卸载，取消提交")));
    ASSERT_TRUE(spinUntil([&] { return !reasons.isEmpty(); }));
    settle();
    EXPECT_EQ(reasons, QStringList {VirtualHumanCreationPanel::kPlannedPanelGone});
    EXPECT_TRUE(submits.empty());
}

// ---- layout --------------------------------------------------------------------------------

class PanelLayoutTest : public VirtualHumanPanelTest {
protected:
    // Resizes the panel so that its middle column gets `width`, then lets the queued collapse run.
    void setMiddleWidth(int width)
    {
        // The width taken by everything beside the middle column. It is measured anew for each
        // call, because collapsing the persona list changes it. The requested width holds at the
        // moment of the resize; a collapse or expansion that follows may alter it again.
        const int others = panel->width() - panel->middleColumn()->width();
        panel->resize(width + others, panel->height());
        settle();
    }
};

TEST_F(PanelLayoutTest, theVirtualHumanColumnCollapsesBelow300AndExpandsFrom480ButNotAfterAManualCollapse)
{
    openWith(twoHumans());
    EXPECT_EQ(panel->virtualHumanColumn()->width(), VirtualHumanCreationPanel::kExpandedListWidth);
    EXPECT_TRUE(panel->listToggle()->isVisible());

    // The two limits differ on purpose of effect: 290 collapses the list, 400 lies between them
    // and changes nothing, 480 expands it. With a single limit the list could flip back and forth,
    // since collapsing it frees width for the middle column.
    setMiddleWidth(290);
    EXPECT_FALSE(panel->isListExpanded());
    EXPECT_TRUE(panel->isListCollapsedAutomatically());
    EXPECT_EQ(panel->virtualHumanColumn()->width(), VirtualHumanCreationPanel::kCollapsedListWidth);
    // While the list is collapsed for lack of room the toggle is hidden, so the user cannot expand
    // it into space that is not there.
    EXPECT_FALSE(panel->listToggle()->isVisible());
    setMiddleWidth(400);
    EXPECT_FALSE(panel->isListExpanded());
    setMiddleWidth(480);
    EXPECT_TRUE(panel->isListExpanded());
    EXPECT_TRUE(panel->listToggle()->isVisible());
    // An automatic collapse is not stored, so it does not come back as the user's wish when the
    // panel is next opened.
    EXPECT_FALSE(stored(QString::fromLatin1(kVirtualHumanListCollapsedKey)));

    tap(panel->listToggle());
    settle();
    EXPECT_FALSE(panel->isListExpanded());
    EXPECT_EQ(stored(QString::fromLatin1(kVirtualHumanListCollapsedKey)), QStringLiteral("true"));
    // 700 is far above the limit of 480, but this collapse was the user's choice. Width alone must
    // not undo it.
    setMiddleWidth(700);
    EXPECT_FALSE(panel->isListExpanded());
}

TEST_F(PanelLayoutTest, backToTopShowsNearTheEndAndScrollsTheMiddleColumnToTheTop)
{
    Json config = backend::CreationConfigRoutes::seededConfig();
    // Twelve more fields make the middle column long enough to scroll. The distances used below
    // need a range of more than 200, which is asserted before they are applied.
    for (int i = 0; i < 12; ++i)
        config["config"].push_back({{"id", "x" + std::to_string(i)}, {"title", "风格" + std::to_string(i)}, {"key", "x" + std::to_string(i)},
                                    {"type", "tag"}, {"options", R"(["甲","乙","丙"])"}});
    backend::CreationConfigRoutes::setConfig(m_backend, config);
    openWith(twoHumans());
    ASSERT_TRUE(spinUntil([&] { return !panel->configFields().empty(); }));
    settle();
    QScrollBar* bar = panel->middleColumn()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    // The button depends on the distance to the end: at 150 it is still hidden, at 80 it is shown.
    bar->setValue(bar->maximum() - 150);
    EXPECT_FALSE(panel->isBackToTopShown());
    bar->setValue(bar->maximum() - 80);
    EXPECT_TRUE(panel->isBackToTopShown());
    ASSERT_TRUE(panel->backToTopButton()->isVisible());
    tap(panel->backToTopButton());
    // Waits for the position, since the column need not have reached the top when the tap returns.
    EXPECT_TRUE(spinUntil([&] { return bar->value() == 0; }));
    EXPECT_FALSE(panel->isBackToTopShown());
    EXPECT_FALSE(panel->backToTopButton()->isVisible());
}

TEST_F(PanelLayoutTest, theScreenFadesInAndTheTitleTakesThePrimaryColourWhileTheTopicHasFocus)
{
    openWith(twoHumans());
    EXPECT_TRUE(spinUntil([&] { return panel->opacity() == 1.0; }));
    EXPECT_EQ(panel->title()->text(), QStringLiteral("创作的起点"));
    panel->activateWindow();
    panel->inputPanel()->topicField()->setFocus();
    // `setFocus` brings a focus event only if the window is active. Sending one directly keeps the
    // colour check from depending on the window system.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(panel->inputPanel()->topicField(), &focusIn);
    EXPECT_EQ(panel->title()->options().color, appColors().primary);
}

// ---- lifecycle -----------------------------------------------------------------------------

TEST_F(VirtualHumanPanelTest, aPanelClosedWhileItWaitsForTemplatesLeavesNothingBehind)
{
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d1"));
    store(lastTemplatePrefKey(QStringLiteral("7")), QStringLiteral("tpl-1"));
    humans->show(twoHumans());
    VirtualHumanCreationPanelInputs task = plannedTask();
    task.domainId = QStringLiteral("d1");
    task.templateId = QStringLiteral("tpl-1");
    // Runs the same check in page mode and for a planned run. Both know a domain and a template
    // id, and both wait for a list that is not sent while the panel is open.
    for (const VirtualHumanCreationPanelInputs& inputs : {VirtualHumanCreationPanelInputs {}, task}) {
        ltt::test::OpenAndClose run;
        run.make = [&] {
            // A copy, because the loop variable is const and each panel needs its own
            // `submitCreation`.
            VirtualHumanCreationPanelInputs given = inputs;
            given.submitCreation = [this](const QString& topic, const CreationRequest& request) { submits.push_back({topic, request}); };
            return new VirtualHumanCreationPanel(given, {humans, templateStore, notifier, storage, nullptr});
        };
        // These stores outlive the panel. A connection left on one of them would call into a view
        // that no longer exists.
        run.watched = {humans.get(), templateStore.get(), notifier.get()};
        // The panel counts as opened when its domain is chosen, the template picker is there and
        // the fade-in is over. It is then closed in the middle of its wait for templates.
        run.opened = [](QWidget* view) {
            const auto* shown = static_cast<VirtualHumanCreationPanel*>(view);
            return shown->selectedDomain() && shown->templatePicker() && shown->opacity() == 1.0;
        };
        EXPECT_EQ(ltt::test::leftoversOf(run).join(QStringLiteral("; ")).toStdString(), "") << inputs.isPlannedTask;
    }
    // Sends the list both closed panels were waiting for. A planned run that had survived would
    // now take the template and submit.
    templateStore->show({articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("一"))});
    settle();
    EXPECT_TRUE(submits.empty());
}

} // namespace
} // namespace ltt::creation::test
