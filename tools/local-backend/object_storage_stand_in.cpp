#include "local-backend/object_storage_stand_in.h"
#include "local-backend/background_listener.h"
#include "local-backend/oss_signing.h"
#include "local-backend/text_helpers.h"

#include "local-backend/cloud_space_routes.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ltt::backend {

namespace {

// Longest file name the usual file systems take.
constexpr std::size_t kMaxFileName = 255;

// Wall-clock time, because the results are compared with epoch times: the "Expires" of a request
// and an account's expiresAt.
long long nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The query as the service reads it: split at the first "=", percent-decoded, and a raw "+"
// read as a space (which is why a token's "+" must travel as "%2B").
std::vector<std::pair<std::string, std::string>> queryParams(const std::string& raw)
{
    std::vector<std::pair<std::string, std::string>> params;
    std::size_t start = 0;
    while (start < raw.size()) {
        // Without another "&" find() gives npos, which min() turns into the end of the text. For
        // "a=1&b=2" the parts are [0,3) and [4,7), then start is 8 and the loop ends.
        const std::size_t end = std::min(raw.find('&', start), raw.size());
        const std::string part = raw.substr(start, end - start);
        const std::size_t eq = part.find('=');
        // Decoding comes after the split, so an encoded "%26" or "%3D" inside a value does not cut
        // it.
        const auto decode = [](const std::string& text) { return httplib::detail::decode_url(text, true); };
        if (eq == std::string::npos)
            params.emplace_back(decode(part), std::string());
        else
            params.emplace_back(decode(part.substr(0, eq)), decode(part.substr(eq + 1)));
        start = end + 1;
    }
    return params;
}

// The first of several equal names wins. A missing name reads the same as one with an empty value.
std::string param(const std::vector<std::pair<std::string, std::string>>& params, const std::string& name)
{
    for (const auto& [key, value] : params) {
        if (key == name)
            return value;
    }
    return {};
}

// Takes digits only, so a sign, a space or an empty text gives nothing. Eighteen digits are at
// most 999999999999999999, which fits a long long, so stoll() cannot throw.
std::optional<long long> integer(const std::string& text)
{
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stoll(text);
}

// Decoded once from the wire: the server's own path is decoded already, and decoding that again
// would turn a key's "%41" into "A".
std::string decodedPath(const httplib::Request& request)
{
    // The `false` leaves a "+" in a path as it is; only in a query does it mean a space.
    return httplib::detail::decode_url(request.target.substr(0, request.target.find('?')), false);
}

ObjectStorageStandIn::Received received(const httplib::Request& request)
{
    ObjectStorageStandIn::Received r;
    r.method = request.method;
    r.path = decodedPath(request);
    const auto q = request.target.find('?');
    if (q != std::string::npos)
        r.rawQuery = request.target.substr(q + 1);
    // Names are lowered so that header() finds them however the client wrote them. When a name is
    // sent twice, the later value replaces the earlier one.
    for (const auto& [name, value] : request.headers)
        r.headers[lower(name)] = value;
    return r;
}

// "2024-03-05T08:30:00Z" in seconds since the epoch; 0 (never) for an empty text. An unreadable
// one has expired: better a refusal that shows than a credential that never ends.
long long epochSeconds(const std::string& iso)
{
    if (iso.empty())
        return 0;
    std::tm parsed {};
    // The format ends at the seconds, so the final "Z" is not read; timegm() takes the fields as
    // UTC whatever the local time zone. The 1 returned for an unreadable text lies above 0 and
    // long before now, which the expiry checks read as expired.
    if (!strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed))
        return 1;
    return static_cast<long long>(timegm(&parsed));
}

} // namespace

// `name` must be lower case, as the keys are. An absent header gives an empty text, which leaves
// an empty line in the text to sign.
std::string ObjectStorageStandIn::Received::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

