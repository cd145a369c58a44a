#pragma once

// What the runner must not lose when the application goes away mid-run (a quit, a relaunch after
// sign-out or an expired login, a crash): the run under way and the final reports not yet
// delivered. Kept per user in the data folder and replaced whole on every change, so a file is
// either the old journal or the new one, never half of each.

#include "models/json.h"
#include "models/record_table.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::tasks {

// The journal keeps what it can read of its own file: a text of another kind reads as blank, a
// time that is none as invalid, and any result as it was written.
struct JournalRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
    static QDateTime time(std::string_view key, const Json& value);
    static Json timeJson(const QDateTime& time);
};

struct JournalRun {
    QString taskId;
    QString title;
    QString phase; // the run's TaskExecutionStep, by name
    QDateTime startedAt;
    LTT_RECORD_TABLE(JournalRun, JournalRules,
                     LTT_COLUMN(taskId, "taskId", record::otherKindAsDefault),
                     LTT_COLUMN(title, "title", record::otherKindAsDefault),
                     LTT_COLUMN(phase, "phase", record::otherKindAsDefault),
                     LTT_COLUMN(startedAt, "startedAt"))
    friend bool operator==(const JournalRun&, const JournalRun&) = default;
};

struct JournalReport {
    QString taskId;
    QString status;
    std::optional<Json> executionResult;
    LTT_RECORD_TABLE(JournalReport, JournalRules,
                     LTT_COLUMN(taskId, "taskId", record::otherKindAsDefault),
                     LTT_COLUMN(status, "status", record::otherKindAsDefault),
                     LTT_COLUMN(executionResult, "executionResult", record::anyValue))
    friend bool operator==(const JournalReport&, const JournalReport&) = default;
};

struct JournalContents {
    std::optional<JournalRun> run;
    std::vector<JournalReport> unsentReports;
    bool empty() const { return !run && unsentReports.empty(); }
    friend bool operator==(const JournalContents&, const JournalContents&) = default;
};

class RunJournal {
public:
    explicit RunJournal(QString path) : m_path(std::move(path)) {}

    // "task_runs/<user id>.json" in the data folder of this run; none when nobody is signed in.
    static std::optional<QString> pathForSignedInUser();

    const QString& path() const { return m_path; }
    // An absent file is an empty journal; an unreadable one too, with a log line.
    JournalContents read() const;
    // False when the file could not be replaced; the old one then stays.
    bool write(const JournalContents& contents) const;

private:
    QString m_path;
};

} // namespace ltt::tasks
