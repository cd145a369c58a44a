/*
 * Plays an AI image service inside the back end. The generate route checks a request, records a
 * numbered task under "aiImages" in the state document and hands a computed PNG to a picture sink;
 * the poll route then replays the task's prepared answers, one per call, and takes the points at
 * the first success. A task's answers are fixed when it is created, so a script has to be queued
 * before the generate call it is meant for. Sinks are callables and can't sit in JSON, so a
 * process-wide map holds them and the state carries just their number.
 */
#include "local-backend/ai_image_routes.h"

#include "local-backend/text_helpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace ltt::backend {

namespace {

// Guards pictureSinks(); hold it for every access to that map. As a function-local static it is
// built on first use, whatever the order of static initialisation.
std::mutex& pictureSinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Sinks by a number the back end's state names: a back end made later at the same address
// never reaches the storage of one that is gone.
std::map<long long, AIImageRoutes::PictureSink>& pictureSinks()
{
    static std::map<long long, AIImageRoutes::PictureSink> sinks;
    return sinks;
}

long long nextPictureSinkId()
{
    // Pre-increment makes the first id 1, which leaves 0 free to mean "no sink" when the generate
    // route reads the state.
    static std::atomic<long long> serial {0};
    return ++serial;
}

std::string aiImageTimestamp()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::to_string(seconds);
}

bool isEngineWireValue(const std::string& value)
{
    return value == "ImageEngine.stepsCipher" || value == "ImageEngine.volcEngine";
}

// The size a preset id asks for; 512 × 512 for one the stand-in does not know.
std::pair<int, int> presetSize(const std::string& id)
{
    // The volc sizes keep the long side at 512 and cut the other to a whole number: 3:2 gives 512
    // * 2 / 3 = 341.33, so 341.
    static const std::map<std::string, std::pair<int, int>> sizes {
        {"square_256", {256, 256}},  {"square_512", {512, 512}},   {"square_768", {768, 768}},
        {"square_1024", {1024, 1024}}, {"wide_1280", {1280, 800}}, {"tall_1280", {800, 1280}},
        {"volc_1_1", {512, 512}},    {"volc_4_3", {512, 384}},     {"volc_3_4", {384, 512}},
        {"volc_3_2", {512, 341}},    {"volc_2_3", {341, 512}},     {"volc_16_9", {512, 288}},
        {"volc_9_16", {288, 512}}};
    const auto it = sizes.find(id);
    return it == sizes.end() ? std::pair {512, 512} : it->second;
}

// The answers of a task without a script: the first poll says processing, the second success. The
// image_url is the storage key the sink was given, not a web address.
Json demoPollAnswers(const std::string& key)
{
    return Json::array({Json {{"status_list", Json::array({{{"status", "processing"}, {"image_url", nullptr},
                                                             {"error_msg", nullptr}}})}},
                        Json {{"status_list", Json::array({{{"status", "success"}, {"image_url", key},
                                                             {"error_msg", nullptr}}})}}});
}

bool answersSuccess(const Json& answer)
{
    // One branch is a temporary, so the whole expression is a copy, and binding it to the const
    // reference keeps it alive until the function returns.
    const Json& list = answer.is_object() && answer.contains("status_list") ? answer["status_list"] : Json();
    if (!list.is_array())
        return false;
    return std::any_of(list.begin(), list.end(), [](const Json& entry) {
        return entry.is_object() && entry.contains("status") && entry["status"] == "success";
    });
}

// Bitwise CRC-32 as PNG wants it, lowest bit first. The term 0u - (crc & 1u) is all ones when the
// low bit is set and zero otherwise, so the polynomial is mixed in without a branch.
std::uint32_t pngCrc(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

void putPngChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers type and data. The empty IEND
    // chunk thus has length 0 and the CRC of its four letters, AE 42 60 82.
    putBigEndian(out, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, pngCrc(typed));
}

} // namespace

