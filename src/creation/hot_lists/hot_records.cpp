#include "creation/hot_lists/hot_records.h"

namespace ltt::hotlists {

namespace {

// Reads the members of one object; the first member of the wrong type is remembered and fails
// the record, whatever the others hold.
class StrictMembers {
public:
    StrictMembers(const Json& object, const char* record) : m_object(object), m_record(record) {}

    QString text(const char* key)
    {
        const Json& value = jsonMember(m_object, key);
        if (value.is_null())
            return {};
        if (!value.is_string()) {
            fail(key, "text");
            return {};
        }
        return toQString(value.get<std::string>());
    }

    qint64 integer(const char* key)
    {
        const Json& value = jsonMember(m_object, key);
        if (value.is_null())
            return 0;
        if (!value.is_number_integer()) {
            fail(key, "an integer");
            return 0;
        }
        return value.get<qint64>();
    }

    // Present and an object; anything else fails.
    const Json& object(const char* key)
    {
        const Json& value = jsonMember(m_object, key);
        if (!value.is_object())
            fail(key, "an object");
        return value;
    }

    // Present and an array; anything else fails.
    const Json& array(const char* key)
    {
        const Json& value = jsonMember(m_object, key);
        if (!value.is_array())
            fail(key, "an array");
        return value;
    }

    bool ok() const { return m_problem.isEmpty(); }
    ApiError error() const { return ApiError(ErrorCode::Internal, m_problem); }

private:
    void fail(const char* key, const char* wanted)
    {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1: \"%2\" is not %3").arg(QLatin1String(m_record), QLatin1String(key), QLatin1String(wanted));
    }

    const Json& m_object;
    const char* m_record;
    QString m_problem;
};

ApiError notAnObject(const char* record)
{
    return ApiError(ErrorCode::Internal, QStringLiteral("%1: not a JSON object").arg(QLatin1String(record)));
}

} // namespace

const QStringList& hotSourceOrder()
{
    static const QStringList order = {"toutiao", "tencent", "thepaper", "netease", "zhihu",
                                      "baidu",   "weibo",   "sspai",    "36kr"};
    return order;
}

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

Result<HotItemPtr> readHotItem(const Json& json, const QString& source)
{
    if (!json.is_object())
        return notAnObject("HotItem");
    StrictMembers read(json, "HotItem");
    auto item = std::make_shared<HotItem>();
    item->id = read.text("id");
    item->title = read.text("title");
    item->url = read.text("url");
    item->hotValue = read.integer("hot_value");
    // The labels are checked for their type but not kept; netease items are read without them.
    if (source != QLatin1String("netease")) {
        (void)read.text("label");
        (void)read.text("label_desc");
    }
    item->cover = read.text("cover");
    item->source = source;
    if (!read.ok())
        return read.error();
    return HotItemPtr(std::move(item));
}

Result<HotListPtr> readHotList(const Json& json, const QString& source)
{
    if (!json.is_object())
        return notAnObject("HotList");
    StrictMembers read(json, "HotList");
    auto list = std::make_shared<HotList>();
    list->name = read.text("name");
    list->title = read.text("title");
    list->type = read.text("type");
    (void)read.text("link");
    list->batchValue = read.integer("batch_value");
    list->source = source;
    const Json& data = read.object("data");
    if (!read.ok())
        return read.error();
    StrictMembers page(data, "HotList.data");
    const Json& items = page.array("items");
    list->page = page.integer("page");
    list->maxPage = page.integer("max_page");
    (void)page.integer("total");
    if (!page.ok())
        return page.error();
    list->items.reserve(items.size());
    for (const Json& entry : items) {
        Result<HotItemPtr> item = readHotItem(entry, source);
        if (!item.ok())
            return item.error();
        list->items.push_back(std::move(item).value());
    }
    return HotListPtr(std::move(list));
}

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
    if (!json.is_object())
        return notAnObject("HotCollection");
    StrictMembers read(json, "HotCollection");
    auto favourite = std::make_shared<HotCollection>();
    favourite->id = read.text("id");
    (void)read.text("user_id");
    favourite->platform = read.text("platform");
    (void)read.text("hot_item_id");
    favourite->title = read.text("title");
    (void)read.text("cover");
    favourite->hotValue = read.integer("hot_value");
    favourite->url = read.text("url");
    favourite->remark = read.text("remark");
    favourite->createdAt = read.text("created_at");
    if (!read.ok())
        return read.error();
    return HotCollectionPtr(std::move(favourite));
}

Result<HotCollectionPage> readHotCollectionPage(const Json& json)
{
    if (!json.is_object())
        return notAnObject("HotCollectionPage");
    const Json& items = jsonMember(json, "items");
    const Json& maxPage = jsonMember(json, "max_page");
    if (!items.is_array() || !maxPage.is_number_integer())
        return ApiError(ErrorCode::Internal, QStringLiteral("HotCollectionPage: \"items\" or \"max_page\" missing"));
    HotCollectionPage page;
    page.maxPage = maxPage.get<qint64>();
    for (const Json& entry : items) {
        Result<HotCollectionPtr> favourite = readHotCollection(entry);
        if (!favourite.ok())
            return favourite.error();
        page.items.push_back(std::move(favourite).value());
    }
    return page;
}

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
