/*
 * Turns the back end's JSON into the shared hot records. Column tables name the keys and their
 * types; those for items and favourites sit on structs derived from the record, so that extra keys
 * can be checked and then dropped when only the base part is moved out. readHotData calls
 * readHotList for each source present, and that calls readHotItem for each entry; the first
 * failure travels back up as the result of the whole reading. hotTopicFrom works on the finished
 * records and reduces either kind to what a detail page needs.
 */
#include "creation/hot_lists/hot_records.h"

#include "models/record_io.h"

namespace ltt::hotlists {

namespace {

// The rules of the hot records: a missing or null key takes its default, a present value of
// another JSON type fails the record in which it stands ("HotItem: \"id\" is not text"), and a
// record within another fails in its own name.
struct HotRecordRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNestedFailurePassesOn = true;

    // Builds the part of the message about the key: "page" with Expect::Integer gives "\"page\" is
    // not an integer". Whatever is not Text, Integer or List is worded as an object, so a new kind
    // of expectation needs its own branch here.
    static std::string failure(std::string_view key, record::Expect expected, bool)
    {
        const char* word = expected == record::Expect::Text ? "text"
            : expected == record::Expect::Integer          ? "an integer"
            : expected == record::Expect::List             ? "an array"
                                                           : "an object";
        return "\"" + std::string(key) + "\" is not " + word;
    }
    // Also called by the free notAnObject below, so that HotData, which has no column table, fails
    // in the same words as the records that have one.
    static std::string notAnObject(std::string_view typeName) { return std::string(typeName) + ": not a JSON object"; }
};

// The favourites page fails as one whole when either of its keys is missing or of another type.
struct HotCollectionPageRules : HotRecordRules {
    // Hides the inherited function rather than overriding it, so it takes effect only where this
    // struct itself is named as the rules. The favourites inside the page name HotRecordRules and
    // keep their detailed messages.
    static std::string failure(std::string_view, record::Expect, bool) { return "\"items\" or \"max_page\" missing"; }
};

// Netease items are read without their labels.
struct NeteaseHotItemColumns : HotItem {
    // Both item tables carry the name "HotItem", so a failure reads the same whichever source the
    // item came from. Because no column names the labels here, a label of an unexpected type does
    // not fail a netease item.
    LTT_RECORD_TABLE_NAMED("HotItem", NeteaseHotItemColumns, HotRecordRules,
                           LTT_COLUMN(id, "id"),
                           LTT_COLUMN(title, "title"),
                           LTT_COLUMN(url, "url"),
                           LTT_COLUMN(hotValue, "hot_value"),
                           LTT_COLUMN(cover, "cover"))
};

// The labels of the other sources are checked for their type but not kept.
struct HotItemColumns : HotItem {
    QString label;
    QString labelDesc;
    LTT_RECORD_TABLE_NAMED("HotItem", HotItemColumns, HotRecordRules,
                           LTT_COLUMN(id, "id"),
                           LTT_COLUMN(title, "title"),
                           LTT_COLUMN(url, "url"),
                           LTT_COLUMN(hotValue, "hot_value"),
                           LTT_COLUMN(label, "label"),
                           LTT_COLUMN(labelDesc, "label_desc"),
                           LTT_COLUMN(cover, "cover"))
};

// The page of a list. Its items are read once the page's own keys are, and by the table of their
// source.
struct HotListPageColumns {
    // Kept as raw JSON because the table cannot know the source, which decides how an item is
    // read. At this stage only the array itself is checked; a bad entry shows up later, in
    // readHotList.
    std::vector<Json> items;
    qint64 page = 0;
    qint64 maxPage = 0;
    // Checked for its type but not carried into HotList, like `link` in the table below. A total
    // sent as text therefore still fails the list.
    qint64 total = 0;
    LTT_RECORD_TABLE_NAMED("HotList.data", HotListPageColumns, HotRecordRules,
                           LTT_COLUMN(items, "items", record::required),
                           LTT_COLUMN(page, "page"),
                           LTT_COLUMN(maxPage, "max_page"),
                           LTT_COLUMN(total, "total"))
};

struct HotListColumns {
    QString name;
    QString title;
    QString type;
    QString link;
    qint64 batchValue = 0;
    HotListPageColumns data;
    // `data` is the one required key at this level. A list without a name or title is still read,
    // with those fields at their defaults, but one without its page is an error.
    LTT_RECORD_TABLE_NAMED("HotList", HotListColumns, HotRecordRules,
                           LTT_COLUMN(name, "name"),
                           LTT_COLUMN(title, "title"),
                           LTT_COLUMN(type, "type"),
                           LTT_COLUMN(link, "link"),
                           LTT_COLUMN(batchValue, "batch_value"),
                           LTT_COLUMN(data, "data", record::required))
};

// The user, the hot item and the cover of a favourite are checked for their type but not kept.
struct HotCollectionColumns : HotCollection {
    QString userId;
    QString hotItemId;
    QString cover;
    LTT_RECORD_TABLE_NAMED("HotCollection", HotCollectionColumns, HotRecordRules,
                           LTT_COLUMN(id, "id"),
                           LTT_COLUMN(userId, "user_id"),
                           LTT_COLUMN(platform, "platform"),
                           LTT_COLUMN(hotItemId, "hot_item_id"),
                           LTT_COLUMN(title, "title"),
                           LTT_COLUMN(cover, "cover"),
                           LTT_COLUMN(hotValue, "hot_value"),
                           LTT_COLUMN(url, "url"),
                           LTT_COLUMN(remark, "remark"),
                           LTT_COLUMN(createdAt, "created_at"))
};

// max_page before the items, so that a page without it fails before any favourite is read.
struct HotCollectionPageColumns {
    qint64 maxPage = 0;
    std::vector<HotCollectionColumns> items;
    LTT_RECORD_TABLE_NAMED("HotCollectionPage", HotCollectionPageColumns, HotCollectionPageRules,
                           LTT_COLUMN(maxPage, "max_page", record::required),
                           LTT_COLUMN(items, "items", record::required))
};

// Reads an item through the given column table and returns it as a plain HotItem. Columns must
// derive from HotItem, since the result is moved out of that base part.
template <typename Columns>
Result<HotItemPtr> readItemAs(const Json& json, const QString& source)
{
    Result<Columns> read = record::read<Columns>(json);
    if (!read.ok())
        return read.error();
    // The cast selects the HotItem base, so the strings are moved and the label fields stay behind
    // in the temporary.
    auto item = std::make_shared<HotItem>(static_cast<HotItem&&>(std::move(read).value()));
    // The source is not in the item's JSON. It has to be set before the conversion to HotItemPtr,
    // which points to a const record.
    item->source = source;
    return HotItemPtr(std::move(item));
}

// Wraps the shared wording in an ApiError for a reader that checks its JSON by hand.
ApiError notAnObject(const char* record)
{
    return ApiError(ErrorCode::Internal, QString::fromStdString(HotRecordRules::notAnObject(record)));
}

} // namespace

