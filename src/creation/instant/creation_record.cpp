#include "creation/instant/creation_record.h"

#include <cmath>

namespace ltt::creation {

namespace {

[[noreturn]] void failRecord(std::string_view key, const char* expected)
{
    throw CreationDecodeError(std::string("\"") + std::string(key) + "\" is not " + expected);
}

std::optional<QString> recordText(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        failRecord(key, "a text");
    return toQString(value.get<std::string>());
}

QString requiredRecordText(const Json& object, std::string_view key)
{
    std::optional<QString> text = recordText(object, key);
    if (!text)
        failRecord(key, "present");
    return *text;
}

// Any number; a fraction is cut toward zero.
std::optional<qint64> recordInteger(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number())
        failRecord(key, "a number");
    return qint64(std::trunc(value.get<double>()));
}

std::optional<bool> recordBool(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        failRecord(key, "true or false");
    return value.get<bool>();
}

template <typename Record>
std::optional<std::vector<Record>> recordList(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array())
        failRecord(key, "a list");
    std::vector<Record> records;
    for (const Json& element : value)
        records.push_back(Record::fromJson(element));
    return records;
}

void requireObject(const Json& json, const char* what)
{
    if (!json.is_object())
        throw CreationDecodeError(std::string(what) + " is not an object");
}

Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json();
}

Json integerOrNull(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

template <typename Record>
Json listOrNull(const std::optional<std::vector<Record>>& list)
{
    if (!list)
        return nullptr;
    Json out = Json::array();
    for (const Record& record : *list)
        out.push_back(record.toJson());
    return out;
}

template <typename Record, typename Reader>
std::vector<Record> readListText(const QString& jsonText, const char* what, Reader read)
{
    const Json list = parseCreationJson(jsonText, what);
    if (!list.is_array())
        throw CreationDecodeError(std::string(what) + " is not a list");
    std::vector<Record> records;
    for (const Json& element : list)
        records.push_back(read(element));
    return records;
}

const Json& nestedMember(const Json& json, std::initializer_list<std::string_view> path)
{
    const Json* current = &json;
    for (std::string_view key : path)
        current = &jsonMember(*current, key);
    return *current;
}

} // namespace

Json parseCreationJson(const QString& text, const char* what)
{
    std::optional<Json> json = parseJson(text);
    if (!json)
        throw CreationDecodeError(std::string(what) + " is not JSON");
    return std::move(*json);
}

QdwIMAiRagCreationAttachment QdwIMAiRagCreationAttachment::fromJson(const Json& json)
{
    requireObject(json, "an attachment");
    QdwIMAiRagCreationAttachment a;
    a.id = requiredRecordText(json, "id");
    a.userId = recordText(json, "user_id");
    a.ragCreationId = recordText(json, "rag_creation_id");
    a.resourceType = requiredRecordText(json, "media_type");
    a.resourceURL = requiredRecordText(json, "media_url");
    a.createdAt = recordText(json, "created_at");
    return a;
}

Json QdwIMAiRagCreationAttachment::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"user_id", textOrNull(userId)},
                 {"rag_creation_id", textOrNull(ragCreationId)},
                 {"media_type", toStd(resourceType)},
                 {"media_url", toStd(resourceURL)},
                 {"created_at", textOrNull(createdAt)}};
}

QdwIMAiRagCreationImage QdwIMAiRagCreationImage::fromJson(const Json& json)
{
    requireObject(json, "a generated picture");
    QdwIMAiRagCreationImage i;
    i.id = requiredRecordText(json, "id");
    i.userId = recordText(json, "user_id");
    i.ragCreationId = recordText(json, "rag_creation_id");
    i.imageId = requiredRecordText(json, "image_id");
    i.prompt = requiredRecordText(json, "prompt");
    i.status = requiredRecordText(json, "status");
    i.taskId = recordText(json, "task_id");
    i.url = recordText(json, "image_url");
    i.errorMsg = recordText(json, "error_message");
    i.width = recordInteger(json, "width");
    i.height = recordInteger(json, "height");
    i.retryCount = recordInteger(json, "retry_count");
    i.lastRetryTime = recordText(json, "last_retry_time");
    i.createdAt = recordText(json, "created_at");
    i.updatedAt = recordText(json, "updated_at");
    return i;
}

