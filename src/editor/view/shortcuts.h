#pragma once

#include <QKeyCombination>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ltt::editor {

class EditorWidget;

// What a command handler answers: only `ignored` passes the key on to the next entry.
enum class CommandResult { handled, ignored, skipRemainingHandlers };

// A reaction to one typed character ("/", "*", " ", or "\n" for Enter without modifiers). The
// handler answers true when it dealt with the character, which is then not inserted. Entries
// compare by key, character and handler object, so a list can find and drop one it was given.
class CharacterShortcut {
public:
    using Handler = std::function<bool(EditorWidget& editor)>;

    CharacterShortcut(QString key, QString character, Handler handler);

    [[nodiscard]] const QString& key() const { return m_key; }
    [[nodiscard]] const QString& character() const { return m_character; }
    bool run(EditorWidget& editor) const { return (*m_handler)(editor); }

    friend bool operator==(const CharacterShortcut& a, const CharacterShortcut& b)
    {
        return a.m_key == b.m_key && a.m_character == b.m_character && a.m_handler == b.m_handler;
    }

private:
    QString m_key;
    QString m_character;
    std::shared_ptr<const Handler> m_handler;
};
using CharacterShortcutList = std::vector<CharacterShortcut>;

// A reaction to a key combination. The key names the entry for good (the stored shortcut file
// refers to it); the command text can be replaced while the program runs, and since lists hold
// shared records, a replaced command holds for every editor that lists the record.
class CommandShortcut {
public:
    using Handler = std::function<CommandResult(EditorWidget& editor)>;
    using Description = std::function<QString()>;

    CommandShortcut(QString key, QString command, Handler handler, Description description,
                    QString macOSCommand = {});
    [[nodiscard]] static std::shared_ptr<CommandShortcut> make(QString key, QString command, Handler handler,
                                                               Description description, QString macOSCommand = {});
    // A separate record with the same key, commands, description and handler.
    [[nodiscard]] std::shared_ptr<CommandShortcut> copy() const;

    [[nodiscard]] const QString& key() const { return m_key; }
    [[nodiscard]] const QString& command() const { return m_command; }
    [[nodiscard]] const QString& macOSCommand() const { return m_macOSCommand; }
    [[nodiscard]] QString description() const { return m_description ? m_description() : QString(); }
    void setCommand(const QString& command);

    [[nodiscard]] bool matches(QKeyCombination combination) const;
    CommandResult run(EditorWidget& editor) const { return m_handler(editor); }

private:
    QString m_key;
    QString m_command;
    QString m_macOSCommand;
    Handler m_handler;
    Description m_description;
    std::vector<QKeyCombination> m_combinations;
};
using CommandShortcutPtr = std::shared_ptr<CommandShortcut>;
using CommandShortcutList = std::vector<CommandShortcutPtr>;

// Tries the entries for the character in list order; true when one handled it.
bool runCharacterShortcuts(const CharacterShortcutList& list, const QString& character, EditorWidget& editor);
// Tries the entries whose command matches in list order; true when one handled the key or asked
// to skip the remaining ones.
bool runCommandShortcuts(const CommandShortcutList& list, QKeyCombination combination, EditorWidget& editor);

// A copy of every record (the "defaults" a settings page resets to).
[[nodiscard]] CommandShortcutList copyCommandShortcuts(const CommandShortcutList& list);

} // namespace ltt::editor
