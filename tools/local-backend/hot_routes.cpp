/*
 * Answers requests for the hot lists, the users' favourites, and the article pages and covers
 * behind the items. An item's title is computed from its source's seed and its index, so the list,
 * the page and the cover agree about an item without storing it. Favourites and refusal messages
 * live in the backend's state, which the code reaches through hotState() inside a withState()
 * callback. The API handlers look up their refusal first and only then read the request, while the
 * page and cover handlers consult no refusals.
 */
#include "local-backend/hot_routes.h"
#include "local-backend/text_helpers.h"

#include <chrono>
#include <ctime>

namespace ltt::backend {

namespace {

// The pointers refer to string literals, so copying a seed is cheap and nothing has to be freed.
// minutesAgo sets the age of the list, and it also feeds the title mix and the hot values, so
// changing it renames the items.
struct HotSourceSeed {
    const char* key;
    const char* title;
    const char* type;
    int minutesAgo;
};

// The keys must match those in HotRoutes::sourceSizes(). A seed without a size gives a list with
// no items, and a size without a seed gives null in the answer that holds all sources.
const std::vector<HotSourceSeed>& hotSeeds()
{
    static const std::vector<HotSourceSeed> seeds = {
        {"toutiao", "今日头条", "热榜", 3},  {"tencent", "腾讯新闻", "热点榜", 12}, {"thepaper", "澎湃新闻", "热榜", 27},
        {"netease", "网易新闻", "热点", 45}, {"zhihu", "知乎热榜", "热度", 8},      {"baidu", "百度热搜", "实时", 1},
        {"weibo", "微博热搜", "实时", 0},    {"sspai", "少数派", "热门文章", 90},  {"36kr", "36氪", "24小时热榜", 130},
    };
    return seeds;
}

const char* const kHotSubjects[] = {"城市更新",   "新能源汽车", "人工智能",  "乡村旅游", "高校招生", "航天发射",
                                    "数字支付",   "电影票房",   "气象预警",  "体育赛事", "消费电子", "科普讲座",
                                    "文化遗产",   "健康饮食",   "地铁新线",  "芯片产业"};
const char* const kHotAngles[] = {"迎来新进展", "引发热议", "数据出炉", "最新解读", "背后的故事", "怎么看",
                                  "的五个细节", "再创纪录", "进入新阶段", "有了新变化"};

// Picks a subject and an angle by index, shifted per source so that lists differ. For toutiao the
// shift is 3 + 7 = 10, so index 0 takes subject 10 and angle 0, and index 1 takes subject 17 % 16
// = 1 and angle 1. Subject and angle pairs repeat after 80 items; the source and running number at
// the end keep the titles distinct.
std::string hotItemTitle(const HotSourceSeed& seed, int index)
{
    const std::size_t subjects = sizeof kHotSubjects / sizeof *kHotSubjects;
    const std::size_t angles = sizeof kHotAngles / sizeof *kHotAngles;
    const std::size_t shift = std::size_t(seed.minutesAgo + std::string(seed.key).size());
    return std::string(kHotSubjects[(std::size_t(index) * 7 + shift) % subjects]) + kHotAngles[(std::size_t(index) + shift) % angles]
           + "（" + seed.title + "第" + std::to_string(index + 1) + "条）";
}

// The pointer leads into the static table and stays valid for the whole run. An unknown key gives
// null, which callers must test before use.
const HotSourceSeed* hotSeedOf(const std::string& key)
{
    for (const HotSourceSeed& seed : hotSeeds()) {
        if (key == seed.key)
            return &seed;
    }
    return nullptr;
}

// An unknown key counts as 0 items, so every index is out of range for it.
int hotSizeOf(const std::string& key)
{
    for (const auto& [source, size] : HotRoutes::sourceSizes()) {
        if (source == key)
            return size;
    }
    return 0;
}

// Creates or repairs the parts that are missing or of the wrong type, so callers can index them
// directly. The reference points into the state and must not be kept after the withState()
// callback ends.
Json& hotState(Json& state)
{
    Json& s = state["hot_lists"];
    if (!s.is_object())
        s = Json::object();
    // A counter that exists is left alone: starting again at 1 would give out ids that stored
    // favourites still hold.
    if (!s.contains("next_id"))
        s["next_id"] = 1;
    if (!s.contains("favourites") || !s["favourites"].is_object())
        s["favourites"] = Json::object();
    if (!s.contains("refused") || !s["refused"].is_object())
        s["refused"] = Json::object();
    return s;
}

// Returns a copy of the message; an empty string means that the endpoint accepts requests.
std::string hotRefusal(LocalBackend& backend, const std::string& endpoint)
{
    return backend.withState([&](Json& state) { return hotState(state)["refused"].value(endpoint, std::string()); });
}

// std::stoi reads leading digits, so "12abc" gives 12. Text without a number, or a number too
// large for int, throws and ends in the fallback. Negative values pass through, so callers clamp
// or check them.
int hotIntParam(const Call& call, const std::string& name, int fallback)
{
    if (!call.hasParam(name))
        return fallback;
    try {
        return std::stoi(call.param(name));
    } catch (const std::exception&) {
        return fallback;
    }
}

// A missing key, a value of another type and a body that is no object all read as an empty string,
// so handlers need only one test.
std::string hotTextOf(const Json& body, const char* key)
{
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

// A favourite of one of this stand-in's own pages, stored by an earlier run on another port,
// points at this run's port.
Json hotOnThisPort(Json favourite, const std::string& base)
{
    const std::string marker = "/hot/page?";
    const std::string url = favourite.value("url", std::string());
    const std::size_t at = url.find(marker);
    // Both tests are needed: the prefix keeps links to outside sites as they are, and the marker
    // supplies the position from which path and query are kept.
    if (url.rfind("http://127.0.0.1:", 0) == 0 && at != std::string::npos)
        favourite["url"] = base + url.substr(at);
    return favourite;
}

Json hotItem(const std::string& base, const HotSourceSeed& seed, int index)
{
    const std::string key = seed.key;
    const std::string where = "source=" + key + "&index=" + std::to_string(index);
    // Every seventh item has no picture, so the grey stand-in shows too.
    const std::string cover = index % 7 == 6 ? std::string() : base + "/hot/cover.svg?" + where;
    // The hot value falls by 137 per index, so the list is already sorted from hottest down. For
    // weibo, index 0 has 7 * 1000 + 200 * 137 = 34400 and index 1 has 34263.
    Json item {{"id", key + "-" + std::to_string(index + 1)},
               {"title", hotItemTitle(seed, index)},
               {"url", base + "/hot/page?" + where},
               {"hot_value", (seed.minutesAgo + 7) * 1000 + (200 - index) * 137},
               {"cover", cover}};
    // Items of netease carry no label keys at all; the other sources always have both, with text
    // only on the first three items.
    if (key != "netease") {
        item["label"] = index < 3 ? "热" : "";
        item["label_desc"] = "";
    }
    return item;
}

} // namespace

const std::vector<std::pair<std::string, int>>& HotRoutes::sourceSizes()
{
    static const std::vector<std::pair<std::string, int>> sizes = {
        {"toutiao", 100}, {"tencent", 80}, {"thepaper", 60}, {"netease", 90}, {"zhihu", 120},
        {"baidu", 70},    {"weibo", 110},  {"sspai", 60},    {"36kr", 75}};
    return sizes;
}

// A negative page means the whole list and is reported as page 0. An unknown source gives null,
// which is how the caller tells it from a list.
Json HotRoutes::list(const std::string& source, int page, int size) const
{
    const HotSourceSeed* seed = hotSeedOf(source);
    if (!seed)
        return nullptr;
    const int total = hotSizeOf(source);
    const int perPage = size > 0 ? size : 50;
    const int maxPage = total == 0 ? 0 : (total - 1) / perPage;
    // A page past the end is held at one beyond the last, which makes it empty. With 100 items and
    // 50 a page, maxPage is 1, so page 7 starts at 2 * 50 = 100 and the loop adds nothing.
    const int first = page < 0 ? 0 : std::min(page, maxPage + 1) * perPage;
    const int last = page < 0 ? total : std::min(total, first + perPage);
    const std::string base = m_backend.baseUrl();
    Json items = Json::array();
    for (int i = first; i < last; ++i)
        items.push_back(hotItem(base, *seed, i));
    // Whole seconds since the epoch. The list's batch_value lies minutesAgo minutes before this,
    // so it moves along with the clock.
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return Json {{"name", source},
                 {"title", seed->title},
                 {"type", seed->type},
                 {"link", base + "/hot/page?source=" + source + "&index=0"},
                 {"batch_value", now - seed->minutesAgo * 60LL},
                 {"data", {{"items", items}, {"page", page < 0 ? 0 : page}, {"max_page", maxPage}, {"total", total}}}};
}

// The handlers capture the backend pointer and not `this`, because the object that install()
// builds is gone as soon as it returns. The backend must therefore outlive its handlers.
HotRoutes::HotRoutes(LocalBackend& backend) : m_backend(backend)
{
    LocalBackend* b = &backend;
    backend.route("GET", "/api/v1/hot/data", [b](const Call& call) {
        if (const std::string refused = hotRefusal(*b, "hot/data"); !refused.empty())
            return Reply::fail(kRefusedCode, refused);
        HotRoutes routes(*b);
        Json data = Json::object();
        // One platform is answered by the page, 50 items unless "size" says otherwise. An unknown
        // platform leaves the object empty but still succeeds.
        if (call.hasParam("platform")) {
            const std::string platform = call.param("platform");
            if (Json list = routes.list(platform, std::max(0, hotIntParam(call, "page", 0)), hotIntParam(call, "size", 50)); !list.is_null())
                data[platform] = std::move(list);
            return Reply::ok(data);
        }
        // Without a platform every source is answered whole, and "page" and "size" are not read.
        for (const auto& [source, size] : sourceSizes())
            data[source] = routes.list(source);
        return Reply::ok(data);
    });

    backend.route("GET", "/api/v1/get-hot-collection", [b](const Call& call) {
        if (const std::string refused = hotRefusal(*b, "get-hot-collection"); !refused.empty())
            return Reply::fail(kRefusedCode, refused);
        const int page = std::max(0, hotIntParam(call, "page", 0));
        const int size = std::max(1, hotIntParam(call, "size", 10));
        return b->withState([&](Json& state) {
            // value() returns a copy, so rewriting the ports below changes the answer and not the
            // stored favourites. A user without any gets an empty array.
            const Json& mine = hotState(state)["favourites"].value(call.userId, Json::array());
            const int total = int(mine.size());
            Json items = Json::array();
            // Newest first.
            for (int i = total - 1 - page * size, n = 0; i >= 0 && n < size; --i, ++n)
                items.push_back(hotOnThisPort(mine[std::size_t(i)], b->baseUrl()));
            // With 23 favourites and size 10, page 1 runs from index 12 down to 3 and max_page is
            // 2. Page 3 would start at -8 and so stays empty.
            return Reply::ok(Json {{"items", items}, {"max_page", total == 0 ? 0 : (total - 1) / size}, {"total", total}});
        });
    });

    backend.route("POST", "/api/v1/create-hot-collection", [b](const Call& call) {
        if (const std::string refused = hotRefusal(*b, "create-hot-collection"); !refused.empty())
            return Reply::fail(kRefusedCode, refused);
        // Only the title is required; the other text fields become empty strings when absent.
        if (!call.body.is_object() || hotTextOf(call.body, "title").empty())
            return Reply::fail(kRefusedCode, "参数错误");
        return b->withState([&](Json& state) {
            Json& s = hotState(state);
            // The counter is shared by all users and never goes back, so an id is not used again
            // after a delete. Nothing looks for duplicates: saving an item twice stores two
            // favourites.
            const long long id = s["next_id"].get<long long>();
            s["next_id"] = id + 1;
            Json favourite {{"id", std::to_string(id)},
                            {"user_id", call.userId},
                            {"platform", hotTextOf(call.body, "platform")},
                            {"hot_item_id", hotTextOf(call.body, "hot_item_id")},
                            {"title", hotTextOf(call.body, "title")},
                            {"cover", hotTextOf(call.body, "cover")},
                            {"hot_value", call.body.value("hot_value", Json(0)).is_number_integer() ? call.body["hot_value"] : Json(0)},
                            {"url", hotTextOf(call.body, "url")},
                            {"remark", ""},
                            {"created_at", utcIsoNow()}};
            // Indexing with a new user id creates a null entry, which has to become an array
            // before push_back.
            Json& mine = s["favourites"][call.userId];
            if (!mine.is_array())
                mine = Json::array();
            mine.push_back(favourite);
            return Reply::ok(favourite);
        });
    });

    backend.route("POST", "/api/v1/delete-hot-collection", [b](const Call& call) {
        if (const std::string refused = hotRefusal(*b, "delete-hot-collection"); !refused.empty())
            return Reply::fail(kRefusedCode, refused);
        // Ids are stored as strings, so a numeric id in the body reads as empty here and does not
        // match a created favourite.
        const std::string id = hotTextOf(call.body, "id");
        return b->withState([&](Json& state) {
            Json& mine = hotState(state)["favourites"][call.userId];
            if (!mine.is_array())
                mine = Json::array();
            Json kept = Json::array();
            bool found = false;
            for (const Json& favourite : mine) {
                if (favourite.value("id", std::string()) == id)
                    found = true;
                else
                    kept.push_back(favourite);
            }
            // Returning before the assignment keeps the stored list as it was.
            if (!found)
                return Reply::fail(kRefusedCode, "收藏不存在");
            mine = kept;
            return Reply::ok();
        });
    });

    // The article an item's `url` opens, and its cover picture.
    backend.route("GET", "/hot/page", [](const Call& call) {
        const HotSourceSeed* seed = hotSeedOf(call.param("source"));
        const int index = hotIntParam(call, "index", 0);
        // The null test must come first, because the size lookup reads the key through the seed.
        if (!seed || index < 0 || index >= hotSizeOf(seed->key))
            return Reply::text(404, "not found");
        const std::string title = htmlEscape(hotItemTitle(*seed, index));
        const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
                                 + "</title></head><body style=\"font-family: sans-serif; margin: 40px; line-height: 1.7\">"
                                   "<h1 id=\"title\">" + title + "</h1><p>" + seed->title + " · 本地示例文章</p>"
                                 + "<p>这是本地后端为热榜条目提供的示例正文，用于在应用内浏览热点详情。</p></body></html>";
        return Reply::text(200, html, "text/html; charset=utf-8");
    }, Access::Open);

    backend.route("GET", "/hot/cover.svg", [](const Call& call) {
        const HotSourceSeed* seed = hotSeedOf(call.param("source"));
        const int index = hotIntParam(call, "index", 0);
        if (!seed)
            return Reply::text(404, "not found");
        static const char* const tones[][2] = {{"#1E88E5", "#0D47A1"}, {"#43A047", "#1B5E20"}, {"#FB8C00", "#E65100"},
                                                {"#8E24AA", "#4A148C"}, {"#00897B", "#004D40"}, {"#E53935", "#B71C1C"}};
        // Neighbouring items get different colours. Index 4 of weibo gives (4 + 5) % 6 = 3, the
        // fourth pair. The 6 is the number of pairs and must change with the table.
        const auto& tone = tones[(std::size_t(index) + std::string(seed->key).size()) % 6];
        const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"360\" viewBox=\"0 0 640 360\">")
                                + "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\""
                                + tone[0] + "\"/><stop offset=\"1\" stop-color=\"" + tone[1]
                                + "\"/></linearGradient></defs><rect width=\"640\" height=\"360\" fill=\"url(#g)\"/>"
                                + "<circle cx=\"520\" cy=\"90\" r=\"120\" fill=\"#FFFFFF\" fill-opacity=\"0.12\"/>"
                                + "<circle cx=\"120\" cy=\"300\" r=\"160\" fill=\"#FFFFFF\" fill-opacity=\"0.08\"/>"
                                + "<text x=\"40\" y=\"110\" font-size=\"64\" font-family=\"sans-serif\" font-weight=\"700\" fill=\"#FFFFFF\" fill-opacity=\"0.85\">#"
                                + std::to_string(index + 1) + "</text></svg>";
        return Reply::text(200, svg, "image/svg+xml");
    }, Access::Open);
}

void HotRoutes::refuse(const std::string& endpoint, const std::string& message)
{
    m_backend.withState([&](Json& state) {
        Json& refused = hotState(state)["refused"];
        // An empty message removes the entry, so only endpoints being refused stay in the state.
        if (message.empty())
            refused.erase(endpoint);
        else
            refused[endpoint] = message;
        return 0;
    });
}

// Returns copies in stored order, oldest first, with their urls as saved; the route instead
// answers newest first and adjusts the port.
std::vector<Json> HotRoutes::favourites(const std::string& userId) const
{
    return m_backend.withState([&](Json& state) {
        std::vector<Json> out;
        const Json& mine = hotState(state)["favourites"].value(userId, Json::array());
        for (const Json& favourite : mine)
            out.push_back(favourite);
        return out;
    });
}

} // namespace ltt::backend
