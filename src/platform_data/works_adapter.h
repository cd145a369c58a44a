#pragma once

// The works table of a content report: one column per common name ("title", "cover", "views",
// ...) and one row of texts per work, built from a platform's column table of extractors.
// Extractors never fail: one odd work must not sink the report of the others. A missing text
// gives "", a missing counter or code "null", an unknown code its own text form ("150"), a
// cover that cannot be read "".

#include "platform_data/data_records.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ltt::data {

// The local time "2023-11-15 06:13:20" of a time in seconds (or milliseconds with the flag off).
// Raises std::out_of_range beyond ±8,640,000,000,000,000 ms.
QString formatWorkTime(qint64 time, bool seconds = true);

using WorkExtractor = std::function<QString(const Json& work)>;

struct WorksColumn {
    const char* name;
    WorkExtractor extract;
};
using WorksColumns = std::vector<WorksColumn>;

// A platform's code -> the common name ("publish" -> "published", 102 -> "published").
using WorkCodeMap = std::vector<std::pair<Json, const char*>>;

// The extractors the platforms' tables are made of; a path may be dotted, as valueAtPath reads it.
WorkExtractor workText(std::string path);
WorkExtractor workCounter(std::string path);
WorkExtractor workCounterSum(std::string first, std::string second);
WorkExtractor workCode(std::string path, WorkCodeMap codes);
// formatWorkTime of a number, a text as received, "null" when absent.
WorkExtractor workTime(std::string path, bool seconds = true);
// The first text of the list at the path, else "".
WorkExtractor workFirstInList(std::string path);

// The work's id; none leaves the work out of the table.
using WorkIdReader = std::function<std::optional<QString>(const Json& work)>;
// The text at the first of the keys that holds one.
WorkIdReader workIdFrom(std::vector<std::string> keys);

class WorksAdapter {
public:
    WorksAdapter(const WorksColumns& columns, const WorkIdReader& idOf, const std::vector<Json>& works);

    const QStringList& columns() const { return m_columns; }
    const std::vector<ContentRow>& rows() const { return m_rows; }
    ContentsReport report() const { return ContentsReport {m_columns, m_rows}; }

private:
    QStringList m_columns;
    std::vector<ContentRow> m_rows;
};

WorksColumns bjhWorksColumns();
WorksAdapter bjhWorksAdapter(const std::vector<Json>& works);
WorksColumns douyinWorksColumns();
WorksAdapter douyinWorksAdapter(const std::vector<Json>& works);

} // namespace ltt::data
