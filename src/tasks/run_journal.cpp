/*
 * Stores one user's journal as a JSON object with the keys "run" and "unsentReports". Reading is
 * lenient: a missing or unreadable file gives an empty journal, and a single bad entry is dropped
 * while the rest is kept. Writing takes the full contents, never a change, and swaps the new text
 * in through QSaveFile.
 */
#include "tasks/run_journal.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/user_session.h"
#include "models/record_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ltt::tasks {

std::string JournalRules::failure(std::string_view key, record::Expect, bool)
{
    return "\"" + std::string(key) + "\" is unreadable";
}

std::string JournalRules::notAnObject(std::string_view readName)
{
    return std::string(readName) + " is not an object";
}

// The type check comes first because get_ref() throws on anything but a string; a number or null
// gives an invalid time instead.
QDateTime JournalRules::time(std::string_view, const Json& value)
{
    return value.is_string() ? QDateTime::fromString(toQString(value.get_ref<const std::string&>()), Qt::ISODateWithMs)
                             : QDateTime();
}

Json JournalRules::timeJson(const QDateTime& time)
{
    return toStd(time.toString(Qt::ISODateWithMs));
}

std::optional<QString> RunJournal::pathForSignedInUser()
{
    const std::optional<UserProfile> user = loadStoredUser();
    if (!user || !user->uuid || user->uuid->isEmpty())
        return std::nullopt;
    // The id names a file: keep to the characters an id is made of.
    QString name;
    // "a/b.c" becomes "a_b_c", so no separator or dot from the id gets into the path.
    for (const QChar c : *user->uuid)
        name += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return AppPaths::dataPath(QStringLiteral("task_runs/") + name + QStringLiteral(".json"));
}

JournalContents RunJournal::read() const
{
    JournalContents contents;
    QFile file(m_path);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        logWarn(QStringLiteral("读取任务执行记录失败: ") + m_path);
        return contents;
    }
    const std::optional<Json> json = parseJson(file.readAll());
    if (!json || !json->is_object()) {
        logWarn(QStringLiteral("任务执行记录无法读取，已忽略: ") + m_path);
        return contents;
    }
    // A null "run", as write() stores it when no run is under way, yields no task id and so leaves
    // contents.run empty.
    if (const auto run = json->find("run"); run != json->end()) {
        Result<JournalRun> entry = record::read<JournalRun>(*run);
        if (entry.ok() && !entry->taskId.isEmpty())
            contents.run = std::move(entry).value();
    }
    if (const auto reports = json->find("unsentReports"); reports != json->end() && reports->is_array()) {
        for (const Json& report : *reports) {
            Result<JournalReport> entry = record::read<JournalReport>(report);
            // A report without its task id or status is skipped alone; the ones after it are still
            // read.
            if (entry.ok() && !entry->taskId.isEmpty() && !entry->status.isEmpty())
                contents.unsentReports.push_back(std::move(entry).value());
        }
    }
    return contents;
}

bool RunJournal::write(const JournalContents& contents) const
{
    Json json = Json::object();
    json["run"] = contents.run ? record::write(*contents.run) : Json(nullptr);
    Json reports = Json::array();
    for (const JournalReport& report : contents.unsentReports)
        reports.push_back(record::write(report));
    json["unsentReports"] = std::move(reports);
    makeOwnerOnlyFolder(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The permissions are set before any text is written. When this fails, nothing is committed
    // and the old journal stays.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile)) {
        logWarn(QStringLiteral("写入任务执行记录失败: ") + m_path);
        return false;
    }
    const std::string text = json.dump(2);
    file.write(text.data(), qint64(text.size()));
    // The result of write() needs no check of its own: QSaveFile remembers a write error, and
    // commit() then fails.
    if (!file.commit()) {
        logWarn(QStringLiteral("写入任务执行记录失败: ") + m_path);
        return false;
    }
    return true;
}

} // namespace ltt::tasks
