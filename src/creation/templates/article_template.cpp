/*
 * Converts templates, their sections and key points between JSON and records, and builds the
 * bodies and query parameters of the template requests. Reading goes through the record tables,
 * with TemplateRules wording the failures, and the single entry point readTemplateRecord turns a
 * failed read into an ApiError. Writing has two forms: the full record form, and the create and
 * update bodies, which are put together by hand because they carry fewer fields.
 */
#include "creation/templates/article_template.h"

#include "models/record_io.h"

#include <QMutex>


namespace ltt::templates {

namespace {

const char* templateWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "a string";
    case record::Expect::Integer: return "an integer";
    case record::Expect::Boolean: return "a boolean";
    case record::Expect::Time: return "an ISO-8601 time";
    case record::Expect::List: return "an array";
    case record::Expect::TextList: return "JSON text of an array";
    default: return "an object";
    }
}

// A list request's page: the templates are shared with the store and the pages once read.
struct TemplatePageColumns {
    qint64 total = 0;
    std::vector<ArticleTemplate> templates;
    LTT_RECORD_TABLE_NAMED("TemplatePage", TemplatePageColumns, TemplateRules,
                           LTT_COLUMN(total, "total"),
                           LTT_COLUMN(templates, "templates"))
};

template <typename Record>
Result<Record> readTemplateRecord(const Json& json)
{
    Result<Record> read = record::read<Record>(json);
    // The type name is passed with its size, so it needs no terminating zero. The message joins it
    // with the reader's own reason.
    if (!read.ok())
        return ApiError(ErrorCode::Internal,
                        QStringLiteral("%1 无法读取: %2")
                            .arg(QLatin1String(Record::kTypeName.data(), qsizetype(Record::kTypeName.size())),
                                 read.error().message));
    return read;
}

// The key point as both bodies write it: its full form, less the id in the create body.
Json bodyKeyPoint(const TemplateKeyPoint& p, bool withId)
{
    // Writing the full form first and then erasing the id means that a field added to the record's
    // table reaches both bodies by itself.
    Json out = record::write(p);
    if (!withId)
        out.erase("id");
    return out;
}

// Builds the section array of both bodies. A section's own id is written in neither; the flag only
// decides whether the key points carry theirs. Missing metadata is written as null rather than
// left out.
Json bodySections(const ArticleTemplate& tpl, bool withPointIds)
{
    Json sections = Json::array();
    for (const TemplateSection& s : tpl.sections) {
        Json points = Json::array();
        for (const TemplateKeyPoint& p : s.points)
            points.push_back(bodyKeyPoint(p, withPointIds));
        sections.push_back(Json {{"title", toStd(s.title)}, {"description", toStd(s.description)},
                                 {"example", record::optTextJson(s.example)}, {"is_required", s.isRequired},
                                 {"sort_order", s.sortOrder}, {"metadata", s.metadata.value_or(Json(nullptr))},
                                 {"points", std::move(points)}});
    }
    return sections;
}

} // namespace

// Makes an id from the clock in milliseconds that does not repeat within one run of the program,
// even across threads.
QString generateLocalId()
{
    static QMutex mutex;
    static qint64 last = 0;
    const QMutexLocker lock(&mutex);
    // Two calls in the same millisecond 1000 give 1000 and 1001. If the clock is set back, the ids
    // go on counting up from the last one.
    last = qMax(QDateTime::currentMSecsSinceEpoch(), last + 1);
    return QString::number(last);
}

// Copies the section and overwrites just the fields present in the changes. An absent field means
// "keep", so example can be replaced but not cleared this way; isRequired and metadata come over
// from the source as they are.
TemplateSection TemplateSection::copyWith(Changes changes) const
{
    TemplateSection out = *this;
    if (changes.id)
        out.id = std::move(*changes.id);
    if (changes.title)
        out.title = std::move(*changes.title);
    if (changes.description)
        out.description = std::move(*changes.description);
    if (changes.example)
        out.example = std::move(changes.example);
    if (changes.points)
        out.points = std::move(*changes.points);
    if (changes.sortOrder)
        out.sortOrder = *changes.sortOrder;
    return out;
}

