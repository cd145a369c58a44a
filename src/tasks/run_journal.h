#pragma once

// What the runner must not lose when the application goes away mid-run (a quit, a relaunch after
// sign-out or an expired login, a crash): the run under way and the final reports not yet
// delivered. Kept per user in the data folder and replaced whole on every change, so a file is
// either the old journal or the new one, never half of each.

#include "models/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::tasks {

struct JournalRun {
    QString taskId;
    QString title;
    QString phase; // the run's TaskExecutionStep, by name
    QDateTime startedAt;
    friend bool operator==(const JournalRun&, const JournalRun&) = default;
};

struct JournalReport {
    QString taskId;
    QString status;
    std::optional<Json> executionResult;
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
