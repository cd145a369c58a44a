#pragma once

// What the two editor pages share: the editor widget over the page's editor state, its scroll
// controller, the appearance it follows (theme, document font size and direction, the window's
// layout direction), the tap area below the document and the user's stored shortcuts.

#include "editor/editor_style_builder.h"
#include "editor/view/block_builder.h"
#include "editor/view/shortcuts.h"
#include "settings/data_folder.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace ltt {
class AppearanceSettingsCubit;
class DocumentAppearanceCubit;
}

namespace ltt::editor {

class EditorScrollController;
class EditorState;
class EditorWidget;

struct EditorPageOptions {
    // Take the keyboard when first shown; none lets the document decide (computeInitialFocus).
    std::optional<bool> autoFocus;
    // Where the stored shortcut file lies; the data folder's when empty.
    settings::DataFolderSource shortcutsFolder;
    // The window's holders; when none, the nearest ones provided above the page once it is shown.
    std::shared_ptr<AppearanceSettingsCubit> appearance;
    std::shared_ptr<DocumentAppearanceCubit> documentAppearance;
};

class EditorPage : public QWidget {
    Q_OBJECT

public:
    ~EditorPage() override;

    [[nodiscard]] EditorWidget* editor() const { return m_editor; }
    [[nodiscard]] EditorState& state() const { return m_state; }
    [[nodiscard]] EditorScrollController* scrollController() const { return m_scroll; }
    // The page's command shortcut list (shared records; the stored choices are applied to them).
    [[nodiscard]] const CommandShortcutList& commandShortcuts() const { return m_commandShortcuts; }
    [[nodiscard]] bool storedShortcutsApplied() const { return m_shortcutsApplied; }
    [[nodiscard]] const BlockBuilderRegistry& blockBuilders() const { return m_builders; }

    [[nodiscard]] DocumentAppearance documentAppearance() const;
    [[nodiscard]] bool isRightToLeftLayout() const;
    [[nodiscard]] EditorStyleBuilder styleBuilder() const;

    // Applies what follows the appearance again: styles, direction, toolbar items.
    void rebuild();
    // The same, only when the theme, the document appearance or the layout direction differ from
    // what was applied last (other appearance settings change nothing here).
    void rebuildIfChanged();

Q_SIGNALS:
    void shortcutsApplied();

protected:
    EditorPage(EditorState& state, EditorPageOptions options, QWidget* parent);

    // Makes the editor: the map, the shortcut lists (the stored choices are applied in the
    // background), the initial focus, the footer; then the first rebuild.
    void start(BlockBuilderRegistry builders, CommandShortcutList commands);
    virtual void applyAppearance(const EditorStyleBuilder& styles) = 0;

    void showEvent(QShowEvent* event) override;

    const EditorPageOptions& options() const { return m_options; }

private:
    void watch();

    EditorState& m_state;
    EditorPageOptions m_options;
    EditorWidget* m_editor = nullptr;
    EditorScrollController* m_scroll = nullptr;
    BlockBuilderRegistry m_builders;
    CommandShortcutList m_commandShortcuts;
    bool m_shortcutsApplied = false;
    bool m_watching = false;
    const void* m_watchedAppearance = nullptr;
    const void* m_watchedDocument = nullptr;
    struct AppliedAppearance {
        // The colours themselves: a page built during a theme change has the new brightness
        // with the colours of a frame between the two, and must build again at the change's end.
        AppColors colors;
        DocumentAppearance document;
        bool rightToLeft;
        friend bool operator==(const AppliedAppearance&, const AppliedAppearance&) = default;
    };
    std::optional<AppliedAppearance> m_applied;
};

} // namespace ltt::editor
