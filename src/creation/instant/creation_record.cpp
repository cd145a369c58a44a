#include "creation/instant/creation_record.h"

#include "models/record_io.h"

namespace ltt::creation {

namespace {

const char* creationWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "a text";
    case record::Expect::Integer:
    case record::Expect::Real: return "a number";
    case record::Expect::Boolean: return "true or false";
    case record::Expect::List:
    case record::Expect::TextList: return "a list";
    case record::Expect::TextListItem: return "a list of texts";
    default: return "an object";
    }
}

[[noreturn]] void failRecord(std::string_view key, const char* expected)
{
    throw CreationDecodeError(std::string("\"") + std::string(key) + "\" is not " + expected);
}

template <typename Record>
Record creationRecord(const Json& json)
{
    Result<Record> read = record::read<Record>(json);
    if (!read.ok())
        throw CreationDecodeError(read.error().message.toStdString());
    return std::move(read).value();
}

QString requiredRecordText(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        failRecord(key, "present");
    if (!value.is_string())
        failRecord(key, "a text");
    return toQString(value.get<std::string>());
}

void requireObject(const Json& json, const char* what)
{
    if (!json.is_object())
        throw CreationDecodeError(std::string(what) + " is not an object");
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

std::string CreationRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + creationWord(expected);
}

// The request's inputs were always read as "an object or not": an absent one is not an object.
std::string CreationRules::missing(std::string_view key, record::Expect expected)
{
    return "\"" + std::string(key) + "\" is not " + (expected == record::Expect::Map ? "an object" : "present");
}

std::string CreationRules::notAnObject(std::string_view readName)
{
    return std::string(readName) + " is not an object";
}

#define LTT_CREATION_RECORD_JSON(Name)                                                               \
    Name Name::fromJson(const Json& json) { return creationRecord<Name>(json); }                     \
    Json Name::toJson() const { return record::write(*this); }

LTT_CREATION_RECORD_JSON(QdwIMAiRagCreationAttachment)
LTT_CREATION_RECORD_JSON(QdwIMAiRagCreationImage)
LTT_CREATION_RECORD_JSON(QdwIMAiRagCreation)
LTT_CREATION_RECORD_JSON(CardRequest)

#undef LTT_CREATION_RECORD_JSON

SearchContext SearchContext::fromJson(const Json& json)
{
    return creationRecord<SearchContext>(json);
}

Json parseCreationJson(const QString& text, const char* what)
{
    std::optional<Json> json = parseJson(text);
    if (!json)
        throw CreationDecodeError(std::string(what) + " is not JSON");
    return std::move(*json);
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
