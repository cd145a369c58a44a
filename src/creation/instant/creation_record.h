#pragma once

// The record the back end keeps for one instant creation, as the stream's "RagCreation:" block,
// the history and every re-fetch deliver it, and the small records decoded from its JSON text
// fields. Readers throw CreationDecodeError for a value of the wrong kind; the caller's error
// handling applies.

#include "editor/ai/workflow_events.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ltt::creation {

using editor::ai::QdwIMAiCardCallRecord;

class CreationDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rules of the creation records: a missing or null key leaves an optional empty and a text
// blank, a key that must hold a value says it is not present, an integer may arrive as a float
// and is cut toward zero; a failure names the key alone ("\"id\" is not present") or the record
// in its own words ("an attachment is not an object"), and a nested record's failure is its own.
struct CreationRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = true;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNestedFailurePassesOn = true;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string missing(std::string_view key, record::Expect expected);
    static std::string notAnObject(std::string_view readName);
};

// A picture the user attached ("引用图片"). The request that adds one names the two values
// "resource_type" and "resource_url"; the record carries them as "media_type" and "media_url".
struct QdwIMAiRagCreationAttachment {
    QString id;
    std::optional<QString> userId;
    std::optional<QString> ragCreationId;
    QString resourceType;
    QString resourceURL;
    std::optional<QString> createdAt;

    static QdwIMAiRagCreationAttachment fromJson(const Json& json);
    Json toJson() const;

    static constexpr std::string_view kReadName = "an attachment";
    LTT_RECORD(QdwIMAiRagCreationAttachment, CreationRules,
               LTT_COLUMN(id, "id", record::required),
               LTT_COLUMN(userId, "user_id"),
               LTT_COLUMN(ragCreationId, "rag_creation_id"),
               LTT_COLUMN(resourceType, "media_type", record::required),
               LTT_COLUMN(resourceURL, "media_url", record::required),
               LTT_COLUMN(createdAt, "created_at"))
    friend bool operator==(const QdwIMAiRagCreationAttachment&, const QdwIMAiRagCreationAttachment&) = default;
};

// A picture generated for a marker of the text; `url` is a path relative to the storage domain.
struct QdwIMAiRagCreationImage {
    QString id;
    std::optional<QString> userId;
    std::optional<QString> ragCreationId;
    QString imageId;
    QString prompt;
    QString status; // "success", "failed", "processing"; anything else is pending
    std::optional<QString> taskId;
    std::optional<QString> url;
    std::optional<QString> errorMsg;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> retryCount;
    std::optional<QString> lastRetryTime;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static QdwIMAiRagCreationImage fromJson(const Json& json);
    Json toJson() const;

    static constexpr std::string_view kReadName = "a generated picture";
    LTT_RECORD(QdwIMAiRagCreationImage, CreationRules,
               LTT_COLUMN(id, "id", record::required),
               LTT_COLUMN(userId, "user_id"),
               LTT_COLUMN(ragCreationId, "rag_creation_id"),
               LTT_COLUMN(imageId, "image_id", record::required),
               LTT_COLUMN(prompt, "prompt", record::required),
               LTT_COLUMN(status, "status", record::required),
               LTT_COLUMN(taskId, "task_id"),
               LTT_COLUMN(url, "image_url"),
               LTT_COLUMN(errorMsg, "error_message"),
               LTT_COLUMN(width, "width"),
               LTT_COLUMN(height, "height"),
               LTT_COLUMN(retryCount, "retry_count"),
               LTT_COLUMN(lastRetryTime, "last_retry_time"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(updatedAt, "updated_at"))
    friend bool operator==(const QdwIMAiRagCreationImage&, const QdwIMAiRagCreationImage&) = default;
};

struct QdwIMAiRagCreation {
    QString id;
    std::optional<QString> userId;
    std::optional<QString> callRecordID;
    std::optional<QString> status;
    std::optional<QString> creationMode; // "normal" or "pro"
    std::optional<QString> originalTheme;
    std::optional<QString> optimizeTheme;
    std::optional<QString> pixabayImages;
    std::optional<QString> outputText;
    std::optional<QString> reEditorText;
    std::optional<qint64> pixabaySearchCount;
    std::optional<QString> pixabayVideos;
    std::optional<qint64> pixabaySearchVideoCount;
    std::optional<QString> contexts;
    std::optional<QString> optimizeContexts; // the sources as used for the text: the list shown
    std::optional<QString> createdAt;
    std::optional<QString> charts;
    std::optional<qint64> chartsCreateCount;
    std::optional<qint64> aiScore; // percent; -1 when not measured yet
    std::optional<QString> chartCallRecordID;
    std::optional<QString> scoreCharts;
    std::optional<qint64> scoreChartsCreateCount;
    std::optional<QString> scoreChartCallRecordID;
    std::optional<bool> enableImageGeneration;
    std::optional<QdwIMAiCardCallRecord> callRecord;
    std::optional<std::vector<QdwIMAiRagCreationAttachment>> attachments;
    std::optional<std::vector<QdwIMAiRagCreationImage>> images; // "generation_images"

    static QdwIMAiRagCreation fromJson(const Json& json);
    Json toJson() const;

