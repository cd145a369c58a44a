/*
 * Serves a market of writing assistants ("cards") out of the back end's JSON state: a catalogue,
 * streamed generations and the records they leave. A generation replays a queued script or builds
 * a demo answer, and a MarketRun hands it out block by block, then stores its record and charges
 * the user. History, like and delete work on those records, while the stop routes only set a flag
 * that the run reads between blocks. The shared data sits under state["market"], reached through
 * marketState inside withState; that mutex is not recursive, so helpers that lock for themselves
 * must be called outside it.
 */
#include "local-backend/market_routes.h"

#include "local-backend/ai_writing_routes.h"
#include "local-backend/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ltt::backend {

namespace {

// A choice shows its "option_key" and stands for its "option_value".
Json marketOption(const std::string& configId, const std::string& value, const std::string& label)
{
    // The id joins field and value, so "cfg-tone" with "casual" gives "cfg-tone-casual".
    // `configId` has to equal the id of the field that lists the option, as "cfg-tone" does in
    // demoCategories.
    return Json {{"id", configId + "-" + value}, {"config_id", configId}, {"option_key", label}, {"option_value", value}};
}

// Describes one input of a card's form. `min` and `max` are passed on as given, and nothing here
// checks a request against them. `max_lens` is 6 for a "rich_text" field and 1 for other types.
Json marketField(const std::string& id, const std::string& name, const std::string& key, const std::string& type,
                 bool required, const std::string& description, long long min, long long max,
                 Json options = Json::array())
{
    return Json {{"id", id},          {"config_name", name},         {"config_key", key},
                 {"config_value", ""}, {"required", required},        {"config_type", type},
                 {"description", description}, {"min", min},          {"max", max},
                 {"max_lens", type == "rich_text" ? 6 : 1},           {"ai_options", std::move(options)}};
}

// The short form of a category that a card carries with it. Its description is made from the name
// and so differs from the one the category itself has in demoCategories.
Json marketCategorySummary(const std::string& id, const std::string& name)
{
    return Json {{"id", id}, {"name", name}, {"icon", ""}, {"description", name + "类智能体"}};
}

// Builds a card with the pricing fields marketCost reads: "fixed" leaves `unit_chars` null and
// charges `payPower` once, another mode charges `payPower` for each started 500 characters. A null
// `renderMode` gets the same processing hint as "workflow", matching marketDemoEvents, which
// streams both alike.
Json marketCard(const std::string& id, const std::string& categoryId, const std::string& categoryName,
                const std::string& title, const std::string& description, const Json& renderMode,
                const std::string& payMode, double payPower, Json configs)
{
    return Json {{"id", id},
                 {"icon", ""},
                 {"remote_icon", nullptr},
                 {"title", title},
                 {"description", description},
                 {"generate_count", 0},
                 {"estimate_power", payPower},
                 {"category_id", categoryId},
                 {"greeting", "你好，我是" + title + "，告诉我你想写什么吧~"},
                 {"processing_hint_text", renderMode.is_null() || renderMode == "workflow" ? Json("正在整理思路...") : Json()},
                 {"fast_options", nullptr},
                 {"render_mode", renderMode},
                 {"pay_mode", payMode},
                 {"pay_power", payPower},
                 {"unit_chars", payMode == "fixed" ? Json() : Json(500)},
                 {"like_count", 0},
                 {"is_vip_exclusive", false},
                 {"support_stop", true},
                 {"created_at", "2024-05-01T10:00:00Z"},
                 {"updated_at", "2024-05-01T10:00:00Z"},
                 {"deleted_at", nullptr},
                 {"ai_configs", std::move(configs)},
                 {"category", marketCategorySummary(categoryId, categoryName)}};
}

// Returns the market's part of the state and fills in what is missing, so a new state and a loaded
// snapshot both work. Call it under the state lock and don't keep the reference after the lock is
// released.
Json& marketState(Json& state)
{
    Json& market = state["market"];
    if (!market.is_object())
        market = Json::object();
    // The demo catalogue is used only when the key is absent, so categories already in the state,
    // even edited ones, stay as they are.
    if (!market.contains("categories"))
        market["categories"] = MarketRoutes::demoCategories();
    if (!market["records"].is_array())
        market["records"] = Json::array();
    return market;
}

// The demo card of the id, or null.
Json marketFindCard(Json& state, const std::string& cardId)
{
    // The first match is returned as a copy, so the caller may go on using the card after the
    // state lock is released.
    for (const Json& category : marketState(state)["categories"])
        for (const Json& card : category["ai_cards"])
            if (card.value("id", "") == cardId)
                return card;
    return nullptr;
}

// Records keep their id as text, but order and paging need the number: as text "999" would come
// after "1001". An id that can't be read or is out of range counts as 0, which puts it last in the
// newest-first history.
long long marketRecordId(const Json& record)
{
    try {
        return std::stoll(record.value("id", "0"));
    } catch (const std::exception&) {
        return 0;
    }
}

// The demo answer of a request: a reasoning block, then the text.
std::string marketDemoAnswer(const Json& card, const std::string& rawText)
{
    const std::string topic = rawText.empty() ? std::string("一个新话题") : rawText;
    return "<details><summary>Thinking...</summary>\n先理清「" + topic + "」的要点，再组织成文。\n</details>\n\n## " +
           card.value("title", "") + "：" + topic + "\n\n这是本地后端为「" + topic +
           "」生成的示例内容。\n\n- 第一点：开门见山\n- 第二点：细节支撑\n- 第三点：总结升华";
}

// The events of a demo run of the card's render mode.
std::vector<Json> marketDemoEvents(const std::string& mode, const std::string& taskId, const std::string& answer)
{
    // One timestamp serves the whole run: the events are built before the first block is sent, so
    // `created_at` and `finished_at` are equal.
    const long long now = epochSeconds();
    std::vector<Json> events;
    const std::vector<std::string> pieces = utf8Pieces(answer, 12);
    // A completion carries its text in "message" events alone; the closing "message_end" doesn't
    // repeat it.
    if (mode == "completion") {
        for (const std::string& piece : pieces)
            events.push_back({{"event", "message"}, {"message_id", taskId}, {"created_at", now}, {"task_id", taskId},
                              {"id", taskId}, {"answer", piece}});
        events.push_back({{"event", "message_end"}, {"message_id", taskId}, {"created_at", now}, {"task_id", taskId},
                          {"id", taskId}, {"metadata", {{"usage", Json::object()}}}});
        return events;
    }
    // Only "longtext" goes without the opening event. An empty mode, which is what a card with a
    // null render mode gets, runs as a workflow.
    if (mode != "longtext")
        events.push_back({{"event", "workflow_started"}, {"task_id", taskId}, {"workflow_run_id", taskId},
                          {"data", {{"id", taskId}, {"workflow_id", "market"}, {"created_at", now}}}});
    for (const std::string& piece : pieces)
        events.push_back(
            {{"event", "text_chunk"}, {"task_id", taskId}, {"workflow_run_id", taskId}, {"data", {{"text", piece}}}});
    // The closing event repeats the whole answer under `outputs`. streamedText ignores this kind
    // of event, so the text isn't counted twice.
    events.push_back({{"event", "workflow_finished"}, {"task_id", taskId}, {"workflow_run_id", taskId},
                      {"data",
                       {{"id", taskId}, {"workflow_id", "market"}, {"status", "succeeded"},
                        {"outputs", {{"text", answer}}}, {"created_at", now}, {"finished_at", now}}}});
    return events;
}

// The generated text one streamed event carries: a completion's "answer", a workflow's text chunk.
std::string streamedText(const Json& event)
{
    // Events that open or close a run give an empty string and so add nothing to the character
    // count of a stopped run.
    const std::string kind = event.value("event", std::string());
    if (kind == "message")
        return event.value("answer", std::string());
    if (kind == "text_chunk" && event.contains("data") && event["data"].is_object())
        return event["data"].value("text", std::string());
    return {};
}

// The points one generation of the card costs for `characters` characters.
double marketCost(const Json& card, std::size_t characters)
{
    const double power = card.value("pay_power", 0.0);
    // Must come before `unit_chars` is read: that field is null on a fixed card, and value()
    // throws for a null member instead of using the default.
    if (card.value("pay_mode", "") == "fixed")
        return power;
    // Each started unit is charged in full: 1200 characters at 500 a unit and 1.0 points make
    // ceil(2.4) = 3 points, and no characters cost nothing. The lower bound of 1 keeps a zero unit
    // from dividing by zero.
    const double unit = std::max(1.0, double(card.value("unit_chars", 500)));
    return std::ceil(double(characters) / unit) * power;
}

// The run of one generation as the server streams it, block by block.
struct MarketRun {
    // Used until the stream ends, so the back end must outlive the reply that holds this run.
    LocalBackend* backend = nullptr;
    std::string userId;
    std::string taskId;
    std::vector<std::string> blocks; // the scripted chunks, or the demo's "data:" blocks
    // Runs parallel to `blocks`: event i is the content of block i. Empty for a scripted run,
    // which is also how nextBlock tells the two kinds apart.
    std::vector<Json> events;        // the demo's events
    // Null when a script came without a record; such a run stores nothing and charges nothing.
    Json record;                     // stored once the blocks have been sent
    Json card;                       // prices what was generated
    double cost = 0;
    // The index of the next block and, equally, the number of blocks handed out so far.
    std::size_t next = 0;
    bool done = false;

