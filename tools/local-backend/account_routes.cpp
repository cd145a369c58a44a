/*
 * Answers the account endpoints of a local back end: QR and e-mail sign-in, sign-up, recharge
 * orders and feedback, along with hand-driven pages that play the phone and the payment. All data
 * sits in one JSON state, reached through withState, and each lambda that works on these sections
 * calls prepare() before it takes references into them. QR scenes and orders go through a few
 * statuses; expiry is worked out from the creation time whenever a status is read and is not
 * written back at that moment. The static methods of AccountRoutes do the work behind the
 * hand-driven links and can also be called directly, for example to age a scene or fetch a sign-up
 * code.
 */
#include "local-backend/account_routes.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <regex>

namespace ltt::backend {

namespace {

// --- small helpers -------------------------------------------------------------------------------

std::int64_t nowMs()
{
    // The wall clock is needed here, because these times are stored in the state and compared
    // later, possibly after a restart. A steady clock has no meaning across runs.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint64_t randomNumber()
{
    // One engine, seeded on first use, serves all callers. Requests may run on several threads,
    // and drawing from a shared engine without the lock would be a data race.
    static std::mutex mutex;
    static std::mt19937_64 random {std::random_device {}()};
    std::lock_guard lock(mutex);
    return random();
}

std::string randomHex(std::size_t digits)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    // One draw holds 64 bits, enough for 16 digits, taken from the lowest four bits upwards. 6
    // digits use part of one draw and 32 digits use two.
    while (out.size() < digits) {
        std::uint64_t bits = randomNumber();
        for (int i = 0; i < 16 && out.size() < digits; ++i, bits >>= 4)
            out += hex[bits & 0xF];
    }
    return out;
}

// 19 decimal digits, the first not 0.
std::string randomUserId()
{
    // The result lies between 10^18 and 10^19 - 1, so it has 19 digits. That fits an unsigned
    // 64-bit number but can exceed the signed range, so ids are best kept as text.
    return std::to_string(1'000'000'000'000'000'000ULL + randomNumber() % 9'000'000'000'000'000'000ULL);
}

std::string randomUuid()
{
    // Digits 12 and 16 of the 32 are skipped; a fixed "4" and "a" take their places as the version
    // and variant marks of a random UUID. The groups come to 8, 4, 4, 4 and 12 digits.
    const std::string h = randomHex(32);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-4" + h.substr(13, 3) + "-a" + h.substr(17, 3) + "-" + h.substr(20, 12);
}

// The back end's times: local China time with its offset, as the service writes them.
std::string chinaTime(std::int64_t ms)
{
    // Moving the time on by eight hours and formatting it as UTC gives China time whatever zone
    // the machine is set to. For example, 0 ms becomes 1970-01-01T08:00:00+08:00; fractions of a
    // second are dropped.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000) + 8 * 3600;
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+08:00", &parts);
    return text;
}

bool looksLikeEmail(const std::string& email)
{
    static const std::regex pattern(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}$)");
    return std::regex_match(email, pattern);
}

bool isBlank(const std::string& text)
{
    // An empty text counts as blank too, because all_of is true for an empty range. The unsigned
    // char matters: isspace is undefined for negative values, which the bytes of Chinese text can
    // be where char is signed.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string textMember(const Json& body, const char* key)
{
    // A body that is no object, a missing key and a value of another type all come back as an
    // empty string, so handlers have a single case to refuse.
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return body[key].get<std::string>();
}

// --- SHA-256 ------------------------------------------------------------------------------------
// The stand-in links no crypto library of its own; a password never rests in its snapshot in
// the clear, because people type real ones into a demo.

std::array<std::uint8_t, 32> sha256(const std::string& message)
{
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // n must stay between 1 and 31, since a shift by 32 is undefined. The calls below use fixed
    // amounts from 2 to 25.
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };

    std::string data = message;
    // Taken from the message before padding, and in bits, because the padding must not count
    // towards the length.
    const std::uint64_t bitLength = static_cast<std::uint64_t>(message.size()) * 8;
    // Pads to whole blocks of 64 bytes: one marker byte, zeros up to 56 within a block, then 8
    // bytes of length. A 3-byte message fills one block (3 + 1 + 52 + 8). A 56-byte one needs two,
    // as the marker no longer fits before the length.
    data += static_cast<char>(0x80);
    while (data.size() % 64 != 56)
        data += '\0';
    // The highest byte of the length goes first.
    for (int i = 7; i >= 0; --i)
        data += static_cast<char>((bitLength >> (i * 8)) & 0xFF);

    for (std::size_t block = 0; block < data.size(); block += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            // Builds each word from four bytes, the first being the highest. Without the cast to
            // an unsigned byte, a char of 0x80 or more could be sign-extended and spoil the bits
            // above it.
            for (int j = 0; j < 4; ++j)
                w[i] = (w[i] << 8) | static_cast<std::uint8_t>(data[block + std::size_t(i * 4 + j)]);
        }
        // Stretches the 16 words of the block to 64, each from words up to 16 places back. The
        // sums are meant to wrap at 32 bits, which unsigned arithmetic does.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The values move down one place, starting from the last. In another order a value
            // would be overwritten before it had been passed on; e, for instance, needs d before d
            // takes c.
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to h instead of replacing it carries the result of one block into the next.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    std::array<std::uint8_t, 32> digest {};
    // Writes each word with its highest byte first, whatever the byte order of the machine: the
    // shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[std::size_t(i * 4 + j)] = static_cast<std::uint8_t>(h[i] >> (24 - j * 8));
    return digest;
}

// --- state ----------------------------------------------------------------------------------------

Json& member(Json& state, const char* key)
{
    // A value that is not an object is replaced by an empty one, so callers can index the result
    // straight away. The reference holds only until a new key is added to the state itself.
    if (!state.contains(key) || !state[key].is_object())
        state[key] = Json::object();
    return state[key];
}

// The demo user signs in with kDemoEmail / kDemoPassword; a snapshot written before these
// endpoints existed lacks the entry, so it is added on first use.
Json& accounts(Json& state)
{
    // The demo entry is added only when the demo user is in the state, so the account cannot point
    // at a user who is not there. Lookups lower-case the address first, so the keys of this table
    // must be lower case.
    Json& table = member(state, "accounts");
    if (!table.contains(AccountRoutes::kDemoEmail) && state.contains("users")
        && state["users"].contains(LocalBackend::kDemoUserId)) {
        const std::string salt = "demo-salt";
        table[AccountRoutes::kDemoEmail] = {{"user_id", LocalBackend::kDemoUserId},
                                            {"salt", salt},
                                            {"password_sha256", AccountRoutes::passwordDigest(salt, AccountRoutes::kDemoPassword)}};
    }
    return table;
}

// Every section of the state these endpoints use, made before any reference into the state is
// taken: the state is an ordered map, and adding a key moves its members.
void prepare(Json& state)
{
    // Calling this again finds the sections in place and leaves them alone, which is why the
    // lambdas can all begin with it.
    for (const char* key : {"users", "accounts", "login_scenes", "sign_up_codes", "recharge_orders", "feedbacks"})
        member(state, key);
    // Created here together with the sections, so that addFeedback can later write it without
    // adding a key.
    if (!state.contains("next_feedback_id"))
        state["next_feedback_id"] = 1;
    accounts(state);
}

Json signedInProfile(LocalBackend& backend, const std::string& userId, const std::string& token)
{
    // The token goes into this copy of the profile, not into the stored user. A null result means
    // there is no such user, and callers that can meet it must check.
    Json profile = backend.userProfile(userId);
    if (profile.is_null())
        return profile;
    profile["token"] = token;
    return profile;
}

std::string sceneStatusOf(const Json& scene, std::int64_t now)
{
    const std::string status = scene.value("status", std::string("waiting"));
    // A confirmed scene does not expire, so a client that polls late still gets its user. Waiting
    // and scanned scenes both age.
    if (status == "confirmed")
        return status;
    const std::int64_t created = scene.value("created_at_ms", std::int64_t(0));
    // Widened before multiplying, so seconds to milliseconds cannot overflow an int. With
    // expires_in 60 a scene is live at 59,999 ms and expired at 60,000. A scene without a creation
    // time counts from 0 and so reads as expired.
    const std::int64_t lifetime = std::int64_t(scene.value("expires_in", AccountRoutes::kQrExpiresInSeconds)) * 1000;
    if (now - created >= lifetime)
        return "expired";
    return status;
}

std::string orderStatusOf(const Json& order, std::int64_t now)
{
    // Only a pending order ages. "paid" and "closed" are returned as stored, while an overdue
    // order reads as "closed" even though the state still says "pending".
    const std::string status = order.value("status", std::string("pending"));
    if (status != "pending")
        return status;
    const std::int64_t created = order.value("created_at_ms", std::int64_t(0));
    if (now - created >= std::int64_t(AccountRoutes::kOrderLifetimeMinutes) * 60'000)
        return "closed";
    return status;
}

// The newest entry of `table` whose status (as `statusOf` reads it) is `wanted`.
template <typename StatusOf>
std::string newest(const Json& table, const std::string& wanted, StatusOf statusOf)
{
    // Stays empty when nothing matches, and callers treat that as no entry found.
    std::string found;
    // Starting below 0 lets an entry without a creation time, read as 0, still be chosen.
    std::int64_t foundAt = -1;
    // Read once, so that all entries are judged at the same moment.
    const std::int64_t now = nowMs();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::int64_t created = it->value("created_at_ms", std::int64_t(0));
        // The >= lets the later key win a tie: with times 5, 9 and 9 the third entry is returned.
        if (statusOf(*it, now) == wanted && created >= foundAt) {
            found = it.key();
            foundAt = created;
        }
    }
    return found;
}

struct Package {
    const char* id;
    const char* name;
    int points;
    double price;
    double originalPrice;
};

// The id is what a client sends back when it orders, so changing one breaks clients that still
// hold the old list.
constexpr Package kPackages[] = {
    {"pkg-trial", "体验包", 100, 9.9, 12.9},
    {"pkg-standard", "标准包", 500, 39.9, 49.9},
    {"pkg-advanced", "进阶包", 1200, 89.0, 119.0},
    {"pkg-pro", "专业包", 3000, 199.0, 299.0},
};

// Returns a pointer into the constant table, so it stays valid and nobody has to free it. An
// unknown or empty id gives nullptr.
const Package* findPackage(const std::string& id)
{
    for (const Package& p : kPackages) {
        if (id == p.id)
            return &p;
    }
    return nullptr;
}

Json feedbackJson(const std::string& id, const Json& stored)
{
    // Each field has a default, so an entry that lacks one is still listed. The id comes from the
    // key of the table, and the owner's user_id is left out of the reply.
    return Json {{"id", id},
                 {"title", stored.value("title", std::string())},
                 {"content", stored.value("content", std::string())},
                 {"images", stored.value("images", Json::array())},
                 {"created_at", stored.value("created_at", std::string())}};
}

// --- the hand-driven page of the demo ----------------------------------------------------------

// What a local run can do, and where the hand-driven steps are.
std::string helpPage(const LocalBackend& backend)
{
    // Built from the running server's own address, so the link in the page leads back to this back
    // end.
    const std::string account = backend.baseUrl() + "/local/account";
    return "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>岚拓拓 使用手册（本地）</title></head><body>"
           "<h1>岚拓拓 使用手册（本地后端）</h1>"
           "<p>这是本地后端的使用说明：应用连接的是本机的模拟服务，不需要真实账号。</p>"
           "<h2>登录</h2><ul>"
           "<li>邮箱登录：邮箱 <code>demo@lantuotuo.local</code>，密码 <code>demo123456</code>。</li>"
           "<li>扫码登录：打开 <a href=\"" + account + "\">" + account + "</a>，点击等待中的二维码旁的“scan”和“confirm”。</li>"
           "</ul><h2>充值与注册</h2><ul>"
           "<li>积分充值订单在同一页面上点击“pay”即可到账。</li>"
           "<li>注册验证码显示在同一页面上，也写在 build/run/backend.log 中。</li>"
           "</ul><h2>数据</h2><p>本地后端的数据保存在 build/run/backend-state.json，删除该文件即可从头开始。</p>"
           "</body></html>";
}

std::string controlPage(LocalBackend& backend)
{
    // Works on a copy, so drawing the page changes nothing. It does not call prepare(), so each
    // section is checked before it is read: indexing a const Json by a missing key is not allowed.
    const Json state = backend.state();
    const std::int64_t now = nowMs();
    std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>local back end: accounts</title>"
        "<style>body{font-family:sans-serif;margin:24px}td,th{padding:4px 12px;text-align:left}</style></head><body>"
        "<h2>QR sign-in scenes</h2><table><tr><th>scene</th><th>status</th><th></th></tr>";
    if (state.contains("login_scenes")) {
        for (auto it = state["login_scenes"].begin(); it != state["login_scenes"].end(); ++it) {
            const std::string status = sceneStatusOf(*it, now);
            // Scene ids are chosen by whoever asked for the QR code, so they are escaped before
            // they go into the markup.
            const std::string id = htmlEscape(it.key());
            html += "<tr><td>" + id + "</td><td>" + status + "</td><td>";
            // Confirmed and expired scenes get an empty cell, because neither can move on.
            if (status == "waiting" || status == "scanned")
                html += "<a href=\"/local/login-scenes/scan?scene_id=" + id + "\">scan</a> · <a href=\"/local/login-scenes/confirm?scene_id="
                    + id + "\">confirm as " + AccountRoutes::kDemoEmail + "</a>";
            html += "</td></tr>";
        }
    }
    html += "</table><h2>Recharge orders</h2><table><tr><th>order</th><th>package</th><th>status</th><th></th></tr>";
    if (state.contains("recharge_orders")) {
        for (auto it = state["recharge_orders"].begin(); it != state["recharge_orders"].end(); ++it) {
            const std::string status = orderStatusOf(*it, now);
            const std::string id = htmlEscape(it.key());
            html += "<tr><td>" + id + "</td><td>" + htmlEscape(it->value("package_name", std::string())) + "</td><td>"
                + status + "</td><td>";
            // An overdue order reads as "closed" here and so offers no link; payOrder would refuse
            // it by the same rule.
            if (status == "pending")
                html += "<a href=\"/local/recharge-orders/pay?order_id=" + id + "\">pay</a>";
            html += "</td></tr>";
        }
    }
    html += "</table><h2>Sign-up codes</h2><table><tr><th>e-mail</th><th>code</th></tr>";
    if (state.contains("sign_up_codes")) {
        // Lists the codes not yet used; registering with a code removes its entry.
        for (auto it = state["sign_up_codes"].begin(); it != state["sign_up_codes"].end(); ++it)
            html += "<tr><td>" + htmlEscape(it.key()) + "</td><td>" + htmlEscape(it->value("code", std::string())) + "</td></tr>";
    }
    html += "</table><p>Demo account: " + std::string(AccountRoutes::kDemoEmail) + " / " + AccountRoutes::kDemoPassword
        + "</p></body></html>";
    return html;
}

Reply pageOrText(const Call& call, bool done, const std::string& what)
{
    // A caller that asks for format=json gets a short result. A browser gets the whole page drawn
    // again, so the new status shows at once; when nothing was done it is the same page with
    // status 404.
    if (call.param("format") == "json")
        return done ? Reply::ok(Json {{"done", what}}) : Reply::fail(AccountRoutes::kBadRequest, "nothing to do");
    return Reply::text(done ? 200 : 404, controlPage(call.backend), "text/html; charset=utf-8");
}

} // namespace