// The strings serve both as the order and as the member names readHotData looks up. A source
// missing here is not read from a reply, and lists() leaves it out as well.
const QStringList& hotSourceOrder()
{
    static const QStringList order = {"toutiao", "tencent", "thepaper", "netease", "zhihu",
                                      "baidu",   "weibo",   "sspai",    "36kr"};
    return order;
}

// Walks the fixed order and searches bySource for each key, so the order of bySource does not
// matter: zhihu stored before toutiao still comes out as toutiao, zhihu. Null lists are skipped,
// so callers can dereference every pointer they get.
std::vector<HotListPtr> HotData::lists() const
{
    std::vector<HotListPtr> out;
    for (const QString& source : hotSourceOrder()) {
        for (const auto& [key, list] : bySource) {
            if (key == source && list)
                out.push_back(list);
        }
    }
    return out;
}

// Picks the table by an exact match on the key; any source but "netease", an unknown one included,
// has its labels checked.
Result<HotItemPtr> readHotItem(const Json& json, const QString& source)
{
    if (source == QLatin1String("netease"))
        return readItemAs<NeteaseHotItemColumns>(json, source);
    return readItemAs<HotItemColumns>(json, source);
}

// Reads the list's own keys first and its items afterwards. There is no partial result: if the
// third of fifty items has a number as its id, the reading returns that error and no list.
Result<HotListPtr> readHotList(const Json& json, const QString& source)
{
    Result<HotListColumns> read = record::read<HotListColumns>(json);
    if (!read.ok())
        return read.error();
    HotListColumns columns = std::move(read).value();
    auto list = std::make_shared<HotList>();
    list->name = std::move(columns.name);
    list->title = std::move(columns.title);
    list->type = std::move(columns.type);
    list->batchValue = columns.batchValue;
    list->page = columns.data.page;
    list->maxPage = columns.data.maxPage;
    list->source = source;
    list->items.reserve(columns.data.items.size());
    for (const Json& entry : columns.data.items) {
        Result<HotItemPtr> item = readHotItem(entry, source);
        if (!item.ok())
            return item.error();
        list->items.push_back(std::move(item).value());
    }
    return HotListPtr(std::move(list));
}