    bool stopped() const
    {
        // The flag is read anew for each block, and the lock is free in between, which lets a stop
        // request set it while the stream runs. A run without a task id can't be stopped and skips
        // the lock.
        return !taskId.empty() && backend->withState([&](Json& state) {
            const Json& runs = marketState(state)["runs"];
            return runs.is_object() && runs.contains(taskId) && runs[taskId].value("stopped", false);
        });
    }

    // Keeps the record where the history and the task-record endpoint find it.
    void finish(const std::string& status)
    {
        if (record.is_null())
            return;
        // A record is built as if the run would finish, so only a different outcome needs
        // rewriting. `raw_response` is then cut to the events really sent: with three blocks of a
        // workflow out, it holds "workflow_started" and two text chunks, and only the chunks add
        // characters.
        if (status != record.value("status", "")) {
            Json sent = Json::array();
            std::size_t characters = 0;
            for (std::size_t i = 0; i < std::min(next, events.size()); ++i) {
                sent.push_back(events[i]);
                characters += utf8Length(streamedText(events[i]));
            }
            record["status"] = status;
            record["raw_response"] = sent.dump();
            // A stopped run is counted and charged for what it streamed before the stop, not
            // for the answer it would have given.
            if (status == "stopped" && !card.is_null()) {
                // `cost` is replaced as well as the record's field, because the deduction below
                // uses `cost`. A fixed card still costs its full price when stopped.
                cost = marketCost(card, characters);
                record["valid_generate_chars"] = characters;
                record["final_deduction_power"] = cost;
            }
        }
        // The record must be final by now, since what is stored here is what later requests read.
        // putRecord takes the state lock itself, so it can't move into the withState block below.
        MarketRoutes::putRecord(*backend, record);
        AIWritingRoutes::putTaskRecord(*backend, taskId, record);
        backend->withState([&](Json& state) {
            marketState(state)["runs"].erase(taskId);
            Json& user = state["users"][userId];
            // The balance stops at zero: 2 points less a cost of 3 leaves 0, not -1.
            user["power"] = std::max(0.0, user.value("power", 0.0) - cost);
        });
    }