    static constexpr std::string_view kReadName = "a creation";
    LTT_RECORD(QdwIMAiRagCreation, CreationRules,
               LTT_COLUMN(id, "id", record::required),
               LTT_COLUMN(userId, "user_id"),
               LTT_COLUMN(callRecordID, "call_record_id"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(creationMode, "creation_mode"),
               LTT_COLUMN(originalTheme, "original_theme"),
               LTT_COLUMN(optimizeTheme, "optimize_theme"),
               LTT_COLUMN(pixabayImages, "pixabay_images"),
               LTT_COLUMN(outputText, "output_text"),
               LTT_COLUMN(reEditorText, "re_editor_text"),
               LTT_COLUMN(pixabaySearchCount, "pixabay_search_count"),
               LTT_COLUMN(pixabayVideos, "pixabay_videos"),
               LTT_COLUMN(pixabaySearchVideoCount, "pixabay_search_video_count"),
               LTT_COLUMN(contexts, "contexts"),
               LTT_COLUMN(optimizeContexts, "optimize_contexts"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(charts, "charts"),
               LTT_COLUMN(chartsCreateCount, "charts_create_count"),
               LTT_COLUMN(aiScore, "ai_score"),
               LTT_COLUMN(chartCallRecordID, "chart_call_record_id"),
               LTT_COLUMN(scoreCharts, "score_charts"),
               LTT_COLUMN(scoreChartsCreateCount, "score_charts_create_count"),
               LTT_COLUMN(scoreChartCallRecordID, "score_chart_call_record_id"),
               LTT_COLUMN(enableImageGeneration, "enable_image_generation"),
               LTT_COLUMN(callRecord, "call_record"),
               LTT_COLUMN(attachments, "attachments"),
               LTT_COLUMN(images, "generation_images"))
    friend bool operator==(const QdwIMAiRagCreation&, const QdwIMAiRagCreation&) = default;
};

// One web-search source.
struct SearchContext {
    QString name;
    QString url;
    QString snippet;
    qint64 index = 0;
    std::optional<QStringList> images;

    static SearchContext fromJson(const Json& json);

    static constexpr std::string_view kReadName = "a search source";
    LTT_RECORD(SearchContext, CreationRules,
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(url, "url"),
               LTT_COLUMN(snippet, "snippet"),
               LTT_COLUMN(index, "index", record::required),
               LTT_COLUMN(images, "images"))
    friend bool operator==(const SearchContext&, const SearchContext&) = default;
};

// A picture with the web page it comes from.
struct ReferenceImage {
    QString url;
    QString website;

    // An {"url", "website"} object of an "ImageData:" block (both required).
    static ReferenceImage fromJson(const Json& json);
    // A Pixabay picture: "largeImageURL" and "pageURL".
    static ReferenceImage fromPixabayJson(const Json& json);

    static constexpr std::string_view kReadName = "a picture";
    LTT_RECORD(ReferenceImage, CreationRules,
               LTT_COLUMN(url, "url", record::required),
               LTT_COLUMN(website, "website", record::required))
    friend bool operator==(const ReferenceImage&, const ReferenceImage&) = default;
};

struct PixabayVideo {
    QString largeUrl;
    QString mediumUrl;
    QString thumbnailUrl;
    QString pageUrl;

    static PixabayVideo fromJson(const Json& json);

    LTT_FIELDS(PixabayVideo, largeUrl, mediumUrl, thumbnailUrl, pageUrl)
    friend bool operator==(const PixabayVideo&, const PixabayVideo&) = default;
};

// A chart of a creation: its type and the whole chart object as JSON text.
struct ChartRecord {
    QString chartType;
    QString data;

    static ChartRecord fromJson(const Json& json);

    LTT_FIELDS(ChartRecord, chartType, data)
    friend bool operator==(const ChartRecord&, const ChartRecord&) = default;
};

// The request of an AI call, from a call record's raw_request text.
struct CardRequest {
    QString cardId;
    QString rawText;
    Json inputs; // an object; its "model" decides the reasoning split
    QString responseMode;
    QString user;

    static CardRequest fromJson(const Json& json);
    Json toJson() const;

    static constexpr std::string_view kReadName = "a card request";
    LTT_RECORD(CardRequest, CreationRules,
               LTT_COLUMN(cardId, "card_id", record::required),
               LTT_COLUMN(rawText, "raw_text", record::required),
               LTT_COLUMN(inputs, "inputs", record::required),
               LTT_COLUMN(responseMode, "response_mode", record::required),
               LTT_COLUMN(user, "user", record::required))
    friend bool operator==(const CardRequest&, const CardRequest&) = default;
};

// The JSON text of a list, each element read with its reader; throws for malformed text, a
// value that is no list or an unreadable element.
[[nodiscard]] std::vector<SearchContext> readSearchContexts(const QString& jsonText);
[[nodiscard]] std::vector<ReferenceImage> readReferenceImages(const QString& jsonText);
[[nodiscard]] std::vector<ReferenceImage> readPixabayImages(const QString& jsonText);
[[nodiscard]] std::vector<PixabayVideo> readPixabayVideos(const QString& jsonText);
[[nodiscard]] std::vector<ChartRecord> readCharts(const QString& jsonText);
[[nodiscard]] CardRequest readCardRequest(const QString& jsonText);

// The payload of a "Contexts:" block: none for "null", a JSON null or nothing, else the list.
[[nodiscard]] std::optional<std::vector<SearchContext>> readContextsPayload(const QString& payload);

// One picture per picture URL of every source, sources and pictures in order, each with its
// source's address as `website`.
[[nodiscard]] std::vector<ReferenceImage> contextReferenceImages(const std::vector<SearchContext>& contexts);

// Parses text as JSON; throws CreationDecodeError naming `what` when it is malformed.
[[nodiscard]] Json parseCreationJson(const QString& text, const char* what);

} // namespace ltt::creation
