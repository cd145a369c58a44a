// When the fixed toolbar's items are enabled and active, what their actions write, and which
// entries move to the second row as the window narrows.

#include "toolbar_test_documents.h"

#include "editor/core/block_types.h"
#include "editor/core/table_editing.h"
#include "editor/toolbar_overflow.h"
#include "editor/toolbar_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace ltt::editor::testing {
namespace {

// Looks through the groups for the id. An unknown id marks the test as failed but still returns an
// empty item, so the caller runs on and its own checks may fail too.
ToolbarButtonItem toolbarItemById(const QString& id)
{
    for (const ToolbarButtonGroup& group : toolbarButtonGroups())
        for (const ToolbarButtonItem& item : group.items)
            if (item.id == id)
                return item;
    ADD_FAILURE() << "no item " << id.toStdString();
    return {};
}

// Keeps the order of the groups and of the items in them; the expected strings of the enabling
// test are written in that same order.
QStringList allToolbarItemIds()
{
    QStringList ids;
    for (const ToolbarButtonGroup& group : toolbarButtonGroups())
        for (const ToolbarButtonItem& item : group.items)
            ids.append(item.id);
    return ids;
}

// The enabled items of a selection, as one text for readable failures.
QString enabledToolbarItems(const EditorState& state)
{
    QStringList enabled;
    for (const QString& id : allToolbarItemIds())
        if (computeToolbarItemState(toolbarItemById(id), state.document(), state.selection()).isEnabled)
            enabled.append(id);
    return enabled.join(' ');
}

// The cases address these blocks by index: 0 is the formatted paragraph, 1 plain text, 2 a table
// with one cell, 3 code and 4 a level 2 heading. In block 0 the bold, coloured run covers offsets
// 0 to 4 and " plain" covers 4 to 10. Moving a block or changing its text means changing the paths
// and offsets below.
std::vector<Json> toolbarRulesDocument()
{
    const Json bold = Json::array({{{"insert", "bold"}, {"attributes", {{"bold", true}, {"font_color", "0xfff44336"}}}},
                                   {{"insert", " plain"}}});
    // The table's JSON is written out as text and parsed again, which gives a Json value like the
    // hand-written blocks beside it.
    const Json table = Json::parse(makeTable(1, 1)->toJson().dump());
    return {storedTextBlock("paragraph", bold), storedParagraph("second"), table,
            storedTextBlock("code", Json::array({{{"insert", "int x;"}}})),
            storedTextBlock("heading", Json::array({{{"insert", "Title"}}}), {{"level", 2}})};
}

TEST(ToolbarRulesTest, enablingFollowsTheSelection)
{
    struct Case {
        const char* name;
        std::optional<Selection> selection;
        const char* enabled;
    };
    // Compared with a caret in a paragraph, a range over two blocks loses the headings, quote,
    // image, link, code block and table. A caret in a table cell keeps the headings and link but
    // loses quote, image, code block and table. The divider stays enabled in all five cases, even
    // with no selection.
    const std::vector<Case> cases = {
        {"no selection", std::nullopt, "divider"},
        {"caret", Selection::collapsed(Path {1}, 2),
         "heading1 heading2 heading3 underline bold italic strikethrough align_left align_center align_right "
         "bulleted_list numbered_list quote text_color highlight_color image link code_block divider table"},
        {"range over two paragraphs", Selection {{Path {0}, 1}, {Path {1}, 2}},
         "underline bold italic strikethrough align_left align_center align_right bulleted_list numbered_list "
         "text_color highlight_color divider"},
        {"caret in a table cell", Selection::collapsed(Path {2, 0, 0}, 0),
         "heading1 heading2 heading3 underline bold italic strikethrough align_left align_center align_right "
         "bulleted_list numbered_list text_color highlight_color link divider"},
        {"caret in a code block", Selection::collapsed(Path {3}, 1), "divider"},
    };
    for (const Case& c : cases) {
        // A new state for each case, so no selection carries over from the one before.
        auto state = stateOfBlocks(toolbarRulesDocument());
        state->updateSelection(c.selection);
        EXPECT_EQ(enabledToolbarItems(*state), c.enabled) << c.name;
    }
}

TEST(ToolbarRulesTest, activeStatesNeedEveryRunOfARange)
{
    struct Case {
        const char* name;
        Selection selection;
        const char* item;
        bool active;
    };
    // A range is active only if the format covers all of it: 0 to 4 is all bold, while 2 to 6
    // takes "ld" and then " p" from the plain run. A caret selects no characters, so it does not
    // count as active even inside the run. Headings go by the block instead, and the level must
    // match, so a caret is enough there.
    const std::vector<Case> cases = {
        {"bold run selected", Selection::single(Path {0}, 0, 4), "bold", true},
        {"caret inside bold", Selection::collapsed(Path {0}, 2), "bold", false},
        {"bold and plain", Selection::single(Path {0}, 2, 6), "bold", false},
        {"colour run selected", Selection::single(Path {0}, 1, 3), "text_color", true},
        {"caret inside colour", Selection::collapsed(Path {0}, 2), "text_color", false},
        {"no highlight", Selection::single(Path {0}, 0, 4), "highlight_color", false},
        {"heading level 2", Selection::collapsed(Path {4}, 0), "heading2", true},
        {"heading level 1 asked", Selection::collapsed(Path {4}, 0), "heading1", false},
    };
    for (const Case& c : cases) {
        auto state = stateOfBlocks(toolbarRulesDocument());
        state->updateSelection(c.selection);
        EXPECT_EQ(computeToolbarItemState(toolbarItemById(c.item), state->document(), state->selection()).isActive, c.active)
            << c.name;
    }
}

// The toggle goes both ways. A block that is already a level 2 heading becomes a paragraph but
// keeps its "level" attribute, while a centred paragraph becomes a heading and loses "align". The
// text stays in both directions.
TEST(ToolbarRulesTest, headingToggleKeepsLevelAndDropsAlign)
{
    auto state = stateOfBlocks({storedTextBlock("heading", Json::array({{{"insert", "T"}}}), {{"level", 2}}),
                          storedTextBlock("paragraph", Json::array({{{"insert", "P"}}}), {{"align", "center"}})});
    state->updateSelection(Selection::collapsed(Path {0}, 0));
    ASSERT_TRUE(toggleHeading(*state, 2));
    const Node* first = state->document().nodeAtPath(Path {0});
    EXPECT_EQ(first->type(), "paragraph");
    EXPECT_EQ(first->attribute("level"), 2);
    state->updateSelection(Selection::collapsed(Path {1}, 0));
    ASSERT_TRUE(toggleHeading(*state, 2));
    const Node* second = state->document().nodeAtPath(Path {1});
    EXPECT_EQ(second->type(), "heading");
    EXPECT_FALSE(second->hasAttribute("align"));
    EXPECT_EQ(second->plainText(), "P");
}

// The selection counts as a whole here. With "a" not centred and "b" centred, the first toggle
// centres both; only when both are centred does the second toggle clear them.
TEST(ToolbarRulesTest, alignToggleCentresAllThenClears)
{
    auto state = stateOfBlocks({storedParagraph("a"), storedTextBlock("paragraph", Json::array({{{"insert", "b"}}}), {{"align", "center"}})});
    state->updateSelection(Selection {{Path {0}, 0}, {Path {1}, 1}});
    ASSERT_TRUE(toggleBlockAlign(*state, "center"));
    EXPECT_EQ(state->document().nodeAtPath(Path {0})->attribute("align"), "center");
    EXPECT_EQ(state->document().nodeAtPath(Path {1})->attribute("align"), "center");
    ASSERT_TRUE(toggleBlockAlign(*state, "center"));
    EXPECT_TRUE(state->document().nodeAtPath(Path {0})->attribute("align").is_null());
    EXPECT_TRUE(state->document().nodeAtPath(Path {1})->attribute("align").is_null());
}

// Unlike the align toggle, each block is switched by its own type. In one call the paragraph "a"
// becomes a list item and the list item "b" becomes a paragraph, so a mixed selection stays mixed.
TEST(ToolbarRulesTest, listAndQuoteToggleBlockByBlock)
{
    auto state = stateOfBlocks({storedParagraph("a"), storedTextBlock("bulleted_list", Json::array({{{"insert", "b"}}}))});
    state->updateSelection(Selection {{Path {0}, 0}, {Path {1}, 1}});
    ASSERT_TRUE(toggleBlockType(*state, blocks::kBulletedList));
    EXPECT_EQ(state->document().nodeAtPath(Path {0})->type(), "bulleted_list");
    EXPECT_EQ(state->document().nodeAtPath(Path {1})->type(), "paragraph");
    EXPECT_EQ(state->document().nodeAtPath(Path {1})->plainText(), "b");
}

TEST(ToolbarRulesTest, tableReplacesAnEmptyParagraphAndFollowsOthers)
{
    auto state = stateOfBlocks({storedParagraph("x"), storedEmptyParagraph()});
    // The caret is in the empty second paragraph, so the new table takes its place and the
    // document keeps two blocks. The table starts with two rows and two columns, and the caret
    // moves to its first cell.
    state->updateSelection(Selection::collapsed(Path {1}, 0));
    ASSERT_TRUE(insertTable(*state));
    ASSERT_EQ(state->document().topLevelBlocks().size(), 2u);
    const Node* table = state->document().nodeAtPath(Path {1});
    EXPECT_EQ(table->type(), "table");
    EXPECT_EQ(tableRowCount(*table), 2);
    EXPECT_EQ(tableColumnCount(*table), 2);
    EXPECT_EQ(state->selection(), Selection::collapsed(Path {1, 0, 0}, 0));

    // Now the caret is after "x" in a paragraph with text. That paragraph stays, and the new table
    // goes in right after it at index 1.
    state->updateSelection(Selection::collapsed(Path {0}, 1));
    ASSERT_TRUE(insertTable(*state));
    EXPECT_EQ(state->document().nodeAtPath(Path {0})->plainText(), "x");
    EXPECT_EQ(state->document().nodeAtPath(Path {1})->type(), "table");
    EXPECT_EQ(state->selection(), Selection::collapsed(Path {1, 0, 0}, 0));

    // With a range instead of a caret nothing is inserted, and the function reports this by
    // returning false.
    state->updateSelection(Selection::single(Path {0}, 0, 1));
    EXPECT_FALSE(insertTable(*state));
}

TEST(ToolbarRulesTest, dividerGoesAfterTheSelectionStartBlock)
{
    auto state = stateOfBlocks(storedFiveParagraphs());
    // The range runs backwards, from block 3 to block 1. The divider must follow the earlier block
    // in the document, so it lands at index 2, behind "one one", and not behind the block where
    // the selection began.
    const Selection range {{Path {3}, 1}, {Path {1}, 1}};
    state->updateSelection(range);
    ASSERT_TRUE(insertDivider(*state));
    EXPECT_EQ(state->document().nodeAtPath(Path {2})->type(), "divider");
    EXPECT_EQ(state->document().nodeAtPath(Path {1})->plainText(), "one one");
}

// The number of moved entries is the count of breakpoints greater than the width, up to a bound.
// At exactly 1092 nothing moves, at 1091 one entry does, and passing 1064 moves the second.
TEST(ToolbarOverflowTest, breakpointsMoveTrailingControlsWithinTheBound)
{
    const std::vector<double> breakpoints = toolbarBreakpoints();
    ASSERT_EQ(breakpoints.size(), 23u);
    EXPECT_EQ(breakpoints.front(), 1092);
    EXPECT_EQ(breakpoints.back(), 476);
    const int entries = 31;
    // The bound leaves ten entries in the first row: with 31 entries at most 21 move, although 22
    // breakpoints lie above 476 and all 23 above 300. With 12 entries at most 2 move, and with 8
    // none.
    const std::vector<std::pair<double, int>> cases = {
        {1400, 0}, {1092, 0}, {1091, 1}, {1064, 1}, {1063, 2}, {476, 21}, {300, 21}};
    for (const auto& [width, moved] : cases)
        EXPECT_EQ(toolbarOverflowCount(width, breakpoints, entries), moved) << width;
    EXPECT_EQ(toolbarOverflowCount(300, breakpoints, 12), 2);
    EXPECT_EQ(toolbarOverflowCount(300, breakpoints, 8), 0);
}

TEST(ToolbarOverflowTest, dividersMoveAlongAndNeverLeadTrailOrRepeat)
{
    // c c | c c | c
    const std::vector<bool> entries {false, false, true, false, false, true, false};
    // The count is of controls, not of dividers. Moving one takes control 6; divider 5 would then
    // end the first row or lead the second, so it appears in neither.
    const ToolbarRowSplit one = splitToolbarRow(entries, 1);
    EXPECT_EQ(one.row, (std::vector<int> {0, 1, 2, 3, 4}));
    EXPECT_EQ(one.overflow, (std::vector<int> {6}));
    // Controls 3, 4 and 6 move. Divider 5 still stands between two of them and goes along, while
    // divider 2 now lies at the break and is dropped.
    const ToolbarRowSplit three = splitToolbarRow(entries, 3);
    EXPECT_EQ(three.row, (std::vector<int> {0, 1}));
    EXPECT_EQ(three.overflow, (std::vector<int> {3, 4, 5, 6}));
    const ToolbarRowSplit none = splitToolbarRow(entries, 0);
    EXPECT_EQ(none.row.size(), entries.size());
    EXPECT_TRUE(none.overflow.empty());
    // c | | c |
    const ToolbarRowSplit repeated = splitToolbarRow({false, true, true, false, true}, 2);
    EXPECT_TRUE(repeated.row.empty());
    EXPECT_EQ(repeated.overflow, (std::vector<int> {0, 1, 3}));
}

} // namespace
} // namespace ltt::editor::testing
