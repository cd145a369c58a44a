#pragma once

// The article template records: a template with an emoji icon holds ordered sections, each with
// ordered key points and their keywords. Reading is strict: a member of another JSON type
// anywhere fails the whole read, and so the page that holds it. Templates are immutable and
// shared by the store and the pages that show them; they compare by identity, and an edited
// template is a new record.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "virtual_humans/virtual_human.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::templates {

using virtual_humans::CreationDomain;

// An id made on the device for a section or key point the back end has not numbered: the current
// time in milliseconds as decimal text. Fields and key points are matched by these ids, so two
// made in the same millisecond must differ: when the clock has not moved since the last one, the
// next is the last plus one. Unique within the process.
[[nodiscard]] QString generateLocalId();

// The rules of the template records: a missing or null key takes the member's initial value,
// except the texts that must be present; a present value of another JSON type fails naming the
// innermost record ("TemplateKeyPoint: \"example\" is not a string"), and times keep the offset
// they were sent with.
struct TemplateRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNestedFailurePassesOn = true;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string missing(std::string_view key, record::Expect expected);
    static std::string notAnObject(std::string_view typeName);
    static QDateTime time(std::string_view key, const Json& value);
    static Json timeJson(const QDateTime& time);
};

// Sections and key points the back end has not numbered are matched by an id made on the device.
struct TemplatePartRules : TemplateRules {
    static QString absentAnyValueText() { return generateLocalId(); }
};

struct TemplateKeyPoint {
    QString id;
    QString title;
    QString description;
    std::optional<QString> example;
    QStringList keywords;
    bool isRequired = true;
    qint64 sortOrder = 0;
    std::optional<Json> metadata; // an object when set

    // The back end sends keywords and metadata as JSON text, and takes them back as a real array
    // and object (which it may also answer): both read. Keywords of any other kind are none.
    LTT_RECORD_TABLE(TemplateKeyPoint, TemplatePartRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(title, "title", record::required),
                     LTT_COLUMN(description, "description", record::required),
                     LTT_COLUMN(example, "example"),
                     LTT_COLUMN(keywords, "keywords", record::jsonInText, record::anyValueAsText,
                                record::otherKindAsDefault),
                     LTT_COLUMN(isRequired, "is_required"),
                     LTT_COLUMN(sortOrder, "sort_order"),
                     LTT_COLUMN(metadata, "metadata", record::jsonInText))
};

struct TemplateSection {
    QString id;
    QString title;
    QString description;
    std::optional<QString> example;
    bool isRequired = true;
    std::vector<TemplateKeyPoint> points;
    qint64 sortOrder = 0;
    std::optional<Json> metadata; // an object when set

    // A value left out keeps the old one (so none cannot clear a value); is_required and metadata
    // are always kept.
    struct Changes {
        std::optional<QString> id;
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> example;
        std::optional<std::vector<TemplateKeyPoint>> points;
        std::optional<qint64> sortOrder;
    };
    [[nodiscard]] TemplateSection copyWith(Changes changes) const;

    LTT_RECORD_TABLE(TemplateSection, TemplatePartRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(title, "title", record::required),
                     LTT_COLUMN(description, "description", record::required),
                     LTT_COLUMN(example, "example"),
                     LTT_COLUMN(isRequired, "is_required"),
                     LTT_COLUMN(points, "points", record::required),
                     LTT_COLUMN(sortOrder, "sort_order"),
                     LTT_COLUMN(metadata, "metadata", record::jsonInText))
};

struct ArticleTemplate {
    QString id;
    QString name;
    QString description;
    QString icon;
    QString domainId;
    QString subDomainId;
    QString trackId;
    bool isCustom = false;
    QString userId = QStringLiteral("0");
    QString originalId = QStringLiteral("0");
    bool isEnabled = true;
    qint64 sortOrder = 0;
    qint64 creationCount = 0;
    QDateTime createdAt = QDateTime::currentDateTime();
    QDateTime updatedAt = QDateTime::currentDateTime();
    std::vector<TemplateSection> sections;
    std::optional<CreationDomain> domain;

    // A template the back end has not stored yet goes through the create body.
    bool isNew() const { return id.isEmpty() || id == QLatin1String("new"); }
    // For log lines and state text forms.
    QString toString() const;

    // Ids and domain references are read in the text form of any value.
    LTT_RECORD_TABLE(ArticleTemplate, TemplateRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(name, "name"),
                     LTT_COLUMN(description, "description"),
                     LTT_COLUMN(icon, "icon"),
                     LTT_COLUMN(domainId, "domain_id", record::anyValueAsText),
                     LTT_COLUMN(subDomainId, "sub_domain_id", record::anyValueAsText),
                     LTT_COLUMN(trackId, "track_id", record::anyValueAsText),
                     LTT_COLUMN(isCustom, "is_custom"),
                     LTT_COLUMN(userId, "user_id", record::anyValueAsText),
                     LTT_COLUMN(originalId, "original_id", record::anyValueAsText),
                     LTT_COLUMN(isEnabled, "is_enabled"),
                     LTT_COLUMN(sortOrder, "sort_order"),
                     LTT_COLUMN(creationCount, "creation_count"),
                     LTT_COLUMN(createdAt, "created_at"),
                     LTT_COLUMN(updatedAt, "updated_at"),
                     LTT_COLUMN(sections, "sections"),
                     LTT_COLUMN(domain, "domain"))
};

using ArticleTemplatePtr = std::shared_ptr<const ArticleTemplate>;
using ArticleTemplateList = std::vector<ArticleTemplatePtr>;

// The query of a list request.
struct TemplateQuery {
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    int page = 1;
    int pageSize = 20;
};

// The reply data of a list request: `total` counts the matching templates on all pages.
struct TemplatePage {
    qint64 total = 0;
    ArticleTemplateList templates;
};

[[nodiscard]] Result<TemplateKeyPoint> keyPointFromJson(const Json& json);
[[nodiscard]] Result<TemplateSection> templateSectionFromJson(const Json& json);
[[nodiscard]] Result<ArticleTemplate> articleTemplateFromJson(const Json& json);
[[nodiscard]] Result<TemplatePage> templatePageFromJson(const Json& json);

// The full forms; every member is written, a missing value as null.
Json keyPointToJson(const TemplateKeyPoint& point);
Json templateSectionToJson(const TemplateSection& section);
Json templateToJson(const ArticleTemplate& tpl);
// The create body carries the domain and no ids; the update body the template's id and every
// key point's id, but no section ids. Neither carries the sub-domain, the track or bookkeeping.
Json templateToCreateJson(const ArticleTemplate& tpl);
Json templateToUpdateJson(const ArticleTemplate& tpl);

// domain_id always (a bare name without a domain), sub_domain_id and track_id only when given,
// then page and page_size as decimal texts.
QList<QPair<QString, std::optional<QString>>> templateQueryToJson(const TemplateQuery& query);

} // namespace ltt::templates
