#include "creation/templates/article_template.h"

#include "models/value_record.h"

#include <QMutex>

#include <stdexcept>

namespace ltt::templates {

namespace {

// Raised anywhere inside a read and turned into the read's error at its public entry.
struct TemplateReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The members of one JSON object, read by the rules of the template records: absent and null
// take the record's default, a member of another type fails the read.
class Members {
public:
    Members(const Json& object, const char* record) : m_object(object), m_record(record)
    {
        if (!object.is_object())
            throw TemplateReadFailure(std::string(record) + " is not an object");
    }

    const Json* find(std::string_view key) const
    {
        const auto it = m_object.find(key);
        return it == m_object.end() || it->is_null() ? nullptr : &*it;
    }

    [[noreturn]] void wrongType(std::string_view key, const char* expected) const
    {
        throw TemplateReadFailure(std::string(m_record) + ": \"" + std::string(key) + "\" is not " + expected);
    }

    std::optional<QString> optionalText(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            wrongType(key, "a string");
        return toQString(v->get<std::string>());
    }
    QString text(std::string_view key) const { return optionalText(key).value_or(QString()); }
    QString requiredText(std::string_view key) const
    {
        if (!find(key))
            wrongType(key, "present");
        return text(key);
    }
    // Ids and domain references: any value, in its text form.
    QString anyText(std::string_view key, const QString& fallback = {}) const
    {
        const Json* v = find(key);
        return v ? valueText(*v) : fallback;
    }
    bool boolean(std::string_view key, bool fallback) const
    {
        const Json* v = find(key);
        if (!v)
            return fallback;
        if (!v->is_boolean())
            wrongType(key, "a boolean");
        return v->get<bool>();
    }
    qint64 integer(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            return 0;
        if (!v->is_number_integer())
            wrongType(key, "an integer");
        return v->get<qint64>();
    }
    QDateTime time(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            return QDateTime::currentDateTime();
        const QDateTime t = v->is_string() ? QDateTime::fromString(toQString(v->get<std::string>()), Qt::ISODateWithMs)
                                           : QDateTime();
        if (!t.isValid())
            wrongType(key, "an ISO-8601 time");
        return t;
    }
    // An object, or JSON text that decodes to one.
    std::optional<Json> metadata(std::string_view key) const
    {
        const Json* v = find(key);
        if (!v)
            return std::nullopt;
        std::optional<Json> value = v->is_string() ? parseJson(toQString(v->get<std::string>())) : std::optional<Json>(*v);
        if (!value || !value->is_object())
            wrongType(key, "an object");
        return value;
    }
    const Json* array(std::string_view key, bool required) const
    {
        const Json* v = find(key);
        if (!v && required)
            wrongType(key, "present");
        if (v && !v->is_array())
            wrongType(key, "an array");
        return v;
    }

private:
    const Json& m_object;
    const char* m_record;
};

// The back end sends keywords as JSON text holding an array, and takes them back as a real array
// (which it may also answer): both read. Any other member gives no keywords.
QStringList readKeywords(const Members& m)
{
    const Json* v = m.find("keywords");
    if (!v)
        return {};
    std::optional<Json> list;
    if (v->is_string()) {
        list = parseJson(toQString(v->get<std::string>()));
        if (!list || !list->is_array())
            m.wrongType("keywords", "JSON text of an array");
    } else if (v->is_array()) {
        list = *v;
    } else {
        return {};
    }
    QStringList out;
    for (const Json& item : *list)
        out << valueText(item);
    return out;
}

// The members sections and key points share.
template <typename Part>
void readPartMembers(const Members& m, Part& part)
{
    part.id = m.anyText("id", generateLocalId());
    part.title = m.requiredText("title");
    part.description = m.requiredText("description");
    part.example = m.optionalText("example");
    part.isRequired = m.boolean("is_required", true);
    part.sortOrder = m.integer("sort_order");
    part.metadata = m.metadata("metadata");
}

TemplateKeyPoint readKeyPoint(const Json& json)
{
    const Members m(json, "TemplateKeyPoint");
    TemplateKeyPoint p;
    readPartMembers(m, p);
    p.keywords = readKeywords(m);
    return p;
}

TemplateSection readSection(const Json& json)
{
    const Members m(json, "TemplateSection");
    TemplateSection s;
    readPartMembers(m, s);
    for (const Json& point : *m.array("points", true))
        s.points.push_back(readKeyPoint(point));
    return s;
}

ArticleTemplate readTemplate(const Json& json)
{
    const Members m(json, "ArticleTemplate");
    ArticleTemplate t;
    t.id = m.anyText("id");
    t.name = m.text("name");
    t.description = m.text("description");
    t.icon = m.text("icon");
    t.domainId = m.anyText("domain_id");
    t.subDomainId = m.anyText("sub_domain_id");
    t.trackId = m.anyText("track_id");
    t.isCustom = m.boolean("is_custom", false);
    t.userId = m.anyText("user_id", QStringLiteral("0"));
    t.originalId = m.anyText("original_id", QStringLiteral("0"));
    t.isEnabled = m.boolean("is_enabled", true);
    t.sortOrder = m.integer("sort_order");
    t.creationCount = m.integer("creation_count");
    t.createdAt = m.time("created_at");
    t.updatedAt = m.time("updated_at");
    if (const Json* sections = m.array("sections", false))
        for (const Json& section : *sections)
            t.sections.push_back(readSection(section));
    if (const Json* domain = m.find("domain")) {
        Result<CreationDomain> read = CreationDomain::fromJson(*domain);
        if (!read.ok())
            throw TemplateReadFailure(toStd(read.error().message));
        t.domain = std::move(read).value();
    }
    return t;
}

template <typename T, typename Read>
Result<T> readGuarded(const char* record, Read read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal, QStringLiteral("%1 无法读取: %2").arg(QLatin1String(record), QString::fromUtf8(e.what())));
    }
}