Json QdwIMAiRagCreationImage::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"user_id", textOrNull(userId)},
                 {"rag_creation_id", textOrNull(ragCreationId)},
                 {"image_id", toStd(imageId)},
                 {"prompt", toStd(prompt)},
                 {"status", toStd(status)},
                 {"task_id", textOrNull(taskId)},
                 {"image_url", textOrNull(url)},
                 {"error_message", textOrNull(errorMsg)},
                 {"width", integerOrNull(width)},
                 {"height", integerOrNull(height)},
                 {"retry_count", integerOrNull(retryCount)},
                 {"last_retry_time", textOrNull(lastRetryTime)},
                 {"created_at", textOrNull(createdAt)},
                 {"updated_at", textOrNull(updatedAt)}};
}

QdwIMAiRagCreation QdwIMAiRagCreation::fromJson(const Json& json)
{
    requireObject(json, "a creation");
    QdwIMAiRagCreation c;
    c.id = requiredRecordText(json, "id");
    c.userId = recordText(json, "user_id");
    c.callRecordID = recordText(json, "call_record_id");
    c.status = recordText(json, "status");
    c.creationMode = recordText(json, "creation_mode");
    c.originalTheme = recordText(json, "original_theme");
    c.optimizeTheme = recordText(json, "optimize_theme");
    c.pixabayImages = recordText(json, "pixabay_images");
    c.outputText = recordText(json, "output_text");
    c.reEditorText = recordText(json, "re_editor_text");
    c.pixabaySearchCount = recordInteger(json, "pixabay_search_count");
    c.pixabayVideos = recordText(json, "pixabay_videos");
    c.pixabaySearchVideoCount = recordInteger(json, "pixabay_search_video_count");
    c.contexts = recordText(json, "contexts");
    c.optimizeContexts = recordText(json, "optimize_contexts");
    c.createdAt = recordText(json, "created_at");
    c.charts = recordText(json, "charts");
    c.chartsCreateCount = recordInteger(json, "charts_create_count");
    c.aiScore = recordInteger(json, "ai_score");
    c.chartCallRecordID = recordText(json, "chart_call_record_id");
    c.scoreCharts = recordText(json, "score_charts");
    c.scoreChartsCreateCount = recordInteger(json, "score_charts_create_count");
    c.scoreChartCallRecordID = recordText(json, "score_chart_call_record_id");
    c.enableImageGeneration = recordBool(json, "enable_image_generation");
    const Json& callRecord = jsonMember(json, "call_record");
    if (!callRecord.is_null())
        c.callRecord = editor::ai::cardCallRecordFromJson(callRecord);
    c.attachments = recordList<QdwIMAiRagCreationAttachment>(json, "attachments");
    c.images = recordList<QdwIMAiRagCreationImage>(json, "generation_images");
    return c;
}

Json QdwIMAiRagCreation::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"user_id", textOrNull(userId)},
                 {"call_record_id", textOrNull(callRecordID)},
                 {"status", textOrNull(status)},
                 {"creation_mode", textOrNull(creationMode)},
                 {"original_theme", textOrNull(originalTheme)},
                 {"optimize_theme", textOrNull(optimizeTheme)},
                 {"pixabay_images", textOrNull(pixabayImages)},
                 {"output_text", textOrNull(outputText)},
                 {"re_editor_text", textOrNull(reEditorText)},
                 {"pixabay_search_count", integerOrNull(pixabaySearchCount)},
                 {"pixabay_videos", textOrNull(pixabayVideos)},
                 {"pixabay_search_video_count", integerOrNull(pixabaySearchVideoCount)},
                 {"contexts", textOrNull(contexts)},
                 {"optimize_contexts", textOrNull(optimizeContexts)},
                 {"created_at", textOrNull(createdAt)},
                 {"charts", textOrNull(charts)},
                 {"charts_create_count", integerOrNull(chartsCreateCount)},
                 {"ai_score", integerOrNull(aiScore)},
                 {"chart_call_record_id", textOrNull(chartCallRecordID)},
                 {"score_charts", textOrNull(scoreCharts)},
                 {"score_charts_create_count", integerOrNull(scoreChartsCreateCount)},
                 {"score_chart_call_record_id", textOrNull(scoreChartCallRecordID)},
                 {"enable_image_generation", enableImageGeneration ? Json(*enableImageGeneration) : Json()},
                 {"call_record", callRecord ? editor::ai::cardCallRecordToJson(*callRecord) : Json()},
                 {"attachments", listOrNull(attachments)},
                 {"generation_images", listOrNull(images)}};
}

SearchContext SearchContext::fromJson(const Json& json)
{
    requireObject(json, "a search source");
    SearchContext s;
    s.name = recordText(json, "name").value_or(QString());
    s.url = recordText(json, "url").value_or(QString());
    s.snippet = recordText(json, "snippet").value_or(QString());
    const std::optional<qint64> index = recordInteger(json, "index");
    if (!index)
        failRecord("index", "present");
    s.index = *index;
    const Json& images = jsonMember(json, "images");
    if (!images.is_null()) {
        if (!images.is_array())
            failRecord("images", "a list");
        QStringList urls;
        for (const Json& url : images) {
            if (!url.is_string())
                failRecord("images", "a list of texts");
            urls.append(toQString(url.get<std::string>()));
        }
        s.images = urls;
    }
    return s;
}

