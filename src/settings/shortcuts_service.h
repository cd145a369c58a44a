#pragma once

// The user's keyboard-shortcut choices, kept in "shortcuts/shortcuts.json" of the data folder as
// {"commandShortcuts": [{"key": …, "command": …}, …]}, and their application to a list of the
// editor's command shortcuts.

#include "editor/view/shortcuts.h"
#include "models/api_result.h"
#include "models/json.h"
#include "settings/data_folder.h"

#include <QObject>

#include <optional>
#include <vector>

namespace ltt::settings {

struct CommandShortcutEntry {
    QString key;
    QString command;

    LTT_FIELDS(CommandShortcutEntry, key, command)
    friend bool operator==(const CommandShortcutEntry&, const CommandShortcutEntry&) = default;
};

struct ShortcutsDocument {
    std::vector<CommandShortcutEntry> commandShortcuts;

    LTT_FIELDS(ShortcutsDocument, commandShortcuts)
    friend bool operator==(const ShortcutsDocument&, const ShortcutsDocument&) = default;
};

// Reads the file's text: "commandShortcuts" and every entry's "key" are required, a missing
// "command" reads as "". Anything else is an error naming what is wrong.
[[nodiscard]] Result<ShortcutsDocument> parseShortcutsJson(const QByteArray& text);
// The compact UTF-8 JSON the file holds.
[[nodiscard]] QByteArray encodeShortcutsJson(const ShortcutsDocument& document);

// For each entry in order: the first shortcut of the list with the entry's key and another
// command takes the entry's command. Entries that match nothing change nothing.
void applyStoredShortcuts(const editor::CommandShortcutList& list, const std::vector<CommandShortcutEntry>& entries);

class ShortcutsService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFolderName = "shortcuts";
    static constexpr const char* kFileName = "shortcuts.json";

    // Starts opening the file at once: missing folders and an empty file are created, an
    // existing file keeps what it holds.
    explicit ShortcutsService(DataFolderSource dataFolder = appDataFolder, QObject* parent = nullptr);

    // The path once the file is open (empty before, or when it could not be opened).
    QString filePath() const { return m_path; }
    bool isReady() const { return m_ready; }

    // The stored entries: none for an empty file; an error for a file that cannot be read.
    [[nodiscard]] QCoro::Task<Result<std::vector<CommandShortcutEntry>>> getShortcuts();
    // Writes the key and command of every shortcut, in list order, over the file.
    [[nodiscard]] QCoro::Task<Status> saveShortcuts(editor::CommandShortcutList shortcuts);

Q_SIGNALS:
    void ready();

private:
    QCoro::Task<void> open(DataFolderSource dataFolder);
    QCoro::Task<void> waitUntilReady();

    QString m_path;
    QString m_openError;
    bool m_ready = false;
};

} // namespace ltt::settings
