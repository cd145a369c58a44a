#pragma once

// The Kuaishou sites a publish reaches, as the creator sites' stand-in serves them: the creator
// site's upload arguments, finish, cover upload, submit, pending works and status refresh; the
// upload host's fragments and completion; and the outside signing service on its five ports.
//
// It checks what it receives as the sites do (paths, the token in the fragment address and in
// the completion, "Content-Range" against the fragment's bytes, "__NS_sig3" recomputed from the
// body, the cover form's parts) and refuses with the reason what does not pass. State lives in
// memory: the uploads by token, the submitted works, the signing ports asked.

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

class KuaishouSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kCreatorHost = "cp.kuaishou.com";
    static constexpr const char* kUploadHost = "upload.kuaishouzt.com";
    // The signing service's host as SIGNING_SERVICE_URL names it in tests and `make run`.
    static constexpr const char* kSignHost = "kuaishou-sign.test";
    static constexpr const char* kUploadToken = "ks+up/tok=en";

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json;charset=UTF-8";
        std::string refusal;
    };

    static bool serves(const std::string& host, const std::string& path);
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers, const std::string& body);

    // The settings panels' lookups (kuaishou_lookup_routes.cpp): domains, collections, the
    // account's city, places near it or by keyword, friends and topics. Each POST body must carry
    // the account's api_ph in the key order the site's page sends.
    static bool servesLookup(const std::string& path);
    Answer lookup(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                  const std::string& body);
    // The city service answers without data (as it does for an address it cannot place).
    void setCityWithoutData(bool on);
    int cityRequests() const;

    // The signature the service gives for a body's MD5 key.
    static std::string signatureFor(const std::string& key);

    // The "result" of the next fragment answers, one per answer; 1 when none is queued.
    void queueFragmentResults(std::vector<int> results);
    // The submit answers this instead of accepting the work.
    void setSubmitAnswer(std::optional<Json> answer);
    // The creator-site path (upload arguments, cover upload, submit) answers as for cookies whose
    // session has ended: status 200 and {"result": 109, "message": kSignedOutMessage}, without
    // "data" or "currentTime".
    static constexpr const char* kSignedOutMessage = "登录已失效，请重新登录";
    void setSignedOutAt(const std::string& path, bool on);
    // The creator-site or upload-host path answers this as it stands, whatever it is sent
    // (none: as the site does).
    void setRawAnswerAt(const std::string& path, std::optional<Answer> answer);
    // The number of refreshes that answer "publishStatus" 1 before one answers 4 (-1: never).
    void setRefreshesBeforePublished(int count);
    // The pending works list holds no work with the submitted cover.
    void setPendingWorksHideSubmitted(bool on);

    // {"range", "fragment"} of every fragment accepted, in arrival order.
    std::vector<Json> fragments() const;
    // The raw queries of the completion requests.
    std::vector<std::string> completions() const;
    // The submitted bodies.
    std::vector<Json> submitted() const;
    // The ports the signing service was asked on, in order.
    std::vector<std::string> signPorts() const;
    int refreshes() const;

private:
    Answer creator(const std::string& path, const std::string& rawQuery, const Headers& headers, const std::string& body);
    Answer upload(const std::string& path, const std::string& rawQuery, const Headers& headers, const std::string& body);

    mutable std::mutex m_mutex;
    std::deque<int> m_fragmentResults;
    std::optional<Json> m_submitAnswer;
    int m_refreshesBeforePublished = 0;
    bool m_hideSubmitted = false;
    std::set<std::string> m_signedOutPaths;
    std::map<std::string, Answer> m_rawAnswers;
    long long m_serial = 1;
    std::map<std::string, std::string> m_fragmentBytes; // fragment id -> bytes, of the one upload at a time
    bool m_startsAsVideo = false; // fragment 0 of that upload begins a video file
    std::vector<Json> m_fragments;
    std::vector<std::string> m_completions;
    std::vector<Json> m_submitted;
    std::vector<Json> m_pendingWorks;
    std::vector<std::string> m_signPorts;
    int m_refreshes = 0;
    bool m_cityWithoutData = false;
    int m_cityRequests = 0;
};

} // namespace ltt::backend
