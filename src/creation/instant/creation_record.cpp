/*
 * Decodes the JSON of creations and their text fields into typed records. A record's fromJson()
 * goes through creationRecord(), which reads by the record's column table and turns a failed read
 * into a CreationDecodeError; the rule structs word the message. The list readers parse their
 * text, insist on a list and then read element by element, so one unreadable element fails the
 * whole list.
 */
#include "creation/instant/creation_record.h"

#include "models/record_io.h"

namespace ltt::creation {

namespace {

// Completes the sentence begun in CreationRules::failure(), as in "id" is not a text. Integer and
// Real share a word because these rules also take a float for an integer; a map falls to the
// default.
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

// The table reader reports failure in its Result; here it becomes an exception, so callers get
// either a complete record or a throw.
template <typename Record>
Record creationRecord(const Json& json)
{
    Result<Record> read = record::read<Record>(json);
    if (!read.ok())
        throw CreationDecodeError(read.error().message.toStdString());
    return std::move(read).value();
}

// A Pixabay picture names its two values otherwise.
struct PixabayPictureColumns : ReferenceImage {
    // Hides the name inherited from ReferenceImage, so a failure speaks of a Pixabay picture. The
    // struct adds no data members, so returning it as a ReferenceImage loses nothing.
    static constexpr std::string_view kReadName = "a Pixabay picture";
    LTT_RECORD_TABLE_NAMED("ReferenceImage", PixabayPictureColumns, CreationRules,
                           LTT_COLUMN(url, "largeImageURL", record::required),
                           LTT_COLUMN(website, "pageURL", record::required))
};

// A Pixabay video's reading is Pixabay's own: every key must hold a value of its type, an integer
// must arrive as one, and a URL is named by its path.
struct PixabayVideoRules {
    static constexpr bool kValuesRequired = true;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kRecordNamed = false;
    static constexpr bool kPathKeys = true;

    // Two wordings are enough because the only table with these rules has four text columns and
    // two integer ones. A column of another type would need its own word here.
    static std::string failure(std::string_view key, record::Expect expected, bool)
    {
        return "\"" + std::string(key) + "\" is not " + (expected == record::Expect::Integer ? "an integer" : "a text");
    }
    static std::string notAnObject(std::string_view readName) { return std::string(readName) + " is not an object"; }
};

// The medium size's width and height are checked for integers but not kept.
struct PixabayVideoColumns : PixabayVideo {
    // These exist only so that the table has somewhere to read the two numbers into; PixabayVideo
    // has no place for them.
    qint64 width = 0;
    qint64 height = 0;
    static constexpr std::string_view kReadName = "a Pixabay video";
    LTT_RECORD_TABLE_NAMED("PixabayVideo", PixabayVideoColumns, PixabayVideoRules,
                           LTT_COLUMN(largeUrl, "videos.large.url"),
                           LTT_COLUMN(mediumUrl, "videos.medium.url"),
                           LTT_COLUMN(thumbnailUrl, "videos.medium.thumbnail"),
                           LTT_COLUMN(pageUrl, "pageURL"),
                           LTT_COLUMN(width, "width", record::inside("videos.medium")),
                           LTT_COLUMN(height, "height", record::inside("videos.medium")))
};

// A chart's data is the whole chart object, not one of its keys.
struct ChartColumns : ChartRecord {
    // The table covers the type alone. ChartRecord::fromJson() fills `data` after the read, so a
    // chart without "chart_type" throws before that.
    static constexpr std::string_view kReadName = "a chart";
    LTT_RECORD_TABLE_NAMED("ChartRecord", ChartColumns, CreationRules,
                           LTT_COLUMN(chartType, "chart_type", record::required))
};

// The reader is a parameter because a record can have more than one: ReferenceImage is read by
// fromJson() or by fromPixabayJson(), depending on the keys. `what` opens the failure message. An
// empty list is valid and gives an empty vector.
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

} // namespace

std::string CreationRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + creationWord(expected);
}

// The request's inputs were always read as "an object or not": an absent one is not an object.
std::string CreationRules::missing(std::string_view key, record::Expect expected)
{
    // A missing "id" reads as "id" is not present, a missing "inputs" as "inputs" is not an
    // object.
    return "\"" + std::string(key) + "\" is not " + (expected == record::Expect::Map ? "an object" : "present");
}

std::string CreationRules::notAnObject(std::string_view readName)
{
    return std::string(readName) + " is not an object";
}

// Defines both directions for records that are also written back. The types below have no toJson()
// and spell out their fromJson() instead.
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

// Only malformed text throws. A JSON null parses and is returned as such, so each caller decides
// what null means to it.
Json parseCreationJson(const QString& text, const char* what)
{
    std::optional<Json> json = parseJson(text);
    if (!json)
        throw CreationDecodeError(std::string(what) + " is not JSON");
    return std::move(*json);
}

ReferenceImage ReferenceImage::fromJson(const Json& json)
{
    return creationRecord<ReferenceImage>(json);
}

ReferenceImage ReferenceImage::fromPixabayJson(const Json& json)
{
    return creationRecord<PixabayPictureColumns>(json);
}

PixabayVideo PixabayVideo::fromJson(const Json& json)
{
    // Returning the column struct as a PixabayVideo cuts off width and height once they have been
    // checked.
    return creationRecord<PixabayVideoColumns>(json);
}

ChartRecord ChartRecord::fromJson(const Json& json)
{
    ChartRecord chart = creationRecord<ChartColumns>(json);
    // Writes the whole object back to text, so keys the table does not name are kept too.
    chart.data = jsonText(json);
    return chart;
}

std::vector<SearchContext> readSearchContexts(const QString& jsonText)
{
    return readListText<SearchContext>(jsonText, "the search sources", &SearchContext::fromJson);
}

std::optional<std::vector<SearchContext>> readContextsPayload(const QString& payload)
{
    // Must come before the parse, since an empty payload is not valid JSON and has to mean "none"
    // here, not a failure.
    if (payload.isEmpty() || payload == u"null")
        return std::nullopt;
    const Json json = parseCreationJson(payload, "the search sources");
    // Catches a null that the text comparison misses, such as one with spaces around it. An empty
    // list is different: it yields a list with no sources.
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

// A source without a picture list adds nothing, and repeated URLs are kept. Two sources, the first
// with two pictures and the second with none, give two entries, both with the first source's
// address.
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
