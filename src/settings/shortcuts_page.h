#pragma once

// The keyboard-shortcut page: the editor's command shortcuts by key with their combinations;
// a combination opens the recording dialog, and the list can go back to its defaults.

#include "settings/data_folder.h"
#include "settings/shortcuts_cubit.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt {
class FlatTextButton;
}

namespace ltt::settings {

class ShortcutCatalogue;
class ShortcutsService;

// The key as a row shows it: its first character upper-cased.
QString shortcutRowLabel(const QString& key);

class ShortcutsPage : public QWidget {
    Q_OBJECT
public:
    // Opens (or creates) the shortcuts file and loads at once.
    ShortcutsPage(DataFolderSource dataFolder, ShortcutCatalogue& catalogue, QWidget* parent = nullptr);
    ~ShortcutsPage() override;

    ShortcutsCubit* cubit() const { return m_cubit.get(); }
    // What the page shows now: the progress, the failure row or the list.
    QWidget* body() const { return m_body; }
    // The combination button of a key while the list shows, else null.
    FlatTextButton* commandButton(const QString& key) const;
    FlatTextButton* resetButton() const;

private:
    void rebuild(const ShortcutsState& state);
    QWidget* buildList(const ShortcutsState& state);
    QWidget* buildFailure(const ShortcutsState& state);

    std::shared_ptr<ShortcutsService> m_service;
    std::shared_ptr<ShortcutsCubit> m_cubit;
    QPointer<QWidget> m_body;
};

} // namespace ltt::settings