std::string AccountRoutes::passwordDigest(const std::string& salt, const std::string& password)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Hashes salt, colon and password, and writes 64 lower-case digits with the high half of each
    // byte first. Sign-up, sign-in and the demo entry share this form, so changing it would shut
    // out the accounts already stored.
    for (std::uint8_t byte : sha256(salt + ":" + password)) {
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
    return out;
}

// The handlers capture nothing of the back end by themselves and take it from the call.
// Access::Open marks routes that must answer before anyone has signed in. Routes without it that
// deal with orders or feedback use call.userId to keep each user to their own entries.
void AccountRoutes::install(LocalBackend& backend)
{
    // --- QR sign-in ------------------------------------------------------------------------------
    backend.route(
        "GET", "/api/v1/login-qrcode",
        [](const Call& call) {
            // The client picks the scene id itself and uses the same one when it asks for the
            // status.
            const std::string sceneId = call.param("scene_id");
            if (sceneId.empty())
                return Reply::fail(kBadRequest, "缺少 scene_id");
            // The QR code holds a plain link, so opening it in a browser does the scanning.
            const std::string content = call.backend.baseUrl() + "/local/login-scenes/scan?scene_id=" + sceneId;
            call.backend.withState([&](Json& state) {
                prepare(state);
                // Asking again with the same id writes a new scene over the old one: the clock
                // restarts, and a user or token from an earlier confirmation is gone.
                member(state, "login_scenes")[sceneId] = {{"status", "waiting"},
                                                          {"created_at_ms", nowMs()},
                                                          {"expires_in", kQrExpiresInSeconds},
                                                          {"content", content}};
                return 0;
            });
            return Reply::ok(Json {{"content", content}, {"expires_in", kQrExpiresInSeconds}});
        },
        Access::Open);

    backend.route(
        "GET", "/api/v1/login-qrcode-status",
        [](const Call& call) {
            const std::string sceneId = call.param("scene_id");
            // The scene is copied out, so it can be read after withState has returned. The const
            // reference inside makes sure a lookup cannot create the scene.
            Json scene = call.backend.withState([&](Json& state) {
                prepare(state);
                const Json& scenes = member(state, "login_scenes");
                return scenes.contains(sceneId) ? scenes[sceneId] : Json();
            });
            if (scene.is_null())
                return Reply::fail(kBadRequest, "二维码不存在");
            const std::string status = sceneStatusOf(scene, nowMs());
            Json data = {{"status", status}};
            // Only a confirmed scene carries the user. The token was stored by confirmScene, so
            // repeated polls get the same one and none is issued here.
            if (status == "confirmed")
                data["user"] = signedInProfile(call.backend, scene.value("user_id", std::string()), scene.value("token", std::string()));
            return Reply::ok(data);
        },
        Access::Open);

    // --- e-mail sign-in and sign-up ------------------------------------------------------------
    backend.route(
        "POST", "/api/v1/email-login",
        [](const Call& call) {
            const std::string email = lower(textMember(call.body, "email"));
            const std::string password = textMember(call.body, "password");
            // An unknown address and a wrong password both end as an empty id and so get the same
            // answer.
            const std::string userId = call.backend.withState([&](Json& state) {
                prepare(state);
                Json& table = accounts(state);
                if (!table.contains(email))
                    return std::string();
                const Json& account = table[email];
                // The digest is made again with the salt stored for this account; the password
                // itself is not in the state to compare with.
                if (account.value("password_sha256", std::string()) != passwordDigest(account.value("salt", std::string()), password))
                    return std::string();
                return account.value("user_id", std::string());
            });
            if (userId.empty())
                return Reply::fail(kWrongCredentials, "邮箱或密码错误");
            const Json profile = signedInProfile(call.backend, userId, call.backend.issueToken(userId));
            // The profile can still be null when an account points at a user who is not in the
            // state.
            return profile.is_null() ? Reply::fail(kWrongCredentials, "用户不存在") : Reply::ok(profile);
        },
        Access::Open);

    backend.route(
        "POST", "/api/v1/email-send-code",
        [](const Call& call) {
            const std::string email = lower(textMember(call.body, "email"));
            if (!looksLikeEmail(email))
                return Reply::fail(kBadRequest, "邮箱格式不正确");
            // Between 100000 and 999999, so the code has six digits and no leading zero that could
            // get lost.
            const std::string code = std::to_string(100000 + randomNumber() % 900000);
            // Gives 0 when the code has been stored, otherwise the error code to answer with. The
            // drawn code is dropped on a refusal, and one sent earlier stays usable.
            const int refusal = call.backend.withState([&](Json& state) {
                prepare(state);
                if (accounts(state).contains(email))
                    return kEmailTaken;
                Json& codes = member(state, "sign_up_codes");
                const std::int64_t now = nowMs();
                // Measured from the last code that was stored; a refused request does not extend
                // the wait. Once exactly kCodeResendSeconds have passed, a new code is allowed.
                if (codes.contains(email) && now - codes[email].value("sent_at_ms", std::int64_t(0)) < kCodeResendSeconds * 1000)
                    return kTooFrequent;
                // Replaces an earlier code for the address, so only the latest one works.
                codes[email] = {{"code", code}, {"sent_at_ms", now}};
                return 0;
            });
            if (refusal == kEmailTaken)
                return Reply::fail(kEmailTaken, "该邮箱已注册，请直接登录");
            if (refusal == kTooFrequent)
                return Reply::fail(kTooFrequent, "验证码发送过于频繁，请稍后再试");
            // The mailbox of the demo is the back end's log.
            std::printf("local-backend: sign-up code for %s: %s\n", email.c_str(), code.c_str());
            // Output to a file is buffered, so without the flush the code could reach the log long
            // after the user began waiting for it.
            std::fflush(stdout);
            return Reply::ok(Json {{"resend_after", kCodeResendSeconds}});
        },
        Access::Open);

    backend.route(
        "POST", "/api/v1/email-register",
        [](const Call& call) {
            const std::string email = lower(textMember(call.body, "email"));
            const std::string code = textMember(call.body, "code");
            const std::string password = textMember(call.body, "password");
            if (!looksLikeEmail(email))
                return Reply::fail(kBadRequest, "邮箱格式不正确");
            // Both limits are allowed themselves: 6 and 32 pass, 5 and 33 do not.
            if (utf8Length(password) < 6 || utf8Length(password) > 32)
                return Reply::fail(kBadRequest, "密码长度需为6到32个字符");
            // Drawn outside the lambda, because the token below is issued for the same id once the
            // user has been stored.
            const std::string userId = randomUserId();
            const int refusal = call.backend.withState([&](Json& state) {
                prepare(state);
                Json& table = accounts(state);
                if (table.contains(email))
                    return kEmailTaken;
                Json& codes = member(state, "sign_up_codes");
                // The check for an empty code matters when a stored entry has none: its default is
                // empty too and would otherwise match.
                if (!codes.contains(email) || codes[email].value("code", std::string()) != code || code.empty())
                    return kWrongCode;
                // A code works once. It is removed only after it matched, so a mistyped one can be
                // tried again.
                codes.erase(email);
                const std::string salt = randomHex(16);
                table[email] = {{"user_id", userId}, {"salt", salt}, {"password_sha256", passwordDigest(salt, password)}};
                const std::string name = email.substr(0, email.find('@'));
                Json workspace = {{"id", "w-" + randomHex(8)},
                                  {"name", "我的工作空间"},
                                  {"uuid", randomUuid()},
                                  {"last_view_id", "0"},
                                  {"opened", true}};
                Json profile = {{"uuid", userId},
                                {"username", name},
                                {"email", email},
                                {"icon_url", ""},
                                {"user_workspaces", Json::array({workspace})},
                                {"configs",
                                 {{"aliyun_bucket", "local-bucket"},
                                  {"aliyun_endpoint", "127.0.0.1"},
                                  {"aliyun_domain", state.value(LocalBackend::kStorageDomainKey, std::string())}}},
                                {"total_capacity", 1073741824},
                                {"used_capacity", 0}};
                // "power" is the balance that payOrder later adds to; a new user starts with the
                // gift points.
                member(state, "users")[userId] = {{"profile", profile}, {"power", kSignUpGiftPoints}};
                return 0;
            });
            if (refusal == kEmailTaken)
                return Reply::fail(kEmailTaken, "该邮箱已注册，请直接登录");
            if (refusal == kWrongCode)
                return Reply::fail(kWrongCode, "验证码错误或已失效");
            // Registering signs the user in at once: the reply has the same form as that of
            // email-login, token included.
            return Reply::ok(signedInProfile(call.backend, userId, call.backend.issueToken(userId)));
        },
        Access::Open);

    // --- recharge --------------------------------------------------------------------------------
    backend.route("GET", "/api/v1/get-recharge-info", [](const Call&) {
        Json packages = Json::array();
        for (const Package& p : kPackages)
            packages.push_back({{"id", p.id}, {"name", p.name}, {"points", p.points}, {"price", p.price}, {"original_price", p.originalPrice}});
        return Reply::ok(Json {{"packages", packages}});
    });

    backend.route("POST", "/api/v1/create-recharge-order", [](const Call& call) {
        // The client names only the package. Points and price come from the table, so a request
        // cannot set them.
        const Package* package = findPackage(textMember(call.body, "package_id"));
        if (!package)
            return Reply::fail(kBadRequest, "充值套餐不存在");
        // The time alone could repeat for two orders within a millisecond; the six random digits
        // tell them apart.
        const std::string orderId = "LT" + std::to_string(nowMs()) + randomHex(6);
        const std::string codeUrl = "weixin://wxpay/bizpayurl?pr=" + randomHex(12);
        call.backend.withState([&](Json& state) {
            prepare(state);
            // The package's values are copied into the order, so a later change to the table does
            // not alter what an open order will credit.
            member(state, "recharge_orders")[orderId] = {{"user_id", call.userId},
                                                         {"package_id", package->id},
                                                         {"package_name", package->name},
                                                         {"points", package->points},
                                                         {"price", package->price},
                                                         {"status", "pending"},
                                                         {"code_url", codeUrl},
                                                         {"created_at_ms", nowMs()}};
            return 0;
        });
        return Reply::ok(Json {{"order_id", orderId}, {"code_url", codeUrl}});
    });

    backend.route("GET", "/api/v1/recharge-order-status", [](const Call& call) {
        const std::string orderId = call.param("order_id");
        const Json order = call.backend.withState([&](Json& state) {
            prepare(state);
            const Json& orders = member(state, "recharge_orders");
            return orders.contains(orderId) ? orders[orderId] : Json();
        });
        // Another user's order gets the same answer as one that does not exist.
        if (order.is_null() || order.value("user_id", std::string()) != call.userId)
            return Reply::fail(kBadRequest, "订单不存在");
        return Reply::ok(Json {{"status", orderStatusOf(order, nowMs())}});
    });

    backend.route("POST", "/api/v1/cancel-recharge-order", [](const Call& call) {
        const std::string orderId = textMember(call.body, "order_id");
        // An empty result means not found or not the caller's. Otherwise it is the status after
        // the attempt.
        const std::string status = call.backend.withState([&](Json& state) {
            prepare(state);
            Json& orders = member(state, "recharge_orders");
            if (!orders.contains(orderId) || orders[orderId].value("user_id", std::string()) != call.userId)
                return std::string();
            Json& order = orders[orderId];
            // Only a pending order is closed here. Cancelling one that is already closed or
            // overdue simply reports "closed", so repeating the request does no harm, and a paid
            // one is refused below.
            if (orderStatusOf(order, nowMs()) == "pending")
                order["status"] = "closed";
            return orderStatusOf(order, nowMs());
        });
        if (status.empty())
            return Reply::fail(kBadRequest, "订单不存在");
        if (status == "paid")
            return Reply::fail(kBadRequest, "订单已支付");
        return Reply::ok(Json {{"status", status}});
    });

    // --- feedback --------------------------------------------------------------------------------
    backend.route("GET", "/api/v1/get-feedbacks", [](const Call& call) {
        const Json list = call.backend.withState([&](Json& state) {
            prepare(state);
            Json items = Json::array();
            const Json& all = member(state, "feedbacks");
            for (auto it = all.begin(); it != all.end(); ++it) {
                // Each user sees only their own entries.
                if (it->value("user_id", std::string()) == call.userId)
                    items.push_back(feedbackJson(it.key(), *it));
            }
            // Newest first, as the service lists them.
            const auto serial = [](const Json& item) { return std::strtoll(item.value("id", std::string()).c_str(), nullptr, 10); };
            // The times share one fixed-width form and offset, so comparing them as text orders
            // them by time. Entries of the same second go by id as a number: 10 comes before 9,
            // which a text comparison would turn round.
            std::stable_sort(items.begin(), items.end(), [&](const Json& a, const Json& b) {
                const std::string at = a.value("created_at", std::string());
                const std::string bt = b.value("created_at", std::string());
                return at != bt ? at > bt : serial(a) > serial(b);
            });
            return items;
        });
        return Reply::ok(list);
    });

    backend.route("POST", "/api/v1/create-feedback", [](const Call& call) {
        const std::string title = textMember(call.body, "title");
        const std::string content = textMember(call.body, "content");
        // Only the content is required; a title may be missing or empty.
        if (isBlank(content))
            return Reply::fail(kBadRequest, "反馈内容不能为空");
        Json images = Json::array();
        if (call.body.is_object() && call.body.contains("images") && call.body["images"].is_array()) {
            for (const Json& key : call.body["images"]) {
                // Entries that are not text are left out without refusing the whole feedback.
                if (key.is_string())
                    images.push_back(key);
            }
        }
        // addFeedback stores an entry with no images, so they are filled in afterwards under the
        // id it returned.
        const std::string id = addFeedback(call.backend, call.userId, title, content);
        call.backend.withState([&](Json& state) {
            prepare(state);
            member(state, "feedbacks")[id]["images"] = images;
            return 0;
        });
        return Reply::ok(Json {{"id", id}});
    });

    backend.route("POST", "/api/v1/delete-feedback", [](const Call& call) {
        // Accepts the id as text or as a number: 7 is written out as "7", the form of the keys. A
        // missing id becomes an empty text, which the lookup below turns into the not-found
        // answer.
        const std::string id = call.body.is_object() && call.body.contains("id") && call.body["id"].is_string()
            ? call.body["id"].get<std::string>()
            : (call.body.is_object() && call.body.contains("id") ? call.body["id"].dump() : std::string());
        const bool removed = call.backend.withState([&](Json& state) {
            prepare(state);
            Json& all = member(state, "feedbacks");
            if (!all.contains(id) || all[id].value("user_id", std::string()) != call.userId)
                return false;
            all.erase(id);
            return true;
        });
        return removed ? Reply::ok() : Reply::fail(kBadRequest, "反馈不存在");
    });

    // The help document of a local run (HELP_DOCUMENT_URL of `make run`).
    backend.route(
        "GET", "/local/help", [](const Call& call) { return Reply::text(200, helpPage(call.backend), "text/html; charset=utf-8"); },
        Access::Open);

    // --- what a phone and WeChat Pay do, by hand ----------------------------------------------
    backend.route(
        "GET", "/local/account", [](const Call& call) { return Reply::text(200, controlPage(call.backend), "text/html; charset=utf-8"); },
        Access::Open);
    // Routed as GET so that following the QR code's link, or clicking it on the page, is enough.
    // Without a scene_id the newest waiting scene is taken.
    backend.route(
        "GET", "/local/login-scenes/scan",
        [](const Call& call) {
            const auto scene = scanScene(call.backend, call.param("scene_id"));
            return pageOrText(call, scene.has_value(), scene.value_or(""));
        },
        Access::Open);
    backend.route(
        "GET", "/local/login-scenes/confirm",
        [](const Call& call) {
            const std::string email = call.param("email");
            // Without an e-mail the demo account does the confirming, which is what the link on
            // the page relies on.
            const auto scene = confirmScene(call.backend, call.param("scene_id"), email.empty() ? kDemoEmail : email);
            return pageOrText(call, scene.has_value(), scene.value_or(""));
        },
        Access::Open);
    backend.route(
        "GET", "/local/recharge-orders/pay",
        [](const Call& call) {
            const auto order = payOrder(call.backend, call.param("order_id"));
            return pageOrText(call, order.has_value(), order.value_or(""));
        },
        Access::Open);
}

