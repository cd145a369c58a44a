/*
 * Each persona has its own list of documents in the back end's JSON state, oldest first, and the
 * four routes read or change that list. A handler first asks whether the persona belongs to the
 * caller, then does its reading and writing inside one withState call. Documents are stored with
 * their paragraphs and the id of a cloud-space resource; the answered form is built from the
 * stored one each time, so the resource is looked up afresh. The part is seeded the first time it
 * is touched, whichever route or helper gets there first.
 */
#include "local-backend/memory_routes.h"

#include "local-backend/cloud_space_routes.h"
#include "local-backend/text_helpers.h"
#include "local-backend/virtual_human_routes.h"

#include <algorithm>
#include <chrono>

namespace ltt::backend {

namespace {

// The part under this key has the form {"next_id": number, "personas": {persona id: [stored
// documents]}}.
constexpr const char* kMemoryKey = "memory_documents";
constexpr const char* kSeededPersona = "vh-own-1";

// The demo user's persona starts with two documents, each made from a file of the cloud space
// (so a rename shows) and cut into paragraphs.
struct SeededDocument {
    const char* id;
    const char* fileName;
    // Seconds since the Unix epoch, the unit create-document stores too: 1740790800 is
    // 2025-03-01T01:00:00Z.
    long long createdAt;
    const char* text;
};

// Oldest first, since the list route takes the end of the list as the newest.
constexpr SeededDocument kSeededDocuments[] {
    {"doc-seed-1", "林晓的产品笔记.md", 1740790800,
     "好的产品从一个具体的人开始。\n\n每次上线前，先写下用户会说的第一句话。\n\n数据只回答发生了什么，访谈回答为什么。"},
    {"doc-seed-2", "2024 年度复盘.txt", 1740877200, "今年做完了写作助手的三个大版本。\n\n明年想把语音笔记做成独立的产品。"},
};

// The object key keeps the file's extension: the application opens a fetched file by its type.
std::string seededKey(const SeededDocument& seeded)
{
    // Built from the id and the text after the last dot, so "2024 年度复盘.txt" becomes
    // "memory/doc-seed-2.txt". A name without a dot gets a key without an extension.
    const std::string name = seeded.fileName;
    const std::size_t dot = name.rfind('.');
    return std::string("memory/") + seeded.id + (dot == std::string::npos ? std::string() : name.substr(dot));
}

// Adds the file to the cloud space before making the document, because the document has to carry
// the id that the new resource was given. The size passed on is in bytes, not characters.
Json seededDocument(Json& state, const SeededDocument& seeded)
{
    const std::string text = seeded.text;
    const Json resource = CloudSpaceRoutes::addResourceIn(state, LocalBackend::kDemoUserId, seeded.fileName,
                                                          static_cast<long long>(text.size()), seededKey(seeded), "2025-03-01T01:00:00Z");
    return MemoryRoutes::document(seeded.id, seeded.fileName, seeded.createdAt, text, resource["id"].get<std::string>());
}

// The memory part of the state, seeded on first use. The cloud space's part is made first: a
// key added to the state later would move the parts that callers hold references into.
Json& memoryOf(Json& state)
{
    CloudSpaceRoutes::spaceIn(state);
    // A part that is missing or not an object is seeded anew, which also adds the seeded files to
    // the cloud space again.
    if (!state.contains(kMemoryKey) || !state[kMemoryKey].is_object()) {
        Json seeded = Json::array();
        for (const SeededDocument& document : kSeededDocuments)
            seeded.push_back(seededDocument(state, document));
        // Created documents count from "doc-1", which cannot collide with the "doc-seed-" ids.
        state[kMemoryKey] = Json {{"next_id", 1}, {"personas", {{kSeededPersona, std::move(seeded)}}}};
    }
    return state[kMemoryKey];
}

// Finds a persona's list, making an empty one for an id not met before, so even a read leaves an
// entry behind. The reference points into the state and must not outlive the withState call it was
// obtained in.
Json& documentsOf(Json& state, const std::string& personaId)
{
    Json& list = memoryOf(state)["personas"][personaId];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// False both for an unknown persona and for one of another user, so the caller gets the same
// refusal for either. The handlers ask this before they enter withState, as it works on the back
// end and not on a state already in hand.
bool ownsPersona(LocalBackend& backend, const std::string& userId, const std::string& personaId)
{
    const Json personas = VirtualHumanRoutes::virtualHumans(backend);
    return std::any_of(personas.begin(), personas.end(), [&](const Json& p) {
        return p.value("id", std::string()) == personaId && p.value("owner_id", std::string()) == userId;
    });
}

// A stored document as the back end answers it: its resource joined in, the segments left out.
Json answered(Json& state, const std::string& userId, const Json& stored)
{
    // Works on a copy: the stored document must keep its resource id and segments for later calls.
    Json out = stored;
    const std::string resourceId = stored.value("resource_id", std::string());
    out.erase("resource_id");
    out.erase("segments");
    // A document made without a resource answers null here instead of looking up an empty id.
    out["resource"] = resourceId.empty() ? Json(nullptr) : CloudSpaceRoutes::resourceIn(state, userId, resourceId);
    return out;
}

// The bytes of a JSON list of numbers 0 to 255; false for anything else.
bool bytesOf(const Json& list, std::string& out)
{
    // On false, `out` may already hold the bytes before the bad entry, so the caller must drop it.
    // An empty list is valid and gives no bytes.
    if (!list.is_array())
        return false;
    out.reserve(list.size());
    for (const Json& n : list) {
        // The type is tested first because get would throw on a string. A fraction such as 1.0 is
        // refused as well, being no integer in JSON terms. The list [228, 189, 160] passes and
        // gives the three UTF-8 bytes of "你".
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 255)
            return false;
        out.push_back(char(n.get<int>()));
    }
    return true;
}

bool isUtf8(const std::string& text)
{
    // The JSON library's dump throws on a string that is not valid UTF-8, so serialising the text
    // serves as the check.
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

} // namespace

// Cuts at each pair of newlines and numbers the paragraphs that remain from 1. The position counts
// kept paragraphs only: "a\n\n\n\nb" gives "a" as 1 and "b" as 2, with the empty piece between
// them dropped.
Json MemoryRoutes::segmentsOf(const std::string& documentId, const std::string& text)
{
    Json segments = Json::array();
    // A stand-in reads no PDF or Word file: their bytes become one segment that says so.
    std::string normalised = isUtf8(text) ? text : "（二进制文件，共 " + std::to_string(text.size()) + " 字节）";
    // Without this, "\r\n\r\n" would hold no two adjacent newlines and a Windows text would stay
    // one paragraph.
    normalised.erase(std::remove(normalised.begin(), normalised.end(), '\r'), normalised.end());
    std::size_t from = 0;
    // `from` may equal the size, as after a text ending in two newlines; find and substr accept
    // that and the empty piece is dropped.
    while (from <= normalised.size()) {
        std::size_t gap = normalised.find("\n\n", from);
        if (gap == std::string::npos)
            gap = normalised.size();
        const std::string paragraph = trimmedText(normalised.substr(from, gap - from));
        if (!paragraph.empty()) {
            const int position = int(segments.size()) + 1;
            const auto length = static_cast<long long>(utf8Length(paragraph));
            segments.push_back({{"id", documentId + "-seg-" + std::to_string(position)}, {"position", position},
                                {"document_id", documentId}, {"content", paragraph}, {"answer", ""},
                                {"word_count", length}, {"tokens", length}, {"keywords", Json::array()},
                                {"status", "completed"}});
        }
        // Steps over both newlines. After the last paragraph `gap` is the size, so this goes past
        // it and ends the loop.
        from = gap + 2;
    }
    return segments;
}

// The word count is taken over the whole text, blank lines included, so it can exceed the sum over
// the segments: "ab\n\ncd" counts 6, its segments 2 each. The creator is set to the demo user,
// which create-document then replaces with the caller.
Json MemoryRoutes::document(const std::string& id, const std::string& name, long long createdAt, const std::string& text,
                            const std::string& resourceId)
{
    return {{"id", id}, {"position", 1}, {"data_source_type", "upload_file"}, {"name", name},
            {"created_from", "api"}, {"created_by", LocalBackend::kDemoUserId}, {"created_at", createdAt},
            {"indexing_status", "completed"}, {"error", ""}, {"enabled", true}, {"archived", false},
            {"display_status", "available"}, {"word_count", static_cast<long long>(utf8Length(text))}, {"hit_count", 0},
            {"doc_form", "text_model"}, {"resource_id", resourceId}, {"segments", segmentsOf(id, text)}};
}

Json MemoryRoutes::documents(LocalBackend& backend, const std::string& personaId)
{
    // The lambda returns by value, so the caller gets a copy and not a view into the state.
    return backend.withState([&](Json& state) { return documentsOf(state, personaId); });
}

// Replaces the whole list. The new one must run from oldest to newest, and the cloud space is left
// as it is.
void MemoryRoutes::setDocuments(LocalBackend& backend, const std::string& personaId, Json documents)
{
    backend.withState([&](Json& state) {
        documentsOf(state, personaId) = std::move(documents);
        return 0;
    });
}

void MemoryRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/ai/memory/documents", [](const Call& call) {
        const std::string persona = call.param("virtual_human_id");
        if (!ownsPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        // Out-of-range values are pulled in and not refused: page 0 reads as 1, limit 500 as 100.
        const long long page = std::max(1LL, call.intParam("page", 1));
        const long long limit = std::clamp(call.intParam("limit", 20), 1LL, 100LL);
        return call.backend.withState([&](Json& state) {
            const Json& stored = documentsOf(state, persona);
            // With 5 documents and a limit of 2, page 2 runs i over 2 and 3, which are stored
            // indexes 2 and 1. A page past the end answers an empty list with the real total.
            const long long total = static_cast<long long>(stored.size());
            Json data = Json::array();
            // Newest first: the list keeps them in the order they came.
            for (long long i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
                data.push_back(answered(state, call.userId, stored[std::size_t(total - 1 - i)]));
            return Reply::ok(Json {{"data", data}, {"has_more", page * limit < total}, {"limit", limit},
                                   {"total", total}, {"page", page}});
        });
    });