QString ArticleTemplate::toString() const
{
    return QStringLiteral("ArticleTemplate(id: %1, name: %2)").arg(id, name);
}

// For the key "total" and an integer this gives: "total" is not an integer.
std::string TemplateRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + templateWord(expected);
}

std::string TemplateRules::missing(std::string_view key, record::Expect)
{
    return "\"" + std::string(key) + "\" is not present";
}

std::string TemplateRules::notAnObject(std::string_view typeName)
{
    return std::string(typeName) + " is not an object";
}

QDateTime TemplateRules::time(std::string_view key, const Json& value)
{
    // A value that is not a string becomes an invalid time, so it fails through the same check as
    // text that cannot be parsed.
    const QDateTime t = value.is_string() ? QDateTime::fromString(toQString(value.get<std::string>()), Qt::ISODateWithMs)
                                          : QDateTime();
    if (!t.isValid())
        throw record::ReadFailure(failure(key, record::Expect::Time, false));
    return t;
}

Json TemplateRules::timeJson(const QDateTime& time)
{
    return toStd(time.toString(Qt::ISODateWithMs));
}

Result<TemplateKeyPoint> keyPointFromJson(const Json& json)
{
    return readTemplateRecord<TemplateKeyPoint>(json);
}

Result<TemplateSection> templateSectionFromJson(const Json& json)
{
    return readTemplateRecord<TemplateSection>(json);
}

Result<ArticleTemplate> articleTemplateFromJson(const Json& json)
{
    return readTemplateRecord<ArticleTemplate>(json);
}

Result<TemplatePage> templatePageFromJson(const Json& json)
{
    Result<TemplatePageColumns> read = readTemplateRecord<TemplatePageColumns>(json);
    if (!read.ok())
        return read.error();
    TemplatePageColumns columns = std::move(read).value();
    TemplatePage page;
    page.total = columns.total;
    page.templates.reserve(columns.templates.size());
    // Each template is moved into its shared, constant object, so the page holds it without a
    // second copy. The columns are spent afterwards.
    for (ArticleTemplate& t : columns.templates)
        page.templates.push_back(std::make_shared<const ArticleTemplate>(std::move(t)));
    return page;
}

Json keyPointToJson(const TemplateKeyPoint& p)
{
    return record::write(p);
}

Json templateSectionToJson(const TemplateSection& s)
{
    return record::write(s);
}

Json templateToJson(const ArticleTemplate& t)
{
    return record::write(t);
}

// The create body names the domain and carries no ids, neither the template's nor its key points'.
Json templateToCreateJson(const ArticleTemplate& t)
{
    return {{"name", toStd(t.name)}, {"description", toStd(t.description)}, {"icon", toStd(t.icon)},
            {"domain_id", toStd(t.domainId)}, {"sections", bodySections(t, false)}};
}

// The update body identifies the template and its key points by id, but leaves the domain out, so
// a changed domainId is not sent.
Json templateToUpdateJson(const ArticleTemplate& t)
{
    return {{"id", toStd(t.id)}, {"name", toStd(t.name)}, {"description", toStd(t.description)},
            {"icon", toStd(t.icon)}, {"sections", bodySections(t, true)}};
}

QList<QPair<QString, std::optional<QString>>> templateQueryToJson(const TemplateQuery& q)
{
    QList<QPair<QString, std::optional<QString>>> out;
    // The domain entry is in the list even without a value, whereas the two narrower filters are
    // left out when unset.
    out.append({QStringLiteral("domain_id"), q.domainId});
    if (q.subDomainId)
        out.append({QStringLiteral("sub_domain_id"), q.subDomainId});
    if (q.trackId)
        out.append({QStringLiteral("track_id"), q.trackId});
    out.append({QStringLiteral("page"), QString::number(q.page)});
    out.append({QStringLiteral("page_size"), QString::number(q.pageSize)});
    return out;
}

} // namespace ltt::templates
