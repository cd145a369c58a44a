#pragma once

// The records of a collection pass: the accounts and tasks the back end hands out, the result
// of one site call, and the two reports. Every reported value is text.

#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ltt::data {

// How the tasks answer reads: every key must hold a value of its kind, a number is cut to an
// integer, a failure names the record and the key ("RunnerAccount: platformId is missing").
struct RunnerRecordRules {
    static constexpr bool kValuesRequired = true;
    static constexpr bool kCutFloats = true;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kNotAnObjectNamed = true;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string missing(std::string_view key, record::Expect expected);
    static std::string notAnObject(std::string_view readName);
};

// One bound account as the tasks answer hands it out. All four keys are required.
struct RunnerAccount {
    qint64 platformId = 0;
    QString platformUsername;
    QString platform;
    QString cookie; // the stored, encrypted cookie blob

    LTT_RECORD(RunnerAccount, RunnerRecordRules,
               LTT_COLUMN(platformId, "platformId"),
               LTT_COLUMN(platformUsername, "platformUsername"),
               LTT_COLUMN(platform, "platform"),
               LTT_COLUMN(cookie, "cookie"))
    LTT_SECRET_FIELDS(cookie)
    friend bool operator==(const RunnerAccount&, const RunnerAccount&) = default;

    // Raises std::invalid_argument naming the key that is missing or of another kind.
    static RunnerAccount fromJson(const Json& json);
    Json toJson() const;
};

struct RunnerTask {
    qint64 platformId = 0;
    QString type; // "account", "contents"; others are ignored

    LTT_RECORD(RunnerTask, RunnerRecordRules, LTT_COLUMN(platformId, "platformId"), LTT_COLUMN(type, "type"))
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

    LTT_RECORD(RunnerResult, RunnerRecordRules,
               LTT_COLUMN(code, "code"),
               LTT_COLUMN(msg, "msg"),
               LTT_COLUMN(data, "data", record::anyValue),
               LTT_COLUMN(raw, "raw", record::anyValue, record::omitWhenAbsent),
               LTT_COLUMN(refused, "refused", record::notWritten))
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

    LTT_RECORD(PlatformDataReport, RunnerRecordRules, LTT_COLUMN(scopes, "scopes"), LTT_COLUMN(values, "values"))
    friend bool operator==(const PlatformDataReport&, const PlatformDataReport&) = default;
    Json toJson() const;
};

struct ContentRow {
    QString doc_id;
    QStringList values;

    LTT_RECORD(ContentRow, RunnerRecordRules, LTT_COLUMN(doc_id, "doc_id"), LTT_COLUMN(values, "values"))
    friend bool operator==(const ContentRow&, const ContentRow&) = default;
    Json toJson() const;
};

struct ContentsReport {
    QStringList scopes;
    std::vector<ContentRow> contents;

    LTT_RECORD(ContentsReport, RunnerRecordRules, LTT_COLUMN(scopes, "scopes"), LTT_COLUMN(contents, "contents"))
    friend bool operator==(const ContentsReport&, const ContentsReport&) = default;
    Json toJson() const;
};

} // namespace ltt::data
