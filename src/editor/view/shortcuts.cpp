/*
 * Holds the two kinds of shortcut and runs them, walking a list in order until a handler takes the
 * input. Command texts are parsed when they are set, so a key press is compared with ready
 * combinations.
 */
#include "editor/view/shortcuts.h"

#include "editor/view/key_names.h"

namespace ltt::editor {

// The handler sits in a shared_ptr because two std::function objects cannot be compared. Copies of
// an entry share the pointer and stay equal; entries built separately from the same lambda differ.
CharacterShortcut::CharacterShortcut(QString key, QString character, Handler handler)
    : m_key(std::move(key)), m_character(std::move(character)),
      m_handler(std::make_shared<const Handler>(std::move(handler)))
{
}

CommandShortcut::CommandShortcut(QString key, QString command, Handler handler, Description description,
                                 QString macOSCommand)
    : m_key(std::move(key)), m_macOSCommand(std::move(macOSCommand)), m_handler(std::move(handler)),
      m_description(std::move(description))
{
    setCommand(command);
}

std::shared_ptr<CommandShortcut> CommandShortcut::make(QString key, QString command, Handler handler,
                                                       Description description, QString macOSCommand)
{
    return std::make_shared<CommandShortcut>(std::move(key), std::move(command), std::move(handler),
                                             std::move(description), std::move(macOSCommand));
}

std::shared_ptr<CommandShortcut> CommandShortcut::copy() const
{
    return std::make_shared<CommandShortcut>(*this);
}

// The constructor comes through here too, which keeps the text and its parsed combinations in
// step. A text without a valid combination matches nothing.
void CommandShortcut::setCommand(const QString& command)
{
    m_command = command;
    m_combinations = parseCommandText(command);
}

// Equality is exact: "ctrl+z" does not answer to ctrl+shift+z.
bool CommandShortcut::matches(QKeyCombination combination) const
{
    for (const auto& c : m_combinations) {
        if (c == combination)
            return true;
    }
    return false;
}

bool runCharacterShortcuts(const CharacterShortcutList& list, const QString& character, EditorWidget& editor)
{
    // The handlers may replace the list (a rebuild of the host); walk a copy.
    const CharacterShortcutList entries = list;
    for (const auto& entry : entries) {
        if (entry.character() == character && entry.run(editor))
            return true;
    }
    return false;
}

bool runCommandShortcuts(const CommandShortcutList& list, QKeyCombination combination, EditorWidget& editor)
{
    // The copied pointers also keep the records alive while their handlers run.
    const CommandShortcutList entries = list;
    for (const auto& entry : entries) {
        if (!entry || !entry->matches(combination))
            continue;
        if (entry->run(editor) != CommandResult::ignored)
            return true;
    }
    return false;
}

CommandShortcutList copyCommandShortcuts(const CommandShortcutList& list)
{
    CommandShortcutList copies;
    copies.reserve(list.size());
    // Null entries stay null, so positions agree with the source list.
    for (const auto& entry : list)
        copies.push_back(entry ? entry->copy() : nullptr);
    return copies;
}

} // namespace ltt::editor