    // Answers one block a call, then closes the run once and answers none from then on. A demo run
    // gets one more block at the end, the record as stored; a scripted run doesn't, so its chunks
    // have to bring their own ending.
    std::optional<std::string> nextBlock()
    {
        if (done)
            return std::nullopt;
        // The flag matters only while blocks remain. A stop that arrives after the last block
        // leaves the run with its own status and full price.
        const bool stop = next < blocks.size() && stopped();
        if (next < blocks.size() && !stop)
            return blocks[next++];
        // Set before the closing work, so a further call can't store the record or charge the user
        // a second time.
        done = true;
        if (record.is_null())
            return std::nullopt;
        finish(stop ? "stopped" : record.value("status", "succeeded"));
        if (events.empty())
            return std::nullopt;
        // The service ends its last block without a blank line.
        return "CallRecord: " + record.dump();
    }
};

// The lambda shares ownership of the run, which keeps it alive as long as the reply and makes
// copies of the reply advance the same position. The fixed chunk list stays empty because
// `nextChunk` supplies the body.
Reply marketRunReply(std::shared_ptr<MarketRun> run, int delayMs)
{
    Reply reply = Reply::stream({}, delayMs);
    reply.nextChunk = [run] { return run->nextBlock(); };
    return reply;
}

// The body is null when it is missing or malformed, and value() throws on anything but an object,
// hence the check. A missing key goes to wireText as null.
std::string marketBodyText(const Call& call, const char* key)
{
    return call.body.is_object() ? wireText(call.body.value(key, Json())) : std::string();
}

} // namespace