std::string AIImageRoutes::demoPicture(int width, int height)
{
    std::string raw;
    // Each row is one filter byte plus three bytes per pixel: 512 x 512 takes 512 * 1537 = 786944
    // bytes.
    raw.reserve(std::size_t(height) * (1 + std::size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            // Red runs from 0 to 255 across and green from 120 to 220 down; max(1, ...) avoids
            // dividing by zero when a side is one pixel.
            raw.push_back(char(255 * x / std::max(1, width - 1)));
            raw.push_back(char(120 + 100 * y / std::max(1, height - 1)));
            raw.push_back(char(230));
        }
    }
    // zlib with stored (uncompressed) blocks: enough for a stand-in, and no library needed.
    std::string zlib = {char(0x78), char(0x01)};
    // A stored block holds at most 65535 bytes, so 786944 bytes need 13 blocks, the last with 524.
    // The at == 0 test still writes one final block when there are no pixels.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        zlib.push_back(char(last ? 1 : 0));
        // The length goes low byte first, followed by its complement: 524 is 0C 02, then F3 FD.
        zlib.push_back(char(length & 0xFF));
        zlib.push_back(char(length >> 8));
        zlib.push_back(char(~length & 0xFF));
        zlib.push_back(char((~length >> 8) & 0xFF));
        zlib.append(raw, at, length);
        if (last)
            break;
    }
    // Adler-32 over the unpacked bytes, not the blocks; unlike the block lengths it is stored high
    // byte first.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(zlib, (b << 16) | a);

    std::string header;
    putBigEndian(header, std::uint32_t(width));
    putBigEndian(header, std::uint32_t(height));
    // Built from single chars because a string literal would end at the first zero byte.
    header += std::string {char(8), char(2), char(0), char(0), char(0)}; // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    putPngChunk(png, "IHDR", header);
    putPngChunk(png, "IDAT", zlib);
    putPngChunk(png, "IEND", std::string());
    return png;
}

// Both the success answer and the sink call build the key here, so the address a client polls
// matches the stored picture. For user "u1" the first task gives ai-images/u1/local-image-1.png.
std::string AIImageRoutes::pictureKey(const std::string& userId, const std::string& taskId)
{
    return "ai-images/" + userId + "/" + taskId + ".png";
}

double AIImageRoutes::pointsOf(const std::string& engineWireValue)
{
    return engineWireValue == "ImageEngine.volcEngine" ? 2.0 : 1.0;
}

// The whole vector becomes one queue entry and serves one task. An empty vector is also a script:
// its task polls an empty status_list and is never charged.
void AIImageRoutes::scriptNextTask(LocalBackend& backend, std::vector<Json> pollAnswers)
{
    backend.withState([&](Json& state) { state["aiImages"]["scripts"].push_back(Json(std::move(pollAnswers))); });
}

void AIImageRoutes::publishPicturesTo(LocalBackend& backend, PictureSink sink)
{
    const long long id = nextPictureSinkId();
    {
        // The sink is stored before the state names its id, so a generate call that reads the id
        // also finds the sink.
        std::lock_guard lock(pictureSinkMutex());
        pictureSinks()[id] = std::move(sink);
    }
    backend.withState([&](Json& state) { state["aiImages"]["sink"] = id; });
}

