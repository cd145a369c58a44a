/*
 * Converts a table block into the markup or plain text of each platform. The three convertTable
 * methods share fillTableGrid, which checks the table and places the text of its cells by row and
 * column, whatever order the cells come in. Each caller supplies the function that makes a cell's
 * text, and the two HTML converters also collect widths through eachCell during the same walk. A
 * malformed table is never converted in part: refuseTable logs the reason and throws
 * ConversionError.
 */
#include "editor/convert/platform_converters.h"

#include "core/logging.h"
#include "editor/convert/platform_markup.h"
#include "editor/core/node.h"
#include "editor/core/table_editing.h"

#include <climits>
#include <cmath>

namespace ltt::convert {

namespace {

// Being noreturn, it can end a function that has to return a value, as in tableInteger, and the
// code after a check may rely on the check having passed.
[[noreturn]] void refuseTable(const QString& why)
{
    const QString message = QStringLiteral("the table cannot be converted: ") + why;
    logWarn(QStringLiteral("[Convert] ") + message);
    throw ConversionError(message);
}

int tableInteger(const editor::Node& node, const char* key)
{
    // The range is tested before narrowing to int, so 2147483648 is refused and does not wrap.
    // Negative numbers pass; fillTableGrid rejects them where they make no sense.
    if (const std::optional<qint64> number = editor::tableWholeNumber(node.attribute(key)); number && std::abs(*number) <= INT_MAX)
        return int(*number);
    refuseTable(QStringLiteral("\"%1\" is no integer").arg(QLatin1String(key)));
}

// Halves away from zero, as the sites' editors round widths.
qint64 roundedWidth(double width)
{
    return qint64(std::round(width));
}

} // namespace

double tableCellWidth(const editor::Node& cell)
{
    const Json& value = cell.attribute(editor::tableattrs::kWidth);
    // The finite test keeps infinity and NaN out of the sums and the rounding done by the callers.
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        refuseTable(QStringLiteral("a cell has no width"));
    return value.get<double>();
}

TableGrid fillTableGrid(const editor::Node& table, const std::function<QString(const editor::Node& firstChild)>& cellText,
                        const std::function<void(const editor::Node& cell, int row, int column)>& eachCell)
{
    TableGrid grid;
    grid.rows = tableInteger(table, editor::tableattrs::kRowsLen);
    grid.columns = tableInteger(table, editor::tableattrs::kColsLen);
    // The product is taken in 64 bits, since 100000 × 100000 would overflow an int. 1000 × 1000 is
    // just allowed. Zero rows or columns pass and give an empty grid, in which any cell then lies
    // outside.
    if (grid.rows < 0 || grid.columns < 0 || qint64(grid.rows) * grid.columns > 1'000'000)
        refuseTable(QStringLiteral("%1 × %2 is no table size").arg(grid.rows).arg(grid.columns));
    grid.texts.assign(std::size_t(grid.rows), std::vector<QString>(std::size_t(grid.columns)));
    for (int i = 0; i < table.childCount(); ++i) {
        const editor::Node& cell = *table.child(i);
        const int row = tableInteger(cell, editor::tableattrs::kRowPosition);
        const int column = tableInteger(cell, editor::tableattrs::kColPosition);
        if (row < 0 || row >= grid.rows || column < 0 || column >= grid.columns)
            refuseTable(QStringLiteral("a cell at (%1, %2) lies outside the table").arg(row).arg(column));
        // Only the first block of a cell supplies its text; further blocks are not looked at.
        const editor::Node* first = cell.firstChild();
        if (!first)
            refuseTable(QStringLiteral("the cell at (%1, %2) holds no block").arg(row).arg(column));
        if (eachCell)
            eachCell(cell, row, column);
        // If two cells name the same position, the later text replaces the earlier one, though
        // eachCell has seen both.
        grid.texts[std::size_t(row)][std::size_t(column)] = cellText(*first);
    }
    return grid;
}

QString RichMarkHtmlConverter::convertTable(const editor::Node& node) const
{
    double total = 0;
    std::vector<qint64> columnWidths;
    const TableGrid grid = fillTableGrid(
        node, [](const editor::Node& first) { return escapeHtml(publishedText(first)); },
        [&](const editor::Node& cell, int row, int) {
            // Only first-row cells set the column widths, in the order they are met, so a missing
            // width in a later row does no harm.
            if (row != 0)
                return;
            const double width = tableCellWidth(cell);
            total += width;
            columnWidths.push_back(roundedWidth(width));
        });

    // The total is rounded from the exact sum, so it can differ from the sum of the columns: two
    // cells of 80.5 give a table of 161px with two columns of 81px.
    QString html = QStringLiteral("<div class=\"tableWrapper\"><table style=\"width: %1px;\"><colgroup>").arg(roundedWidth(total));
    for (const qint64 width : columnWidths)
        html += QStringLiteral("<col style=\"width: %1px;\">").arg(width);
    html += QLatin1String("</colgroup><tbody>");
    for (const auto& row : grid.texts) {
        html += QLatin1String("<tr>");
        for (std::size_t column = 0; column < row.size(); ++column) {
            // A table of three columns with only two cells in its first row is refused here, at
            // column 2.
            if (column >= columnWidths.size())
                refuseTable(QStringLiteral("column %1 has no width in the first row").arg(column));
            html += QStringLiteral("<td data-colwidth=\"%1").arg(columnWidths[column]);
            const QString& text = row[column];
            // The text was already escaped by the cellText function above. An empty cell gets a
            // line break in place of a paragraph.
            html += text.isEmpty() ? QStringLiteral("\"><br></td>") : QLatin1String("\"><p>") + text + QLatin1String("</p></td>");
        }
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</tbody></table></div>");
}

QString ZhihuHtmlConverter::convertTable(const editor::Node& node) const
{
    double total = 0;
    const TableGrid grid = fillTableGrid(
        node, [](const editor::Node& first) { return simpleText(first); },
        [&](const editor::Node& cell, int, int) { total += tableCellWidth(cell); });
    // The widths of all cells divided by the rows give the average row width: three rows of two
    // cells at 250 make 1500 / 3 = 500, hence "normal". Exactly 400 is still "small". The rows
    // test avoids dividing by zero.
    const bool wide = grid.rows > 0 && total / grid.rows > 400;

    QString html = QStringLiteral("<table data-draft-node=\"block\" data-draft-type=\"table\" data-size=\"%1\"><tbody>")
                       .arg(wide ? QStringLiteral("normal") : QStringLiteral("small"));
    for (const auto& row : grid.texts) {
        html += QLatin1String("<tr>");
        for (const QString& text : row)
            html += QLatin1String("<td>") + text + QLatin1String("</td>");
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</tbody></table>");
}

QString PlainTextConverter::convertTable(const editor::Node& node) const
{
    const TableGrid grid = fillTableGrid(node, [](const editor::Node& first) { return publishedText(first); });
    QString text;
    for (const auto& row : grid.texts) {
        // Every cell, the last and the empty ones too, adds a space, so "a" beside an empty cell
        // gives "a", two spaces and a line break. Widths are not read, so a table without them
        // still converts.
        for (const QString& cell : row)
            text += cell.isEmpty() ? QStringLiteral(" ") : cell + QLatin1Char(' ');
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace ltt::convert
