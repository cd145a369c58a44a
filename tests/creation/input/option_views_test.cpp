/*
 * Exercises two option views on their own: a form built from a card's field list, and a picker for
 * domain, sub-domain and track. Each test class hosts a view whose callbacks write into a
 * `reports` list, taps its controls, then compares the reports with the view's getters. The form
 * reports a whole changed map and leaves keeping it to the caller, so one test feeds each change
 * back through `setValues` as an owner would. The order of reports matters too, because a choice
 * on one level replaces or clears what lies below it.
 */
#include "creation_input_fixture.h"

#include "creation/input/ui/creation_config_form.h"
#include "creation/input/ui/creation_domain_picker.h"
#include "kit/app_chip.h"
#include "kit/choice_controls.h"
#include "kit/toggle_switch.h"

#include <QSlider>

namespace ltt::creation::test {
namespace {

// The slider runs from 200 to 2000 in 9 divisions, so one step is (2000 - 200) / 9 = 200: position
// 3 means 800 and position 5 means 1200. The tests below rely on these numbers and on the order of
// the options, since they tap chips by index.
CreationConfigFields sampleFields()
{
    // `options` and `multi_options` hold JSON text inside a JSON string, which is why their inner
    // quotes are escaped. The outer keys of `multi_options` are the categories, each with its own
    // list of values: two for the first, one for the second.
    const Json list = parseJson(QByteArray(
        R"([{"title":"模型","key":"model","type":"dropdown","options":"[\"V3\",\"R1\"]"},)"
        R"({"title":"字数","key":"length","type":"slider","min":200,"max":2000,"divisions":9},)"
        R"({"title":"配图说明","key":"captions","type":"switch"},)"
        R"({"title":"风格","key":"style","type":"tag","options":"[\"严谨\",\"幽默\"]"},)"
        R"({"title":"平台","key":"platform","type":"multi_tag","multi_options":"{\"知乎\":[\"回答\",\"文章\"],\"头条\":[\"微头条\"]}"}])")).value();
    return creationConfigFieldsFromJson(list).value();
}

class ConfigFormTest : public CreationInputTest {
protected:
    // Nothing is handed back to the form here, so each report is the originally given map with one
    // change, not the sum of the changes so far. A test that needs the changes to add up has to
    // call `setValues` itself.
    CreationConfigForm* makeForm(Json options, Json categories = Json::object())
    {
        given = options;
        givenCategories = categories;
        auto* form = new CreationConfigForm(
            sampleFields(), options, categories, [this](const Json& map) { reports.push_back({"options", map}); },
            [this](const Json& map) { reports.push_back({"categories", map}); });
        return host(form);
    }

    Json given;
    Json givenCategories;
    // Both callbacks append to this one list, tagged by name, so a test can see which of the two
    // maps was reported first.
    std::vector<std::pair<std::string, Json>> reports;
};

TEST_F(ConfigFormTest, everyActionReportsACopyWithOneKeySetAndLeavesTheGivenMapsAlone)
{
    const Json options = parseJson(QByteArray(R"({"model":"V3","style":"严谨"})")).value();
    CreationConfigForm* form = makeForm(options);

    // Four actions on four different fields, one report each. The second report still carries the
    // old style, because the first change was never given back to the form.
    tap(form->valueChips(QStringLiteral("style")).at(1));
    form->dropdown(QStringLiteral("model"))->choose(QStringLiteral("R1"));
    tap(form->switchControl(QStringLiteral("captions")));
    form->slider(QStringLiteral("length"))->setValue(3);

    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].second, parseJson(QByteArray(R"({"model":"V3","style":"幽默"})")).value());
    EXPECT_EQ(reports[1].second, parseJson(QByteArray(R"({"model":"R1","style":"严谨"})")).value());
    EXPECT_EQ(reports[2].second["captions"], true);
    EXPECT_EQ(reports[3].second["length"], 800);
    // The slider value must leave as a whole number. The comparison above would also accept 800.0,
    // since JSON numbers are compared by value, so the type is checked separately.
    EXPECT_TRUE(reports[3].second["length"].is_number_integer());
    EXPECT_EQ(given, options);
}

