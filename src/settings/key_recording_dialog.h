#pragma once

// Records a new key combination for one command shortcut: every key-down writes its
// combination into the field, Enter takes it (unless another shortcut of the same group uses
// it), Escape leaves everything as it was.

#include "editor/view/shortcuts.h"

#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
class KitTextField;
class ModalPanel;
}

namespace ltt::settings {

class ShortcutCatalogue;

class KeyRecordingDialog : public QWidget {
    Q_OBJECT
public:
    // `list` is what the conflict check looks through; `onChanged` runs after the shortcut's
    // command was replaced.
    KeyRecordingDialog(editor::CommandShortcutPtr shortcut, editor::CommandShortcutList list,
                       const ShortcutCatalogue& catalogue, std::function<void()> onChanged, QWidget* parent = nullptr);

    QString fieldText() const;
    // The validation message on show, empty when none.
    QString errorText() const;
    KitTextField* field() const { return m_field; }

    // The message for recording `command`, empty when it may be taken.
    QString validate(const QString& command) const;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void submit();

    editor::CommandShortcutPtr m_shortcut;
    editor::CommandShortcutList m_list;
    const ShortcutCatalogue& m_catalogue;
    std::function<void()> m_onChanged;
    KitTextField* m_field;
    AppText* m_error;
};

ModalPanel* openKeyRecordingDialog(const QWidget* context, editor::CommandShortcutPtr shortcut,
                                   editor::CommandShortcutList list, const ShortcutCatalogue& catalogue,
                                   std::function<void()> onChanged);

} // namespace ltt::settings
