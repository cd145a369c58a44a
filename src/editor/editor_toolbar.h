#pragma once

// The fixed formatting toolbar above the article editor: the AI entries, the heading, style,
// alignment, list, colour and insert groups, the export menu and, at the right end, the
// document's statistics. It rebuilds on every selection change; below a width of 1092 px the
// trailing controls move into a second row that a toggle shows.

#include "editor/core/selection.h"
#include "editor/toolbar_rules.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace ltt::editor {

class DocumentStatsBadge;
class EditorState;
class EditorWidget;
class ExportMenuButton;
class ToolbarDivider;
class ToolbarIconButton;

// What the toolbar reaches through other parts of the editor.
struct EditorToolbarHooks {
    // The image item: an empty image block at the cursor whose upload menu opens after the next
    // frame. None logs and does nothing.
    std::function<void(EditorState& state, EditorWidget* editor)> insertImage;
};
[[nodiscard]] EditorToolbarHooks& editorToolbarHooks();

// Puts the floating toolbar's two AI items in their slot of the editor pages.
void installEditorToolbar();

class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    // The state is the host's and outlives the toolbar (the host keys the toolbar by it).
    EditorToolbar(EditorState& state, QString documentName, QWidget* parent = nullptr);
    ~EditorToolbar() override;

    // The editor whose colour and link menus the colour and link items open.
    void setEditor(EditorWidget* editor);

    // Runs an item's action as a press on its enabled button would.
    void runToolbarAction(const ToolbarButtonItem& item);

    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // How many controls sit in the second row now.
    [[nodiscard]] int overflowControlCount() const { return m_overflowControls; }
    // The entries of the row and of the second row, in order.
    [[nodiscard]] std::vector<QWidget*> rowEntries() const;
    [[nodiscard]] std::vector<QWidget*> overflowEntries() const;
    [[nodiscard]] QWidget* overflowToggle() const { return m_toggle; }
    [[nodiscard]] QWidget* overflowRow() const;
    [[nodiscard]] ExportMenuButton* exportMenu() const { return m_export; }
    [[nodiscard]] DocumentStatsBadge* statsBadge() const { return m_stats; }
    [[nodiscard]] QString toggleText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    // Rebuilds unless the document and the selection are those of the last build.
    void rebuildForState();
    // Brings the built controls to the current state and theme colours; false when that takes
    // other controls (a button that turned enabled or disabled), which only a rebuild makes.
    bool refreshInPlace();
    [[nodiscard]] int overflowCountForWidth() const;

    QPointer<EditorState> m_state;
    QString m_documentName;
    QPointer<EditorWidget> m_editor;
    QScrollArea* m_rowArea = nullptr;
    QWidget* m_rowStrip = nullptr;
    QScrollArea* m_overflowArea = nullptr;
    QWidget* m_overflowStrip = nullptr;
    QWidget* m_toggleHolder = nullptr;
    QWidget* m_toggle = nullptr;
    ExportMenuButton* m_export = nullptr;
    DocumentStatsBadge* m_stats = nullptr;
    std::vector<QWidget*> m_rowEntries;
    std::vector<QWidget*> m_overflowEntries;
    std::vector<std::pair<ToolbarButtonItem, QPointer<ToolbarIconButton>>> m_buttons;
    std::vector<QPointer<ToolbarDivider>> m_dividers;
    bool m_expanded = false;
    int m_overflowControls = 0;
    int m_builtForCount = -1;
    quint64 m_builtVersion = 0;
    std::optional<Selection> m_builtSelection;
};

} // namespace ltt::editor
