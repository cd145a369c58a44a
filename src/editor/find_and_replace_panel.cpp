/*
 * Builds the find and replace panel over one DocumentSearch that the panel owns. The find row
 * sends the typed text to the search and redraws its "3 of 5" label when the search signals a
 * change; the replace row exists only while it is switched on and passes its text to the same
 * search. Both rows hold plain references to the search, so they must be destroyed before it. Each
 * change of the replace row resizes the panel and, where there is one, the surface around it.
 */
#include "editor/find_and_replace_panel.h"

#include "core/translator.h"
#include "editor/find_panel_host.h"
#include "editor/view/editor_widget.h"
#include "kit/app_text.h"
#include "kit/text_fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::editor {

namespace {

// Takes a translation key, not the hint text itself. Both rows build their field here, so the two
// have the same size; onSubmit runs on Enter.
UnderlineInput* panelInput(const QString& hintKey, std::function<void()> onSubmit, QWidget* parent)
{
    auto* input = new UnderlineInput(translate(hintKey), std::move(onSubmit), {}, parent);
    input->setFixedSize(FindPanelRowMetrics::kInputWidth, FindPanelRowMetrics::kInputHeight);
    input->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return input;
}

// After Enter the field takes the keyboard back from the editor, which the selection moved to.
void refocusSoon(QLineEdit* edit)
{
    QPointer<QLineEdit> guard(edit);
    // The field is the timer's context object, so closing the panel during the wait cancels the
    // call.
    QTimer::singleShot(FindPanelRowMetrics::kRefocusMs, edit, [guard] {
        if (guard)
            guard->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace

AppIconButton* FindPanelIconButton(const QString& icon, const QString& tooltip, bool selected, std::function<void()> onTap,
                                   QWidget* parent)
{
    AppIconButton::Options options;
    options.color = Qt::transparent;
    options.iconSize = FindPanelRowMetrics::kIcon;
    options.tooltip = tooltip;
    options.isSelected = selected;
    return new AppIconButton(FindPanelRowMetrics::kButton, icon, std::move(onTap), options, parent);
}

// The index counts from 0 and the label from 1: index 2 with 5 matches reads "3 of 5". Without
// matches the index is ignored and the translated "no result" text is returned.
QString findResultLabel(int selectedIndex, int count)
{
    if (count <= 0)
        return translate(QStringLiteral("findAndReplace.noResult"));
    return QString::number(selectedIndex + 1) + QStringLiteral(" of ") + QString::number(count);
}

// ---- find row --------------------------------------------------------------------------------

FindRow::FindRow(DocumentSearch& search, std::function<void(bool)> onToggleReplace, std::function<void()> onClose,
                 QWidget* parent)
    : QWidget(parent), m_search(search)
{
    setObjectName(QStringLiteral("findRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(FindPanelRowMetrics::kGap, FindPanelRowMetrics::kGap, FindPanelRowMetrics::kGap,
                            FindPanelRowMetrics::kGap);
    row->setSpacing(FindPanelRowMetrics::kGap);
    // Starts with the "hide" icon, in line with the panel, whose constructor ends by calling
    // setShowReplace(false).
    m_toggle = FindPanelIconButton(QStringLiteral("assets/icons/16x/drop_menu_hide.svg"), QString(), false,
                                   [this, onToggleReplace] {
                                       // The callback gets the state being switched to, and runs
                                       // while m_showReplace still has the old value; flag and
                                       // icon follow afterwards.
                                       if (onToggleReplace)
                                           onToggleReplace(!m_showReplace);
                                       m_showReplace = !m_showReplace;
                                       m_toggle->setIcon(m_showReplace ? QStringLiteral("assets/icons/16x/drop_menu_show.svg")
                                                                       : QStringLiteral("assets/icons/16x/drop_menu_hide.svg"));
                                   },
                                   this);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    // Enter goes to the next match, like the arrow-down button. Only Enter brings the focus back
    // to the field; the arrow buttons do not.
    m_input = panelInput(QStringLiteral("findAndReplace.find"), [this] {
        m_search.navigateToMatch();
        refocusSoon(m_input->lineEdit());
    }, this);
    m_input->setObjectName(QStringLiteral("findInput"));
    row->addWidget(m_input, 0, Qt::AlignVCenter);
    m_result = new AppText(findResultLabel(0, 0), AppText::Options(), this);
    m_result->setObjectName(QStringLiteral("findResult"));
    m_result->setMinimumWidth(FindPanelRowMetrics::kLabelMinWidth);
    m_result->setContentsMargins(FindPanelRowMetrics::kLabelPadding, 0, FindPanelRowMetrics::kLabelPadding, 0);
    row->addWidget(m_result, 0, Qt::AlignVCenter);
    m_case = FindPanelIconButton(QStringLiteral("assets/icons/16x/text.svg"), translate(QStringLiteral("findAndReplace.caseSensitive")),
                                 false, [this] {
                                     // The mode is set before the query runs again, so that the
                                     // new search already uses it. The query comes from the search
                                     // and not from the field, which may have been emptied since.
                                     m_caseSensitive = !m_caseSensitive;
                                     m_case->setSelected(m_caseSensitive);
                                     m_search.setCaseSensitive(m_caseSensitive);
                                     m_search.findAndHighlight(m_search.query());
                                 },
                                 this);
    row->addWidget(m_case, 0, Qt::AlignVCenter);
    m_previous = FindPanelIconButton(QStringLiteral("assets/icons/16x/arrow_up.svg"),
                                     translate(QStringLiteral("findAndReplace.previousMatch")), false,
                                     [this] { m_search.navigateToMatch(true); }, this);
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    m_next = FindPanelIconButton(QStringLiteral("assets/icons/16x/arrow_down.svg"),
                                 translate(QStringLiteral("findAndReplace.nextMatch")), false,
                                 [this] { m_search.navigateToMatch(); }, this);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    m_close = FindPanelIconButton(QStringLiteral("assets/icons/16x/close.svg"), translate(QStringLiteral("findAndReplace.close")),
                                  false, [onClose] {
                                      if (onClose)
                                          onClose();
                                  },
                                  this);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    // The label shows both the number of matches and the current position, so it listens to both
    // signals. With the row as receiver, the connections end when the row is destroyed.
    connect(&m_search, &DocumentSearch::matchesChanged, this, &FindRow::rebuild);
    connect(&m_search, &DocumentSearch::currentIndexChanged, this, &FindRow::rebuild);
    connect(m_input, &KitTextField::textChanged, this, [this](const QString& text) {
        // An emptied field searches nothing: the last occurrences stay marked.
        if (text.isEmpty())
            return;
        m_search.findAndHighlight(text);
        // Refreshes the label straight away, whether or not the search sent a signal for this
        // text.
        rebuild();
    });
    QPointer<QLineEdit> edit(m_input->lineEdit());
    // Waits for the next event-loop pass, because the row is still being constructed and is not
    // yet part of a visible panel.
    QTimer::singleShot(0, this, [edit] {
        if (edit)
            edit->setFocus(Qt::OtherFocusReason);
    });
}

QLineEdit* FindRow::input() const
{
    return m_input->lineEdit();
}

QString FindRow::resultText() const
{
    return m_result->text();
}

// Reads the position and the count afresh from the search, so the signals need not carry them and
// a repeated call does no harm.
void FindRow::rebuild()
{
    m_result->setText(findResultLabel(m_search.selectedIndex(), int(m_search.matches().size())));
}

// ---- replace row -----------------------------------------------------------------------------

ReplaceRow::ReplaceRow(DocumentSearch& search, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("replaceRow"));
    auto* row = new QHBoxLayout(this);
    // The left margin is larger than the find row's by kReplaceIndent, which sets the field
    // further in.
    row->setContentsMargins(FindPanelRowMetrics::kReplaceIndent + FindPanelRowMetrics::kGap, 0, FindPanelRowMetrics::kGap, 0);
    row->setSpacing(FindPanelRowMetrics::kGap);
    // Capturing the parameter by reference refers to the DocumentSearch itself, so it stays usable
    // after the constructor returns, for as long as the search lives.
    m_input = panelInput(QStringLiteral("findAndReplace.replace"), [this, &search] {
        // Enter moves on and replaces nothing.
        search.navigateToMatch();
        refocusSoon(m_input->lineEdit());
    }, this);
    m_input->setObjectName(QStringLiteral("replaceInput"));
    row->addWidget(m_input, 0, Qt::AlignVCenter);
    m_replace = FindPanelIconButton(QStringLiteral("assets/icons/16x/find_replace.svg"),
                                    translate(QStringLiteral("findAndReplace.replace")), false,
                                    [this, &search] { search.replaceCurrentMatch(m_input->text()); }, this);
    row->addWidget(m_replace, 0, Qt::AlignVCenter);
    m_replaceAll = FindPanelIconButton(QStringLiteral("assets/icons/16x/find_replace_all.svg"),
                                       translate(QStringLiteral("findAndReplace.replaceAll")), false,
                                       [this, &search] { search.replaceAllMatches(m_input->text()); }, this);
    row->addWidget(m_replaceAll, 0, Qt::AlignVCenter);
    // Takes up spare width, so the field and buttons stay together on the left.
    row->addStretch();
}

QLineEdit* ReplaceRow::input() const
{
    return m_input->lineEdit();
}

// ---- panel -----------------------------------------------------------------------------------

FindAndReplacePanel::FindAndReplacePanel(EditorWidget& editor, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_search(new DocumentSearch(editor.state(), this))
{
    setObjectName(QStringLiteral("findAndReplacePanel"));
    // The search keeps this callback, and the guard makes it do nothing once the editor is gone.
    QPointer<EditorWidget> guard(&editor);
    m_search->setScrollToBlock([guard](int index) {
        if (guard)
            guard->scrollToBlock(index);
    });
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, FindPanelRowMetrics::kRowSpace, 0, 0);
    m_column->setSpacing(FindPanelRowMetrics::kRowSpace);
    m_column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_findRow = new FindRow(*m_search, [this](bool show) { setShowReplace(show); }, std::move(dismiss), this);
    m_column->addWidget(m_findRow, 0, Qt::AlignLeft);
    m_column->addSpacing(0);
    // Each field needs the filter on its own line edit, since that is the object the key events go
    // to; setShowReplace does the same for every new replace row.
    m_findRow->input()->installEventFilter(this);
    // There is no replace row yet, so neither branch runs; the call is made for the margins and
    // the first size. It needs m_column and the find row in place.
    setShowReplace(false);
}

// Left to Qt, the children would be deleted in the order they were added, and the search, created
// first, would go before the rows.
FindAndReplacePanel::~FindAndReplacePanel()
{
    // The rows use the search until they go: they go first.
    delete m_replaceRow.data();
    delete m_findRow;
}

// Creates or drops the replace row, then fits the panel to its content. Asking for the state it is
// already in changes no row but still runs the sizing. A dropped row takes its text with it, so
// showing it again starts with an empty field.
void FindAndReplacePanel::setShowReplace(bool show)
{
    if (show && !m_replaceRow) {
        m_replaceRow = new ReplaceRow(*m_search, this);
        m_replaceRow->input()->installEventFilter(this);
        m_column->addWidget(m_replaceRow, 0, Qt::AlignLeft);
        // Shown now, so that the size below counts it.
        m_replaceRow->setVisible(isVisible());
    } else if (!show && m_replaceRow) {
        // deleteLater leaves the row alive until the event loop runs again. Hiding it takes it out
        // of the layout now, so the size hint below no longer counts it, and clearing the pointer
        // lets the next call build a new row.
        m_replaceRow->hide();
        m_replaceRow->deleteLater();
        m_replaceRow = nullptr;
    }
    m_column->setContentsMargins(0, FindPanelRowMetrics::kRowSpace, 0, FindPanelRowMetrics::kRowSpace);
    // Makes the layout recompute at once instead of waiting for its queued update, so that
    // sizeHint reflects the row just added or hidden.
    m_column->activate();
    resize(sizeHint());
    // The cast gives null when the panel sits in some other parent, and then only the panel itself
    // is resized.
    if (auto* surface = qobject_cast<FindPanelSurface*>(parentWidget())) {
        // The surface holds nothing but the panel: it takes the panel's new size.
        surface->resize(sizeHint());
        // Called after the resize, so that the surface is placed with its new size.
        surface->place();
    }
}

// Watches the line edits of the two fields. Escape is swallowed without closing the panel; the
// dismiss callback is tied to the find row's close button. The type is tested first, which makes
// the cast to QKeyEvent valid.
bool FindAndReplacePanel::eventFilter(QObject* watched, QEvent* event)
{
    // As in the kit's Escape-swallowing field: the key stays in the panel instead of reaching
    // the editor behind it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::editor

#include "moc_find_and_replace_panel.cpp"