std::optional<std::string> AccountRoutes::scanScene(LocalBackend& backend, const std::string& sceneId)
{
    // An empty result stands for nothing to scan. A scene that is named must still be waiting, so
    // scanning it a second time fails, as does scanning an expired one.
    const std::string id = backend.withState([&](Json& state) {
        prepare(state);
        Json& scenes = member(state, "login_scenes");
        std::string chosen = sceneId.empty() ? newest(scenes, "waiting", sceneStatusOf) : sceneId;
        if (chosen.empty() || !scenes.contains(chosen) || sceneStatusOf(scenes[chosen], nowMs()) != "waiting")
            return std::string();
        scenes[chosen]["status"] = "scanned";
        return chosen;
    });
    if (id.empty())
        return std::nullopt;
    // Saved only when a status has really changed, after the work on the state is over.
    backend.saveSnapshot();
    return id;
}

std::optional<std::string> AccountRoutes::confirmScene(LocalBackend& backend, const std::string& sceneId,
                                                       const std::string& email)
{
    // The result of the checks. Both fields empty means that the scene, its status or the account
    // did not fit.
    struct Chosen {
        std::string scene;
        std::string user;
    };
    // First step: find the scene and the user and change neither, so a refusal leaves no trace and
    // costs no token.
    const Chosen chosen = backend.withState([&](Json& state) {
        prepare(state);
        Json& scenes = member(state, "login_scenes");
        std::string id = sceneId;
        if (id.empty()) {
            // A scanned scene is preferred even when a newer one is still waiting; the waiting
            // ones are tried only if none has been scanned.
            id = newest(scenes, "scanned", sceneStatusOf);
            if (id.empty())
                id = newest(scenes, "waiting", sceneStatusOf);
        }
        Json& table = accounts(state);
        const std::string key = lower(email);
        if (id.empty() || !scenes.contains(id) || !table.contains(key))
            return Chosen {};
        const std::string status = sceneStatusOf(scenes[id], nowMs());
        // Scanning first is not required: a waiting scene can be confirmed directly. A confirmed
        // or expired one cannot.
        if (status != "waiting" && status != "scanned")
            return Chosen {};
        return Chosen {id, table[key].value("user_id", std::string())};
    });
    if (chosen.scene.empty() || chosen.user.empty())
        return std::nullopt;
    const std::string token = backend.issueToken(chosen.user);
    // Second step: the scene is looked up anew, because no reference into the state is kept from
    // one withState call to the next.
    backend.withState([&](Json& state) {
        prepare(state);
        Json& scene = member(state, "login_scenes")[chosen.scene];
        scene["status"] = "confirmed";
        scene["user_id"] = chosen.user;
        // Kept in the scene, since the client learns of its sign-in only by polling
        // login-qrcode-status and picks the token up there.
        scene["token"] = token;
        return 0;
    });
    backend.saveSnapshot();
    return chosen.scene;
}