void AIImageRoutes::install(LocalBackend& backend)
{
    backend.route("POST", kGeneratePath, [](const Call& call) {
        const Json& body = call.body;
        // Each key is tested for presence and type before it is read, since reading a missing key
        // of a const Json is not allowed. Any resolution string passes, as presetSize has a
        // fallback.
        if (!body.is_object() || !body.contains("prompt") || !body["prompt"].is_string() ||
            !body.contains("image_generation_resolution") || !body["image_generation_resolution"].is_string() ||
            !body.contains("image_generation_engine") || !body["image_generation_engine"].is_string() ||
            !isEngineWireValue(body["image_generation_engine"].get<std::string>()) ||
            !body.contains("image_generation_use_sr") || !body["image_generation_use_sr"].is_boolean())
            return Reply::fail(kRefusedCode, kBadRequest);
        const std::string prompt = body["prompt"].get<std::string>();
        if (prompt.find_first_not_of(" \t\r\n") == std::string::npos)
            return Reply::fail(kRefusedCode, "提示词不能为空");

        auto [width, height] = presetSize(body["image_generation_resolution"].get<std::string>());
        // The bindings are copies, so doubling leaves the preset table alone: square_512 becomes
        // 1024 x 1024.
        if (body["image_generation_use_sr"].get<bool>()) {
            width *= 2;
            height *= 2;
        }
        const std::string now = aiImageTimestamp();
        const Json created = call.backend.withState([&](Json& state) {
            Json& images = state["aiImages"];
            // A number, not a reference: the keys added below move the object's entries.
            const long long serial =
                images.contains("serial") && images["serial"].is_number() ? images["serial"].get<long long>() + 1 : 1;
            images["serial"] = serial;
            const std::string id = "local-image-" + std::to_string(serial);
            Json answers = demoPollAnswers(pictureKey(call.userId, id));
            Json& scripts = images["scripts"];
            // Scripts are used up first in, first out; once the queue is empty, tasks get the demo
            // answers again.
            if (scripts.is_array() && !scripts.empty()) {
                answers = scripts.front();
                scripts.erase(scripts.begin());
            }
            const Json record {{"id", id},
                               {"user_id", call.userId},
                               {"rag_creation_id", nullptr},
                               {"image_id", "image-" + std::to_string(serial)},
                               {"prompt", prompt},
                               {"status", "processing"},
                               {"task_id", "job-" + id},
                               {"image_url", nullptr},
                               {"error_message", nullptr},
                               {"width", width},
                               {"height", height},
                               {"retry_count", 0},
                               {"last_retry_time", nullptr},
                               {"created_at", now},
                               {"updated_at", now}};
            // The bookkeeping sits beside the record, so the reply shows the record alone. Polling
            // changes just "polled" and "charged"; the record's own status stays "processing".
            images["tasks"][id] = Json {{"record", record},
                                        {"answers", answers},
                                        {"polled", 0},
                                        {"charged", false},
                                        {"points", pointsOf(body["image_generation_engine"].get<std::string>())}};
            return record;
        });

        const long long sinkId = call.backend.withState([](Json& state) { return state["aiImages"].value("sink", 0LL); });
        // The sink is copied under the lock and run after its release, so one that calls
        // publishPicturesTo doesn't deadlock on the mutex.
        AIImageRoutes::PictureSink sink;
        {
            std::lock_guard lock(pictureSinkMutex());
            const auto it = pictureSinks().find(sinkId);
            if (it != pictureSinks().end())
                sink = it->second;
        }
        if (sink)
            sink(pictureKey(call.userId, created["id"].get<std::string>()), demoPicture(width, height));
        return Reply::ok(created);
    });

    backend.route("POST", kPollPath, [](const Call& call) {
        // A missing or non-string id becomes "", which matches no task, since ids start with
        // "local-image-".
        const std::string id = call.body.is_object() && call.body.contains("id") && call.body["id"].is_string()
                                   ? call.body["id"].get<std::string>()
                                   : std::string();
        const Json answer = call.backend.withState([&](Json& state) -> Json {
            Json& tasks = state["aiImages"]["tasks"];
            // Another user's task gets the same refusal as an unknown one. Null carries it out of
            // the lambda.
            if (!tasks.is_object() || !tasks.contains(id) || tasks[id]["record"].value("user_id", "") != call.userId)
                return nullptr;
            Json& task = tasks[id];
            const Json& answers = task["answers"];
            if (!answers.is_array() || answers.empty())
                return Json {{"status_list", Json::array()}};
            const long long polled = task.value("polled", 0LL);
            // Past the end the last answer repeats: with two answers, polls 1, 2 and 3 read
            // indexes 0, 1 and 1.
            const Json next = answers[std::size_t(std::min<long long>(polled, (long long)answers.size() - 1))];
            task["polled"] = polled + 1;
            // The flag keeps repeated success polls from charging again. The balance stops at
            // zero: 1.5 points less a cost of 2 leaves 0.
            if (answersSuccess(next) && !task.value("charged", false)) {
                task["charged"] = true;
                Json& user = state["users"][call.userId];
                user["power"] = std::max(0.0, user.value("power", 0.0) - task.value("points", 1.0));
            }
            return next;
        });
        return answer.is_null() ? Reply::fail(kRefusedCode, kUnknownTask) : Reply::ok(answer);
    });
}

} // namespace ltt::backend
