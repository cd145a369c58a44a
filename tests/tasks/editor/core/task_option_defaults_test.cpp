/*
 * Runs single schema fields through applyTaskOptionDefaults, which writes into the options and
 * categories objects passed to it, under the field's key. A field is written as JSON and read by
 * the real parser, so the cases use the form in which a schema arrives. A usable default wins,
 * otherwise the first option or the minimum is taken, and a value that is already there is left
 * alone.
 */
#include "tasks/editor/core/task_option_defaults.h"

#include <gtest/gtest.h>

namespace ltt::tasks {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read it returns an empty field, so value() is not called on an error.
creation::CreationConfigField field(Json json)
{
    Result<creation::CreationConfigField> read = creation::CreationConfigField::fromJson(json);
    EXPECT_TRUE(read.ok());
    return read.ok() ? read.value() : creation::CreationConfigField {};
}

Json object(const char* key, const char* type)
{
    return {{"title", key}, {"key", key}, {"type", type}};
}

struct DefaultCase {
    const char* name;
    Json field;
    // Null stands for a key that was not written, since the checks read a missing key as null.
    Json expectedValue; // null: no value
    Json expectedCategory = nullptr;
};

TEST(ApplyTaskOptionDefaults, FillsUnchosenOptionsByTheCardsRule)
{
    Json dropdown = object("k", "dropdown");
    // The options are text that itself holds JSON, hence the dump().
    dropdown["options"] = Json::array({"a", "b"}).dump();
    Json dropdownDefault = dropdown;
    dropdownDefault["default_value"] = "b";
    Json dropdownForeign = dropdown;
    dropdownForeign["default_value"] = "z";
    Json emptyOptions = object("k", "tag");
    emptyOptions["options"] = "";
    Json slider = object("k", "slider");
    slider["min"] = 0;
    Json sliderBad = slider;
    sliderBad["default_value"] = "abc";
    Json sliderGood = slider;
    sliderGood["default_value"] = "3.5";
    // The default "3" is a number, but without a minimum the slider gets no value at all.
    Json noMin = object("k", "slider");
    noMin["default_value"] = "3";
    Json switchFalse = object("k", "switch");
    switchFalse["default_value"] = "false";
    Json switchYes = object("k", "switch");
    switchYes["default_value"] = "yes";
    Json switchTrue = object("k", "switch");
    switchTrue["default_value"] = "true";
    Json multi = object("k", "multi_tag");
    multi["multi_options"] = Json({{"c1", {"x"}}, {"c2", {"y"}}, {"c3", {"w", "z"}}}).dump();
    Json multiDefault = multi;
    // "z" is the second entry of the third category, so the search has to go past c1, and the
    // category found is recorded with the value.
    multiDefault["default_value"] = "z";

    const DefaultCase cases[] = {
        {"dropdown without default", dropdown, "a"},
        {"dropdown with a default among its options", dropdownDefault, "b"},
        {"dropdown whose default is no option", dropdownForeign, "a"},
        {"empty options text gives none", emptyOptions, nullptr},
        {"slider without default takes min", slider, 0.0},
        {"slider default not a number", sliderBad, 0.0},
        {"slider default 3.5", sliderGood, 3.5},
        {"slider without min", noMin, nullptr},
        {"switch false", switchFalse, false},
        {"switch yes", switchYes, false},
        {"switch true", switchTrue, true},
        {"multi_tag first category", multi, "x", "c1"},
        {"multi_tag default in the third category", multiDefault, "z", "c3"},
    };
    for (const DefaultCase& c : cases) {
        // All cases use the key "k", so a value left from the case before would count as already
        // chosen.
        Json options = Json::object();
        Json categories = Json::object();
        ASSERT_TRUE(applyTaskOptionDefaults({field(c.field)}, options, categories).ok()) << c.name;
        EXPECT_EQ(options.value("k", Json(nullptr)), c.expectedValue) << c.name;
        EXPECT_EQ(categories.value("k", Json(nullptr)), c.expectedCategory) << c.name;
    }
}

TEST(ApplyTaskOptionDefaults, LeavesAChosenValueAloneEvenWhenItIsNoLongerAnOption)
{
    Json dropdown = object("k", "dropdown");
    dropdown["options"] = Json::array({"a", "b"}).dump();
    // "retired" is neither a nor b, yet it is kept: defaults fill gaps and do not correct choices.
    Json options = {{"k", "retired"}};
    Json categories = Json::object();
    ASSERT_TRUE(applyTaskOptionDefaults({field(dropdown)}, options, categories).ok());
    EXPECT_EQ(options["k"], "retired");
}

TEST(ApplyTaskOptionDefaults, FailsForAMultiTagWhoseFirstCategoryIsEmpty)
{
    Json multi = object("k", "multi_tag");
    // c2 has an entry, but the empty c1 is not skipped: the call fails and writes neither a value
    // nor a category.
    multi["multi_options"] = Json({{"c1", Json::array()}, {"c2", {"y"}}}).dump();
    Json options = Json::object();
    Json categories = Json::object();
    EXPECT_FALSE(applyTaskOptionDefaults({field(multi)}, options, categories).ok());
    EXPECT_TRUE(options.empty());
    EXPECT_TRUE(categories.empty());
}

} // namespace
} // namespace ltt::tasks