// The owners hand every change straight back; the form used to build all its controls anew for
// each, replacing the slider under the pointer and the chip being tapped.
TEST_F(ConfigFormTest, changesHandedBackKeepEveryControlAndMoveOnlyWhatChanged)
{
    Json options = parseJson(QByteArray(R"({"model":"V3","length":200,"style":"严谨"})")).value();
    Json categories = Json::object();
    // Declared before the form is built because the callbacks capture the variable by reference.
    // They may run only once it has been assigned, which holds as long as the first change comes
    // from a control and not from the constructor.
    CreationConfigForm* form = nullptr;
    form = host(new CreationConfigForm(
        sampleFields(), options, categories,
        [&](const Json& map) {
            options = map;
            form->setValues(sampleFields(), options, categories);
        },
        [&](const Json& map) {
            categories = map;
            form->setValues(sampleFields(), options, categories);
        }));
    // A QPointer turns null when its object is destroyed, so the later assertions on `slider` and
    // `select` show whether `setValues` kept the control or replaced it.
    QPointer<QSlider> slider = form->slider(QStringLiteral("length"));
    QPointer<AppSelect> select = form->dropdown(QStringLiteral("model"));
    const std::vector<AppChip*> styles = form->valueChips(QStringLiteral("style"));
    const std::vector<AppChip*> platforms = form->categoryChips(QStringLiteral("platform"));
    ASSERT_TRUE(slider && select);
    ASSERT_EQ(styles.size(), 2u);
    // No category is given for this field, and the values shown are the two of its first category.
    ASSERT_EQ(form->valueChips(QStringLiteral("platform")).size(), 2u);

    {
        // The block ends the drag before the chips are tapped. Within it the changed map comes
        // back to the form while the slider is still held down, which is the moment at which a
        // rebuild would take the control away from the pointer.
        SliderDrag drag(slider);
        drag.moveTo(3);
        ASSERT_TRUE(slider);
        EXPECT_EQ(form->slider(QStringLiteral("length")), slider.data());
        EXPECT_TRUE(slider->isSliderDown());
        EXPECT_EQ(options["length"], 800);
        drag.moveTo(5);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->value(), 5);
        EXPECT_EQ(options["length"], 1200);
    }
    tap(styles.at(1));
    // The stored chip pointers are compared with the form's present ones before they are used
    // again, because a rebuild would have left them dangling.
    EXPECT_EQ(form->valueChips(QStringLiteral("style")), styles);
    EXPECT_FALSE(styles[0]->isSelected());
    EXPECT_TRUE(styles[1]->isSelected());
    select->choose(QStringLiteral("R1"));
    ASSERT_TRUE(select);
    EXPECT_EQ(form->dropdown(QStringLiteral("model")), select.data());
    EXPECT_EQ(select->value(), QStringLiteral("R1"));

    // Another category keeps its chips and shows the values of the new one.
    tap(platforms.at(1));
    EXPECT_EQ(form->categoryChips(QStringLiteral("platform")), platforms);
    EXPECT_TRUE(platforms[1]->isSelected());
    // The second category has a single value, so the chip count falls from 2 to 1. That value is
    // selected at once and ends up in `options`, as the last check of this test shows.
    ASSERT_EQ(form->valueChips(QStringLiteral("platform")).size(), 1u);
    EXPECT_EQ(form->valueChips(QStringLiteral("platform"))[0]->label(), QStringLiteral("微头条"));
    EXPECT_TRUE(form->valueChips(QStringLiteral("platform"))[0]->isSelected());
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 5);
    // The whole map is compared, so it also shows that no change lost an earlier one: the dragged
    // length, the style, the model and the platform are all present together.
    EXPECT_EQ(options, parseJson(QByteArray(R"({"model":"R1","length":1200,"style":"幽默","platform":"微头条"})")).value());
}