// A reply may hold any subset of the sources. One without a list is left out, while a present but
// malformed one fails the whole reading. An object with no known source is a success with no
// lists, which fetchPage has to treat as a failure itself.
Result<HotDataPtr> readHotData(const Json& json)
{
    if (!json.is_object())
        return notAnObject("HotData");
    auto data = std::make_shared<HotData>();
    for (const QString& source : hotSourceOrder()) {
        const Json& member = jsonMember(json, toStd(source));
        if (member.is_null())
            continue;
        Result<HotListPtr> list = readHotList(member, source);
        if (!list.ok())
            return list.error();
        data->bySource.emplace_back(source, std::move(list).value());
    }
    return HotDataPtr(std::move(data));
}

Result<HotCollectionPtr> readHotCollection(const Json& json)
{
    Result<HotCollectionColumns> read = record::read<HotCollectionColumns>(json);
    if (!read.ok())
        return read.error();
    // Moves only the HotCollection part into the shared record; the user, hot item and cover end
    // with the temporary.
    return HotCollectionPtr(std::make_shared<const HotCollection>(static_cast<HotCollection&&>(std::move(read).value())));
}

Result<HotCollectionPage> readHotCollectionPage(const Json& json)
{
    Result<HotCollectionPageColumns> read = record::read<HotCollectionPageColumns>(json);
    if (!read.ok())
        return read.error();
    HotCollectionPageColumns columns = std::move(read).value();
    HotCollectionPage page;
    page.maxPage = columns.maxPage;
    page.items.reserve(columns.items.size());
    // `columns` is local and not used afterwards, so each favourite's strings can be moved rather
    // than copied.
    for (HotCollectionColumns& favourite : columns.items)
        page.items.push_back(std::make_shared<const HotCollection>(std::move(static_cast<HotCollection&>(favourite))));
    return page;
}

// Compares the exact stored type, so a variant merely convertible to one of the pointers does not
// count. An extra holding a null pointer matches the type but gives no topic, just as an empty
// variant does.
std::optional<HotTopic> hotTopicFrom(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<HotItemPtr>()) {
        if (HotItemPtr item = value.value<HotItemPtr>())
            return HotTopic {item->title, item->url, item};
    }
    if (value.metaType() == QMetaType::fromType<HotCollectionPtr>()) {
        if (HotCollectionPtr favourite = value.value<HotCollectionPtr>())
            return HotTopic {favourite->title, favourite->url, nullptr};
    }
    return std::nullopt;
}

} // namespace ltt::hotlists
