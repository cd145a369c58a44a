/*
 * Serves the article-template endpoints from JSON records kept in the back end's state. install
 * registers the routes, each wrapped in a check that lets a scripted refusal answer in place of
 * the handler. Handlers reach the records through templateState, which fills in whatever is
 * missing, so it has to run before takeId or a read of the lists. templateRecord, section and
 * keyPoint build the records with keywords as arrays, and answered turns those into JSON text on a
 * copy just before the reply. Ids for new templates, sections and points come from one shared
 * counter.
 */
#include "local-backend/template_routes.h"

#include "local-backend/text_helpers.h"
#include "local-backend/virtual_human_routes.h"

namespace ltt::backend {

namespace {

constexpr const char* kTemplatesKey = "article_templates";
// Both times of a new record until a route overwrites them; being fixed, the seeded answers do not
// change from run to run.
constexpr const char* kSeededTime = "2025-03-01T09:00:00+08:00";

// Creates each absent part of the template state; "own" and "refused" are also reset when they
// hold the wrong type. The reference points into `state`, so use it inside the withState call that
// supplied it.
Json& templateState(Json& state)
{
    Json& s = state[kTemplatesKey];
    if (!s.is_object())
        s = Json::object();
    if (!s.contains("system"))
        s["system"] = TemplateRoutes::seededSystemTemplates();
    if (!s.contains("own") || !s["own"].is_array())
        s["own"] = Json::array();
    // Seeded ids stay below this: the tenth template has sections 1000, 1010 and 1020 and points
    // up to 1021, so the counter cannot hand out one of them.
    if (!s.contains("next_id"))
        s["next_id"] = 5000;
    if (!s.contains("refused") || !s["refused"].is_object())
        s["refused"] = Json::object();
    return s;
}

// Returns the counter and stores its successor, so 5000 is followed by 5001. An id taken for a
// body that is refused later is not given back.
long long takeId(Json& s)
{
    const long long id = s["next_id"].get<long long>();
    s["next_id"] = id + 1;
    return id;
}

// Compares ids as text, so a numeric id matches its string form. Null when no seeded domain has
// the id.
Json domainObject(const std::string& domainId)
{
    for (const Json& d : VirtualHumanRoutes::seededCreationDomains())
        if (wireText(d["id"]) == domainId)
            return d;
    return nullptr;
}

Json keyPoint(long long id, const std::string& title, const std::string& description, Json keywords, int order)
{
    // The braces become a JSON object because every entry is a pair starting with a string; one
    // entry of another shape would turn the whole into an array.
    return {{"id", id}, {"title", title}, {"description", description}, {"example", nullptr},
            {"keywords", std::move(keywords)}, {"is_required", true}, {"sort_order", order}, {"metadata", nullptr}};
}

Json section(long long id, const std::string& title, const std::string& description, Json points, int order)
{
    return {{"id", id}, {"title", title}, {"description", description}, {"example", nullptr}, {"is_required", true},
            {"points", std::move(points)}, {"sort_order", order}, {"metadata", nullptr}};
}

// User "0" marks a system template, and is_custom follows from it. The domain object is looked up
// here, so callers that want null there set it afterwards.
Json templateRecord(long long id, const std::string& name, const std::string& description, const std::string& icon,
                    const std::string& domainId, const std::string& subDomainId, const std::string& trackId,
                    const std::string& userId, Json sections)
{
    return {{"id", id}, {"name", name}, {"description", description}, {"icon", icon}, {"domain_id", domainId},
            {"sub_domain_id", subDomainId}, {"track_id", trackId}, {"is_custom", userId != "0"}, {"user_id", userId},
            {"original_id", "0"}, {"is_enabled", true}, {"sort_order", 0}, {"creation_count", 0},
            {"created_at", kSeededTime}, {"updated_at", kSeededTime}, {"sections", std::move(sections)},
            {"domain", domainObject(domainId)}};
}

// Three sections a seeded template shows, ids counted from `base`.
Json seededSections(long long base, const std::string& topic)
{
    const char* titles[] = {"引言", "主要内容", "总结"};
    const char* duties[] = {"用一个场景引出", "分点展开", "回顾要点并给出建议"};
    Json sections = Json::array();
    for (int i = 0; i < 3; ++i) {
        // With base 300 the sections get 300, 310 and 320, and their points 301, 311 and 321.
        Json points = Json::array({keyPoint(base + i * 10 + 1, std::string(titles[i]) + "要点",
                                            std::string(duties[i]) + topic, Json::array({topic, titles[i]}), 0)});
        sections.push_back(section(base + i * 10, titles[i], std::string(duties[i]) + topic, std::move(points), i));
    }
    return sections;
}

// The message the endpoint is refused with; empty means the request goes through to its handler.
std::string refusalOf(LocalBackend& backend, const std::string& endpoint)
{
    return backend.withState([&](Json& state) { return templateState(state)["refused"].value(endpoint, std::string()); });
}

// The answer form: keywords as JSON text.
Json answered(Json tpl)
{
    // `tpl` is a copy, so the stored record keeps its arrays. A record must pass through here
    // once, since dumping keywords that are already text would quote them again.
    for (Json& s : tpl["sections"])
        for (Json& p : s["points"])
            p["keywords"] = p["keywords"].dump();
    return tpl;
}

// A domain filters only when the request names one. The "0" of a template's sub-domain or track
// means it is not bound: a template with sub-domain "11" and track "111" needs both in the
// request, while one with "0" and "0" also shows when a sub-domain is asked for.
bool matchesSystem(const Json& tpl, const Call& call)
{
    if (call.hasParam("domain_id") && wireText(tpl["domain_id"]) != call.param("domain_id"))
        return false;
    const std::string sub = wireText(tpl["sub_domain_id"]);
    const std::string track = wireText(tpl["track_id"]);
    if (sub != "0" && sub != call.param("sub_domain_id"))
        return false;
    return track == "0" || track == call.param("track_id");
}

Reply pageOf(const std::vector<Json>& matching, const Call& call)
{
    // Page and size are raised to at least 1, which keeps the unsigned start index below from
    // wrapping around on zero or negative input.
    const long long page = std::max(1LL, call.intParam("page", 1));
    const long long size = std::max(1LL, call.intParam("page_size", 20));
    Json templates = Json::array();
    // With 45 matches, page 3 of size 20 starts at index 40 and gives 5 templates. A page past the
    // end gives an empty list, while "total" still counts all matches.
    for (std::size_t i = std::size_t(page - 1) * std::size_t(size); i < matching.size() && templates.size() < std::size_t(size); ++i)
        templates.push_back(answered(matching[i]));
    return Reply::ok(Json {{"total", matching.size()}, {"templates", std::move(templates)}});
}

bool isText(const Json& body, const char* key)
{
    // The key is checked before it is read, because operator[] on a const object requires it to
    // exist.
    return body.is_object() && body.contains(key) && body[key].is_string();
}

// The sections of a create or update body with ids of the state's; key points keep the ids they
// came with (the update body's), sections get new ones. Null when the body is malformed.
Json sectionsOfBody(const Json& body, Json& s)
{
    if (!body.contains("sections") || !body["sections"].is_array())
        return nullptr;
    Json out = Json::array();
    for (const Json& in : body["sections"]) {
        // One bad section or point rejects the whole body, so callers store nothing until this has
        // returned a non-null list.
        if (!isText(in, "title") || !isText(in, "description") || !in.contains("points") || !in["points"].is_array())
            return nullptr;
        Json points = Json::array();
        for (const Json& p : in["points"]) {
            if (!isText(p, "title") || !isText(p, "description"))
                return nullptr;
            const Json keywords = p.contains("keywords") && p["keywords"].is_array() ? p["keywords"] : Json::array();
            const Json givenId = p.value("id", Json());
            // The 0 is a placeholder, replaced below by the id the point came with; taking a
            // number from the counter here would waste one. A missing or null id counts as new.
            Json point = keyPoint(wireText(givenId).empty() ? takeId(s) : 0, p["title"].get<std::string>(),
                                  p["description"].get<std::string>(), keywords,
                                  p.value("sort_order", 0));
            // Stored in the type it was sent in, string or number; later comparisons go through
            // wireText.
            if (!wireText(givenId).empty())
                point["id"] = givenId;
            point["example"] = p.value("example", Json(nullptr));
            point["is_required"] = p.value("is_required", true);
            point["metadata"] = p.value("metadata", Json(nullptr));
            points.push_back(std::move(point));
        }
        // The section's id is taken after those of its points, so a section with one new point
        // gets 5001 when the point got 5000.
        Json made = section(takeId(s), in["title"].get<std::string>(), in["description"].get<std::string>(), std::move(points), in.value("sort_order", 0));
        made["example"] = in.value("example", Json(nullptr));
        made["is_required"] = in.value("is_required", true);
        made["metadata"] = in.value("metadata", Json(nullptr));
        out.push_back(std::move(made));
    }
    return out;
}

// The first `characters` characters, never cutting a multi-byte one; a shorter text comes back
// whole and an empty one stays empty.
std::string headOf(const std::string& text, std::size_t characters)
{
    const std::vector<std::string> pieces = utf8Pieces(text, characters);
    return pieces.empty() ? std::string() : pieces.front();
}

// One section a paragraph (a non-empty line), its first words as the title and one key point.
Json extractedSections(const std::string& content, Json& s)
{
    Json sections = Json::array();
    std::size_t start = 0;
    while (start <= content.size()) {
        // find gives npos on the last line, and min turns that into the end of the text. `start`
        // then moves past the size and ends the loop: "a", a blank line and "b" give the two
        // paragraphs "a" and "b".
        const std::size_t end = std::min(content.find('\n', start), content.size());
        const std::string paragraph = trimmedText(content.substr(start, end - start));
        start = end + 1;
        if (paragraph.empty())
            continue;
        // Counted from the sections made so far, so skipped blank lines leave no gaps in
        // sort_order.
        const int order = int(sections.size());
        const std::string title = headOf(paragraph, 12);
        Json points = Json::array({keyPoint(takeId(s), title + "的要点", paragraph, Json::array({headOf(paragraph, 4)}), 0)});
        sections.push_back(section(takeId(s), title, paragraph, std::move(points), order));
    }
    return sections;
}

} // namespace

// Builds the list afresh on each call and touches no state; templateState stores it once.
Json TemplateRoutes::seededSystemTemplates()
{
    Json list = Json::array();
    long long id = 1;
    // Numbers the templates from 1 in the order of the calls below, and gives each a hundred ids
    // for its sections. Inserting a call in the middle therefore shifts the ids of those after it.
    const auto add = [&](const std::string& name, const std::string& description, const std::string& icon,
                         const std::string& domain, const std::string& sub, const std::string& track) {
        list.push_back(templateRecord(id, name, description, icon, domain, sub, track, "0", seededSections(id * 100, name)));
        ++id;
    };
    add("科技新品解读", "从发布会到上手体验，讲清一款新产品", "💻", "1", "0", "0");
    add("行业趋势观察", "用数据和案例看一个行业的走向", "📈", "1", "0", "0");
    add("AI 工具测评", "一个 AI 工具的用法、效果与不足", "🤖", "1", "11", "0");
    add("大模型应用案例", "一个大模型落地的完整案例", "💡", "1", "11", "111");
    add("AI 绘画教程", "三步画出一张海报", "🎨", "1", "11", "112");
    add("手机横评", "几款手机的对比与选购建议", "📱", "1", "12", "121");
    add("理财入门", "给新手的一份理财清单", "💰", "2", "0", "0");
    add("基金定投复盘", "定投的收益、回撤与心得", "📊", "2", "21", "211");
    add("城市漫游攻略", "两天逛完一座城的路线", "🗺️", "3", "31", "311");
    add("周末好去处", "近郊的吃喝玩乐", "🌳", "3", "0", "0");
    return list;
}

// Only builds the record; setUserTemplates puts it into the state. The id is the caller's choice
// and does not come from the counter.
Json TemplateRoutes::ownTemplate(long long id, const std::string& name, const std::string& domainId, int sections)
{
    Json list = Json::array();
    // Up to ten sections fit in the hundred ids of one template: for id 7 they run from 700 to
    // 790, with points from 701 to 791.
    for (int i = 0; i < sections; ++i)
        list.push_back(section(id * 100 + i * 10, "章节" + std::to_string(i + 1), "第" + std::to_string(i + 1) + "部分",
                               Json::array({keyPoint(id * 100 + i * 10 + 1, "要点", "写清楚", Json::array({"标题", "结构"}), 0)}), i));
    Json tpl = templateRecord(id, name, name + "的描述", "📝", domainId, "0", "0", LocalBackend::kDemoUserId, std::move(list));
    tpl["domain"] = nullptr;
    return tpl;
}

void TemplateRoutes::refuse(LocalBackend& backend, const std::string& endpoint, const std::string& message)
{
    backend.withState([&](Json& state) {
        // Overwrites an earlier message for the same endpoint; storing an empty one lifts the
        // refusal, because refusalOf reads it as none.
        templateState(state)["refused"][endpoint] = message;
        return 0;
    });
}

Json TemplateRoutes::userTemplates(LocalBackend& backend)
{
    // The lambda returns by value, so the caller gets a copy and changes to it do not reach the
    // state.
    return backend.withState([](Json& state) { return templateState(state)["own"]; });
}

void TemplateRoutes::setUserTemplates(LocalBackend& backend, Json templates)
{
    backend.withState([&](Json& state) {
        // Replaces the lists of all users at once and leaves next_id alone. A value that is not an
        // array is reset to an empty one by the next templateState.
        templateState(state)["own"] = std::move(templates);
        return 0;
    });
}

void TemplateRoutes::install(LocalBackend& backend)
{
    // The handlers run after install has returned and keep this pointer, so the back end has to
    // outlive its routes.
    LocalBackend* b = &backend;
    // The refusal is looked up on each request rather than at installation, so refuse takes effect
    // on routes that are already registered.
    const auto refusable = [b](const std::string& endpoint, LocalBackend::Handler handler) {
        return [b, endpoint, handler = std::move(handler)](const Call& call) {
            if (const std::string refused = refusalOf(*b, endpoint); !refused.empty())
                return Reply::fail(kRefusedCode, refused);
            return handler(call);
        };
    };

    backend.route("GET", "/api/v1/system-article-templates", refusable("system-article-templates", [b](const Call& call) {
        // The matches are copied out while the state is at hand; paging and turning keywords into
        // text work on the copies afterwards.
        const std::vector<Json> matching = b->withState([&](Json& state) {
            std::vector<Json> out;
            for (const Json& t : templateState(state)["system"])
                if (matchesSystem(t, call))
                    out.push_back(t);
            return out;
        });
        return pageOf(matching, call);
    }));

    backend.route("GET", "/api/v1/user-article-templates", refusable("user-article-templates", [b](const Call& call) {
        const std::vector<Json> matching = b->withState([&](Json& state) {
            std::vector<Json> out;
            // The owner has to match in every case; the domain narrows the list only when given.
            // Sub-domain and track play no part here.
            for (const Json& t : templateState(state)["own"])
                if (wireText(t["user_id"]) == call.userId
                    && (!call.hasParam("domain_id") || wireText(t["domain_id"]) == call.param("domain_id")))
                    out.push_back(t);
            return out;
        });
        return pageOf(matching, call);
    }));

    backend.route("POST", "/api/v1/create-article-templates", refusable("create-article-templates", [b](const Call& call) {
        return b->withState([&](Json& state) {
            Json& s = templateState(state);
            // Null stands for a body that is no object as well as for malformed sections, so past
            // the check below the body is known to be an object and value() may be called on it.
            Json sections = call.body.is_object() ? sectionsOfBody(call.body, s) : Json(nullptr);
            if (!isText(call.body, "name") || sections.is_null())
                return Reply::fail(kRefusedCode, "参数错误");
            const std::string domain = wireText(call.body.value("domain_id", Json()));
            // Sections took their ids first, so the template's is higher: one section with one new
            // point makes 5000 the point, 5001 the section and 5002 the template.
            Json tpl = templateRecord(takeId(s), call.body["name"].get<std::string>(), call.body.value("description", ""),
                                      call.body.value("icon", ""), domain, "0", "0", call.userId, std::move(sections));
            tpl["created_at"] = tpl["updated_at"] = localTimeText();
            s["own"].push_back(tpl);
            return Reply::ok(answered(tpl));
        });
    }));

    backend.route("POST", "/api/v1/update-article-templates", refusable("update-article-templates", [b](const Call& call) {
        return b->withState([&](Json& state) {
            Json& s = templateState(state);
            const std::string id = call.body.is_object() ? wireText(call.body.value("id", Json())) : std::string();
            for (Json& t : s["own"]) {
                // A template of another user is passed over and ends in the same "not found"
                // answer as an unknown id.
                if (wireText(t["id"]) != id || wireText(t["user_id"]) != call.userId)
                    continue;
                // Checked before any field is written, so a malformed body leaves the template as
                // it was. takeId assigns to the existing next_id and adds no key, so `t` stays
                // valid.
                Json sections = sectionsOfBody(call.body, s);
                if (!isText(call.body, "name") || sections.is_null())
                    return Reply::fail(kRefusedCode, "参数错误");
                t["name"] = call.body["name"];
                // Description and icon left out of the body become empty instead of keeping their
                // old values. Domain, owner and creation time are not touched.
                t["description"] = call.body.value("description", "");
                t["icon"] = call.body.value("icon", "");
                t["sections"] = std::move(sections);
                t["updated_at"] = localTimeText();
                return Reply::ok(answered(t));
            }
            return Reply::fail(kRefusedCode, kNotFound);
        });
    }));

    backend.route("POST", "/api/v1/delete-article-templates", refusable("delete-article-templates", [b](const Call& call) {
        return b->withState([&](Json& state) {
            Json& own = templateState(state)["own"];
            const std::string id = call.body.is_object() ? wireText(call.body.value("id", Json())) : std::string();
            for (auto it = own.begin(); it != own.end(); ++it) {
                if (wireText((*it)["id"]) == id && wireText((*it)["user_id"]) == call.userId) {
                    // Erasing invalidates the iterator, so the handler returns without going on
                    // with the loop.
                    own.erase(it);
                    return Reply::ok(nullptr);
                }
            }
            return Reply::fail(kRefusedCode, kNotFound);
        });
    }));

    backend.route("POST", "/api/v1/article-templates/copy", refusable("article-templates/copy", [b](const Call& call) {
        return b->withState([&](Json& state) {
            Json& s = templateState(state);
            const std::string id = call.body.is_object() ? wireText(call.body.value("template_id", Json())) : std::string();
            if (!isText(call.body, "name"))
                return Reply::fail(kRefusedCode, "参数错误");
            for (const char* kind : {"system", "own"}) {
                for (const Json& t : s[kind]) {
                    // System templates are open to everyone, own ones to their owner. std::string
                    // makes this a comparison of text, not of pointers.
                    if (wireText(t["id"]) != id || (kind == std::string("own") && wireText(t["user_id"]) != call.userId))
                        continue;
                    // A full copy is needed because the push_back below may move the elements of
                    // "own" and leave `t` dangling. Sections and points keep the ids of the
                    // source; the template alone gets a new one.
                    Json copy = t;
                    copy["id"] = takeId(s);
                    copy["name"] = call.body["name"];
                    copy["description"] = call.body.value("description", "");
                    copy["is_custom"] = true;
                    copy["user_id"] = call.userId;
                    copy["original_id"] = t["id"];
                    copy["creation_count"] = 0;
                    copy["created_at"] = copy["updated_at"] = localTimeText();
                    s["own"].push_back(copy);
                    return Reply::ok(answered(copy));
                }
            }
            return Reply::fail(kRefusedCode, kNotFound);
        });
    }));

    backend.route("POST", "/api/v1/article-templates/generate", refusable("article-templates/generate", [b](const Call& call) {
        return b->withState([&](Json& state) {
            Json& s = templateState(state);
            // A body that is no object counts as empty content and is refused here, so the value()
            // call further down works on an object.
            const std::string content = isText(call.body, "content") ? call.body["content"].get<std::string>() : std::string();
            if (trimmedText(content).empty())
                return Reply::fail(kRefusedCode, "内容不能为空");
            Json& user = state["users"][call.userId];
            // A balance of exactly the cost is enough. The check comes before extraction, so a
            // refused request takes no ids and stores nothing.
            if (user.value("power", 0.0) < kGenerateCost)
                return Reply::fail(kRefusedCode, kNoPoints);
            // The content is not blank, so at least one section comes back and sections[0] below
            // exists.
            Json sections = extractedSections(content, s);
            const std::string domain = wireText(call.body.value("domain_id", Json()));
            const std::string name = "AI 提取：" + headOf(sections[0]["title"].get<std::string>(), 8);
            Json tpl = templateRecord(takeId(s), name,
                                      "从示例文本提取的结构", "✨", domain, "0", "0", call.userId, std::move(sections));
            tpl["created_at"] = tpl["updated_at"] = localTimeText();
            // domain_id keeps what was sent, but the domain object found by templateRecord is
            // dropped.
            tpl["domain"] = nullptr;
            s["own"].push_back(tpl);
            // Charged in the same withState call as the check and after the template is stored: a
            // balance of 25 becomes 15.
            user["power"] = user.value("power", 0.0) - kGenerateCost;
            return Reply::ok(answered(tpl));
        });
    }));
}

} // namespace ltt::backend