TEST_F(ConfigFormTest, aStaleCategoryShowsNoValuesAndACategoryTapRepairsBothMaps)
{
    // Neither the stored category nor the stored value exists in the field's list. The form does
    // not fall back to the first category here, unlike for a missing one: it shows no values, yet
    // still offers both category chips.
    CreationConfigForm* form = makeForm(parseJson(QByteArray(R"({"platform":"旧值"})")).value(),
                                        parseJson(QByteArray(R"({"platform":"微博"})")).value());
    EXPECT_TRUE(form->valueChips(QStringLiteral("platform")).empty());
    ASSERT_EQ(form->categoryChips(QStringLiteral("platform")).size(), 2u);

    tap(form->categoryChips(QStringLiteral("platform")).at(1));
    ASSERT_EQ(reports.size(), 2u);
    // The categories go out before the options. The option then takes the first value of the
    // tapped category, so the stale value does not survive next to a category it never belonged
    // to.
    EXPECT_EQ(reports[0].first, "categories");
    EXPECT_EQ(reports[0].second["platform"], "头条");
    EXPECT_EQ(reports[1].first, "options");
    EXPECT_EQ(reports[1].second["platform"], "微头条");
}

TEST_F(ConfigFormTest, theCollapsedSummaryShowsOnlyKnownFieldsAndEveryFormFollowsTheOneFlag)
{
    // `gone` has no field and must not show up in the summary. `captions` is false, which still
    // counts as a choice and is shown as the word for no, whereas fields without a stored value
    // are left out.
    CreationConfigForm* form = makeForm(parseJson(QByteArray(R"({"gone":"x","captions":false,"model":"R1"})")).value());
    CreationConfigForm* other = makeForm(Json::object());
    tap(form->toggleButton());
    EXPECT_FALSE(form->isExpanded());
    // The pairs follow the order of the field list, model before captions, with the field titles
    // in place of the keys.
    EXPECT_EQ(form->summary(), (std::vector<std::pair<QString, QString>> {{QStringLiteral("模型"), QStringLiteral("R1")},
                                                                          {QStringLiteral("配图说明"), QStringLiteral("否")}}));
    // The expanded state is shared between forms, so collapsing `form` applies to `other` as well.
    // The test rebuilds `other` before looking at it, so that it is drawn from the current flag.
    other->rebuild();
    EXPECT_FALSE(other->summaryArea()) << "nothing chosen: the header alone";
    EXPECT_TRUE(other->valueChips(QStringLiteral("style")).empty());

    tap(form->summaryArea());
    EXPECT_TRUE(form->isExpanded());
    EXPECT_EQ(form->valueChips(QStringLiteral("style")).size(), 2u);
}

class DomainPickerTest : public CreationInputTest {
protected:
    // The three callbacks turn a choice into `level:id`, or `level:none` when it was cleared, so
    // one string list holds both the content and the order of the reports. The initial selection
    // defaults to nothing chosen on all levels.
    CreationDomainPicker* makePicker(VirtualHumanPtr human, CreationDomainSelection initial = {})
    {
        CreationDomainPickerCallbacks callbacks;
        callbacks.onDomainChanged = [this](const auto& v) { reports.push_back("domain:" + (v ? v->id : QStringLiteral("none"))); };
        callbacks.onSubDomainChanged = [this](const auto& v) { reports.push_back("sub:" + (v ? v->id : QStringLiteral("none"))); };
        callbacks.onTrackChanged = [this](const auto& v) { reports.push_back("track:" + (v ? v->id : QStringLiteral("none"))); };
        return host(new CreationDomainPicker(std::move(human), callbacks, std::move(initial)));
    }
    QStringList reports;
};