ReferenceImage ReferenceImage::fromJson(const Json& json)
{
    requireObject(json, "a picture");
    return {requiredRecordText(json, "url"), requiredRecordText(json, "website")};
}

ReferenceImage ReferenceImage::fromPixabayJson(const Json& json)
{
    requireObject(json, "a Pixabay picture");
    return {requiredRecordText(json, "largeImageURL"), requiredRecordText(json, "pageURL")};
}

PixabayVideo PixabayVideo::fromJson(const Json& json)
{
    requireObject(json, "a Pixabay video");
    const auto text = [&](std::initializer_list<std::string_view> path, const char* name) {
        const Json& value = nestedMember(json, path);
        if (!value.is_string())
            failRecord(name, "a text");
        return toQString(value.get<std::string>());
    };
    PixabayVideo v;
    v.largeUrl = text({"videos", "large", "url"}, "videos.large.url");
    v.mediumUrl = text({"videos", "medium", "url"}, "videos.medium.url");
    v.thumbnailUrl = text({"videos", "medium", "thumbnail"}, "videos.medium.thumbnail");
    v.pageUrl = text({"pageURL"}, "pageURL");
    for (std::string_view side : {"width", "height"})
        if (!nestedMember(json, {"videos", "medium", side}).is_number_integer())
            failRecord(side, "an integer");
    return v;
}

ChartRecord ChartRecord::fromJson(const Json& json)
{
    requireObject(json, "a chart");
    return {requiredRecordText(json, "chart_type"), jsonText(json)};
}

CardRequest CardRequest::fromJson(const Json& json)
{
    requireObject(json, "a card request");
    CardRequest r;
    r.cardId = requiredRecordText(json, "card_id");
    r.rawText = requiredRecordText(json, "raw_text");
    r.inputs = jsonMember(json, "inputs");
    if (!r.inputs.is_object())
        failRecord("inputs", "an object");
    r.responseMode = requiredRecordText(json, "response_mode");
    r.user = requiredRecordText(json, "user");
    return r;
}

Json CardRequest::toJson() const
{
    return Json {{"card_id", toStd(cardId)},
                 {"raw_text", toStd(rawText)},
                 {"inputs", inputs},
                 {"response_mode", toStd(responseMode)},
                 {"user", toStd(user)}};
}

std::vector<SearchContext> readSearchContexts(const QString& jsonText)
{
    return readListText<SearchContext>(jsonText, "the search sources", &SearchContext::fromJson);
}

std::optional<std::vector<SearchContext>> readContextsPayload(const QString& payload)
{
    if (payload.isEmpty() || payload == u"null")
        return std::nullopt;
    const Json json = parseCreationJson(payload, "the search sources");
    if (json.is_null())
        return std::nullopt;
    if (!json.is_array())
        throw CreationDecodeError("the search sources are not a list");
    std::vector<SearchContext> contexts;
    for (const Json& element : json)
        contexts.push_back(SearchContext::fromJson(element));
    return contexts;
}

std::vector<ReferenceImage> readReferenceImages(const QString& jsonText)
{
    return readListText<ReferenceImage>(jsonText, "the pictures", &ReferenceImage::fromJson);
}

std::vector<ReferenceImage> readPixabayImages(const QString& jsonText)
{
    return readListText<ReferenceImage>(jsonText, "the Pixabay pictures", &ReferenceImage::fromPixabayJson);
}

std::vector<PixabayVideo> readPixabayVideos(const QString& jsonText)
{
    return readListText<PixabayVideo>(jsonText, "the Pixabay videos", &PixabayVideo::fromJson);
}

std::vector<ChartRecord> readCharts(const QString& jsonText)
{
    return readListText<ChartRecord>(jsonText, "the charts", &ChartRecord::fromJson);
}

CardRequest readCardRequest(const QString& jsonText)
{
    return CardRequest::fromJson(parseCreationJson(jsonText, "the card request"));
}

std::vector<ReferenceImage> contextReferenceImages(const std::vector<SearchContext>& contexts)
{
    std::vector<ReferenceImage> pictures;
    for (const SearchContext& context : contexts)
        if (context.images)
            for (const QString& url : *context.images)
                pictures.push_back({url, context.url});
    return pictures;
}

} // namespace ltt::creation
