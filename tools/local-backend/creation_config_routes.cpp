/*
 * Serves the option fields and fee rules of one card from a single entry in the shared state. The
 * entry is filled with built-in defaults on the first accepted request, unless a replacement was
 * put there before. Both the setter and the route go through withState on the same key, so a
 * replacement takes effect whether it comes before or after that first request.
 */
#include "local-backend/creation_config_routes.h"

namespace ltt::backend {

namespace {

constexpr const char* kConfigStateKey = "creation_card_config";

// Builds a field with every key present and neutral values: empty texts, null limits. Callers then
// overwrite just what their type needs, so all fields keep the same set of keys.
Json configField(const std::string& id, const std::string& title, const std::string& key, const std::string& type)
{
    return {{"id", id}, {"card_id", CreationConfigRoutes::kCardId}, {"title", title}, {"key", key}, {"type", type},
            {"options", ""}, {"multi_options", ""}, {"multi_options_category_title", ""}, {"default_value", ""},
            {"recommend_value", ""}, {"min", nullptr}, {"max", nullptr}, {"divisions", nullptr}, {"is_pro_option", false}};
}

Json feeRule(int id, const std::string& model, const std::string& mode, int unitChars)
{
    return {{"id", id}, {"card_id", CreationConfigRoutes::kCardId}, {"model", model}, {"mode", mode}, {"unit_chars", unitChars}};
}

} // namespace

Json CreationConfigRoutes::seededConfig()
{
    Json model = configField("cfg-1", "模型", "model", "dropdown");
    // Lists arrive as JSON text inside the object, as the service stores them.
    model["options"] = Json::array({"DeepSeek-V3", "DeepSeek-R1"}).dump();
    model["default_value"] = "DeepSeek-V3";

    // The range of 4500 cut into 9 divisions gives steps of 500, and the default 1500 lies on one
    // of them. Limits are numbers, but the default is text, as in every other field.
    Json length = configField("cfg-2", "字数", "content_length", "slider");
    length["min"] = 500;
    length["max"] = 5000;
    length["divisions"] = 9;
    length["default_value"] = "1500";

    Json platform = configField("cfg-3", "发布平台", "platform", "dropdown");
    platform["options"] = Json::array({"今日头条", "知乎", "小红书", "微信公众号"}).dump();

    Json tone = configField("cfg-4", "文风", "tone", "tag");
    tone["options"] = Json::array({"严谨", "幽默", "故事化"}).dump();
    tone["default_value"] = "严谨";

    // A multi_tag field groups its choices by category, so it fills "multi_options" with an object
    // of lists, again as JSON text, and leaves "options" empty.
    Json form = configField("cfg-5", "文章形式", "article_form", "multi_tag");
    form["multi_options"] = Json({{"长文", Json::array({"深度解析", "盘点"})}, {"短文", Json::array({"快讯", "观点"})}}).dump();
    form["multi_options_category_title"] = "篇幅";

    Json outline = configField("cfg-6", "附带小标题", "with_headings", "switch");
    outline["default_value"] = "true";

    // One rule for each pair of model and mode. The model names must match the choices of the
    // model field above, so change both together.
    Json rules = Json::array({feeRule(1, "DeepSeek-V3", "normal", 1000), feeRule(2, "DeepSeek-V3", "pro", 500),
                              feeRule(3, "DeepSeek-R1", "normal", 800), feeRule(4, "DeepSeek-R1", "pro", 400)});
    return {{"config", Json::array({model, length, platform, tone, form, outline})}, {"fee_rate_rules", std::move(rules)}};
}

// Stores the data unchecked and replaces what was there. Even a null is answered as it is, because
// the route tests for the key and not for its value.
void CreationConfigRoutes::setConfig(LocalBackend& backend, Json data)
{
    backend.withState([&](Json& state) { state[kConfigStateKey] = std::move(data); });
}

void CreationConfigRoutes::install(LocalBackend& backend)
{
    backend.route("GET", kPath, [](const Call& call) {
        if (call.param("card_id") != kCardId)
            return Reply::fail(kRefusedCode, kUnknownCard);
        return call.backend.withState([](Json& state) {
            // Defaults are written into the state only while the key is missing, so an earlier
            // setConfig is not overwritten.
            if (!state.contains(kConfigStateKey))
                state[kConfigStateKey] = seededConfig();
            return Reply::ok(state[kConfigStateKey]);
        });
    });
}

} // namespace ltt::backend