TEST_F(DomainPickerTest, aLowerLevelIsTakenOverOnlyBelowAChosenHigherOne)
{
    const VirtualHumanPtr human = sampleVirtualHuman(QStringLiteral("vh-1"));
    const auto& domain = human->domains[0];
    const auto& sub = domain.subDomains[0];
    const auto& track = sub.tracks[0];
    // `given` is what the caller hands in; the three flags say which levels the picker should hold
    // afterwards. A gap ends the path: a domain with a track but no sub-domain keeps the domain
    // alone, and without a domain nothing is kept.
    struct Case {
        CreationDomainSelection given;
        bool domain, sub, track;
    };
    const Case cases[] = {
        {{domain, sub, track}, true, true, true},
        {{domain, std::nullopt, track}, true, false, false},
        {{std::nullopt, sub, track}, false, false, false},
        {{std::nullopt, sub, std::nullopt}, false, false, false},
    };
    for (const Case& c : cases) {
        CreationDomainPicker* picker = makePicker(human, c.given);
        EXPECT_EQ(picker->selection().domain.has_value(), c.domain);
        EXPECT_EQ(picker->selection().subDomain.has_value(), c.sub);
        EXPECT_EQ(picker->selection().track.has_value(), c.track);
    }
    // Building a picker with a selection must stay silent. A report at this point would look to
    // the owner like a choice made by the user.
    EXPECT_TRUE(reports.isEmpty()) << "taking the choices over reports nothing";
}

TEST_F(DomainPickerTest, tappingTheChosenDomainReportsNoneOnEveryLevelDomainFirst)
{
    const VirtualHumanPtr human = sampleVirtualHuman(QStringLiteral("vh-1"));
    CreationDomainPicker* picker = makePicker(human, {human->domains[0], human->domains[0].subDomains[0], human->domains[0].subDomains[0].tracks[0]});
    EXPECT_EQ(picker->shownExample(), QStringLiteral("火星上能种土豆吗？"));
    // Tapping the chosen chip works as a switch-off. All three levels report none from the top
    // down, and the sub-domain chips vanish because there is no domain left to list them for.
    tap(picker->domainChips().at(0));
    EXPECT_EQ(reports, (QStringList {"domain:none", "sub:none", "track:none"}));
    EXPECT_FALSE(picker->selection().domain);
    EXPECT_TRUE(picker->subDomainChips().empty());
}

TEST_F(DomainPickerTest, anotherSubDomainIsReportedThenNoneForTheTrack)
{
    const VirtualHumanPtr human = sampleVirtualHuman(QStringLiteral("vh-1"));
    CreationDomainPicker* picker = makePicker(human);
    tap(picker->domainChips().at(0));
    tap(picker->subDomainChips().at(0));
    tap(picker->trackChips().at(1));
    // The three taps that build up the path leave their own reports behind. Clearing them leaves
    // just what the change of sub-domain causes.
    reports.clear();
    tap(picker->subDomainChips().at(1));
    EXPECT_EQ(reports, (QStringList {"sub:s2", "track:none"}));
    EXPECT_FALSE(picker->selection().track);
}

TEST_F(DomainPickerTest, aNewVirtualHumanWhileCollapsedExpandsWithTheInitialSelections)
{
    const VirtualHumanPtr first = sampleVirtualHuman(QStringLiteral("vh-1"));
    CreationDomainPicker* picker = makePicker(first, {first->domains[1], {}, {}});
    tap(picker->toggleButton());
    ASSERT_FALSE(picker->isExpanded());
    ASSERT_TRUE(picker->summaryArea());

    // The same persona comes with another initial domain. The picker ignores it, because otherwise
    // each refresh from the owner would overwrite what the user has chosen since.
    picker->setInputs(first, {first->domains[0], {}, {}});
    EXPECT_EQ(picker->selection().domain->id, QStringLiteral("d2")) << "the same persona keeps its own choice";
    EXPECT_FALSE(picker->isExpanded());

    const VirtualHumanPtr second = sampleVirtualHuman(QStringLiteral("vh-2"));
    // A different persona drops the old choice, takes the given path and opens the collapsed
    // section. The given path stops at `s1`, whose two tracks are then on offer.
    picker->setInputs(second, {second->domains[0], second->domains[0].subDomains[0], {}});
    EXPECT_TRUE(picker->isExpanded());
    EXPECT_EQ(picker->selection().domain->id, QStringLiteral("d1"));
    EXPECT_EQ(picker->selection().subDomain->id, QStringLiteral("s1"));
    EXPECT_EQ(picker->trackChips().size(), 2u);

    picker->setInputs(nullptr, {});
    EXPECT_TRUE(picker->showsNoVirtualHumanText());
}

} // namespace
} // namespace ltt::creation::test