// The catalogue a fresh state starts with: one card for each render mode and one with none. A
// card's category id and name are given twice, in marketCard and in the category that lists it,
// and have to agree.
Json MarketRoutes::demoCategories()
{
    const Json tone = Json::array({marketOption("cfg-tone", "casual", "轻松活泼"), marketOption("cfg-tone", "formal", "正式严谨"),
                                   marketOption("cfg-tone", "warm", "温暖治愈")});
    Json completion = marketCard(
        kCompletionCardId, "market-cat-writing", "写作", "小红书文案", "一句话主题，生成带话题标签的种草文案", "completion",
        "fixed", 2.0,
        Json::array({marketField("cfg-topic", "主题", "topic", "input", true, "说说你想种草的东西", 2, 200),
                     marketField("cfg-tone", "语气", "tone", "single_select", false, "文案的语气", 0, 0, tone),
                     marketField("cfg-length", "字数", "length", "slider", false, "大约多少字", 100, 1000),
                     marketField("cfg-channel", "渠道", "channel", "hidden", false, "", 0, 0)}));
    completion["icon"] = "assets/icons/market/card_note.svg";
    Json longText = marketCard(
        kLongTextCardId, "market-cat-writing", "写作", "长文写作", "给出标题和提纲，写成一篇完整的长文", "longtext", "chars", 1.0,
        Json::array({marketField("cfg-title", "标题", "title", "input", true, "文章的标题", 2, 100),
                     marketField("cfg-outline", "提纲", "outline", "rich_text", false, "每行一个要点", 0, 2000),
                     marketField("cfg-sections", "段落数", "sections", "number", false, "分成几段", 1, 10)}));
    longText["icon"] = "assets/icons/market/card_long_text.svg";
    // The null render mode takes the path that the generation route and marketDemoEvents keep for
    // cards without one.
    Json custom = marketCard(kCustomCardId, "market-cat-writing", "写作", "自定义撰写", "想写什么，就写什么", nullptr, "fixed",
                             1.0,
                             Json::array({marketField("cfg-custom", "要求", "prompt", "input", true, "说说你的灵感", 1, 500)}));
    custom["icon"] = "assets/icons/market/card_custom.svg";
    Json workflow = marketCard(
        kWorkflowCardId, "market-cat-office", "效率", "周报助手", "列出本周做的事，整理成一份周报", "workflow", "fixed", 3.0,
        Json::array({marketField("cfg-done", "本周工作", "done", "input", true, "本周做了哪些事", 4, 500)}));
    workflow["icon"] = "assets/icons/market/card_weekly.svg";
    return Json::array({{{"id", "market-cat-writing"},
                         {"name", "写作"},
                         {"icon", "assets/icons/market/category_writing.svg"},
                         {"remote_icon", nullptr},
                         {"description", "各类文案与长文"},
                         {"ai_cards", Json::array({completion, longText, custom})}},
                        {{"id", "market-cat-office"},
                         {"name", "效率"},
                         {"icon", "assets/icons/market/category_office.svg"},
                         {"remote_icon", nullptr},
                         {"description", "办公与整理"},
                         {"ai_cards", Json::array({workflow})}}});
}

// A record with no likes, characters or cost yet, owned by the demo user; the generation route
// overwrites the owner and the counts. `raw_response` holds the events as JSON text, not as a
// nested array.
Json MarketRoutes::callRecord(const std::string& id, const std::string& cardId, const std::string& theme,
                              const Json& events, const std::string& status)
{
    return Json {{"id", id},
                 {"user_id", LocalBackend::kDemoUserId},
                 {"card_id", cardId},
                 {"status", status},
                 {"theme", theme},
                 {"like", 0},
                 {"valid_generate_chars", 0},
                 {"final_deduction_power", 0.0},
                 {"raw_request", "{}"},
                 {"raw_response", events.dump()},
                 {"created_at", utcIsoNow()}};
}

