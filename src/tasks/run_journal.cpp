#include "tasks/run_journal.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/user_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ltt::tasks {

namespace {

QString textAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

std::optional<QString> RunJournal::pathForSignedInUser()
{
    const std::optional<UserProfile> user = loadStoredUser();
    if (!user || !user->uuid || user->uuid->isEmpty())
        return std::nullopt;
    // The id names a file: keep to the characters an id is made of.
    QString name;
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
    if (const auto run = json->find("run"); run != json->end() && run->is_object()) {
        JournalRun entry {textAt(*run, "taskId"), textAt(*run, "title"), textAt(*run, "phase"),
                          QDateTime::fromString(textAt(*run, "startedAt"), Qt::ISODateWithMs)};
        if (!entry.taskId.isEmpty())
            contents.run = std::move(entry);
    }
    if (const auto reports = json->find("unsentReports"); reports != json->end() && reports->is_array()) {
        for (const Json& report : *reports) {
            if (!report.is_object() || textAt(report, "taskId").isEmpty() || textAt(report, "status").isEmpty())
                continue;
            std::optional<Json> result;
            if (const auto it = report.find("executionResult"); it != report.end() && !it->is_null())
                result = *it;
            contents.unsentReports.push_back({textAt(report, "taskId"), textAt(report, "status"), std::move(result)});
        }
    }
    return contents;
}

bool RunJournal::write(const JournalContents& contents) const
{
    Json json = Json::object();
    if (contents.run) {
        json["run"] = Json {{"taskId", toStd(contents.run->taskId)},
                            {"title", toStd(contents.run->title)},
                            {"phase", toStd(contents.run->phase)},
                            {"startedAt", toStd(contents.run->startedAt.toString(Qt::ISODateWithMs))}};
    } else {
        json["run"] = nullptr;
    }
    Json reports = Json::array();
    for (const JournalReport& report : contents.unsentReports)
        reports.push_back(Json {{"taskId", toStd(report.taskId)},
                                {"status", toStd(report.status)},
                                {"executionResult", report.executionResult.value_or(Json())}});
    json["unsentReports"] = std::move(reports);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        logWarn(QStringLiteral("写入任务执行记录失败: ") + m_path);
        return false;
    }
    const std::string text = json.dump(2);
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        logWarn(QStringLiteral("写入任务执行记录失败: ") + m_path);
        return false;
    }
    return true;
}

} // namespace ltt::tasks
