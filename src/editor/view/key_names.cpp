/*
 * Translates between Qt key events, shortcut texts and key combinations through one name table.
 * Both directions scan that table: a key gives its first name, a name gives its key. Keys that Qt
 * reports under two codes are folded to one, so a parsed text such as "shift+tab" and the event it
 * describes come out as equal QKeyCombination values. The table is built on the first lookup and
 * does not change afterwards.
 */
#include "editor/view/key_names.h"

#include <QKeyEvent>
#include <QStringList>

namespace ltt::editor {

namespace {

// Keypad Enter becomes Return and Backtab becomes Tab. The shift that Backtab implies is lost
// here, so callers that need it test the key they were given.
Qt::Key normalizedKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Backtab:
        return Qt::Key_Tab;
    case Qt::Key_Enter:
        return Qt::Key_Return;
    default:
        return key;
    }
}

std::vector<KeyName> buildTable()
{
    // Order matters: keyName returns the first match, so "enter" must stand before "return" and
    // "arrow up" before "up". The later aliases serve only for reading.
    std::vector<KeyName> t = {
        {"enter", Qt::Key_Return},
        {"escape", Qt::Key_Escape},
        {"backspace", Qt::Key_Backspace},
        {"delete", Qt::Key_Delete},
        {"tab", Qt::Key_Tab},
        {"space", Qt::Key_Space},
        {"arrow up", Qt::Key_Up},
        {"arrow down", Qt::Key_Down},
        {"arrow left", Qt::Key_Left},
        {"arrow right", Qt::Key_Right},
        {"home", Qt::Key_Home},
        {"end", Qt::Key_End},
        {"page up", Qt::Key_PageUp},
        {"page down", Qt::Key_PageDown},
        {"insert", Qt::Key_Insert},
        {"backquote", Qt::Key_QuoteLeft},
        {"minus", Qt::Key_Minus},
        {"equal", Qt::Key_Equal},
        {"bracket left", Qt::Key_BracketLeft},
        {"bracket right", Qt::Key_BracketRight},
        {"backslash", Qt::Key_Backslash},
        {"semicolon", Qt::Key_Semicolon},
        {"quote", Qt::Key_Apostrophe},
        {"comma", Qt::Key_Comma},
        {"period", Qt::Key_Period},
        {"slash", Qt::Key_Slash},
        {"up", Qt::Key_Up},
        {"down", Qt::Key_Down},
        {"left", Qt::Key_Left},
        {"right", Qt::Key_Right},
        {"esc", Qt::Key_Escape},
        {"return", Qt::Key_Return},
    };
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                          "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // Qt numbers these keys consecutively, so i = 2 pairs "c" with Qt::Key_C; the digits and
    // function keys below rely on the same.
    for (int i = 0; i < 26; ++i)
        t.push_back({letters[i], Qt::Key(Qt::Key_A + i)});
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i)
        t.push_back({digits[i], Qt::Key(Qt::Key_0 + i)});
    static const char* const functions[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int i = 0; i < 12; ++i)
        t.push_back({functions[i], Qt::Key(Qt::Key_F1 + i)});
    return t;
}

} // namespace

const std::vector<KeyName>& keyNameTable()
{
    static const std::vector<KeyName> table = buildTable();
    return table;
}

QString keyName(Qt::Key key)
{
    key = normalizedKey(key);
    for (const auto& entry : keyNameTable()) {
        if (entry.key == key)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

std::optional<Qt::Key> keyForName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    for (const auto& entry : keyNameTable()) {
        if (n == QLatin1String(entry.name))
            return entry.key;
    }
    return std::nullopt;
}

QString combinationText(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    QString text;
    if (modifiers & Qt::AltModifier)
        text += QLatin1String("alt+");
    if (modifiers & Qt::ControlModifier)
        text += QLatin1String("ctrl+");
    // Tested on the key as given: keyName folds Backtab into Tab, and the shift would go
    // unwritten.
    if ((modifiers & Qt::ShiftModifier) || key == Qt::Key_Backtab)
        text += QLatin1String("shift+");
    if (modifiers & Qt::MetaModifier)
        text += QLatin1String("meta+");
    return text + keyName(key);
}

QString combinationText(const QKeyEvent& event)
{
    return combinationText(event.modifiers(), Qt::Key(event.key()));
}

// Splits on "," and "+", so these characters cannot stand for keys themselves; the comma key is
// written "comma". Each part is judged by itself: "ctrl+y,foo" still yields ctrl+y.
std::vector<QKeyCombination> parseCommandText(const QString& command)
{
    std::vector<QKeyCombination> result;
    for (const QString& part : command.split(u',', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        std::optional<Qt::Key> key;
        bool valid = true;
        for (const QString& raw : part.split(u'+')) {
            const QString token = raw.trimmed().toLower();
            if (token == QLatin1String("alt"))
                modifiers |= Qt::AltModifier;
            else if (token == QLatin1String("ctrl") || token == QLatin1String("control") || token == QLatin1String("cmd"))
                modifiers |= Qt::ControlModifier;
            else if (token == QLatin1String("shift"))
                modifiers |= Qt::ShiftModifier;
            else if (token == QLatin1String("meta"))
                modifiers |= Qt::MetaModifier;
            else if (auto k = keyForName(token); k && !key)
                key = k;
            else
                valid = false;
        }
        // A part with modifiers alone has no key and is dropped. A second key or an empty token,
        // as in "ctrl++", has already made the part invalid.
        if (valid && key)
            result.emplace_back(modifiers, *key);
    }
    return result;
}

QKeyCombination eventCombination(const QKeyEvent& event)
{
    // Drops flags such as KeypadModifier: matching compares whole combinations, and keypad Enter
    // would otherwise differ from "enter".
    Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const Qt::Key key = Qt::Key(event.key());
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    return QKeyCombination(modifiers, normalizedKey(key));
}

} // namespace ltt::editor
