#pragma once

// A stand-in for the object storage service on 127.0.0.1. It recomputes the signature of every
// request from what arrived on the wire, with its own copy of the signing rules, and refuses a
// request whose signature, key id, token or expiry does not hold, with the service's XML error.
// Objects live in memory, or as files of one folder (one flat file per key, the key encoded so
// that no key names a path outside the folder). Public objects are served without any
// signature, as an outside host would.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace ltt::backend {

class LocalBackend;

class ObjectStorageStandIn {
public:
    struct Received {
        std::string method;
        std::string path;
        std::string rawQuery;
        std::map<std::string, std::string> headers; // lower-case names
        int status = 0;
        std::string refusal; // why the request was refused, empty when accepted
        std::string header(const std::string& name) const;
    };

    struct Account {
        std::string secret;
        std::string token;
        long long expiresAt = 0; // seconds since the epoch; 0 never expires
    };
    // Looked up for a key id that was not added with addAccount(), e.g. the credentials a back
    // end hands out at the moment.
    using AccountSource = std::function<std::optional<Account>(const std::string& keyId)>;

    explicit ObjectStorageStandIn(std::string bucket);
    ObjectStorageStandIn(std::string bucket, std::string keyId, std::string secret, std::string token);
    ~ObjectStorageStandIn();
    ObjectStorageStandIn(const ObjectStorageStandIn&) = delete;
    ObjectStorageStandIn& operator=(const ObjectStorageStandIn&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or -1.
    int start(int port = 0);
    void stop();
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    // Keeps objects as files in `folder` (made when missing) instead of memory; objects already
    // there are served. Call before start().
    bool useFolder(const std::filesystem::path& folder, std::string* error = nullptr);
    // The file of `key` in the folder: every byte outside [A-Za-z0-9_.-] and a leading "." are
    // percent-encoded, so "/" never separates and "." or ".." never name a folder. Nothing for
    // an empty key or one whose name would be too long for a file system.
    static std::optional<std::string> fileNameOf(const std::string& key);

    // Another key id that the service accepts (credentials handed out later).
    void addAccount(const std::string& keyId, const std::string& secret, const std::string& token);
    void setAccountSource(AccountSource source);
    // The credentials `backend` hands out at the moment of the request, as the service accepts
    // them: valid until their expiration (never, when the back end gives none).
    static AccountSource handedOutBy(LocalBackend& backend);

    // Stores an object as an accepted PUT would; false for a key that cannot be stored.
    bool putObject(const std::string& key, std::string bytes);
    std::optional<std::string> object(const std::string& key) const;
    // Served to anybody at "/" + path, as an outside web server would.
    void putPublic(const std::string& path, std::string bytes, int status = 200);

    // Every GET waits this long before it is answered (a slow connection).
    void setGetDelayMs(int ms) { m_getDelayMs = ms; }
    // The next `count` requests answer `status` (after their signature was checked).
    void failNext(int status, int count = 1);

    // Requests are recorded unless turned off (a long-running server would grow without end).
    void setRecording(bool on);
    std::vector<Received> requests() const;
    std::vector<Received> requests(const std::string& method) const;
    // Called after each request is answered (outside the lock).
    void setObserver(std::function<void(const Received&)> observer);

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    Received putLocked(const httplib::Request& request, httplib::Response& response);
    Received getLocked(const httplib::Request& request, httplib::Response& response);
    Received finish(Received r, httplib::Response& response, int status, const std::string& code, const std::string& body = {});
    std::optional<Account> accountOf(const std::string& keyId) const;
    bool storeLocked(const std::string& key, std::string bytes);
    std::optional<std::string> objectLocked(const std::string& key) const;

    std::string m_bucket;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;

    mutable std::mutex m_mutex;
    std::map<std::string, Account> m_accounts;
    AccountSource m_accountSource;
    std::filesystem::path m_folder;
    std::map<std::string, std::string> m_objects;
    std::map<std::string, std::pair<int, std::string>> m_public;
    std::vector<Received> m_requests;
    bool m_recording = true;
    std::function<void(const Received&)> m_observer;
    std::atomic<int> m_getDelayMs {0};
    int m_failStatus = 500;
    int m_failCount = 0;
};

} // namespace ltt::backend
