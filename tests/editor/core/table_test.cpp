/*
 * Checks the operations on whole table rows and columns against a small table whose cell texts
 * name their original places, so a moved cell shows where it came from. The main test runs a list
 * of cases, each on a fresh state: record the operation, apply it, check the grid, then undo and
 * compare the serialised document with the one before. The other tests cover colours on new lines,
 * a line number out of range, deletion of the only row, the table a factory makes, and tables
 * stored column by column.
 */
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/core/table_editing.h"

#include <gtest/gtest.h>

#include <set>

namespace ltt::editor {
namespace {

// A table of 3 columns × 2 rows with the cell texts "r,c" and widths 100, 120, 140.
std::unique_ptr<EditorState> tableState()
{
    // makeTable takes the columns first and then the rows, but calls back with the row first. The
    // text "1,2" thus belongs to the second row and third column.
    NodePtr table = makeTable(3, 2, [](int row, int column) {
        std::vector<NodePtr> blocks;
        blocks.push_back(paragraphNode(QStringLiteral("%1,%2").arg(row).arg(column)));
        return blocks;
    });
    // The widths are written directly on the cells, which has to happen before the table goes into
    // the state's document; after that a change needs a transaction. Column 2 gets 100 + 20 * 2 =
    // 140.
    for (const NodePtr& cell : table->children())
        cell->setAttribute("width", 100 + 20 * cell->attribute("colPosition").get<int>());
    std::vector<NodePtr> blocks;
    blocks.push_back(paragraphNode(QStringLiteral("before")));
    blocks.push_back(std::move(table));
    return std::make_unique<EditorState>(Document(Node::create(blocks::kPage, Json::object(), std::move(blocks))));
}

// The table is the second block, after the paragraph "before". It is looked up anew on each call,
// so a call after apply() or undo() reads the document as it is then.
const Node& tableOf(const EditorState& state)
{
    return *state.document().nodeAtPath({1});
}

QString textAt(const Node& table, int row, int column)
{
    const Node* cell = tableCell(table, row, column);
    // A missing cell gives a marker text, because an empty string is what the tests expect of a
    // cell that exists and is blank.
    return cell ? cell->firstChild()->plainText() : QStringLiteral("<missing>");
}

// Every place of the grid has exactly one cell with blocks in it, and a column one width.
void expectWellFormed(const Node& table)
{
    const int rows = tableRowCount(table);
    const int columns = tableColumnCount(table);
    EXPECT_EQ(table.childCount(), rows * columns);
    // Together with the child count this finds doubled cells. Six children in a 3 × 2 grid with
    // two at the same place leave five entries here, and the comparison after the loop fails.
    std::set<std::pair<int, int>> places;
    for (const NodePtr& child : table.children()) {
        auto at = cellPosition(*child);
        // ASSERT_TRUE returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(at);
        EXPECT_TRUE(at->first >= 0 && at->first < rows && at->second >= 0 && at->second < columns);
        places.insert(*at);
        EXPECT_GE(child->childCount(), 1);
        // Each cell is compared with the first cell of its column, so a new or copied cell with
        // another width is found wherever it lies.
        EXPECT_EQ(child->attribute("width"), firstCellOfColumn(table, at->second)->attribute("width"));
    }
    EXPECT_EQ(int(places.size()), rows * columns);
    // Cells made here stay row by row.
    for (int i = 1; i < table.childCount(); ++i)
        EXPECT_LT(cellPosition(*table.child(i - 1)), cellPosition(*table.child(i)));
}

// run records the operation against the table as it is before the change and tells whether it did
// so; check gets the table looked up again after the apply.
struct TableCase {
    const char* name;
    std::function<bool(Transaction&, const Node&)> run;
    std::function<void(const Node&)> check;
};

// A new case needs only a name and the two functions. The grid rules and the exact undo are
// checked for it by the loop.
TEST(TableTest, lineOperationsKeepTheGridRightAndUndoExactly)
{
    const std::vector<TableCase> cases = {
        {"add a row in the middle", [](Transaction& t, const Node& table) { return addTableLine(t, table, TableDirection::row, 1); },
         [](const Node& table) {
             EXPECT_EQ(tableRowCount(table), 3);
             // The new row is blank and takes index 1, the former row 1 moves to index 2, and the
             // new cell in column 2 has that column's width of 140.
             EXPECT_EQ(textAt(table, 1, 0), QString());
             EXPECT_EQ(textAt(table, 2, 0), QStringLiteral("1,0"));
             EXPECT_EQ(tableCell(table, 1, 2)->attribute("width"), Json(140));
         }},
        {"add a column at the start", [](Transaction& t, const Node& table) { return addTableLine(t, table, TableDirection::column, 0); },
         [](const Node& table) {
             EXPECT_EQ(tableColumnCount(table), 4);
             // A column put in at 0 moves the others one place to the right, so the text "0,0" is
             // now in column 1 and "1,2" in column 3.
             EXPECT_EQ(textAt(table, 0, 1), QStringLiteral("0,0"));
             EXPECT_EQ(textAt(table, 1, 3), QStringLiteral("1,2"));
         }},
        {"add a column at the end", [](Transaction& t, const Node& table) { return addTableLine(t, table, TableDirection::column, 3); },
         [](const Node& table) { EXPECT_EQ(tableCell(table, 1, 3)->attribute("width"), Json(140)); }},
        {"delete a row", [](Transaction& t, const Node& table) { return deleteTableLine(t, table, TableDirection::row, 0); },
         [](const Node& table) {
             EXPECT_EQ(tableRowCount(table), 1);
             // The remaining row must be renumbered from 1 to 0, not just left in place: its cell
             // is found at row 0 with the text "1,1".
             EXPECT_EQ(textAt(table, 0, 1), QStringLiteral("1,1"));
         }},
        {"delete a column", [](Transaction& t, const Node& table) { return deleteTableLine(t, table, TableDirection::column, 1); },
         [](const Node& table) {
             EXPECT_EQ(tableColumnCount(table), 2);
             // The third column closes the gap: its text "0,2" and its width 140 are now found at
             // column 1.
             EXPECT_EQ(textAt(table, 0, 1), QStringLiteral("0,2"));
             EXPECT_EQ(firstCellOfColumn(table, 1)->attribute("width"), Json(140));
         }},
        {"duplicate a row", [](Transaction& t, const Node& table) { return duplicateTableLine(t, table, TableDirection::row, 0); },
         [](const Node& table) {
             // The copy goes directly after its source, so row 1 repeats the texts of row 0 and
             // the former row 1 becomes row 2.
             EXPECT_EQ(textAt(table, 1, 2), QStringLiteral("0,2"));
             EXPECT_EQ(textAt(table, 2, 2), QStringLiteral("1,2"));
         }},
        {"duplicate a column", [](Transaction& t, const Node& table) { return duplicateTableLine(t, table, TableDirection::column, 2); },
         [](const Node& table) {
             EXPECT_EQ(textAt(table, 1, 3), QStringLiteral("1,2"));
             EXPECT_EQ(tableCell(table, 0, 3)->attribute("width"), Json(140));
         }},
        {"clear a column", [](Transaction& t, const Node& table) { return clearTableLine(t, table, TableDirection::column, 0); },
         [](const Node& table) {
             EXPECT_EQ(textAt(table, 1, 0), QString());
             // A cleared cell still holds one block, since a cell without blocks would break the
             // rule checked in expectWellFormed.
             EXPECT_EQ(tableCell(table, 1, 0)->childCount(), 1);
             EXPECT_EQ(textAt(table, 1, 1), QStringLiteral("1,1"));
         }},
        {"row background", [](Transaction& t, const Node& table) { return setTableLineBackground(t, table, TableDirection::row, 1, QStringLiteral("them_color_tint2")); },
         [](const Node& table) {
             // The colour is stored on each cell of the row, not once for the row, so all three
             // columns are looked at. The other row must stay without the attribute.
             for (int c = 0; c < 3; ++c)
                 EXPECT_EQ(tableCell(table, 1, c)->attribute("rowBackgroundColor"), Json("them_color_tint2"));
             EXPECT_FALSE(firstCellOfRow(table, 0)->hasAttribute("rowBackgroundColor"));
         }},
        {"column width", [](Transaction& t, const Node& table) { return setTableColumnWidth(t, table, 0, 88.5); },
         [](const Node& table) { EXPECT_EQ(tableCell(table, 1, 0)->attribute("width"), Json(88.5)); }},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = tableState();
        // The comparison is of serialised text, so after the undo the order of the cells and of
        // the attribute keys must match too, not only their values.
        const std::string before = state->document().toJson().dump();
        Transaction t = state->transaction();
        // Both asserts end the whole test at the first case that can't be recorded or applied, as
        // the checks after them would read an unchanged table.
        ASSERT_TRUE(c.run(t, tableOf(*state)));
        ASSERT_TRUE(state->apply(std::move(t)));
        expectWellFormed(tableOf(*state));
        c.check(tableOf(*state));
        ASSERT_TRUE(state->undo());
        EXPECT_EQ(state->document().toJson().dump(), before);
    }
}

// Column 1 is coloured before a row is added at the end. The new cell in column 1 must take the
// colour and the one in column 0 must not.
TEST(TableTest, backgroundsFollowNewLinesAndTheOnlyLineTakesTheTable)
{
    auto state = tableState();
    Transaction colour = state->transaction();
    setTableLineBackground(colour, tableOf(*state), TableDirection::column, 1, QStringLiteral("them_color_tint5"));
    state->apply(std::move(colour));
    Transaction add = state->transaction();
    addTableLine(add, tableOf(*state), TableDirection::row, 2);
    state->apply(std::move(add));
    EXPECT_EQ(tableCell(tableOf(*state), 2, 1)->attribute("colBackgroundColor"), Json("them_color_tint5"));
    EXPECT_FALSE(tableCell(tableOf(*state), 2, 0)->hasAttribute("colBackgroundColor"));

    Transaction bad = state->transaction();
    // The table has three rows by now, so row 7 does not exist. The refusal must also leave the
    // transaction without changes.
    EXPECT_FALSE(deleteTableLine(bad, tableOf(*state), TableDirection::row, 7));
    EXPECT_TRUE(bad.isEmpty());

    auto single = std::make_unique<EditorState>(Document(Node::create(blocks::kPage, Json::object(), [] {
        std::vector<NodePtr> blocks;
        blocks.push_back(makeTable(2, 1));
        return blocks;
    }())));
    Transaction last = single->transaction();
    deleteTableLine(last, *single->document().nodeAtPath({0}), TableDirection::row, 0);
    single->apply(std::move(last));
    // The table was the page's only block and had one row. With that row deleted the page has no
    // children, so no table without rows remains.
    EXPECT_EQ(single->document().root().childCount(), 0);
}

TEST(TableTest, factoryMakesTwoByTwoWithTheFirstParagraphAtPathPlusZeroZero)
{
    EditorState state;
    Transaction t = state.transaction();
    t.insertNode({1}, makeTable(2, 2));
    // This names a place that exists only once the insertion is applied: the table at 1, its first
    // cell, and the first block in that cell.
    t.setSelectionAfter(Selection::collapsed({1, 0, 0}, 0));
    ASSERT_TRUE(state.apply(std::move(t)));
    const Node& table = *state.document().nodeAtPath({1});
    // Comparing the dump fixes the order of the keys and the number form as well; 160.0 instead of
    // 160 would fail.
    EXPECT_EQ(table.data().dump(), R"({"rowsLen":2,"colsLen":2,"colDefaultWidth":160,"rowDefaultHeight":40,"colMinimumWidth":40})");
    EXPECT_EQ(state.document().nodeAtPath({1, 0, 0})->type(), blocks::kParagraph);
    EXPECT_EQ(state.selection(), Selection::collapsed({1, 0, 0}, 0));
    expectWellFormed(table);
}

TEST(TableTest, tablesStoredColumnByColumnKeepTheirOrder)
{
    // The helper takes the row first, but the JSON has the column first, so the two are filled in
    // crosswise.
    auto cell = [](int row, int column) {
        return QStringLiteral(R"({"type":"table/cell","data":{"colPosition":%1,"rowPosition":%2,"width":90},"children":[{"type":"paragraph","data":{"delta":[]}}]})")
            .arg(column)
            .arg(row);
    };
    const QString json = QStringLiteral(R"({"document":{"type":"page","children":[{"type":"table","data":{"rowsLen":2,"colsLen":2},"children":[%1,%2,%3,%4]}]}})")
                             .arg(cell(0, 0), cell(1, 0), cell(0, 1), cell(1, 1));
    auto document = Document::fromJsonText(json);
    ASSERT_TRUE(document);
    EditorState state(std::move(*document));
    Transaction t = state.transaction();
    addTableLine(t, *state.document().nodeAtPath({0}), TableDirection::row, 2);
    state.apply(std::move(t));
    const Node& table = *state.document().nodeAtPath({0});
    std::vector<std::pair<int, int>> order;
    for (const NodePtr& child : table.children())
        order.push_back(*cellPosition(*child));
    // Each new cell must follow the last cell of its own column. Appending both at the end would
    // give {0, 1}, {1, 1}, {2, 0}, {2, 1} and so mix the two orders.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(tableCell(table, 2, 1)->attribute("width"), Json(90));
}

} // namespace
} // namespace ltt::editor