Json optionalTextJson(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

Json keywordsJson(const QStringList& keywords)
{
    Json list = Json::array();
    for (const QString& k : keywords)
        list.push_back(toStd(k));
    return list;
}

Json timeText(const QDateTime& time)
{
    return toStd(time.toString(Qt::ISODateWithMs));
}

// The key point as both bodies write it; the update body puts its id in front.
Json bodyKeyPoint(const TemplateKeyPoint& p, bool withId)
{
    Json out = Json::object();
    if (withId)
        out["id"] = toStd(p.id);
    out["title"] = toStd(p.title);
    out["description"] = toStd(p.description);
    out["example"] = optionalTextJson(p.example);
    out["keywords"] = keywordsJson(p.keywords);
    out["is_required"] = p.isRequired;
    out["sort_order"] = p.sortOrder;
    out["metadata"] = p.metadata.value_or(Json(nullptr));
    return out;
}

Json bodySections(const ArticleTemplate& tpl, bool withPointIds)
{
    Json sections = Json::array();
    for (const TemplateSection& s : tpl.sections) {
        Json points = Json::array();
        for (const TemplateKeyPoint& p : s.points)
            points.push_back(bodyKeyPoint(p, withPointIds));
        sections.push_back(Json {{"title", toStd(s.title)}, {"description", toStd(s.description)},
                                 {"example", optionalTextJson(s.example)}, {"is_required", s.isRequired},
                                 {"sort_order", s.sortOrder}, {"metadata", s.metadata.value_or(Json(nullptr))},
                                 {"points", std::move(points)}});
    }
    return sections;
}

} // namespace

QString generateLocalId()
{
    static QMutex mutex;
    static qint64 last = 0;
    const QMutexLocker lock(&mutex);
    last = qMax(QDateTime::currentMSecsSinceEpoch(), last + 1);
    return QString::number(last);
}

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

Result<TemplateKeyPoint> keyPointFromJson(const Json& json)
{
    return readGuarded<TemplateKeyPoint>("TemplateKeyPoint", [&] { return readKeyPoint(json); });
}

Result<TemplateSection> templateSectionFromJson(const Json& json)
{
    return readGuarded<TemplateSection>("TemplateSection", [&] { return readSection(json); });
}

Result<ArticleTemplate> articleTemplateFromJson(const Json& json)
{
    return readGuarded<ArticleTemplate>("ArticleTemplate", [&] { return readTemplate(json); });
}

Result<TemplatePage> templatePageFromJson(const Json& json)
{
    return readGuarded<TemplatePage>("TemplatePage", [&] {
        const Members m(json, "TemplatePage");
        TemplatePage page;
        page.total = m.integer("total");
        if (const Json* list = m.array("templates", false))
            for (const Json& item : *list)
                page.templates.push_back(std::make_shared<const ArticleTemplate>(readTemplate(item)));
        return page;
    });
}

Json keyPointToJson(const TemplateKeyPoint& p)
{
    return {{"id", toStd(p.id)}, {"title", toStd(p.title)}, {"description", toStd(p.description)},
            {"example", optionalTextJson(p.example)}, {"keywords", keywordsJson(p.keywords)},
            {"is_required", p.isRequired}, {"sort_order", p.sortOrder}, {"metadata", p.metadata.value_or(Json(nullptr))}};
}

Json templateSectionToJson(const TemplateSection& s)
{
    Json points = Json::array();
    for (const TemplateKeyPoint& p : s.points)
        points.push_back(keyPointToJson(p));
    return {{"id", toStd(s.id)}, {"title", toStd(s.title)}, {"description", toStd(s.description)},
            {"example", optionalTextJson(s.example)}, {"is_required", s.isRequired}, {"points", std::move(points)},
            {"sort_order", s.sortOrder}, {"metadata", s.metadata.value_or(Json(nullptr))}};
}

Json templateToJson(const ArticleTemplate& t)
{
    Json sections = Json::array();
    for (const TemplateSection& s : t.sections)
        sections.push_back(templateSectionToJson(s));
    Json out = Json::object();
    out["id"] = toStd(t.id);
    out["name"] = toStd(t.name);
    out["description"] = toStd(t.description);
    out["icon"] = toStd(t.icon);
    out["domain_id"] = toStd(t.domainId);
    out["sub_domain_id"] = toStd(t.subDomainId);
    out["track_id"] = toStd(t.trackId);
    out["is_custom"] = t.isCustom;
    out["user_id"] = toStd(t.userId);
    out["original_id"] = toStd(t.originalId);
    out["is_enabled"] = t.isEnabled;
    out["sort_order"] = t.sortOrder;
    out["creation_count"] = t.creationCount;
    out["created_at"] = timeText(t.createdAt);
    out["updated_at"] = timeText(t.updatedAt);
    out["sections"] = std::move(sections);
    out["domain"] = t.domain ? t.domain->toJson() : Json(nullptr);
    return out;
}

Json templateToCreateJson(const ArticleTemplate& t)
{
    return {{"name", toStd(t.name)}, {"description", toStd(t.description)}, {"icon", toStd(t.icon)},
            {"domain_id", toStd(t.domainId)}, {"sections", bodySections(t, false)}};
}

Json templateToUpdateJson(const ArticleTemplate& t)
{
    return {{"id", toStd(t.id)}, {"name", toStd(t.name)}, {"description", toStd(t.description)},
            {"icon", toStd(t.icon)}, {"sections", bodySections(t, true)}};
}

QList<QPair<QString, std::optional<QString>>> templateQueryToJson(const TemplateQuery& q)
{
    QList<QPair<QString, std::optional<QString>>> out;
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