std::string AccountRoutes::sceneStatus(LocalBackend& backend, const std::string& sceneId)
{
    return backend.withState([&](Json& state) {
        prepare(state);
        const Json& scenes = member(state, "login_scenes");
        // An empty text means the scene is unknown; otherwise the status takes expiry into
        // account, as the endpoint does.
        return scenes.contains(sceneId) ? sceneStatusOf(scenes[sceneId], nowMs()) : std::string();
    });
}

void AccountRoutes::ageScene(LocalBackend& backend, const std::string& sceneId, std::chrono::seconds by)
{
    backend.withState([&](Json& state) {
        prepare(state);
        Json& scenes = member(state, "login_scenes");
        if (scenes.contains(sceneId))
            scenes[sceneId]["created_at_ms"] = scenes[sceneId].value("created_at_ms", std::int64_t(0)) - by.count() * 1000;
        return 0;
    });
}

std::string AccountRoutes::mailedCode(LocalBackend& backend, const std::string& email)
{
    return backend.withState([&](Json& state) {
        prepare(state);
        const Json& codes = member(state, "sign_up_codes");
        // The codes are stored under the lower-case address, so it is lowered here as well.
        // Reading a code does not use it up.
        const std::string key = lower(email);
        return codes.contains(key) ? codes[key].value("code", std::string()) : std::string();
    });
}