// Appends without looking for an equal id, and takes the state lock, so it must not be called from
// inside withState.
void MarketRoutes::putRecord(LocalBackend& backend, Json record)
{
    backend.withState([&](Json& state) { marketState(state)["records"].push_back(std::move(record)); });
}

// Queues chunks for the generation route, which takes them under the same "market" key. `taskId`
// counts only together with `record`: without one it is dropped, and the run can't be stopped and
// leaves no trace. The record is stored with the user it names, so history lists it for that user
// alone.
void MarketRoutes::scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs,
                                    const std::string& taskId, std::optional<Json> record)
{
    Json extra = Json::object();
    if (record)
        extra = {{"taskId", taskId}, {"record", *record}};
    queueScriptedStream(backend, "market", std::move(chunks), chunkDelayMs, std::move(extra));
}

// The last score set for the record id, or 0 when none was set. It reads the "likes" map, not the
// record, so it also answers for an id with no stored record.
int MarketRoutes::likeOf(LocalBackend& backend, const std::string& recordId)
{
    return backend.withState([&](Json& state) {
        const Json& likes = marketState(state)["likes"];
        return likes.is_object() && likes.contains(recordId) ? likes[recordId].get<int>() : 0;
    });
}

void MarketRoutes::install(LocalBackend& backend)
{
    backend.route("POST", kLikePath, [](const Call& call) {
        const std::string id = marketBodyText(call, "id");
        const Json like = call.body.is_object() ? call.body.value("like", Json()) : Json();
        // The type is tested first because get<int>() throws on text or null. 0, 1 and 2 pass; 3,
        // -1, 1.0 and "1" are refused.
        if (id.empty() || !like.is_number_integer() || like.get<int>() < 0 || like.get<int>() > 2)
            return Reply::fail(kRefusedCode, "参数错误");
        call.backend.withState([&](Json& state) {
            marketState(state)["likes"][id] = like.get<int>();
            // The record's own copy is what history returns, so it has to follow the map; it
            // changes only when the record belongs to the caller.
            for (Json& record : marketState(state)["records"])
                if (record.value("id", "") == id && record.value("user_id", "") == call.userId)
                    record["like"] = like.get<int>();
        });
        return Reply::ok(nullptr);
    });

    backend.route("GET", kCategoriesPath, [](const Call& call) {
        // The lambda returns by value, so the catalogue is copied under the lock and the reply is
        // built from the copy.
        return Reply::ok(call.backend.withState([](Json& state) { return marketState(state)["categories"]; }));
    });

    backend.route("POST", kHistoryPath, [](const Call& call) {
        const std::string cardId = marketBodyText(call, "card_id");
        const long long beforeId = call.body.is_object() ? call.body.value("before_id", 0LL) : 0;
        // Defaults to 10 and is kept within 1 to 100, so a limit of 0 or below still gives one
        // record.
        const long long limit = std::clamp(call.body.is_object() ? call.body.value("limit", 10LL) : 10LL, 1LL, 100LL);
        std::vector<Json> records = call.backend.withState([&](Json& state) {
            std::vector<Json> mine;
            // `before_id` is the paging cursor, and zero or less means the newest page. With
            // records 1001 to 1015, a cursor of 1006 and a limit of 3 give 1005, 1004 and 1003.
            for (const Json& record : marketState(state)["records"])
                if (record.value("user_id", "") == call.userId && record.value("card_id", "") == cardId &&
                    (beforeId <= 0 || marketRecordId(record) < beforeId))
                    mine.push_back(record);
            return mine;
        });
        // Sorting has to come before the cut, or the page would hold the oldest matches. It works
        // on copies, outside the lock.
        std::sort(records.begin(), records.end(),
                  [](const Json& a, const Json& b) { return marketRecordId(a) > marketRecordId(b); });
        if (records.size() > std::size_t(limit))
            records.resize(std::size_t(limit));
        return Reply::ok(Json(records));
    });

    backend.route("POST", kDeletePath, [](const Call& call) {
        const std::string id = marketBodyText(call, "id");
        const bool removed = call.backend.withState([&](Json& state) {
            // Both id and owner must match, so another user's record gets the same refusal as an
            // unknown id.
            Json& records = marketState(state)["records"];
            const auto before = records.size();
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [&](const Json& r) { return r.value("id", "") == id && r.value("user_id", "") == call.userId; }),
                          records.end());
            return records.size() != before;
        });
        return removed ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, "记录不存在");
    });

    backend.route("POST", kGenerationPath, [](const Call& call) {
        auto run = std::make_shared<MarketRun>();
        run->backend = &call.backend;
        run->userId = call.userId;
        // A queued script wins before the body is looked at, so it also answers a request with a
        // malformed body or an unknown card.
        if (const std::optional<Json> script = takeScript(call.backend, "market")) {
            run->blocks = (*script)["chunks"].get<std::vector<std::string>>();
            if (script->contains("record")) {
                run->taskId = script->value("taskId", "");
                run->record = (*script)["record"];
            }
            return marketRunReply(run, script->value("delay", 5));
        }
        if (!call.body.is_object())
            return Reply::text(400, "请求格式错误");
        const std::string cardId = marketBodyText(call, "card_id");
        const Json card = call.backend.withState([&](Json& state) { return marketFindCard(state, cardId); });
        // An unknown card is reported inside a stream, as an "Err: " block, whereas a malformed
        // body gets a plain HTTP 400.
        if (card.is_null())
            return Reply::stream({"Err: 智能体不存在\n\n"});

        const std::string rawText = marketBodyText(call, "raw_text");
        const std::string answer = marketDemoAnswer(card, rawText);
        const std::string mode = card.value("render_mode", Json()).is_string() ? card["render_mode"].get<std::string>() : "";
        // Number and run entry are made under one lock, so two requests can't draw the same
        // number, and a stop finds the run before its first block is sent. The first run gives
        // task "market-task-1001" and record "1001"; the counter lives in the state and goes on
        // from there.
        const auto [taskId, recordId] = call.backend.withState([&](Json& state) {
            Json& serial = marketState(state)["serial"];
            serial = serial.is_number() ? serial.get<long long>() + 1 : 1001;
            // Copied out before "runs" is touched: adding a key to an ordered_json object can move
            // its members and leave `serial` dangling.
            const std::string n = std::to_string(serial.get<long long>());
            marketState(state)["runs"]["market-task-" + n] = {{"stopped", false}, {"user_id", call.userId}};
            return std::pair("market-task-" + n, n);
        });
        run->taskId = taskId;
        run->events = marketDemoEvents(mode, taskId, answer);
        // One block for each event, in the same order; finish relies on this to tell from `next`
        // which events were sent.
        for (const Json& event : run->events)
            run->blocks.push_back("data: " + event.dump() + "\n\n");
        // Counts the whole answer, the reasoning block included, as if the run will complete;
        // finish lowers the figures if it is stopped.
        const std::size_t characters = utf8Length(answer);
        run->cost = marketCost(card, characters);
        run->card = card;
        run->record = MarketRoutes::callRecord(recordId, cardId, rawText, Json(run->events));
        // callRecord names the demo user, while history, like and delete match on the caller.
        run->record["user_id"] = call.userId;
        run->record["valid_generate_chars"] = characters;
        run->record["final_deduction_power"] = run->cost;
        run->record["raw_request"] = call.body.dump();
        return marketRunReply(run, kDemoBlockDelayMs);
    });

    // Only marks the run; the next call of nextBlock sees the mark, stores the record and removes
    // the entry, after which a further stop is refused. Both stop paths share this handler, so
    // either one stops a run of any render mode.
    const auto stop = [](const Call& call) {
        const std::string taskId = marketBodyText(call, "task_id");
        const bool running = call.backend.withState([&](Json& state) {
            Json& runs = marketState(state)["runs"];
            // contains() goes first because runs[taskId] would create an entry for an unknown
            // task.
            if (!runs.contains(taskId) || runs[taskId].value("user_id", "") != call.userId)
                return false;
            runs[taskId]["stopped"] = true;
            return true;
        });
        return running ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, "任务不存在或已结束");
    };
    backend.route("POST", kStopCompletionPath, stop);
    backend.route("POST", kStopWorkflowPath, stop);
}

} // namespace ltt::backend