ObjectStorageStandIn::ObjectStorageStandIn(std::string bucket)
    : m_bucket(std::move(bucket)), m_server(std::make_unique<httplib::Server>())
{
    // One request per connection, so that stop() never waits for an idle kept-alive client.
    m_server->set_keep_alive_max_count(1);
    // Qt opens spare connections that never send a request; a worker waiting on one must not
    // hold stop() up for httplib's default five seconds.
    m_server->set_keep_alive_timeout(1);
    m_server->Put(".*", [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
}

ObjectStorageStandIn::ObjectStorageStandIn(std::string bucket, std::string keyId, std::string secret, std::string token)
    : ObjectStorageStandIn(std::move(bucket))
{
    m_accounts[keyId] = {std::move(secret), std::move(token), 0};
}

// The handlers hold `this` and the thread uses m_server, so both must be at rest before the
// members go. Destroying a thread that is still joinable would also end the program.
ObjectStorageStandIn::~ObjectStorageStandIn()
{
    stop();
}

int ObjectStorageStandIn::start(int port)
{
    // Binding happens here and not in the thread, so the port is known when start() returns. If it
    // fails, no thread is started.
    if (port == 0)
        m_port = m_server->bind_to_any_port("127.0.0.1");
    else
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : -1;
    if (m_port > 0)
        m_thread = listenInBackground(*m_server);
    return m_port;
}

// The server has to stop first, or join() would wait on a thread that is still listening. The
// joinable() check allows a second call, such as the destructor's, and a call after a failed
// start().
void ObjectStorageStandIn::stop()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool ObjectStorageStandIn::useFolder(const std::filesystem::path& folder, std::string* error)
{
    // A folder that exists already is no failure. On a refusal m_folder keeps its value, so
    // objects stay where they were kept before.
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure || !std::filesystem::is_directory(folder)) {
        if (error)
            *error = "cannot use " + folder.string() + " for objects: " + (failure ? failure.message() : "not a folder");
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_folder = folder;
    return true;
}

// The "%" is encoded too, so different keys get different names: "a/b" becomes "a%2Fb", while the
// key "a%2Fb" becomes "a%252Fb". A leading dot turns ".x" into "%2Ex".
std::optional<std::string> ObjectStorageStandIn::fileNameOf(const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Unsigned, because isalnum() must not get a negative value and the shift below indexes
        // kHex: byte 0xC3 gives "%C3".
        const auto c = static_cast<unsigned char>(key[i]);
        const bool plain = std::isalnum(c) || c == '_' || c == '-' || (c == '.' && i > 0);
        if (plain) {
            name += char(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0xF];
        }
    }
    // The limit applies to the encoded name, where one byte may take three characters: a key of 86
    // slashes makes 258 and is refused.
    if (name.size() > kMaxFileName)
        return std::nullopt;
    return name;
}

void ObjectStorageStandIn::addAccount(const std::string& keyId, const std::string& secret, const std::string& token)
{
    std::lock_guard lock(m_mutex);
    m_accounts[keyId] = {secret, token, 0};
}

// The source is called while m_mutex is held, so it must not call a method of this object that
// locks.
void ObjectStorageStandIn::setAccountSource(AccountSource source)
{
    std::lock_guard lock(m_mutex);
    m_accountSource = std::move(source);
}

ObjectStorageStandIn::AccountSource ObjectStorageStandIn::handedOutBy(LocalBackend& backend)
{
    // Holds a reference, so the backend must outlive the source. The credentials are read anew at
    // each lookup, so a key id that is no longer handed out stops being accepted.
    return [&backend](const std::string& keyId) -> std::optional<Account> {
        const CloudSpaceRoutes::Credentials handedOut = CloudSpaceRoutes(backend).credentials();
        if (keyId != handedOut.accessKeyId)
            return std::nullopt;
        return Account {handedOut.accessKeySecret, handedOut.securityToken, epochSeconds(handedOut.expiration)};
    };
}

bool ObjectStorageStandIn::putObject(const std::string& key, std::string bytes)
{
    std::lock_guard lock(m_mutex);
    return storeLocked(key, std::move(bytes));
}

std::optional<std::string> ObjectStorageStandIn::object(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return objectLocked(key);
}

// `path` has no leading "/". With a status of 300 or more the bytes are not sent; the answer is
// the "NoSuchKey" error instead.
void ObjectStorageStandIn::putPublic(const std::string& path, std::string bytes, int status)
{
    std::lock_guard lock(m_mutex);
    m_public[path] = {status, std::move(bytes)};
}

// Replaces what an earlier call left over; counts do not add up.
void ObjectStorageStandIn::failNext(int status, int count)
{
    std::lock_guard lock(m_mutex);
    m_failStatus = status;
    m_failCount = count;
}

void ObjectStorageStandIn::setRecording(bool on)
{
    std::lock_guard lock(m_mutex);
    m_recording = on;
}

std::vector<ObjectStorageStandIn::Received> ObjectStorageStandIn::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Takes no lock itself: requests() locks and returns a copy, and locking here as well would
// deadlock.
std::vector<ObjectStorageStandIn::Received> ObjectStorageStandIn::requests(const std::string& method) const
{
    std::vector<Received> found;
    for (const auto& r : requests()) {
        if (r.method == method)
            found.push_back(r);
    }
    return found;
}

void ObjectStorageStandIn::setObserver(std::function<void(const Received&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

bool ObjectStorageStandIn::storeLocked(const std::string& key, std::string bytes)
{
    // The name is checked before the choice of store, so memory refuses the same keys as a folder
    // does.
    const auto name = fileNameOf(key);
    if (!name)
        return false;
    if (m_folder.empty()) {
        m_objects[key] = std::move(bytes);
        return true;
    }
    // Written aside and renamed, so a reader never sees half an object. A leading "." is always
    // encoded in a key's name, so the aside file never is another key's.
    const std::filesystem::path target = m_folder / *name;
    const std::filesystem::path partial = m_folder / ("." + *name + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    std::error_code failure;
    // The stream was closed by the end of its block, so its buffer is written out before the
    // rename. An existing object of the same key is replaced.
    std::filesystem::rename(partial, target, failure);
    return !failure;
}

std::optional<std::string> ObjectStorageStandIn::objectLocked(const std::string& key) const
{
    if (m_folder.empty()) {
        const auto it = m_objects.find(key);
        return it == m_objects.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    const auto name = fileNameOf(key);
    if (!name)
        return std::nullopt;
    std::ifstream in(m_folder / *name, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<ObjectStorageStandIn::Account> ObjectStorageStandIn::accountOf(const std::string& keyId) const
{
    // An account that was added wins over the source, which is asked only about other key ids.
    if (const auto it = m_accounts.find(keyId); it != m_accounts.end())
        return it->second;
    if (m_accountSource)
        return m_accountSource(keyId);
    return std::nullopt;
}

void ObjectStorageStandIn::handle(const httplib::Request& request, httplib::Response& response)
{
    const bool get = request.method == "GET";
    // Waits before taking the lock, so a slow GET holds up neither other requests nor the setters.
    // The delay is atomic because it is read without the mutex.
    if (const int delay = m_getDelayMs.load(); get && delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::function<void(const Received&)> observer;
    Received done;
    {
        std::lock_guard lock(m_mutex);
        done = get ? getLocked(request, response) : putLocked(request, response);
        // Copied under the lock and called after it, so the observer may use requests() or change
        // settings. httplib sends the response once this handler returns, so a slow observer
        // delays the answer.
        observer = m_observer;
    }
    if (observer)
        observer(done);
}

ObjectStorageStandIn::Received ObjectStorageStandIn::finish(Received r, httplib::Response& response, int status,
                                                            const std::string& code, const std::string& body)
{
    // Only a request that would have succeeded uses up a planned failure; a refused one keeps its
    // own status. A PUT has stored its object by this point, even when its answer becomes a
    // failure.
    if (status >= 200 && status < 300 && m_failCount > 0) {
        --m_failCount;
        status = m_failStatus;
    }
    r.status = status;
    r.refusal = status >= 300 ? code : std::string();
    response.status = status;
    if (status >= 300)
        response.set_content("<?xml version=\"1.0\"?><Error><Code>" + code + "</Code></Error>", "application/xml");
    else
        response.set_content(body, "application/octet-stream");
    if (m_recording)
        m_requests.push_back(r);
    return r;
}

// The checks run in a fixed order and the first that fails names the error, so a wrong token is
// reported before a wrong signature. Nothing is stored until all of them pass.
ObjectStorageStandIn::Received ObjectStorageStandIn::putLocked(const httplib::Request& request, httplib::Response& response)
{
    Received r = received(request);
    const std::string authorization = request.get_header_value("Authorization");
    if (authorization.rfind("OSS ", 0) != 0 || authorization.find(':') == std::string::npos)
        return finish(std::move(r), response, 403, "AccessDenied");
    // In "OSS k1:abc=" the colon is at 6, so the key id is the 2 characters from 4, "k1", and the
    // signature is "abc=".
    const std::string keyId = authorization.substr(4, authorization.find(':') - 4);
    const std::string sent = authorization.substr(authorization.find(':') + 1);
    const auto account = accountOf(keyId);
    if (!account)
        return finish(std::move(r), response, 403, "InvalidAccessKeyId");
    if (r.header("x-oss-security-token") != account->token)
        return finish(std::move(r), response, 403, "InvalidSecurityToken");
    // An expiry equal to the present second has already passed; 0 skips the check.
    if (account->expiresAt > 0 && account->expiresAt <= nowSeconds())
        return finish(std::move(r), response, 403, "SecurityTokenExpired");
    if (!dateIsRecent(r.header("x-oss-date")))
        return finish(std::move(r), response, 403, "RequestTimeTooSkewed");

    // One line each for method, MD5, type and date, then the "x-oss-" headers and the resource.
    // The date therefore appears twice, once alone and once among the headers.
    std::string toSign = request.method + "\n" + r.header("content-md5") + "\n" + r.header("content-type") + "\n"
        + r.header("x-oss-date") + "\n";
    for (const auto& [name, value] : r.headers) { // std::map: sorted by name
        if (name.rfind("x-oss-", 0) == 0)
            toSign += name + ":" + value + "\n";
    }
    // The path is signed decoded, as "/bucket/key", not in its percent-encoded form.
    toSign += "/" + m_bucket + r.path;
    if (sent != hmacSha1Base64(account->secret, toSign))
        return finish(std::move(r), response, 403, "SignatureDoesNotMatch");
    // The length is not part of the signed text, so it is compared separately. A request without
    // the header is refused as well.
    if (r.header("content-length") != std::to_string(request.body.size()))
        return finish(std::move(r), response, 400, "IncompleteBody");
    // Drops the leading "/" to get the key. A PUT to "/" leaves an empty key, which storeLocked()
    // refuses.
    if (!storeLocked(r.path.substr(1), request.body))
        return finish(std::move(r), response, 400, "InvalidObjectName");
    return finish(std::move(r), response, 200, {});
}

ObjectStorageStandIn::Received ObjectStorageStandIn::getLocked(const httplib::Request& request, httplib::Response& response)
{
    Received r = received(request);
    // Looked up before any credentials are read, so a public path also hides a stored object of
    // the same key.
    if (const auto open = m_public.find(r.path.substr(1)); open != m_public.end())
        return finish(std::move(r), response, open->second.first, open->second.first == 200 ? std::string() : "NoSuchKey",
                      open->second.second);
    const auto params = queryParams(r.rawQuery);
    const std::string keyId = param(params, "OSSAccessKeyId");
    const std::string sent = param(params, "Signature");
    const std::string token = param(params, "security-token");
    const std::string expires = param(params, "Expires");
    const auto account = accountOf(keyId);
    if (!account)
        return finish(std::move(r), response, 403, "InvalidAccessKeyId");
    if (token != account->token)
        return finish(std::move(r), response, 403, "InvalidSecurityToken");
    if (account->expiresAt > 0 && account->expiresAt <= nowSeconds())
        return finish(std::move(r), response, 403, "SecurityTokenExpired");
    const auto expiresAt = integer(expires);
    // The link still works in the very second of "Expires": 1000 passes at 1000 and is refused at
    // 1001.
    if (!expiresAt || *expiresAt < nowSeconds())
        return finish(std::move(r), response, 403, "AccessDenied");
    // Two empty lines stand where a PUT has MD5 and type, and "Expires" takes the place of the
    // date, as the text that was sent. The token enters decoded, as part of the resource.
    const std::string toSign = "GET\n\n\n" + expires + "\n/" + m_bucket + r.path + "?security-token=" + token;
    if (sent != hmacSha1Base64(account->secret, toSign))
        return finish(std::move(r), response, 403, "SignatureDoesNotMatch");
    // Read only after the signature holds, so a request with a bad one gets 403 whether or not the
    // object exists.
    const auto object = objectLocked(r.path.substr(1));
    if (!object)
        return finish(std::move(r), response, 404, "NoSuchKey");
    return finish(std::move(r), response, 200, {}, *object);
}

} // namespace ltt::backend
