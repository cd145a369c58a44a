#pragma once

// The record the back end keeps for one instant creation, as the stream's "RagCreation:" block,
// the history and every re-fetch deliver it, and the small records decoded from its JSON text
// fields. Readers throw CreationDecodeError for a value of the wrong kind; the caller's error
// handling applies.

#include "editor/ai/workflow_events.h"
#include "models/json.h"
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

    LTT_FIELDS(QdwIMAiRagCreationAttachment, id, userId, ragCreationId, resourceType, resourceURL, createdAt)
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

    LTT_FIELDS(QdwIMAiRagCreationImage, id, userId, ragCreationId, imageId, prompt, status, taskId, url, errorMsg,
               width, height, retryCount, lastRetryTime, createdAt, updatedAt)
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

    LTT_FIELDS(QdwIMAiRagCreation, id, userId, callRecordID, status, creationMode, originalTheme, optimizeTheme,
               pixabayImages, outputText, reEditorText, pixabaySearchCount, pixabayVideos, pixabaySearchVideoCount,
               contexts, optimizeContexts, createdAt, charts, chartsCreateCount, aiScore, chartCallRecordID,
               scoreCharts, scoreChartsCreateCount, scoreChartCallRecordID, enableImageGeneration, callRecord,
               attachments, images)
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

    LTT_FIELDS(SearchContext, name, url, snippet, index, images)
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

    LTT_FIELDS(ReferenceImage, url, website)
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

    LTT_FIELDS(CardRequest, cardId, rawText, inputs, responseMode, user)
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
