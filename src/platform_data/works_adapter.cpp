/*
 * Builds a table of texts from work maps. Small factories return extractors that own their path
 * and turn one work into one cell; a platform's column table pairs them with common names. The
 * WorksAdapter constructor runs that table over the works, after an id reader has decided whether
 * a work gets a row at all. Headings and cells come from walking the same table, so the order of
 * its entries is the order of the report.
 */
#include "platform_data/works_adapter.h"

#include "platform_data/recent_works.h"
#include "platforms/answer_record.h"

#include <stdexcept>

namespace ltt::data {

namespace {

constexpr qint64 kDateRangeMs = 8'640'000'000'000'000;

QString nullText()
{
    return QStringLiteral("null");
}

} // namespace

QString formatWorkTime(qint64 time, bool seconds)
{
    // The bound is scaled to the unit of `time`, so the check comes before the multiplication: in
    // seconds it is 8,640,000,000,000, and a value within it cannot overflow qint64 when
    // multiplied by 1000.
    const qint64 bound = seconds ? kDateRangeMs / 1000 : kDateRangeMs;
    if (time > bound || time < -bound)
        throw std::out_of_range("the work time lies outside the date range");
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(seconds ? time * 1000 : time);
    // The year is written as a plain number, so a year above 9999 keeps all its digits and one
    // below 1000 gets no leading zeros.
    return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd HH:mm:ss"));
}

// Differs from workCounter only for null, which becomes an empty cell here and not the word
// "null".
WorkExtractor workText(std::string path)
{
    return [path = std::move(path)](const Json& work) {
        const Json value = valueAtPath(work, path);
        return value.is_null() ? QString() : platforms::valueTextForm(value);
    };
}

WorkExtractor workCounter(std::string path)
{
    return [path = std::move(path)](const Json& work) { return platforms::valueTextForm(valueAtPath(work, path)); };
}

// Both values must be integers: 3 and 2 give "5", but 3 and an absent value give "null", so a
// partial sum never appears as the total.
WorkExtractor workCounterSum(std::string first, std::string second)
{
    return [first = std::move(first), second = std::move(second)](const Json& work) {
        const Json a = valueAtPath(work, first);
        const Json b = valueAtPath(work, second);
        if (!a.is_number_integer() || !b.is_number_integer())
            return nullText();
        return QString::number(a.get<qint64>() + b.get<qint64>());
    };
}

// Codes are compared as JSON values, kind included: the number 4 matches a listed 4, the text "4"
// does not. The first match wins, and a value without a match, null among them, falls through to
// its own text form.
WorkExtractor workCode(std::string path, WorkCodeMap codes)
{
    return [path = std::move(path), codes = std::move(codes)](const Json& work) {
        const Json value = valueAtPath(work, path);
        for (const auto& [code, name] : codes) {
            if (code == value)
                return QString::fromLatin1(name);
        }
        return platforms::valueTextForm(value);
    };
}

WorkExtractor workTime(std::string path, bool seconds)
{
    return [path = std::move(path), seconds](const Json& work) {
        const Json value = valueAtPath(work, path);
        if (value.is_number_integer()) {
            try {
                return formatWorkTime(value.get<qint64>(), seconds);
            } catch (const std::out_of_range&) {
            }
        }
        return platforms::valueTextForm(value);
    };
}

// Only the first entry is looked at; if it is not text the cell is empty, even when a later entry
// would be.
WorkExtractor workFirstInList(std::string path)
{
    return [path = std::move(path)](const Json& work) {
        const Json list = valueAtPath(work, path);
        if (!list.is_array() || list.empty() || !list.front().is_string())
            return QString();
        return toQString(list.front().get<std::string>());
    };
}

// The order of the keys is their priority. A numeric id does not count as text and the search
// moves on, while an empty text does count and is returned.
WorkIdReader workIdFrom(std::vector<std::string> keys)
{
    return [keys = std::move(keys)](const Json& work) -> std::optional<QString> {
        for (const std::string& key : keys) {
            const Json value = valueAtPath(work, key);
            if (value.is_string())
                return toQString(value.get<std::string>());
        }
        return std::nullopt;
    };
}

// The cells are finished texts, so the adapter needs neither `columns` nor `works` after
// construction. Rows keep the order of the works, and two works with the same id give two rows.
WorksAdapter::WorksAdapter(const WorksColumns& columns, const WorkIdReader& idOf, const std::vector<Json>& works)
{
    for (const WorksColumn& column : columns)
        m_columns << QString::fromLatin1(column.name);
    for (const Json& work : works) {
        std::optional<QString> id = idOf(work);
        // Skipping happens before the extractors run, so they may rely on the id being there.
        if (!id)
            continue;
        ContentRow row {*id, {}};
        for (const WorksColumn& column : columns)
            row.values << column.extract(work);
        m_rows.push_back(std::move(row));
    }
}

namespace {

// cover_images holds a JSON text of a list of pictures, each with "src".
QString bjhCover(const Json& work)
{
    const Json text = jsonMember(work, "cover_images");
    if (!text.is_string() || text.get<std::string>().empty())
        return {};
    // The member is a text that needs a parse of its own: `[{"src":"a.jpg"}]` gives "a.jpg". A
    // text that does not parse, or parses to something other than a filled list, gives an empty
    // cover.
    const std::optional<Json> images = parseJson(toQString(text.get<std::string>()));
    if (!images || !images->is_array() || images->empty())
        return {};
    const Json& source = jsonMember(images->front(), "src");
    return source.is_string() ? toQString(source.get<std::string>()) : QString();
}

} // namespace

// Several site codes may share one common name: both "rejected" and "bad" become "rejected". The
// publishing time goes through workCounter, so it is shown as received and reads "null" when
// absent.
WorksColumns bjhWorksColumns()
{
    return {
        {"title", workText("title")},
        {"cover", bjhCover},
        {"pubtime", workCounter("publish_at")},
        {"views", workCounter("read_amount")},
        {"comments", workCounter("comment_amount")},
        {"collections", workCounter("collection_amount")},
        {"shares", workCounter("share_amount")},
        {"diggs", workCounter("like_amount")},
        {"ctype", workCode("type", {{"moment", "microArticle"}, {"news", "article"}, {"video", "video"}, {"ugc_video", "miniVideo"}})},
        {"cstatus", workCode("status", {{"draft", "draft"},
                                        {"publish", "published"},
                                        {"pre_publish", "pending"},
                                        {"rejected", "rejected"},
                                        {"bad", "rejected"},
                                        {"withdraw", "revoke"},
                                        {"forbidden", "offline"}})},
        {"openurl", workText("url")},
    };
}

WorksAdapter bjhWorksAdapter(const std::vector<Json>& works)
{
    // "feed_id" wins when both are texts; "nid" is the fallback.
    return WorksAdapter(bjhWorksColumns(), workIdFrom({"feed_id", "nid"}), works);
}

// Dotted paths reach into nested records such as "statistics". Shares are the sum of two counters,
// and the creation time is taken as seconds, the default of workTime.
WorksColumns douyinWorksColumns()
{
    return {
        {"title", workText("desc")},
        {"cover", workFirstInList("Cover.url_list")},
        {"pubtime", workTime("create_time")},
        {"openurl", workText("share_url")},
        {"collections", workCounter("statistics.collect_count")},
        {"comments", workCounter("statistics.comment_count")},
        {"diggs", workCounter("statistics.digg_count")},
        {"views", workCounter("statistics.play_count")},
        {"shares", workCounterSum("statistics.share_count", "statistics.forward_count")},
        {"cvisibility", workCode("status.private_status", {{0, "public"}, {1, "oneself"}, {2, "friendly"}})},
        {"ctype", workCode("aweme_type", {{2, "article"}, {4, "video"}})},
        {"cstatus", workCode("status_value", {{102, "published"}, {143, "deleted"}, {141, "offline"}})},
    };
}

WorksAdapter douyinWorksAdapter(const std::vector<Json>& works)
{
    return WorksAdapter(douyinWorksColumns(), workIdFrom({"aweme_id"}), works);
}

} // namespace ltt::data
