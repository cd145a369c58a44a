/*
 * Keeps shortcut choices in a JSON file and copies them into live shortcut records. The
 * constructor starts open(), which settles on a path or an error, raises m_ready and emits
 * ready(); reads and writes wait for that, so they may be called straight after construction. An
 * empty m_path after ready means that opening failed, and both then return m_openError. open()
 * runs once, so its outcome holds for the object's lifetime.
 */
#include "settings/shortcuts_service.h"

#include "core/app_paths.h"
#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

#include <qcoro/qcorosignal.h>

namespace ltt::settings {

// One bad entry rejects the whole document; no partial list is returned.
Result<ShortcutsDocument> parseShortcutsJson(const QByteArray& text)
{
    const std::optional<Json> json = parseJson(text);
    if (!json || !json->is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("the shortcuts file is not a JSON object"));
    const auto list = json->find("commandShortcuts");
    if (list == json->end() || !list->is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("the shortcuts file has no \"commandShortcuts\" list"));
    ShortcutsDocument document;
    for (const Json& item : *list) {
        const auto key = item.is_object() ? item.find("key") : item.end();
        if (!item.is_object() || key == item.end() || !key->is_string())
            return ApiError(ErrorCode::Internal, QStringLiteral("a stored shortcut has no \"key\""));
        const auto command = item.find("command");
        // A command that is missing or not a string becomes empty: {"key": "copy"} gives copy with
        // "", and applying that entry clears the shortcut's command.
        document.commandShortcuts.push_back(
            {toQString(key->get<std::string>()),
             command != item.end() && command->is_string() ? toQString(command->get<std::string>()) : QString()});
    }
    return document;
}

QByteArray encodeShortcutsJson(const ShortcutsDocument& document)
{
    // Starts as an array and not as null, so an empty document is written with [] and can be
    // parsed again.
    Json list = Json::array();
    for (const CommandShortcutEntry& entry : document.commandShortcuts)
        list.push_back(Json {{"key", entry.key.toStdString()}, {"command", entry.command.toStdString()}});
    const Json json {{"commandShortcuts", std::move(list)}};
    return QByteArray::fromStdString(json.dump());
}

void applyStoredShortcuts(const editor::CommandShortcutList& list, const std::vector<CommandShortcutEntry>& entries)
{
    for (const CommandShortcutEntry& entry : entries) {
        for (const editor::CommandShortcutPtr& shortcut : list) {
            if (shortcut && shortcut->key() == entry.key && shortcut->command() != entry.command) {
                // The list is const but its records are not: with copy at ctrl+c, an entry of copy
                // and ctrl+x changes the shared record itself.
                shortcut->setCommand(entry.command);
                break;
            }
        }
    }
}

ShortcutsService::ShortcutsService(DataFolderSource dataFolder, QObject* parent) : QObject(parent)
{
    open(std::move(dataFolder));
}

QCoro::Task<void> ShortcutsService::open(DataFolderSource dataFolder)
{
    QPointer<ShortcutsService> self = this;
    const QString folder = co_await dataFolder();
    if (!self)
        co_return;
    const QString shortcutsFolder = QDir(folder).absoluteFilePath(QLatin1String(kFolderName));
    const QString path = QDir(shortcutsFolder).absoluteFilePath(QLatin1String(kFileName));
    if (!makeOwnerOnlyFolder(shortcutsFolder)) {
        m_openError = QStringLiteral("could not create %1").arg(shortcutsFolder);
    } else if (!QFile::exists(path)) {
        QFile file(path);
        // The permissions are given at creation, so the file does not first exist with wider ones.
        if (!file.open(QIODevice::WriteOnly, kOwnerOnlyFile))
            m_openError = QStringLiteral("could not create %1: %2").arg(path, file.errorString());
    }
    if (m_openError.isEmpty())
        m_path = path;
    else
        logError(QStringLiteral("[Shortcuts] the shortcuts file cannot be opened:"), m_openError);
    // Raised after a failure too, or waiting calls would hang. It comes before the signal, which
    // is emitted once: a later caller has only the flag to go by.
    m_ready = true;
    Q_EMIT ready();
}

QCoro::Task<void> ShortcutsService::waitUntilReady()
{
    if (!m_ready)
        co_await qCoro(this, &ShortcutsService::ready);
}

QCoro::Task<Result<std::vector<CommandShortcutEntry>>> ShortcutsService::getShortcuts()
{
    co_await waitUntilReady();
    if (m_path.isEmpty())
        co_return ApiError(ErrorCode::Internal, m_openError);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        co_return ApiError(ErrorCode::Internal, QStringLiteral("could not read %1: %2").arg(m_path, file.errorString()));
    const QByteArray text = file.readAll();
    // open() creates the file with zero bytes, so this means that nothing was stored yet and is
    // not a parse error.
    if (text.isEmpty())
        co_return std::vector<CommandShortcutEntry> {};
    Result<ShortcutsDocument> document = parseShortcutsJson(text);
    if (!document.ok())
        co_return document.error();
    co_return std::move(document.value().commandShortcuts);
}

// Takes the list by value because the coroutine may wait before reading it; the commands are read
// from the records only after that wait.
QCoro::Task<Status> ShortcutsService::saveShortcuts(editor::CommandShortcutList shortcuts)
{
    co_await waitUntilReady();
    if (m_path.isEmpty())
        co_return ApiError(ErrorCode::Internal, m_openError);
    ShortcutsDocument document;
    for (const editor::CommandShortcutPtr& shortcut : shortcuts) {
        if (shortcut)
            document.commandShortcuts.push_back({shortcut->key(), shortcut->command()});
    }
    // Written beside and renamed over: a failed write never leaves half a file behind.
    QSaveFile file(m_path);
    // The chain stops at the first step that fails: permissions are set before any text is
    // written, and the old file is replaced only by commit() at the end.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) || file.write(encodeShortcutsJson(document)) < 0 || !file.commit())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("could not write %1: %2").arg(m_path, file.errorString()));
    co_return okStatus();
}

} // namespace ltt::settings

#include "moc_shortcuts_service.cpp"
