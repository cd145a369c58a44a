/*
 * Declares the widgets of a search panel: a find row, a replace row, and the panel that stacks
 * them in a column. Both rows take the same DocumentSearch by reference, so a query typed in one
 * row is what the other row acts on. The find row reports through callbacks whether the replace
 * row is wanted and when to close, and the panel shows or drops the replace row in answer.
 */
#pragma once

// The find-and-replace panel's content: the find row (replace toggle, find input, "n of m" label,
// case toggle, previous, next, close) and, once toggled, the replace row (replace input, replace,
// replace all), both over one DocumentSearch of the panel's editor.

#include "editor/document_search.h"
#include "kit/buttons.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace ltt {
class AppText;
class UnderlineInput;
}

namespace ltt::editor {

class EditorWidget;

struct FindPanelRowMetrics {
    static constexpr int kGap = 4;
    static constexpr int kRowSpace = 8;
    static constexpr int kInputWidth = 150;
    static constexpr int kInputHeight = 30;
    static constexpr int kLabelMinWidth = 80;
    static constexpr int kLabelPadding = 8;
    static constexpr int kReplaceIndent = 30;
    static constexpr int kButton = 24;
    static constexpr int kIcon = 16;
    static constexpr int kRefocusMs = 50;
};

// The panel's small transparent icon button.
[[nodiscard]] AppIconButton* FindPanelIconButton(const QString& icon, const QString& tooltip, bool selected,
                                                 std::function<void()> onTap, QWidget* parent = nullptr);

// "2 of 3", or the no-result text.
[[nodiscard]] QString findResultLabel(int selectedIndex, int count);

class FindRow : public QWidget {
    Q_OBJECT
public:
    // The row keeps a reference to the search, so the search must outlive it. The callbacks are
    // its only way to reach its owner, as it holds no pointer to the panel.
    FindRow(DocumentSearch& search, std::function<void(bool showReplace)> onToggleReplace, std::function<void()> onClose,
            QWidget* parent = nullptr);

    // Defined out of line because UnderlineInput is only forward declared here, and reaching its
    // line edit needs the full type.
    [[nodiscard]] QLineEdit* input() const;
    [[nodiscard]] QString resultText() const;
    [[nodiscard]] AppIconButton* caseToggle() const { return m_case; }
    [[nodiscard]] AppIconButton* replaceToggle() const { return m_toggle; }
    [[nodiscard]] AppIconButton* previousButton() const { return m_previous; }
    [[nodiscard]] AppIconButton* nextButton() const { return m_next; }
    [[nodiscard]] AppIconButton* closeButton() const { return m_close; }

private:
    void rebuild();

    DocumentSearch& m_search;
    UnderlineInput* m_input = nullptr;
    AppText* m_result = nullptr;
    AppIconButton* m_toggle = nullptr;
    AppIconButton* m_case = nullptr;
    AppIconButton* m_previous = nullptr;
    AppIconButton* m_next = nullptr;
    AppIconButton* m_close = nullptr;
    bool m_showReplace = false;
    bool m_caseSensitive = false;
};

class ReplaceRow : public QWidget {
    Q_OBJECT
public:
    explicit ReplaceRow(DocumentSearch& search, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const;
    [[nodiscard]] AppIconButton* replaceButton() const { return m_replace; }
    [[nodiscard]] AppIconButton* replaceAllButton() const { return m_replaceAll; }

private:
    UnderlineInput* m_input = nullptr;
    AppIconButton* m_replace = nullptr;
    AppIconButton* m_replaceAll = nullptr;
};

class FindAndReplacePanel : public QWidget {
    Q_OBJECT
public:
    FindAndReplacePanel(EditorWidget& editor, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~FindAndReplacePanel() override;

    [[nodiscard]] DocumentSearch& search() const { return *m_search; }
    [[nodiscard]] FindRow* findRow() const { return m_findRow; }
    // Null while the replace row is hidden.
    [[nodiscard]] ReplaceRow* replaceRow() const { return m_replaceRow; }

protected:
    // Sees events of the objects this filter is installed on before they do; returning true keeps
    // an event from its target.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShowReplace(bool show);

    // Has no initialiser, unlike the pointers below, so the constructor must set it before
    // search() dereferences it.
    DocumentSearch* m_search;
    QVBoxLayout* m_column = nullptr;
    FindRow* m_findRow = nullptr;
    // A QPointer turns null by itself when the row is deleted, so replaceRow() cannot hand out a
    // stale pointer.
    QPointer<ReplaceRow> m_replaceRow;
};

} // namespace ltt::editor
