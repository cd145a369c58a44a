/*
 * Answers the actions that add something to a creation already stored in the state: generated JSON
 * texts, attachments and a score. Every POST handler first turns the body into plain text values,
 * then does its look-up and change inside one withState call, so a refusal leaves the stored
 * creation's content as it was. The four text-storing routes share one handler factory and differ
 * in the keys, cost and generator passed to it. The detection page stands apart: it is a fixed
 * HTML text that reads no state.
 */
#include "local-backend/creation_action_routes.h"

#include "local-backend/media_routes.h"
#include "local-backend/text_helpers.h"

#include <algorithm>

namespace ltt::backend {

namespace {

// An integer is accepted as well as a string, so an id sent as 1001 or "1001" gives the same text
// "1001". Any other type, a missing key or a body that is no object gives an empty string, which
// callers treat as absent.
std::string bodyText(const Json& body, const char* key)
{
    // The presence check must come before the look-up below, since operator[] on a const Json may
    // not be used with a missing key.
    if (!body.is_object() || !body.contains(key))
        return {};
    const Json& value = body[key];
    return value.is_string() ? value.get<std::string>() : value.is_number_integer() ? value.dump() : std::string();
}

// The user's stored creation of `id`, or null.
Json* storedCreation(Json& state, const std::string& userId, const std::string& id)
{
    // The non-const look-up creates missing levels as null, so an unknown user ends up with a null
    // entry here and is caught by the array check. The returned pointer points into the state, so
    // use it inside the same withState call only, and not after the list has changed.
    Json& list = state["creation"]["users"][userId];
    if (!list.is_array() || id.empty())
        return nullptr;
    for (Json& creation : list)
        if (creation.value("id", std::string()) == id)
            return &creation;
    return nullptr;
}

// Adds one to a counter kept in the creation. A missing, null or non-integer counter counts as 0,
// so the first raise stores 1.
void raise(Json& creation, const char* key)
{
    const Json& count = creation[key];
    creation[key] = (count.is_number_integer() ? count.get<long long>() : 0) + 1;
}

// A route that stores `answer` (a JSON text) under `textKey` and raises `countKey`.
LocalBackend::Handler storingRoute(const char* textKey, const char* countKey, double cost,
                                   std::function<Json(const Call&, const Json& creation)> answer)
{
    // Captures by value because the handler outlives this call. The two keys are captured as bare
    // pointers, so pass string literals or other text that lives as long as the routes.
    return [=](const Call& call) {
        const std::string id = bodyText(call.body, "id");
        return call.backend.withState([&](Json& state) {
            Json& user = state["users"][call.userId];
            Json* creation = storedCreation(state, call.userId, id);
            if (!creation)
                return Reply::fail(CreationActionRoutes::kRefusedCode, "创作不存在");
            // The balance is checked before anything is generated or stored. With a cost of 5, a
            // balance of 5 passes and ends at 0, while 4.9 is refused. A cost of 0 skips both this
            // check and the deduction.
            if (cost > 0 && user.value("power", 0.0) < cost)
                return Reply::fail(CreationActionRoutes::kRefusedCode, "积分不足");
            // Dumped once, so the text stored in the creation and the text answered are identical.
            // It is a string holding JSON, not a nested object, so a reader has to parse it a
            // second time.
            const std::string text = answer(call, *creation).dump();
            (*creation)[textKey] = text;
            raise(*creation, countKey);
            if (cost > 0)
                user["power"] = std::max(0.0, user.value("power", 0.0) - cost);
            return Reply::ok(text);
        });
    };
}

// The %DELAY% mark in the script is filled in by the detection route. The page never reads the
// editor's text: the shown score comes from the query alone. It is set through textContent, so
// markup in the query shows as plain characters.
const char* const kDetectionPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>AI 内容检测</title>
<style>body{font-family:sans-serif;margin:32px} .ql-editor{min-height:240px;border:1px solid #ccc;padding:12px}
.mt-1{margin-top:12px;padding:8px 24px} .mr-1{margin-top:16px;font-size:28px;font-weight:bold}</style></head>
<body><h2>AI 内容检测（本地）</h2>
<div class="ql-editor" contenteditable="true"></div>
<button class="mt-1" type="button">扫描</button>
<div id="result"></div>
<script>
  const params = new URLSearchParams(location.search);
  const silent = params.get('mode') === 'silent';
  const score = params.get('score') || '73';
  document.querySelector('.mt-1').addEventListener('click', () => {
    if (silent) return;
    setTimeout(() => {
      const result = document.getElementById('result');
      result.innerHTML = '<span class="mr-1"></span>';
      result.firstChild.textContent = score + '%';
    }, %DELAY%);
  });
</script></body></html>)HTML";

} // namespace

// The key holding the data differs by chart type and must be kept exactly: "datasets" for line and
// bar, "sections" for pie, a bare "dataPoints" for scatter and "dataSets" with a capital S for
// radar. The pie values add up to 100 (35 + 45 + 20), and the radar has five values for its five
// categories.
Json CreationActionRoutes::demoCharts(const std::string& topic)
{
    const Json months = Json::array({"一月", "二月", "三月", "四月"});
    // Line and bar share these four points. Their x is a month name, while the scatter chart below
    // uses numbers for x.
    Json points = Json::array();
    const int values[] = {12, 19, 15, 23};
    for (int i = 0; i < 4; ++i)
        points.push_back({{"x", months[i]}, {"y", values[i]}});
    return Json::array({
        {{"chart_type", "line"}, {"title", topic + " 热度走势"},
         {"datasets", Json::array({{{"label", "热度"}, {"color", "#2196F3"}, {"dataPoints", points}}})}},
        {{"chart_type", "bar"}, {"title", topic + " 月度讨论量"},
         {"datasets", Json::array({{{"label", "讨论"}, {"color", "#4CAF50"}, {"dataPoints", points}}})}},
        {{"chart_type", "pie"}, {"title", "读者构成"},
         {"sections", Json::array({{{"label", "学生"}, {"value", 35}, {"color", "#FF9800"}},
                                   {{"label", "上班族"}, {"value", 45}, {"color", "#9C27B0"}},
                                   {{"label", "其他"}, {"value", 20}, {"color", "#607D8B"}}})}},
        {{"chart_type", "scatter"}, {"title", "篇幅与阅读量"},
         {"dataPoints", Json::array({{{"x", 800}, {"y", 3.2}}, {{"x", 1500}, {"y", 5.1}}, {{"x", 2200}, {"y", 4.4}}})}},
        {{"chart_type", "radar"}, {"title", "文章综合评分"},
         {"categories", Json::array({"原创性", "可读性", "结构", "深度", "时效"})},
         {"dataSets", Json::array({{{"label", "本文"}, {"values", Json::array({8, 7, 9, 6, 8})}, {"color", "#673AB7"}}})}},
    });
}

void CreationActionRoutes::install(LocalBackend& backend)
{
    // Both chart routes use this one generator, so they answer the same charts for a creation and
    // differ only in the text key and counter they write.
    auto charts = [](const Call&, const Json& creation) { return demoCharts(creation.value("original_theme", std::string("创作"))); };
    backend.route("POST", kChartsPath, storingRoute("charts", "charts_create_count", kChartCost, charts));
    backend.route("POST", kScoreChartsPath, storingRoute("score_charts", "score_charts_create_count", kChartCost, charts));
    backend.route("POST", kPixabayPath, storingRoute("pixabay_images", "pixabay_search_count", 0, [](const Call& call, const Json&) {
        return MediaRoutes::pixabayImages(call.backend.baseUrl(), 6);
    }));
    backend.route("POST", kPixabayVideoPath, storingRoute("pixabay_videos", "pixabay_search_video_count", 0, [](const Call& call, const Json&) {
        return MediaRoutes::pixabayVideos(call.backend.baseUrl(), 3);
    }));

    backend.route("POST", kAddAttachmentPath, [](const Call& call) {
        const std::string id = bodyText(call.body, "rag_creation_id");
        const std::string type = bodyText(call.body, "resource_type");
        const std::string url = bodyText(call.body, "resource_url");
        // Only pictures can be attached; any other resource type is refused before the state is
        // touched.
        if (type != "image" || url.empty())
            return Reply::fail(kRefusedCode, "参数错误");
        return call.backend.withState([&](Json& state) {
            // The state keeps its keys in order: a key added after a look-up would move what was
            // looked up, so the counter comes first.
            Json& next = state["creation"]["next_attachment_id"];
            next = next.is_number() ? next.get<long long>() + 1 : 501;
            // Copied out because the look-up below may add a key beside the counter and so move
            // what `next` refers to. The number is used up even if the creation turns out to be
            // unknown: after a first refused request took 501, the next attachment gets 502.
            const long long attachmentId = next.get<long long>();
            Json* creation = storedCreation(state, call.userId, id);
            if (!creation)
                return Reply::fail(kRefusedCode, "创作不存在");
            // A creation whose attachments are missing or null gets an empty list on its first
            // attachment.
            Json& list = (*creation)["attachments"];
            if (!list.is_array())
                list = Json::array();
            list.push_back({{"id", std::to_string(attachmentId)}, {"user_id", call.userId}, {"rag_creation_id", id},
                            {"media_type", type}, {"media_url", url}, {"created_at", utcIsoNow()}});
            return Reply::ok(list.back());
        });
    });

    backend.route("POST", kDeleteAttachmentPath, [](const Call& call) {
        const std::string id = bodyText(call.body, "rag_creation_id");
        const std::string attachment = bodyText(call.body, "id");
        return call.backend.withState([&](Json& state) {
            Json* creation = storedCreation(state, call.userId, id);
            if (!creation || !(*creation)["attachments"].is_array())
                return Reply::fail(kRefusedCode, "创作不存在");
            Json& list = (*creation)["attachments"];
            // The size before and after tells whether an attachment matched. If none did, the list
            // is unchanged and the request is refused.
            const auto before = list.size();
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& a) { return a.value("id", std::string()) == attachment; }),
                       list.end());
            return list.size() == before ? Reply::fail(kRefusedCode, "附件不存在") : Reply::ok(nullptr);
        });
    });

    backend.route("POST", kAIScorePath, [](const Call& call) {
        const std::string id = bodyText(call.body, "id");
        // The score comes as decimal text ("73"), never as a number.
        const bool textScore = call.body.is_object() && call.body.contains("score") && call.body["score"].is_string();
        const std::string score = textScore ? call.body["score"].get<std::string>() : std::string();
        // The tests run left to right and the order matters: the length limit and the digit check
        // make sure std::stoi gets one to three digits, so it can neither throw nor overflow.
        // "100" and "073" pass, the latter stored as 73; "101", "-1" and "7.5" are refused.
        if (score.empty() || score.size() > 3 || !std::all_of(score.begin(), score.end(), [](unsigned char c) { return std::isdigit(c); })
            || std::stoi(score) > 100)
            return Reply::fail(kRefusedCode, "评分无效");
        return call.backend.withState([&](Json& state) {
            Json* creation = storedCreation(state, call.userId, id);
            if (!creation)
                return Reply::fail(kRefusedCode, "创作不存在");
            (*creation)["ai_score"] = std::stoi(score);
            return Reply::ok(nullptr);
        });
    });

    backend.route("GET", kDetectionPath, [](const Call&) {
        std::string page = kDetectionPage;
        const std::string marker = "%DELAY%";
        // Works on a fresh copy for each request and replaces the first mark only. The mark has to
        // stay in the page text, because replace throws when find has no position to give.
        page.replace(page.find(marker), marker.size(), std::to_string(kDetectionDelayMs));
        return Reply::text(200, page, "text/html; charset=utf-8");
    }, Access::Open);
}

} // namespace ltt::backend