std::optional<std::string> AccountRoutes::payOrder(LocalBackend& backend, const std::string& orderId)
{
    const std::string paid = backend.withState([&](Json& state) {
        prepare(state);
        Json& orders = member(state, "recharge_orders");
        // Without an order id the newest order that can still be paid is taken.
        const std::string id = orderId.empty() ? newest(orders, "pending", orderStatusOf) : orderId;
        // The status is read with expiry, so an overdue order cannot be paid although it is stored
        // as "pending".
        if (id.empty() || !orders.contains(id) || orderStatusOf(orders[id], nowMs()) != "pending")
            return std::string();
        Json& order = orders[id];
        // The status and the points change within one withState call. A second payment finds
        // "paid" and stops above, so an order is credited once.
        order["status"] = "paid";
        const std::string userId = order.value("user_id", std::string());
        Json& users = member(state, "users");
        // If the user is not in the state the order still becomes paid, and no empty user is
        // created for the points.
        if (users.contains(userId))
            users[userId]["power"] = users[userId].value("power", 0.0) + order.value("points", 0.0);
        return id;
    });
    if (paid.empty())
        return std::nullopt;
    backend.saveSnapshot();
    return paid;
}

void AccountRoutes::ageOrder(LocalBackend& backend, const std::string& orderId, std::chrono::minutes by)
{
    backend.withState([&](Json& state) {
        prepare(state);
        Json& orders = member(state, "recharge_orders");
        if (orders.contains(orderId))
            orders[orderId]["created_at_ms"] = orders[orderId].value("created_at_ms", std::int64_t(0)) - by.count() * 60'000;
        return 0;
    });
}

