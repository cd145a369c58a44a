#pragma once

// An instant-creation result revised in place in the block editor and kept on the back end as
// the creation's re-edited text: a header ("内容编辑", restore or cancel, save with Ctrl+S), the
// editor with its "已修改" badge, and a toolbar with the actions on the edited document and
// undo and redo. Saving posts the whole document's compact JSON; restoring posts an empty text.

#include "market/result_edit/long_text_output.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
}
namespace ltt::editor {
class DocumentEditor;
class EditorState;
}

namespace ltt::market {

// "创建新爆文" and "导出" of the edited document.
class EditedResultActions : public QWidget {
    Q_OBJECT
public:
    EditedResultActions(QString theme, editor::EditorState& state, QWidget* parent = nullptr);
    QCoro::Task<bool> createArticleFromDocument();

private:
    QString m_theme;
    QPointer<editor::EditorState> m_state;
};

class ResultEditDialog : public QWidget {
    Q_OBJECT
public:
    // Shown when the stored revision is no editor document: the original result opens instead.
    static constexpr const char* kUnreadableRevisionText = "修改内容无法读取，已载入原始结果";

    ResultEditDialog(ResultInputs inputs, ResultViewServices services, std::function<void()> onClose,
                     QWidget* parent = nullptr);
    ~ResultEditDialog() override;

    bool isLoading() const { return m_loading; }
    bool isChanged() const { return m_changed; }
    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    const QString& savedText() const { return m_savedText; }
    editor::EditorState* editorState() const { return m_state.get(); }
    editor::DocumentEditor* documentEditor() const { return m_editor; }
    int editorHeight() const;

    // A refreshed record of the same creation (the header follows whether it holds a re-edit).
    void setCreation(std::optional<creation::QdwIMAiRagCreation> creation);

    QCoro::Task<void> saveResultEdit();
    QCoro::Task<void> revertResultEdit();
    void undo();
    void redo();

Q_SIGNALS:
    // After a load, save or restore has ended, whatever its outcome.
    void operationFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> loadResultEditor();
    void trackEditorChanges();
    void setLoading(bool loading);
    void refreshControls();
    void rebuildHeaderAction();
    void measureEditor();
    bool holdsReEdit() const;

    ResultInputs m_inputs;
    ResultViewServices m_services;
    std::function<void()> m_onClose;
    std::unique_ptr<editor::EditorState> m_state;
    QString m_savedText;
    bool m_loading = false;
    bool m_changed = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
    int m_cachedWindowHeight = -1;
    QPointer<QWidget> m_watchedWindow;

    QWidget* m_headerAction = nullptr;
    QWidget* m_headerActionSlot = nullptr;
    QWidget* m_saveSlot = nullptr;
    QPointer<AppButton> m_save;
    QWidget* m_historySlot = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_loadingSpinner = nullptr;
    QLabel* m_loadingText = nullptr;
    QWidget* m_editorArea = nullptr;
    editor::DocumentEditor* m_editor = nullptr;
    QLabel* m_badge = nullptr;
    QPointer<AppIconButton> m_undo;
    QPointer<AppIconButton> m_redo;
};

} // namespace ltt::market
