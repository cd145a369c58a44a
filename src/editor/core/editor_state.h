#pragma once

#include "editor/core/apply_result.h"
#include "editor/core/document.h"
#include "editor/core/transaction.h"
#include "editor/core/transaction_event.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::editor {

class UndoHistory;
struct Step;

// The open document of an editor with its selection, history and focus state. The document
// changes only through apply(), undo() and redo(); each of them announces what it changed with
// transactionApplied (the view re-lays out the blocks named there and nothing else).
class EditorState : public QObject {
    Q_OBJECT

public:
    explicit EditorState(Document document = blankDocument(), QObject* parent = nullptr);
    ~EditorState() override;

    [[nodiscard]] const Document& document() const { return m_document; }
    // A transaction for the current document.
    [[nodiscard]] Transaction transaction() const { return Transaction(m_document); }
    // Applies all changes of the transaction or, when one does not fit, none (the result says why).
    ApplyResult apply(Transaction&& transaction);
    ApplyResult apply(Transaction& transaction) { return apply(std::move(transaction)); }

    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    ApplyResult undo();
    ApplyResult redo();
    void clearHistory();
    [[nodiscard]] int undoDepth() const;
    [[nodiscard]] int redoDepth() const;
    // Typing within this many milliseconds joins one undo step (500 by default).
    void setHistoryGroupingInterval(int milliseconds);
    // The clock the grouping reads (milliseconds, monotonic); for tests.
    void setHistoryClock(std::function<qint64()> clock);

    [[nodiscard]] const std::optional<Selection>& selection() const { return m_selection; }
    [[nodiscard]] bool hasSelection() const { return m_selection.has_value(); }
    [[nodiscard]] SelectionReason selectionReason() const { return m_selectionReason; }
    // {"selectionExtraInfoDisableToolbar": true, …} of the last selection update.
    [[nodiscard]] const Json& selectionExtraInfo() const { return m_selectionExtraInfo; }
    // Sets (or with none clears) the selection; positions are settled into the document.
    void updateSelection(const std::optional<Selection>& selection, SelectionReason reason = SelectionReason::uiEvent,
                         const Json& extraInfo = Json());
    [[nodiscard]] SelectionType selectionType() const { return m_selectionType; }
    void setSelectionType(SelectionType type);

    // Selections kept by others (an AI block's target range) that follow every change.
    int trackSelection(const Selection& selection);
    [[nodiscard]] std::optional<Selection> trackedSelection(int handle) const;
    void untrackSelection(int handle);

    [[nodiscard]] bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // While raised, the editor behaves as focused (keeps its caret, selection and toolbar)
    // although a popover's field has the keyboard.
    void raiseKeepFocus();
    void lowerKeepFocus();
    [[nodiscard]] bool keepsFocus() const { return m_keepFocus > 0; }

Q_SIGNALS:
    void transactionApplied(const ltt::editor::TransactionEvent& event);
    void selectionChanged();
    void historyChanged();
    void editableChanged(bool editable);
    void keepFocusChanged(bool keepsFocus);

private:
    bool makeStep(Transaction::Command& command, Step& step, QString* error);
    ApplyResult replay(bool undo);
    void finish(TransactionEvent& event, const std::optional<Selection>& after, SelectionReason reason,
                const Json& extraInfo);
    void setSelectionQuietly(const std::optional<Selection>& selection, SelectionReason reason, const Json& extraInfo);

    Document m_document;
    std::unique_ptr<UndoHistory> m_history;
    std::optional<Selection> m_selection;
    SelectionReason m_selectionReason = SelectionReason::uiEvent;
    Json m_selectionExtraInfo;
    SelectionType m_selectionType = SelectionType::normal;
    QHash<int, Selection> m_tracked;
    int m_nextTrackHandle = 1;
    bool m_editable = true;
    int m_keepFocus = 0;
    bool m_applying = false;
};

} // namespace ltt::editor
