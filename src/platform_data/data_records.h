#pragma once

// The records of a collection pass: the accounts and tasks the back end hands out, the result
// of one site call, and the two reports. Every reported value is text.

#include "models/json.h"
#include "models/value_record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ltt::data {

// One bound account as the tasks answer hands it out. All four keys are required.
struct RunnerAccount {
    qint64 platformId = 0;
    QString platformUsername;
    QString platform;
    QString cookie; // the stored, encrypted cookie blob

    LTT_FIELDS(RunnerAccount, platformId, platformUsername, platform, cookie)
    LTT_SECRET_FIELDS(cookie)
    friend bool operator==(const RunnerAccount&, const RunnerAccount&) = default;

    // Raises std::invalid_argument naming the key that is missing or of another kind.
    static RunnerAccount fromJson(const Json& json);
    Json toJson() const;
};

struct RunnerTask {
    qint64 platformId = 0;
    QString type; // "account", "contents"; others are ignored

    LTT_FIELDS(RunnerTask, platformId, type)
    friend bool operator==(const RunnerTask&, const RunnerTask&) = default;

    static RunnerTask fromJson(const Json& json);
    Json toJson() const;
};

// The outcome of one site call of a runner: code 0 is success, -1 a caught error.
struct RunnerResult {
    qint64 code = 0;
    QString msg;
    std::optional<Json> data;
    std::optional<Json> raw;
    // The site turned the account's login down (its own code, or HTTP 401/403), as opposed to
    // an answer that could not be had or read; only a refusal marks the cookie invalid.
    bool refused = false;

    LTT_FIELDS(RunnerResult, code, msg, data, raw, refused)
    friend bool operator==(const RunnerResult&, const RunnerResult&) = default;

    static RunnerResult withMessage(QString msg) { return RunnerResult {0, std::move(msg), std::nullopt, std::nullopt, false}; }
    void fail(QString message)
    {
        code = -1;
        msg = std::move(message);
        data.reset();
    }
    // code and msg of a site's page answer from its own code and message fields (the message
    // kept where the answer has none); an answer without a code is no page.
    void takePageStatus(const Json& answer, const char* codeKey, const char* messageKey, const char* recordName);
    Json toJson() const;
};

struct PlatformDataReport {
    QStringList scopes;
    QStringList values;

    LTT_FIELDS(PlatformDataReport, scopes, values)
    friend bool operator==(const PlatformDataReport&, const PlatformDataReport&) = default;
    Json toJson() const;
};

struct ContentRow {
    QString doc_id;
    QStringList values;

    LTT_FIELDS(ContentRow, doc_id, values)
    friend bool operator==(const ContentRow&, const ContentRow&) = default;
    Json toJson() const;
};

struct ContentsReport {
    QStringList scopes;
    std::vector<ContentRow> contents;

    LTT_FIELDS(ContentsReport, scopes, contents)
    friend bool operator==(const ContentsReport&, const ContentsReport&) = default;
    Json toJson() const;
};

} // namespace ltt::data