    backend.route("GET", "/api/v1/ai/memory/document/segments", [](const Call& call) {
        const std::string persona = call.param("virtual_human_id");
        if (!ownsPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        const std::string id = call.param("document_id");
        return call.backend.withState([&](Json& state) {
            // Only this persona's list is searched, so the id of another persona's document is
            // refused as unknown.
            for (const Json& d : documentsOf(state, persona))
                if (d.value("id", std::string()) == id)
                    return Reply::ok(Json {{"data", d.value("segments", Json::array())}, {"doc_form", "text_model"}});
            return Reply::fail(kRefusedCode, kUnknownDocument);
        });
    });

    backend.route("POST", "/api/v1/ai/memory/delete-document", [](const Call& call) {
        const std::string persona = call.body.value("virtual_human_id", std::string());
        if (!ownsPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        const std::string id = call.body.value("document_id", std::string());
        const bool removed = call.backend.withState([&](Json& state) {
            Json& list = documentsOf(state, persona);
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->value("id", std::string()) == id) {
                    // Erasing invalidates the iterator, so the loop must end here. The cloud
                    // resource behind the document stays.
                    list.erase(it);
                    return true;
                }
            }
            return false;
        });
        return removed ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, kUnknownDocument);
    });

    backend.route("POST", "/api/v1/ai/memory/create-document", [](const Call& call) {
        // Needed before the value calls below, which throw on a body that is not an object.
        if (!call.body.is_object())
            return Reply::fail(kRefusedCode, "body must be an object");
        const std::string persona = call.body.value("virtual_human_id", std::string());
        if (!ownsPersona(call.backend, call.userId, persona))
            return Reply::fail(kRefusedCode, kUnknownPersona);
        const std::string resourceId = call.body.value("resource_id", std::string());
        const std::string fileName = call.body.value("file_name", std::string());
        std::string bytes;
        if (fileName.empty() || !bytesOf(call.body.value("upload_dify_file", Json()), bytes))
            return Reply::fail(kRefusedCode, "file_name and upload_dify_file are required");
        const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
        return call.backend.withState([&](Json& state) {
            // Checked in the same withState call as the insertion, so the resource cannot vanish
            // in between, and before the serial is taken, so a refusal uses up no number.
            if (CloudSpaceRoutes::resourceIn(state, call.userId, resourceId).is_null())
                return Reply::fail(kRefusedCode, kUnknownResource);
            Json& memory = memoryOf(state);
            const long long serial = memory.value("next_id", 1LL);
            memory["next_id"] = serial + 1;
            Json stored = document("doc-" + std::to_string(serial), fileName, now, bytes, resourceId);
            stored["created_by"] = call.userId;
            // Appending keeps the list oldest first, which the list route's order depends on.
            documentsOf(state, persona).push_back(stored);
            return Reply::ok(answered(state, call.userId, stored));
        });
    });
}

// Reads only the constants, so it can be called before any state exists. Keys come from the same
// helper as the seeded resources, which keeps the two in agreement.
std::vector<std::pair<std::string, std::string>> MemoryRoutes::seededFiles()
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const SeededDocument& document : kSeededDocuments)
        files.emplace_back(seededKey(document), document.text);
    return files;
}

} // namespace ltt::backend