std::string AccountRoutes::orderStatus(LocalBackend& backend, const std::string& orderId)
{
    return backend.withState([&](Json& state) {
        prepare(state);
        const Json& orders = member(state, "recharge_orders");
        // Looks at the order whoever owns it, unlike the endpoint, and gives an empty text for an
        // unknown one.
        return orders.contains(orderId) ? orderStatusOf(orders[orderId], nowMs()) : std::string();
    });
}

std::string AccountRoutes::addFeedback(LocalBackend& backend, const std::string& userId, const std::string& title,
                                       const std::string& content, const std::string& createdAt)
{
    return backend.withState([&](Json& state) {
        prepare(state);
        Json& all = member(state, "feedbacks");
        // The number comes from a counter kept in the state, not from the size of the table, so
        // deleting an entry does not free its id for another.
        const std::string id = std::to_string(state.value("next_feedback_id", 1));
        // prepare() has already made this key, so writing it adds nothing to the state and the
        // reference in `all` stays valid.
        state["next_feedback_id"] = std::stoi(id) + 1;
        all[id] = {{"user_id", userId},
                   {"title", title},
                   {"content", content},
                   {"images", Json::array()},
                   {"created_at", createdAt.empty() ? chinaTime(nowMs()) : createdAt}};
        return id;
    });
}

std::size_t AccountRoutes::feedbackCount(LocalBackend& backend, const std::string& userId)
{
    return backend.withState([&](Json& state) {
        prepare(state);
        std::size_t count = 0;
        const Json& all = member(state, "feedbacks");
        for (const Json& item : all)
            count += item.value("user_id", std::string()) == userId ? 1 : 0;
        return count;
    });
}

} // namespace ltt::backend
