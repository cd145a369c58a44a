#include "local-backend/virtual_human_routes.h"

namespace ltt::backend {

namespace {

constexpr const char* kPersonasKey = "virtual_humans";
constexpr const char* kDomainsKey = "creation_domains";
constexpr const char* kSeededAt = "2025-03-01T09:00:00+08:00";

std::string ownerOf(const Json& persona)
{
    const auto it = persona.find("owner_id");
    return it != persona.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void seedIfNew(Json& state)
{
    if (!state.contains(kPersonasKey))
        state[kPersonasKey] = VirtualHumanRoutes::seededVirtualHumans();
    if (!state.contains(kDomainsKey))
        state[kDomainsKey] = VirtualHumanRoutes::seededCreationDomains();
}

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

Json emptySections()
{
    return {{"basic_info", Json::object()}, {"appearance", Json::object()}, {"family_background", Json::object()},
            {"education", Json::object()}, {"career", Json::object()}, {"personality", Json::object()},
            {"social_circle", Json::object()}, {"lifestyle", Json::object()}, {"inner_conflict", Json::object()},
            {"key_events", Json::array()}, {"future_plans", Json::array()}, {"extra_attributes", Json::object()}};
}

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
    Json own = persona("vh-own-1", LocalBackend::kDemoUserId, "林晓", "科技", "嗨，我是林晓，带你看懂每一个新产品。",
                       "assets/images/lottie/ai_virtual_exclusive_women1.json", "女", 28, ownProperty.dump(),
                       Json::array({domains[0]}));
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

void VirtualHumanRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/ai/virtual-humans", [](const Call& call) {
        const Json list = call.backend.withState([&](Json& state) {
            seedIfNew(state);
            // Built-in personas first, then the caller's own, each in stored order.
            Json out = Json::array();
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
                if (!it->contains("id") || (*it)["id"] != id)
                    continue;
                const std::string owner = ownerOf(*it);
                if (owner == "0")
                    return kNotDeletable;
                if (owner != call.userId)
                    return kNotFound;
                list.erase(it);
                return {};
            }
            return kNotFound;
        });
        return refusal.empty() ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, refusal);
    });
}

} // namespace ltt::backend
