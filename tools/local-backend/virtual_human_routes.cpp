/*
 * Serves personas and their creation domains from the back end's shared JSON state. Handlers read
 * and change it inside withState, and those that touch personas or domains call seedIfNew first,
 * so the demo data exists on first use. Handmade personas go through checkedSimpleBody and
 * applySimpleBody, both on creation and on update. Generated ones are built from a description and
 * cost points, which chargeGeneration takes in the same withState call that stores the persona.
 * Ownership is kept in owner_id, where "0" marks the built-in personas that appear in each
 * caller's list.
 */
#include "local-backend/virtual_human_routes.h"

#include "local-backend/text_helpers.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace ltt::backend {

namespace {

constexpr const char* kPersonasKey = "virtual_humans";
constexpr const char* kDomainsKey = "creation_domains";
// Written by setAnswerDelayMs and read by each generation request; a missing key means no delay.
constexpr const char* kDelayKey = "virtual_human_answer_delay_ms";
constexpr const char* kPersonaSerialKey = "virtual_human_serial";
constexpr const char* kSeededAt = "2025-03-01T09:00:00+08:00";

// An owner that is missing or no text gives an empty string, which is not "0", so such a persona
// does not pass as built-in.
std::string ownerOf(const Json& persona)
{
    const auto it = persona.find("owner_id");
    return it != persona.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void seedIfNew(Json& state)
{
    // Tests for the key and not for content: a list emptied by deletes or by setVirtualHumans
    // stays empty. Each key is seeded on its own.
    if (!state.contains(kPersonasKey))
        state[kPersonasKey] = VirtualHumanRoutes::seededVirtualHumans();
    if (!state.contains(kDomainsKey))
        state[kDomainsKey] = VirtualHumanRoutes::seededCreationDomains();
}

// Tracks carry their ids as text while domains and sub-domains carry numbers, so the parent's
// number 11 is written as the text "11" here.
Json track(const std::string& id, const std::string& subDomainId, const std::string& name, const std::string& example)
{
    return {{"id", id}, {"sub_domain_id", subDomainId}, {"name", name}, {"description", name + "方向的内容"},
            {"example", example}, {"created_at", kSeededAt}, {"updated_at", kSeededAt}};
}

Json subDomain(int id, int domainId, const std::string& name, Json tracks)
{
    return {{"id", id}, {"domain_id", domainId}, {"name", name}, {"description", name + "相关创作"},
            {"created_at", kSeededAt}, {"updated_at", kSeededAt}, {"tracks", std::move(tracks)}};
}

Json domain(int id, const std::string& name, const std::string& description, Json subDomains)
{
    return {{"id", id}, {"name", name}, {"description", description}, {"created_at", kSeededAt},
            {"updated_at", kSeededAt}, {"sub_domains", std::move(subDomains)}};
}

// Events and plans are empty arrays and the other ten sections empty objects, so a reader finds
// each section with its usual type even without content.
Json emptySections()
{
    return {{"basic_info", Json::object()}, {"appearance", Json::object()}, {"family_background", Json::object()},
            {"education", Json::object()}, {"career", Json::object()}, {"personality", Json::object()},
            {"social_circle", Json::object()}, {"lifestyle", Json::object()}, {"inner_conflict", Json::object()},
            {"key_events", Json::array()}, {"future_plans", Json::array()}, {"extra_attributes", Json::object()}};
}

// hint fills both hint_text and dialogue. memory starts as null, and personality gets a fixed text
// that callers overwrite when they have one of their own.
Json persona(const std::string& id, const std::string& owner, const std::string& name, const std::string& title,
             const std::string& hint, const std::string& animation, const std::string& sex, int age, Json property,
             Json domains)
{
    return {{"id", id}, {"owner_id", owner}, {"width", 0}, {"height", 0}, {"name", name}, {"title", title},
            {"hint_text", hint}, {"animation", animation}, {"dialogue", hint}, {"personality", "亲切、条理清晰"},
            {"sex", sex}, {"age", age}, {"property", std::move(property)}, {"memory", nullptr},
            {"domains", std::move(domains)}};
}

} // namespace

// Parent ids are written out by hand and have to match the nesting: track 111 names sub-domain 11,
// which names domain 1. The order matters as well, since seededVirtualHumans picks domains by
// position.
Json VirtualHumanRoutes::seededCreationDomains()
{
    return Json::array({
        domain(1, "科技", "科技产品、互联网与人工智能",
               Json::array({subDomain(11, 1, "人工智能", Json::array({track("111", "11", "大模型应用", "用大模型写周报"),
                                                                      track("112", "11", "AI 绘画", "三步画出海报")})),
                            subDomain(12, 1, "数码评测", Json::array({track("121", "12", "手机评测", "旗舰手机横评")}))})),
        domain(2, "财经", "理财、商业与宏观经济",
               Json::array({subDomain(21, 2, "个人理财", Json::array({track("211", "21", "基金定投", "定投三年的复盘")}))})),
        domain(3, "生活", "美食、旅行与家居",
               Json::array({subDomain(31, 3, "旅行", Json::array({track("311", "31", "城市漫游", "周末两天逛完杭州")}))})),
    });
}

Json VirtualHumanRoutes::seededVirtualHumans()
{
    // Each persona embeds a copy of its domain, so a later change to the stored domains does not
    // reach it.
    const Json domains = seededCreationDomains();
    Json ownProperty = {
        {"basic_info", {{"name", "林晓"}, {"full_name", "林晓"}, {"age", 28}, {"birthday", "1997-01-01"}, {"gender", "女"},
                        {"nationality", "中国"}, {"ethnicity", "汉族"}, {"birthplace", "杭州"}, {"current_residence", "上海"},
                        {"tags", Json::array({"科技博主", "产品经理"})}}},
        {"appearance", {{"height_cm", 165}, {"body_type", "匀称"}, {"hair_style", "齐肩短发"}, {"dress_style", "简约通勤"},
                        {"facial_features", "笑起来有酒窝"}}},
        {"family_background", {{"father_name", "林国强"}, {"father_age", 56}, {"father_career", "工程师"},
                               {"mother_name", "陈慧"}, {"mother_age", 54}, {"mother_career", "中学教师"},
                               {"siblings", Json::array({"弟弟 林远"})}, {"family_ethos", "踏实做事，真诚待人"}}},
        {"education", {{"schools", Json::array({"浙江大学"})}, {"degrees", Json::array({"计算机硕士"})}, {"major", "人机交互"},
                       {"achievements", Json::array({"校创业大赛一等奖"})}, {"exchange_experience", Json::array({"新加坡交换一学期"})}}},
        {"career", {{"early_jobs", Json::array({"互联网公司实习生"})}, {"current_job", "AI 产品经理"}, {"industry", "互联网"},
                    {"key_projects", Json::array({"智能写作助手", "语音笔记"})}}},
        {"personality", {{"traits", Json::array({"好奇", "乐观"})}, {"core_values", Json::array({"真诚"})},
                         {"strengths", Json::array({"讲解清楚"})}, {"weaknesses", Json::array({"完美主义"})}}},
        {"social_circle", {{"friends", Json::array({"大学室友"})}, {"mentors", Json::array({"前公司总监"})},
                           {"networking", Json::array({"产品经理社群"})}, {"social_media", Json::array({"公众号", "小红书"})}}},
        {"lifestyle", {{"hobbies", Json::array({"徒步", "摄影"})}, {"diet_preferences", Json::array({"清淡"})},
                       {"exercise_routine", "每周跑步三次"}, {"financial_habits", "每月定投"}, {"living_condition", "合租公寓"}}},
        {"inner_conflict", {{"work_life_balance", "常在深夜加班"}, {"anxiety_triggers", Json::array({"上线前夜"})},
                            {"ethical_dilemmas", Json::array({"数据隐私与体验"})}}},
        {"key_events", Json::array({{{"title", "第一次产品上线"}, {"description", "主导的写作助手上线"}, {"impact", "坚定了做 AI 产品的方向"}, {"year", 2022}}})},
        {"future_plans", Json::array({"出版一本书", "做自己的工作室"})},
        {"extra_attributes", {{"口头禅", "先跑起来再说"}, {"幸运数字", Json::array({"7"})}}},
    };
    // The property is stored as JSON text here, as an object for vh-sys-1 and vh-sys-2 and as null
    // for vh-sys-3, so readers of the list meet all three forms.
    Json own = persona("vh-own-1", LocalBackend::kDemoUserId, "林晓", "科技", "嗨，我是林晓，带你看懂每一个新产品。",
                       "assets/images/lottie/ai_virtual_exclusive_women1.json", "女", 28, ownProperty.dump(),
                       Json::array({domains[0]}));
    // Among the seeded personas only this one has a memory. Its user_id and virtual_human_id
    // repeat the owner and id given above and must change with them.
    own["memory"] = {{"id", "mem-1"}, {"user_id", LocalBackend::kDemoUserId}, {"virtual_human_id", "vh-own-1"},
                     {"dataset_id", "dataset-own-1"}, {"created_at", kSeededAt}, {"updated_at", kSeededAt}};
    return Json::array({
        persona("vh-sys-1", "0", "科技小新", "科技", "最新的科技资讯，我来讲给你听。", "assets/images/lottie/ai_virtual_technology.json",
                "男", 26, emptySections(), Json::array({domains[0]})),
        persona("vh-sys-2", "0", "财经老周", "财经", "理财不难，跟我一步一步来。", "assets/images/lottie/ai_virtual_finance.json",
                "男", 45, emptySections(), Json::array({domains[1]})),
        persona("vh-sys-3", "0", "旅行家阿夏", "生活", "", "", "女", 31, nullptr, Json::array({domains[2]})),
        own,
    });
}

void VirtualHumanRoutes::setVirtualHumans(LocalBackend& backend, Json personas)
{
    backend.withState([&](Json& state) {
        seedIfNew(state);
        state[kPersonasKey] = std::move(personas);
        return 0;
    });
}

Json VirtualHumanRoutes::virtualHumans(LocalBackend& backend)
{
    return backend.withState([](Json& state) {
        seedIfNew(state);
        return state[kPersonasKey];
    });
}

namespace {

bool hasPersonaText(const Json& body, const char* key)
{
    return body.is_object() && body.contains(key) && body[key].is_string();
}

// Missing, wrongly typed and empty texts all come back as an empty string; use hasPersonaText
// where the difference matters.
std::string personaText(const Json& body, const char* key)
{
    return hasPersonaText(body, key) ? body[key].get<std::string>() : std::string();
}

// The stored domains whose id matches one of `ids` (texts or numbers), in the order of `ids`.
Json personaDomainsNamed(const Json& state, const Json& ids)
{
    Json out = Json::array();
    if (!ids.is_array())
        return out;
    // Ids without a stored domain are skipped, and a repeated id repeats its domain: with the
    // seeded domains, 2, "1" and 9 give domains 2 and 1. state is const, so [] cannot add the
    // domains key; callers run seedIfNew first.
    for (const Json& id : ids)
        for (const Json& d : state[kDomainsKey])
            if (d.contains("id") && wireText(d["id"]) == wireText(id))
                out.push_back(d);
    return out;
}

// A missing serial counts as 0, so the first id ends in 1. The raised serial is stored at once and
// deletes do not lower it, so a number is not given out twice, even across different prefixes.
std::string nextPersonaId(Json& state, const char* prefix)
{
    const long long serial = state.value(kPersonaSerialKey, 0LL) + 1;
    state[kPersonaSerialKey] = serial;
    return std::string(prefix) + std::to_string(serial);
}

void waitBeforeGenerationAnswer(LocalBackend& backend)
{
    // Only the delay is read inside withState; the sleep comes after it has returned, so the state
    // is not held while waiting.
    const int ms = backend.withState([](Json& state) { return state.value(kDelayKey, 0); });
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Takes the price of a generation; false when the balance does not cover it.
bool chargeGeneration(Json& state, const std::string& userId)
{
    Json& user = state["users"][userId];
    // A balance equal to the cost is enough, and nothing is taken when it falls short. A user
    // entry without a power value counts as having 0.
    if (user.value("power", 0.0) < VirtualHumanRoutes::kGenerationCost)
        return false;
    user["power"] = user.value("power", 0.0) - VirtualHumanRoutes::kGenerationCost;
    return true;
}

// The age a description names ("一个25岁的…" -> 25), else 30.
long long ageNamedIn(const std::string& description)
{
    // The first such character decides. In "一个25岁的" it is at byte 8, since each Chinese character
    // takes three bytes in UTF-8, and start moves back to 6, leaving 25. Without a digit right
    // before it, as in "几岁", start stays at the mark and 30 is returned.
    const std::size_t at = description.find("岁");
    if (at == std::string::npos || at == 0)
        return 30;
    std::size_t start = at;
    // The cast is needed because isdigit must not be given negative values, and the bytes of
    // Chinese text are negative where char is signed.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(description[start - 1])))
        --start;
    return start == at ? 30 : std::stoll(description.substr(start, at - start));
}

// The fields a hand-made persona carries, checked; the refusal's message when one is missing.
std::string checkedSimpleBody(const Json& body, Json& property)
{
    // The first failing check decides the message. The caller may use property only when the
    // returned text is empty.
    if (!body.is_object())
        return "请求格式错误";
    if (!hasPersonaText(body, "avatar") || personaText(body, "avatar").empty())
        return "请选择一个人物形象";
    if (trimmedText(personaText(body, "name")).empty())
        return "请输入姓名";
    if (personaText(body, "sex").empty())
        return "请选择性别";
    if (!body.contains("age") || !body["age"].is_number_integer())
        return "年龄必须是整数";
    if (!body.contains("domain_ids") || !body["domain_ids"].is_array() || body["domain_ids"].empty())
        return "请至少选择一个创作领域";
    if (!hasPersonaText(body, "property"))
        return "property 必须是 JSON 文本";
    // property arrives as JSON inside a text and is stored parsed. With exceptions off, bad text
    // becomes a discarded value; valid JSON that is no object, such as a list, is refused as well.
    property = Json::parse(personaText(body, "property"), nullptr, false);
    if (property.is_discarded() || !property.is_object())
        return "property 不是有效的 JSON 对象";
    return {};
}

// Expects a body that passed checkedSimpleBody, since age and domain_ids are read without a test.
// Fields not named here, such as id, owner_id and memory, keep their values, while a missing
// dialogue or personality overwrites the old one with an empty text.
void applySimpleBody(Json& persona, const Json& body, Json property, const Json& state)
{
    persona["name"] = trimmedText(personaText(body, "name"));
    persona["animation"] = personaText(body, "avatar");
    persona["sex"] = personaText(body, "sex");
    persona["age"] = body["age"];
    persona["dialogue"] = personaText(body, "dialogue");
    persona["personality"] = personaText(body, "personality");
    persona["hint_text"] = personaText(body, "dialogue");
    persona["property"] = std::move(property);
    persona["domains"] = personaDomainsNamed(state, body["domain_ids"]);
    // Comes after domains is filled, because the title is the name of the first domain found: with
    // the seeded domains, ids 2 and 1 give 财经. With no match the title is empty.
    persona["title"] = persona["domains"].empty() ? "" : persona["domains"][0].value("name", "");
}

} // namespace

void VirtualHumanRoutes::setAnswerDelayMs(LocalBackend& backend, int milliseconds)
{
    backend.withState([&](Json& state) {
        // Negative values become 0. The delay holds for later generations until it is set again.
        state[kDelayKey] = std::max(0, milliseconds);
        return 0;
    });
}

Json VirtualHumanRoutes::generatedProperty(const std::string& name, long long age, const std::string& gender)
{
    // Name, age and gender shape the result and the rest is constant. Only 女 selects the female
    // values, so an empty or other gender gets the male ones. The parents' ages follow the age: 25
    // gives a father of 53 and a mother of 51.
    const bool woman = gender == "女";
    return {
        {"basic_info", {{"name", name}, {"full_name", name}, {"age", age}, {"birthday", ""}, {"gender", gender},
                        {"nationality", "中国"}, {"ethnicity", "汉族"}, {"birthplace", "成都"}, {"current_residence", "北京"},
                        {"tags", Json::array({"内容创作者"})}}},
        {"appearance", {{"height_cm", woman ? 163.5 : 176.0}, {"body_type", "匀称"}, {"hair_style", woman ? "长卷发" : "短发"},
                        {"dress_style", "休闲"}, {"facial_features", "眼神明亮"}}},
        {"family_background", {{"father_name", "张建国"}, {"father_age", age + 28}, {"father_career", "医生"},
                               {"mother_name", "王丽"}, {"mother_age", age + 26}, {"mother_career", "会计"},
                               {"siblings", Json::array({"妹妹"})}, {"family_ethos", "尊重与自由"}}},
        {"education", {{"schools", Json::array({"四川大学"})}, {"degrees", Json::array({"学士"})}, {"major", "新闻传播"},
                       {"achievements", Json::array({"优秀毕业生"})}, {"exchange_experience", Json::array()}}},
        {"career", {{"early_jobs", Json::array({"报社实习记者"})}, {"current_job", "自媒体作者"}, {"industry", "内容创作"},
                    {"key_projects", Json::array({"城市故事专栏"})}}},
        {"personality", {{"traits", Json::array({"细心", "幽默"})}, {"core_values", Json::array({"真实"})},
                         {"strengths", Json::array({"观察力强"})}, {"weaknesses", Json::array({"拖延"})}}},
        {"social_circle", {{"friends", Json::array({"摄影师朋友"})}, {"mentors", Json::array({"大学导师"})},
                           {"networking", Json::array({"作者社群"})}, {"social_media", Json::array({"微博"})}}},
        {"lifestyle", {{"hobbies", Json::array({"阅读", "骑行"})}, {"diet_preferences", Json::array({"川菜"})},
                       {"exercise_routine", "每天散步"}, {"financial_habits", "记账"}, {"living_condition", "独居公寓"}}},
        {"inner_conflict", {{"work_life_balance", "赶稿时顾不上休息"}, {"anxiety_triggers", Json::array({"截稿日"})},
                            {"ethical_dilemmas", Json::array({"流量与真实"})}}},
        {"key_events", Json::array({{{"title", "第一篇爆款文章"}, {"description", "一篇城市随笔被广泛转发"},
                                     {"impact", "决定全职写作"}, {"year", 2021}}})},
        {"future_plans", Json::array({"出版随笔集"})},
        {"extra_attributes", {{"口头禅", Json::array({"慢慢来"})}}},
    };
}

// The handlers capture nothing and reach the state through call.backend. Where a request can fail
// inside withState, the returned value tells the outcome (an empty refusal, a non-null persona or
// true for success) and the Reply is made from it afterwards.
void VirtualHumanRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/ai/virtual-humans", [](const Call& call) {
        const Json list = call.backend.withState([&](Json& state) {
            seedIfNew(state);
            // Built-in personas first, then the caller's own, each in stored order.
            Json out = Json::array();
            // Personas of other users match neither pass and are left out.
            for (const char* wanted : {"0", call.userId.c_str()})
                for (const Json& p : state[kPersonasKey])
                    if (ownerOf(p) == wanted)
                        out.push_back(p);
            return out;
        });
        return Reply::ok(list);
    });
    backend.route("GET", "/api/v1/ai/get-all-creation-domains", [](const Call& call) {
        return Reply::ok(call.backend.withState([](Json& state) {
            seedIfNew(state);
            return state[kDomainsKey];
        }));
    });
    backend.route("POST", "/api/v1/ai/delete-simple-virtual-human", [](const Call& call) {
        if (!call.body.is_object() || !call.body.contains("id"))
            return Reply::fail(kRefusedCode, "缺少虚拟人 id");
        const Json id = call.body["id"];
        const std::string refusal = call.backend.withState([&](Json& state) -> std::string {
            seedIfNew(state);
            Json& list = state[kPersonasKey];
            for (auto it = list.begin(); it != list.end(); ++it) {
                // Compared as JSON values, so the type must match: the number 1 does not find the
                // text "1". The update route compares through wireText instead.
                if (!it->contains("id") || (*it)["id"] != id)
                    continue;
                const std::string owner = ownerOf(*it);
                // Built-in personas get their own message. Another user's persona answers the same
                // as an unknown id, so the reply does not tell the two apart.
                if (owner == "0")
                    return kNotDeletable;
                if (owner != call.userId)
                    return kNotFound;
                // erase makes the iterator invalid, so the loop must be left right here.
                list.erase(it);
                return {};
            }
            return kNotFound;
        });
        return refusal.empty() ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, refusal);
    });

    backend.route("POST", "/api/v1/ai/create-simple-virtual-human", [](const Call& call) {
        Json property;
        const std::string problem = checkedSimpleBody(call.body, property);
        if (!problem.empty())
            return Reply::fail(kRefusedCode, problem);
        const Json made = call.backend.withState([&](Json& state) {
            seedIfNew(state);
            // The blank values are placeholders that applySimpleBody overwrites; what stays from
            // here is the id, the owner, the zero size and the null memory. No points are taken
            // for a handmade persona.
            Json p = persona(nextPersonaId(state, "vh-own-made-"), call.userId, "", "", "", "", "", 0, nullptr, Json::array());
            applySimpleBody(p, call.body, std::move(property), state);
            state[kPersonasKey].push_back(p);
            return p;
        });
        return Reply::ok(made);
    });
    backend.route("POST", "/api/v1/ai/update-simple-virtual-human", [](const Call& call) {
        Json property;
        const std::string problem = checkedSimpleBody(call.body, property);
        if (!problem.empty())
            return Reply::fail(kRefusedCode, problem);
        if (!call.body.contains("id"))
            return Reply::fail(kRefusedCode, "缺少虚拟人 id");
        const Json id = call.body["id"];
        const Json updated = call.backend.withState([&](Json& state) -> Json {
            seedIfNew(state);
            for (Json& p : state[kPersonasKey]) {
                if (!p.contains("id") || wireText(p["id"]) != wireText(id))
                    continue;
                // This also turns down built-in personas, whose owner is "0", with the same answer
                // as an unknown id.
                if (ownerOf(p) != call.userId)
                    return nullptr;
                applySimpleBody(p, call.body, std::move(property), state);
                return p;
            }
            return nullptr;
        });
        return updated.is_null() ? Reply::fail(kRefusedCode, kNotFound) : Reply::ok(updated);
    });
    backend.route("POST", "/api/v1/ai/generate-complete-virtual-human", [](const Call& call) {
        const std::string description = trimmedText(personaText(call.body, "description"));
        if (description.empty())
            return Reply::fail(kRefusedCode, "请输入虚拟人描述");
        // The body is known to be an object here, since a non-empty description was read from it.
        if (!call.body.contains("domain_ids") || !call.body["domain_ids"].is_array() || call.body["domain_ids"].empty())
            return Reply::fail(kRefusedCode, "请至少选择一个创作领域");
        waitBeforeGenerationAnswer(call.backend);
        const Json made = call.backend.withState([&](Json& state) -> Json {
            seedIfNew(state);
            // Charged before an id is drawn, so a request without enough points leaves the
            // personas and the serial unchanged.
            if (!chargeGeneration(state, call.userId))
                return nullptr;
            // The character may stand anywhere in the description: "一个25岁的女老师" gives 苏晴, 25 and 女,
            // while a description without it gives 陈启 and 男.
            const bool woman = description.find("女") != std::string::npos;
            const std::string name = woman ? "苏晴" : "陈启";
            const long long age = ageNamedIn(description);
            const std::string sex = woman ? "女" : "男";
            // The description serves as hint and dialogue. The title stays empty here because it
            // is taken from the matched domains, which are known only once the persona is built.
            Json p = persona(nextPersonaId(state, "vh-own-gen-"), call.userId, name, "", description,
                             personaText(call.body, "avatar"), sex, int(age), generatedProperty(name, age, sex),
                             personaDomainsNamed(state, call.body["domain_ids"]));
            p["title"] = p["domains"].empty() ? "" : p["domains"][0].value("name", "");
            p["personality"] = "温和、好奇、表达清楚";
            state[kPersonasKey].push_back(p);
            return p;
        });
        return made.is_null() ? Reply::fail(kRefusedCode, kNoPoints) : Reply::ok(made);
    });
    backend.route("POST", "/api/v1/ai/generate-virtual-human-property", [](const Call& call) {
        const std::string name = personaText(call.body, "name");
        // The name test comes first: a non-empty name proves that the body is an object, which the
        // tests after it rely on. The name is not trimmed here.
        if (name.empty() || !call.body.contains("age") || !call.body["age"].is_number_integer())
            return Reply::fail(kRefusedCode, "缺少姓名或年龄");
        // A text in this route and not an id list as in the others; it must be present but does
        // not influence the result.
        if (personaText(call.body, "creation_domains").empty())
            return Reply::fail(kRefusedCode, "请选择创作领域");
        waitBeforeGenerationAnswer(call.backend);
        // Only the balance changes: the generated sections are returned and not stored, so no
        // seeding is needed.
        const bool charged = call.backend.withState([&](Json& state) { return chargeGeneration(state, call.userId); });
        if (!charged)
            return Reply::fail(kRefusedCode, kNoPoints);
        return Reply::ok(generatedProperty(name, call.body["age"].get<long long>(), personaText(call.body, "gender")));
    });
}

} // namespace ltt::backend
