#pragma once

// The page of the publishing route until the publish page takes the editor over: the selected
// view of the window's view list, opened through the document service in the article or the video
// editor, and saved as the user types (each edit a new local version, handed to the view list;
// the five-second push sends it on).

#include "workspace/view_entity.h"
#include "editor/editor_page.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt {
class AppText;
}

namespace ltt::workspace {
class DocumentService;
class ViewListBloc;
struct ViewsState;
}

namespace ltt::editor {

class EditorState;
struct TransactionEvent;

struct ViewEditorPageOptions {
    // The window's view list; the one provided above the page once it is shown when none.
    std::shared_ptr<workspace::ViewListBloc> views;
    std::shared_ptr<workspace::DocumentService> documents;
    EditorPageOptions editor;
};

class ViewEditorPage : public QWidget {
    Q_OBJECT

public:
    explicit ViewEditorPage(ViewEditorPageOptions options = {}, QWidget* parent = nullptr);
    ~ViewEditorPage() override;

    // The view shown in the editor (empty while none is).
    [[nodiscard]] QString openViewId() const { return m_view ? m_view->id : QString(); }
    [[nodiscard]] EditorPage* editorPage() const { return m_editorPage; }
    [[nodiscard]] QString hintText() const;

Q_SIGNALS:
    void viewOpened(const QString& viewId);
    // A save of the view's document has been stored locally (or has failed: ok false).
    void saved(const QString& viewId, bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void attach();
    void onViews(const workspace::ViewsState& state);
    QCoro::Task<void> open(workspace::ViewEntity view);
    // Unsaved edits are stored first when `keepEdits`.
    void closeEditor(bool keepEdits);
    void showHint(const QString& text);
    void onTransaction(const TransactionEvent& event);
    QCoro::Task<void> saveLoop();
    QCoro::Task<void> storeText(QString text, workspace::ViewEntity view);

    ViewEditorPageOptions m_options;
    std::optional<workspace::ViewEntity> m_view;
    std::unique_ptr<EditorState> m_state;
    QPointer<EditorPage> m_editorPage;
    QPointer<QWidget> m_toolbar;  // the article's fixed toolbar, above its editor
    AppText* m_hint = nullptr;
    quint64 m_generation = 0;
    bool m_attached = false;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_failureShown = false;
};

} // namespace ltt::editor
