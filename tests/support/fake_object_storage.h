#pragma once

// A stand-in for the object storage service on 127.0.0.1. It recomputes the signature of every
// request from what arrived on the wire, with its own copy of the signing rules, and refuses a
// request whose signature, key id, token or expiry does not hold, with the service's XML error.
// Objects live in memory; public objects are served without any signature (an outside host).

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ltt::test {

class FakeObjectStorage {
public:
    struct Received {
        std::string method;
        std::string path;
        std::string rawQuery;
        std::map<std::string, std::string> headers; // lower-case names
        int status = 0;
        std::string refusal; // why the request was refused, empty when accepted
        std::string header(const std::string& name) const
        {
            const auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    FakeObjectStorage(std::string bucket, std::string keyId, std::string secret, std::string token)
        : m_bucket(std::move(bucket)), m_server(std::make_unique<httplib::Server>())
    {
        m_accounts[keyId] = {std::move(secret), std::move(token)};
        // One request per connection, so that stop() never waits for an idle kept-alive client.
        m_server->set_keep_alive_max_count(1);
        // Qt opens spare connections that never send a request; a worker waiting on one must not
        // hold stop() up for httplib's default five seconds.
        m_server->set_keep_alive_timeout(1);
        m_server->Put(".*", [this](const httplib::Request& request, httplib::Response& response) { handlePut(request, response); });
        m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { handleGet(request, response); });
    }
    ~FakeObjectStorage() { stop(); }

    int start()
    {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port > 0)
            m_thread = std::thread([this] { m_server->listen_after_bind(); });
        return m_port;
    }
    void stop()
    {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    // Another key id that the service accepts (credentials handed out later).
    void addAccount(const std::string& keyId, const std::string& secret, const std::string& token)
    {
        std::lock_guard lock(m_mutex);
        m_accounts[keyId] = {secret, token};
    }
    void putObject(const std::string& key, std::string bytes)
    {
        std::lock_guard lock(m_mutex);
        m_objects[key] = std::move(bytes);
    }
    // Served to anybody at "/" + path, as an outside web server would.
    void putPublic(const std::string& path, std::string bytes, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        m_public[path] = {status, std::move(bytes)};
    }
    // Every GET waits this long before it is answered (a slow connection).
    void setGetDelayMs(int ms) { m_getDelayMs = ms; }
    // The next `count` requests answer `status` (after their signature was checked).
    void failNext(int status, int count = 1)
    {
        std::lock_guard lock(m_mutex);
        m_failStatus = status;
        m_failCount = count;
    }
    std::optional<std::string> object(const std::string& key) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(key);
        return it == m_objects.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::vector<Received> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::vector<Received> requests(const std::string& method) const
    {
        std::vector<Received> found;
        for (const auto& r : requests()) {
            if (r.method == method)
                found.push_back(r);
        }
        return found;
    }

private:
    struct Account {
        std::string secret;
        std::string token;
    };

    static std::string hmacBase64(const std::string& secret, const std::string& text)
    {
        const QByteArray mac = QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), QByteArray::fromStdString(secret),
                                                                QCryptographicHash::Sha1);
        return mac.toBase64().toStdString();
    }

    static std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

    static std::string decodedPath(const httplib::Request& request)
    {
        return httplib::detail::decode_url(request.path, false);
    }

    Received received(const httplib::Request& request) const
    {
        Received r;
        r.method = request.method;
        r.path = decodedPath(request);
        const auto q = request.target.find('?');
        if (q != std::string::npos)
            r.rawQuery = request.target.substr(q + 1);
        for (const auto& [name, value] : request.headers)
            r.headers[lower(name)] = value;
        return r;
    }

    void finish(Received r, httplib::Response& response, int status, const std::string& code, const std::string& body = {})
    {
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
        m_requests.push_back(std::move(r));
    }

    void handlePut(const httplib::Request& request, httplib::Response& response)
    {
        std::lock_guard lock(m_mutex);
        Received r = received(request);
        const std::string authorization = request.get_header_value("Authorization");
        if (authorization.rfind("OSS ", 0) != 0 || authorization.find(':') == std::string::npos)
            return finish(std::move(r), response, 403, "AccessDenied");
        const std::string keyId = authorization.substr(4, authorization.find(':') - 4);
        const std::string sent = authorization.substr(authorization.find(':') + 1);
        const auto account = m_accounts.find(keyId);
        if (account == m_accounts.end())
            return finish(std::move(r), response, 403, "InvalidAccessKeyId");
        if (r.header("x-oss-security-token") != account->second.token)
            return finish(std::move(r), response, 403, "InvalidSecurityToken");
        if (!dateIsRecent(r.header("x-oss-date")))
            return finish(std::move(r), response, 403, "RequestTimeTooSkewed");

        std::string toSign = request.method + "\n" + r.header("content-md5") + "\n" + r.header("content-type") + "\n"
            + r.header("x-oss-date") + "\n";
        for (const auto& [name, value] : r.headers) { // std::map: sorted by name
            if (name.rfind("x-oss-", 0) == 0)
                toSign += name + ":" + value + "\n";
        }
        toSign += "/" + m_bucket + r.path;
        if (sent != hmacBase64(account->second.secret, toSign))
            return finish(std::move(r), response, 403, "SignatureDoesNotMatch");
        if (r.header("content-length") != std::to_string(request.body.size()))
            return finish(std::move(r), response, 400, "IncompleteBody");
        m_objects[r.path.substr(1)] = request.body;
        finish(std::move(r), response, 200, {});
    }

    void handleGet(const httplib::Request& request, httplib::Response& response)
    {
        if (const int delay = m_getDelayMs.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard lock(m_mutex);
        Received r = received(request);
        if (const auto open = m_public.find(r.path.substr(1)); open != m_public.end())
            return finish(std::move(r), response, open->second.first, open->second.first == 200 ? std::string() : "NoSuchKey",
                          open->second.second);
        const auto params = queryParams(r.rawQuery);
        const std::string keyId = param(params, "OSSAccessKeyId");
        const std::string expires = param(params, "Expires");
        const std::string sent = param(params, "Signature");
        const std::string token = param(params, "security-token");
        const auto account = m_accounts.find(keyId);
        if (account == m_accounts.end())
            return finish(std::move(r), response, 403, "InvalidAccessKeyId");
        if (token != account->second.token)
            return finish(std::move(r), response, 403, "InvalidSecurityToken");
        const long long now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        if (expires.empty() || std::stoll(expires) < now)
            return finish(std::move(r), response, 403, "AccessDenied");
        const std::string toSign = "GET\n\n\n" + expires + "\n/" + m_bucket + r.path + "?security-token=" + token;
        if (sent != hmacBase64(account->second.secret, toSign))
            return finish(std::move(r), response, 403, "SignatureDoesNotMatch");
        const auto object = m_objects.find(r.path.substr(1));
        if (object == m_objects.end())
            return finish(std::move(r), response, 404, "NoSuchKey");
        finish(std::move(r), response, 200, {}, object->second);
    }

    // The query as the service reads it: split at the first "=", percent-decoded, and a raw "+"
    // read as a space (which is why a token's "+" must travel as "%2B").
    static std::vector<std::pair<std::string, std::string>> queryParams(const std::string& raw)
    {
        std::vector<std::pair<std::string, std::string>> params;
        std::size_t start = 0;
        while (start < raw.size()) {
            const std::size_t end = std::min(raw.find('&', start), raw.size());
            const std::string part = raw.substr(start, end - start);
            const std::size_t eq = part.find('=');
            const auto decode = [](const std::string& text) { return httplib::detail::decode_url(text, true); };
            if (eq == std::string::npos)
                params.emplace_back(decode(part), std::string());
            else
                params.emplace_back(decode(part.substr(0, eq)), decode(part.substr(eq + 1)));
            start = end + 1;
        }
        return params;
    }
    static std::string param(const std::vector<std::pair<std::string, std::string>>& params, const std::string& name)
    {
        for (const auto& [key, value] : params) {
            if (key == name)
                return value;
        }
        return {};
    }

    // The service refuses a date more than 15 minutes away from its own clock.
    static bool dateIsRecent(const std::string& date)
    {
        std::tm parsed {};
        if (!strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed))
            return false;
        const std::time_t sent = timegm(&parsed);
        return std::abs(std::difftime(std::time(nullptr), sent)) < 15 * 60;
    }

    std::string m_bucket;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;

    mutable std::mutex m_mutex;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, std::string> m_objects;
    std::map<std::string, std::pair<int, std::string>> m_public;
    std::vector<Received> m_requests;
    std::atomic<int> m_getDelayMs {0};
    int m_failStatus = 500;
    int m_failCount = 0;
};

} // namespace ltt::test
