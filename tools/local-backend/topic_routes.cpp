/*
 * Answers the topic stream, either from a script queued beforehand or with a generated demo
 * answer. The script functions queue their entries under one state key, and the route takes a
 * waiting entry before it looks at the body or the user's balance. Without one it checks the body,
 * charges the user and sends demoAnswer cut into small pieces between a started and a finished
 * event. Held answers share one "released" flag in the state.
 */
#include "local-backend/topic_routes.h"

#include "local-backend/text_helpers.h"

#include <algorithm>

namespace ltt::backend {

namespace {

constexpr const char* kTopicsStateKey = "topics";

// Anything but a string, a number included, reads as empty, so the ids the route requires have to
// be sent as strings.
std::string topicBodyText(const Json& body, const char* key)
{
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

// The blank line ends an event. dump() escapes line breaks inside texts, so the payload stays on
// its one "data:" line.
std::string topicDataBlock(const Json& event)
{
    return "data: " + event.dump() + "\n\n";
}

} // namespace

// Depends on the body alone, so equal bodies give equal answers. The reasoning stands in a details
// block, followed by the topics as "title:::description" joined with "|||".
std::string TopicRoutes::demoAnswer(const Json& body)
{
    const std::string person = topicBodyText(body, "virtual_human_name");
    std::string field = topicBodyText(body, "domain_name");
    // Joins the names that are present from broad to narrow; the separator is left out while
    // `field` is empty, so a missing domain name leaves no leading dot.
    for (const char* deeper : {"sub_domain_name", "track_name"})
        if (const std::string name = topicBodyText(body, deeper); !name.empty())
            field += (field.empty() ? "" : "·") + name;
    if (field.empty())
        field = "通用";
    const std::string platform = topicBodyText(body, "platform_id");
    const std::string extra = topicBodyText(body, "additional_requirements");

    std::string reasoning = "先看创作者" + (person.empty() ? std::string("的定位") : "「" + person + "」的定位") + "，再结合「" + field
                            + "」领域近期的关注点";
    if (!platform.empty())
        reasoning += "和" + platform + "平台的读者习惯";
    if (!extra.empty())
        reasoning += "，并照顾到额外要求：" + extra;
    reasoning += "。挑选十个切入点各不相同的话题。";

    // Needs a row for each of the kTopicCount topics: raising the count without adding rows leaves
    // null pointers for the loop below to append.
    static const char* const kAngles[kTopicCount][2] = {
        {"新手入门指南", "从零开始讲清楚最常见的问题"},
        {"十个常见误区", "逐条拆解并给出正确做法"},
        {"年度趋势盘点", "回顾变化，展望下一年的方向"},
        {"真实案例复盘", "用一个完整案例讲透关键决策"},
        {"省钱又省心的方法", "实用清单，读完就能上手"},
        {"专家问答十问", "把读者最关心的问题一次答完"},
        {"对比评测", "同类选择的优缺点一目了然"},
        {"背后的原理", "用通俗的话讲明白为什么"},
        {"一周实践计划", "每天一个小目标，循序渐进"},
        {"未来五年展望", "机会在哪里，风险又在哪里"},
    };
    std::string topics;
    for (int i = 0; i < kTopicCount; ++i) {
        if (i > 0)
            topics += "|||";
        topics += field + kAngles[i][0] + ":::" + kAngles[i][1];
    }
    return "<details><summary>Thinking...</summary>\n" + reasoning + "\n</details>\n\n" + topics;
}

void TopicRoutes::scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs)
{
    queueScriptedStream(backend, kTopicsStateKey, std::move(chunks), chunkDelayMs);
}

void TopicRoutes::scriptHeldAnswer(LocalBackend& backend, std::vector<std::string> before, std::vector<std::string> after)
{
    // Taken before the lists are joined: two chunks before and three after give five chunks with
    // the hold at 2.
    const std::size_t holdAt = before.size();
    before.insert(before.end(), after.begin(), after.end());
    // Cleared before queueing, because the flag stays true after an earlier release and would let
    // this answer run through without a stop.
    backend.withState([](Json& state) { state[kTopicsStateKey]["released"] = false; });
    queueScriptedStream(backend, kTopicsStateKey, std::move(before), 5, Json {{"holdAt", holdAt}});
}

void TopicRoutes::releaseHeldAnswer(LocalBackend& backend)
{
    // The flag belongs to no particular answer, so it releases whichever one is held, and one
    // scripted earlier but not yet requested would need it again only after a new
    // scriptHeldAnswer.
    backend.withState([](Json& state) { state[kTopicsStateKey]["released"] = true; });
}

void TopicRoutes::scriptDroppedAnswer(LocalBackend& backend, std::vector<std::string> chunks)
{
    queueScriptedStream(backend, kTopicsStateKey, std::move(chunks), 5, Json {{"drop", true}});
}

void TopicRoutes::scriptNextStatus(LocalBackend& backend, int status)
{
    // The chunks stay empty because the route answers an entry with a status before it builds a
    // stream.
    queueScriptedStream(backend, kTopicsStateKey, {}, 0, Json {{"status", status}});
}

void TopicRoutes::install(LocalBackend& backend)
{
    backend.route("POST", kStreamPath, [](const Call& call) {
        // A scripted answer skips the body check and the charge below.
        if (const std::optional<Json> script = takeScript(call.backend, kTopicsStateKey)) {
            if (script->contains("status"))
                return Reply::text((*script)["status"].get<int>(), "local back end: scripted failure");
            Reply reply = scriptedStreamReply(*script);
            reply.dropAfterChunks = script->value("drop", false);
            if (script->contains("holdAt")) {
                reply.holdAt = (*script)["holdAt"].get<std::size_t>();
                // Holds the back end and not the call, since the check can run after the handler
                // has returned. It reads the flag afresh each time, so a later releaseHeldAnswer
                // is seen.
                reply.releaseWhen = [&backend = call.backend] {
                    return backend.withState([](Json& state) { return state[kTopicsStateKey].value("released", false); });
                };
            }
            return reply;
        }
        if (!call.body.is_object() || topicBodyText(call.body, "virtual_human_id").empty()
            || topicBodyText(call.body, "domain_id").empty())
            return Reply::text(400, "请求格式错误");

        // Check and deduction share one withState call, and a balance equal to kCost passes and
        // becomes 0. A refused body never gets here, so it costs nothing.
        const bool charged = call.backend.withState([&](Json& state) {
            Json& user = state["users"][call.userId];
            const double power = user.value("power", 0.0);
            if (power < kCost)
                return false;
            user["power"] = power - kCost;
            return true;
        });
        // Sent as plain text in the stream, without the "data:" form of the other events.
        if (!charged)
            return Reply::stream({"Err: 积分不足，请充值后再试\n\n"}, 5);

        const long long now = epochSeconds();
        const std::string taskId = "topic-task-" + std::to_string(now);
        std::vector<std::string> chunks;
        chunks.push_back(topicDataBlock({{"event", "workflow_started"}, {"task_id", taskId}, {"workflow_run_id", taskId},
                                         {"data", {{"id", taskId}, {"workflow_id", "local-topics"}, {"created_at", now}}}}));
        // Pieces are cut by character because dump() throws on broken UTF-8. A separator such as
        // "|||" can fall across two pieces, so the topics can be split reliably only once the
        // texts are joined.
        for (const std::string& piece : utf8Pieces(demoAnswer(call.body), 12))
            chunks.push_back(topicDataBlock({{"event", "text_chunk"}, {"task_id", taskId}, {"data", {{"text", piece}}}}));
        chunks.push_back(topicDataBlock({{"event", "workflow_finished"}, {"task_id", taskId},
                                         {"data", {{"id", taskId}, {"status", "succeeded"}, {"created_at", now},
                                                   {"finished_at", now}}}}));
        return Reply::stream(std::move(chunks), 25);
    });
}

} // namespace ltt::backend
