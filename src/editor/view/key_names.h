#pragma once

#include <QKeyCombination>
#include <QString>

#include <optional>
#include <vector>

class QKeyEvent;

namespace ltt::editor {

struct KeyName {
    const char* name;
    Qt::Key key;
};

// The names keys have in shortcut texts ("ctrl+shift+arrow left", "tab", "page down"). A key may
// have several names; the first is the one written.
[[nodiscard]] const std::vector<KeyName>& keyNameTable();
[[nodiscard]] QString keyName(Qt::Key key);
[[nodiscard]] std::optional<Qt::Key> keyForName(const QString& name);

// "alt+ctrl+shift+meta+<name>" for the modifiers held, in that order; the key part is empty when
// the table has no name for the key. Shift+Tab arrives as Backtab and is written "shift+tab".
[[nodiscard]] QString combinationText(Qt::KeyboardModifiers modifiers, Qt::Key key);
[[nodiscard]] QString combinationText(const QKeyEvent& event);

// The key combinations of a command text: one or more combinations separated by ","
// ("ctrl+y,ctrl+shift+z"). "cmd" reads as ctrl off macOS; unknown parts make a combination void.
[[nodiscard]] std::vector<QKeyCombination> parseCommandText(const QString& command);
// The combination a key event stands for, the way parseCommandText writes them.
[[nodiscard]] QKeyCombination eventCombination(const QKeyEvent& event);

} // namespace ltt::editor
