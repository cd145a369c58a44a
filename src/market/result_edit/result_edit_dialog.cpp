/*
 * Opens a creation's result in the block editor, tracks whether the document differs from the last
 * saved JSON, and posts it back. The constructor builds the header and a loading page, then queues
 * loadResultEditor(), which makes the EditorState first and the widgets that refer to it second.
 * Transactions that change the document reach trackEditorChanges(), whose flags refreshControls()
 * turns into buttons. Saving and restoring show the loading page while their request runs, and
 * hold a QPointer across each co_await because the dialog may be deleted meanwhile. Closing goes
 * through m_onClose, which leaves the dialog's deletion to its owner.
 */
#include "market/result_edit/result_edit_dialog.h"

#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/creation_document.h"
#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "editor/toolbar_controls.h"
#include "editor/view/editor_widget.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "market/result_edit/result_actions.h"
#include "market/result_edit/result_view_metrics.h"
#include "workspace/editor_document_json.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace ltt::market {

namespace {

using M = ResultViewMetrics;

const QString kEditedCreateIcon = QStringLiteral("assets/icons/24x/sidebar-article04.svg");
const QString kUndoIcon = QStringLiteral("assets/icons/market/undo.svg");
const QString kRedoIcon = QStringLiteral("assets/icons/market/redo.svg");
const QString kEditedIcon = QStringLiteral("assets/icons/16x/edit.svg");

void editConsole(const QString& line)
{
    // noquote() keeps the message free of the quotation marks and escapes that qDebug() puts
    // around a QString.
    qDebug().noquote() << line;
}

// The one text form of a document here: change tracking compares it, saving posts it and a new
// article starts from it, so these must keep using the same encoder.
QString documentJsonText(const editor::EditorState& state)
{
    return workspace::EditorDocumentJson::encode(state.document());
}

} // namespace

// The state is borrowed, not owned. It is held in a QPointer, which turns null should the state be
// destroyed before this widget.
EditedResultActions::EditedResultActions(QString theme, editor::EditorState& state, QWidget* parent)
    : QWidget(parent), m_theme(std::move(theme)), m_state(&state)
{
    setObjectName(QStringLiteral("editedResultActions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(M::kBarGap);
    AppIconButtonOptions options;
    options.iconSize = M::kBarIcon;
    options.tooltip = QString::fromUtf8("创建新爆文");
    options.hoverColor = appColors().hover;
    options.hoverIconColor = applicationTheme().primaryColor;
    // The tap starts the coroutine and drops its task; a QCoro task begins to run at once and
    // carries on without a handle to it.
    auto* create = new AppIconButton(M::kBarButton, kEditedCreateIcon, [this] { createArticleFromDocument(); }, options, this);
    create->setObjectName(QStringLiteral("editedCreateArticle"));
    create->setToolTip(options.tooltip);
    row->addWidget(create);
    auto* exporter = new editor::ExportMenuButton(state, m_theme, this);
    exporter->setObjectName(QStringLiteral("editedExport"));
    row->addWidget(exporter);
    row->addStretch(1);
}

QCoro::Task<bool> EditedResultActions::createArticleFromDocument()
{
    // Encoded at the moment of the tap, so edits made while the article is being created do not
    // get into it.
    const QString content = m_state ? documentJsonText(*m_state) : QString();
    workspace::ArticleDocumentMaker make = [content]() -> QCoro::Task<QString> {
        // Empty content means that m_state was already null above. The throw happens inside the
        // maker's coroutine, so it surfaces where the maker's task is awaited, not here.
        if (content.isEmpty())
            throw std::runtime_error("the edited document is gone");
        co_return content;
    };
    auto creating = createArticleAndOpen(this, std::move(make), m_theme);
    auto created = co_await std::move(creating);
    co_return created;
}

ResultEditDialog::ResultEditDialog(ResultInputs inputs, ResultViewServices services, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_services(std::move(services)), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("resultEditDialog"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    // One pixel on each side stays free for the border that paintEvent() draws; without it the
    // children would cover the line.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("resultEditHeader"));
    header->setFixedHeight(M::kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    headerRow->setSpacing(8);
    auto* title = new QLabel(QString::fromUtf8("内容编辑"), header);
    title->setFont(uiFont(16, 500));
    // The stretch of 1 gives the title the spare width, which pushes the two button slots to the
    // right edge.
    headerRow->addWidget(title, 1);
    // The slots are fixed places in the header row. Their buttons get deleted and made anew, and a
    // new one lands in the same spot without the row being rebuilt.
    m_headerActionSlot = new QWidget(header);
    auto* slotRow = new QHBoxLayout(m_headerActionSlot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_headerActionSlot);
    m_saveSlot = new QWidget(header);
    auto* saveRow = new QHBoxLayout(m_saveSlot);
    saveRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_saveSlot);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    m_loadingView = new QWidget(m_body);
    auto* loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->setAlignment(Qt::AlignCenter);
    m_loadingSpinner = new Spinner(20, 2, std::nullopt, m_loadingView);
    loadingColumn->addWidget(m_loadingSpinner, 0, Qt::AlignHCenter);
    m_loadingText = new QLabel(QString::fromUtf8("正在加载编辑器..."), m_loadingView);
    m_loadingText->setObjectName(QStringLiteral("resultEditLoading"));
    m_loadingText->setFont(uiFont(13));
    loadingColumn->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    m_body->addWidget(m_loadingView);
    // Stays empty until loadResultEditor() has a document to put in it; setLoading() picks which
    // of the two pages is on view.
    m_editorArea = new QWidget(m_body);
    m_body->addWidget(m_editorArea);
    m_body->setMinimumHeight(M::kMinEditorHeight);
    column->addWidget(m_body, 1);

    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    // Works while the focus is on the dialog or one of its children, so Ctrl+S elsewhere in the
    // window is left alone. showEvent() takes the focus for the same reason.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // The shortcut saves only what changed; the button says the rest.
        if (m_changed)
            saveResultEdit();
    });

    rebuildHeaderAction();
    refreshControls();
    // Transparent until the editor is there; the fade starts when it is.
    auto* fade = new QGraphicsOpacityEffect(this);
    // Whoever ends the load must lift this effect, or the dialog stays invisible: on success the
    // fade does it, on failure the catch block.
    fade->setOpacity(0);
    setGraphicsEffect(fade);
    // Queued so that loading starts from the event loop, after the constructor has returned. The
    // owner can then store its pointer and connect to operationFinished() before a failed load
    // calls m_onClose.
    QMetaObject::invokeMethod(this, [this] { loadResultEditor(); }, Qt::QueuedConnection);
}

// C++ destroys m_state with the members, before the QWidget base deletes its children. Left to
// that order, the editor would outlive the state it refers to, hence the explicit delete below.
ResultEditDialog::~ResultEditDialog()
{
    // The QPointer is null when the window went first, and then there is no filter to remove.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    // The editor widget refers to the state: it goes first.
    delete m_editorArea;
    m_editorArea = nullptr;
    m_editor = nullptr;
}

// An empty text counts as no re-edit. Restoring relies on this, because it posts an empty text
// rather than deleting a record.
bool ResultEditDialog::holdsReEdit() const
{
    return m_inputs.creation && m_inputs.creation->reEditorText && !m_inputs.creation->reEditorText->isEmpty();
}

// Swaps the record and the header button but leaves the open document, m_savedText and the change
// flags as they are, so a refresh does not disturb editing.
void ResultEditDialog::setCreation(std::optional<creation::QdwIMAiRagCreation> creation)
{
    m_inputs.creation = std::move(creation);
    rebuildHeaderAction();
}

void ResultEditDialog::rebuildHeaderAction()
{
    // Deleting the old button also takes it out of the slot's layout. On the first call the
    // pointer is null and the delete does nothing.
    delete m_headerAction;
    AppButtonOptions options;
    // While a re-edit is stored, the owning card goes on showing the dialog, so closing would not
    // lead back to the plain result. The button therefore restores in that case and merely closes
    // otherwise.
    if (holdsReEdit()) {
        options.text = QString::fromUtf8("还原修改");
        options.backgroundColor = withAlpha(M::glow(), 0.12);
        options.textColor = M::glow();
        options.foregroundColor = M::glow();
        auto* restore = new AppButton(ButtonSize::small, ButtonType::none, options, m_headerActionSlot);
        restore->setObjectName(QStringLiteral("resultEditRestore"));
        restore->setOnTap([this] { revertResultEdit(); });
        m_headerAction = restore;
    } else {
        options.text = QString::fromUtf8("取消");
        options.backgroundColor = withAlpha(appColors().hint, 0.12);
        options.textColor = appColors().secondaryText;
        auto* cancel = new AppButton(ButtonSize::small, ButtonType::none, options, m_headerActionSlot);
        cancel->setObjectName(QStringLiteral("resultEditCancel"));
        cancel->setOnTap([this] {
            if (m_onClose)
                m_onClose();
        });
        m_headerAction = cancel;
    }
    m_headerActionSlot->layout()->addWidget(m_headerAction);
}

QCoro::Task<void> ResultEditDialog::loadResultEditor()
{
    // The coroutine can resume after the dialog has been deleted. This pointer is checked after
    // the await and in the catch block before members are touched again.
    QPointer<ResultEditDialog> self(this);
    setLoading(true);
    try {
        std::optional<editor::Document> document;
        QString saved;
        if (holdsReEdit()) {
            QString error;
            document = workspace::EditorDocumentJson::decode(*m_inputs.creation->reEditorText, &error);
            if (document) {
                // The baseline is the decoded document encoded again, not the stored string. A
                // stored text that differs only in formatting would otherwise count as changed at
                // the first comparison.
                saved = workspace::EditorDocumentJson::encode(*document);
            } else {
                // The card shows this dialog for as long as the revision exists: failing here
                // would leave it loading for ever. The result it revised can still be edited,
                // and saving replaces the unreadable revision; "还原修改" removes it.
                editConsole(QString::fromUtf8("读取修改内容失败: ") + error);
                showErrorToast(this, QString::fromUtf8(kUnreadableRevisionText));
            }
        }
        // Reached in two cases: there is no re-edit, or there is one that could not be decoded.
        // Both build the document from the original result.
        if (!document) {
            const creation::CreationOutput output =
                creation::buildCreationOutput(m_inputs.textChunks, m_inputs.creation, m_inputs.callRecord);
            QCoro::Task<editor::Document> making = creation::aiResultToDocument(output.text, m_inputs.creation);
            document = co_await std::move(making);
            if (!self)
                co_return;
            saved = workspace::EditorDocumentJson::encode(*document);
        }
        // The state must exist before the editor, the toolbar actions and the connection below,
        // since all of them refer to it.
        m_state = std::make_unique<editor::EditorState>(std::move(*document));
        // Set before the connection is made, so the first transaction already has the right text
        // to compare with.
        m_savedText = saved;
        connect(m_state.get(), &editor::EditorState::transactionApplied, this,
                [this](const editor::TransactionEvent& event) {
                    // Transactions that leave the document as it was are skipped, which spares
                    // encoding the whole document for them.
                    if (event.documentChanged)
                        trackEditorChanges();
                });

        auto* stack = new QVBoxLayout(m_editorArea);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        editor::EditorPageOptions options;
        options.autoFocus = true;
        m_editor = new editor::DocumentEditor(*m_state, options, m_editorArea);
        stack->addWidget(m_editor, 1);
        // Kept out of the layout on purpose: it floats over the editor, and refreshControls()
        // positions it by hand.
        m_badge = new QLabel(QString::fromUtf8("已修改"), m_editorArea);
        m_badge->setObjectName(QStringLiteral("resultEditChanged"));
        m_badge->setFont(uiFont(12));
        m_badge->hide();
        auto* toolbar = new QWidget(m_editorArea);
        toolbar->setFixedHeight(M::kToolbarHeight);
        auto* toolbarRow = new QHBoxLayout(toolbar);
        toolbarRow->setContentsMargins(0, 0, 12, 0);
        toolbarRow->addWidget(new EditedResultActions(m_inputs.callRecord.theme, *m_state, toolbar), 1);
        // Once this slot exists, refreshControls() begins to make the undo and redo buttons;
        // before that it skips them.
        m_historySlot = new QWidget(toolbar);
        auto* historyRow = new QHBoxLayout(m_historySlot);
        historyRow->setContentsMargins(0, 0, 0, 0);
        historyRow->setSpacing(4);
        toolbarRow->addWidget(m_historySlot);
        stack->addWidget(toolbar);
        // The flags are reset before setLoading(false), because that call refreshes the controls
        // from them.
        m_changed = false;
        m_canUndo = m_changed;
        m_canRedo = false;
        setLoading(false);
        measureEditor();
        // Fades from 0 to 1 along a curve that starts and ends slowly. The animation deletes
        // itself when it stops.
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (fade) {
            auto* animation = new QPropertyAnimation(fade, "opacity", this);
            animation->setDuration(M::kFadeMs);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
            animation->setEasingCurve(curve);
            // The editor paints faster without an effect on it once it is fully there.
            connect(animation, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
        if (m_editor->editor())
            m_editor->editor()->setFocus();
    } catch (const std::exception& error) {
        editConsole(QString::fromUtf8("初始化编辑器失败: ") + QString::fromUtf8(error.what()));
        // If the dialog is gone, so are its labels and callback, and the log line above is all
        // that is left to do.
        if (!self)
            co_return;
        // When the failure came before m_state was made, this keeps the loading page on view, and
        // the failure text below replaces its message.
        setLoading(false);
        // The opacity is still 0 if loading failed before the fade, so without removing the effect
        // the failure text would not be seen.
        setGraphicsEffect(nullptr);
        // A dialog that stays (the card shows it while a revision exists) says so in place of
        // its loading line.
        m_loadingSpinner->hide();
        m_loadingText->setText(QString::fromUtf8("编辑器加载失败"));
        showErrorToast(this, QString::fromUtf8("编辑器加载失败"));
        Q_EMIT operationFinished();
        if (m_onClose)
            m_onClose();
        // Returns here so that operationFinished() is not emitted a second time below the catch
        // block.
        co_return;
    }
    Q_EMIT operationFinished();
}

// Compares whole texts instead of noting that an edit happened. Typing a letter and deleting it
// again gives the saved text back, so m_changed returns to false and the save button goes grey.
void ResultEditDialog::trackEditorChanges()
{
    if (!m_state)
        return;
    m_changed = documentJsonText(*m_state) != m_savedText;
    // Undo is offered after an edit as long as the document differs from the saved text.
    m_canUndo = m_changed;
    // A fresh edit withdraws the offer to redo.
    m_canRedo = false;
    refreshControls();
}

void ResultEditDialog::undo()
{
    if (!m_state || !m_canUndo)
        return;
    m_state->undo();
    // Set after the undo call, not before. If undoing applies a transaction that changes the
    // document, trackEditorChanges() runs meanwhile and clears this flag.
    m_canRedo = true;
    refreshControls();
}

void ResultEditDialog::redo()
{
    if (!m_state || !m_canRedo)
        return;
    m_state->redo();
    m_canUndo = m_changed;
    m_canRedo = false;
    refreshControls();
}

// Without a state the loading page is shown whatever the argument, because the editor page is
// still empty. The controls are refreshed as well, since saving is barred while loading.
void ResultEditDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_body->setCurrentWidget(loading || !m_state ? m_loadingView : m_editorArea);
    if (!loading && !m_state)
        m_body->setCurrentWidget(m_loadingView);
    refreshControls();
}

void ResultEditDialog::refreshControls()
{
    // The kit's buttons take their colours when made: a control whose state flips is made anew.
    const bool canSave = m_changed && !m_loading;
    // A control may be replaced from inside its own tap: the old one goes once the tap is over.
    const auto retire = [](QWidget* control) {
        if (!control)
            return;
        // Hidden and unparented at once, which also takes it out of the layout, so the replacement
        // does not sit beside it until the event loop deletes it.
        control->hide();
        control->setParent(nullptr);
        control->deleteLater();
    };
    // A new button is made the first time and whenever the enabled state flips; otherwise the
    // present one stays, so frequent calls cost little.
    if (!m_save || m_save->isEnabled() != canSave) {
        retire(m_save);
        AppButtonOptions save;
        save.text = QString::fromUtf8("保存 (Ctrl+S)");
        if (!canSave) {
            save.backgroundColor = withAlpha(appColors().hint, 0.25);
            save.textColor = appColors().hint;
        }
        m_save = new AppButton(ButtonSize::small, canSave ? ButtonType::primary : ButtonType::none, save, m_saveSlot);
        m_save->setObjectName(QStringLiteral("resultEditSave"));
        m_save->setOnTap([this] { saveResultEdit(); });
        m_save->setEnabled(canSave);
        m_saveSlot->layout()->addWidget(m_save);
    }
    // Both buttons are made together, so a live m_undo means m_redo may be read. Both are also
    // replaced together: a new undo button alone would be appended to the right of redo.
    if (m_historySlot && (!m_undo || m_undo->isEnabled() != m_canUndo || m_redo->isEnabled() != m_canRedo)) {
        retire(m_undo);
        retire(m_redo);
        const auto control = [this](const QString& icon, const QString& tip, bool enabled, std::function<void()> onTap) {
            AppIconButtonOptions look;
            look.iconSize = 18;
            look.iconColor = enabled ? applicationTheme().primaryColor : appColors().hint;
            look.hoverColor = enabled ? std::optional<QColor>(appColors().hover) : std::nullopt;
            look.tooltip = tip;
            auto* button = new AppIconButton(32, icon, std::move(onTap), look, m_historySlot);
            button->setToolTip(tip);
            button->setEnabled(enabled);
            m_historySlot->layout()->addWidget(button);
            return button;
        };
        m_undo = control(kUndoIcon, QString::fromUtf8("回退"), m_canUndo, [this] { undo(); });
        m_undo->setObjectName(QStringLiteral("resultEditUndo"));
        m_redo = control(kRedoIcon, QString::fromUtf8("前进"), m_canRedo, [this] { redo(); });
        m_redo->setObjectName(QStringLiteral("resultEditRedo"));
    }
    if (m_badge) {
        m_badge->setVisible(m_changed);
        // The badge has no layout, so it takes its own size first, and the move below uses that
        // width. In an area 800 wide, a badge of 60 goes to x = 800 - 60 - 16 = 724. Raising it
        // keeps the editor from covering it.
        m_badge->adjustSize();
        m_badge->move(m_editorArea->width() - m_badge->width() - 16, 8);
        m_badge->raise();
    }
    update();
}

QCoro::Task<void> ResultEditDialog::saveResultEdit()
{
    if (!m_state)
        co_return;
    // The button is disabled and the shortcut does nothing in this case, so the message answers
    // direct calls.
    if (!m_changed) {
        showInfoToast(this, QString::fromUtf8("内容未变更，无需保存"));
        co_return;
    }
    QPointer<ResultEditDialog> self(this);
    // Puts the loading page over the editor and disables the save button while the request runs.
    setLoading(true);
    // Taken once before the wait: the same text that is posted becomes the new baseline on
    // success.
    const QString text = documentJsonText(*m_state);
    const std::optional<QString> id = m_inputs.creation ? std::optional<QString>(m_inputs.creation->id) : std::nullopt;
    QCoro::Task<Result<ApiResponse>> posting = postReEditorText(id, text);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!self)
        co_return;
    // Two things must hold: the request itself went through, and the back end reported success in
    // its answer.
    if (answer.ok() && answer->success) {
        m_savedText = text;
        m_changed = false;
        setLoading(false);
        // Asks for the creation to be fetched again so that its record includes the new re-edit.
        // Without an agent or an id there is nothing to ask.
        if (m_services.agent && id)
            m_services.agent->add(creation::ai_agent_event::FetchAndUpdateOpenRagCreation {*id});
        showSuccessToast(this, QString::fromUtf8("内容已保存"));
    } else {
        if (!answer.ok())
            editConsole(QString::fromUtf8("保存编辑内容失败: ") + answer.error().message);
        // m_savedText and m_changed are untouched on failure, so the save button becomes active
        // again and the edits can be sent once more.
        setLoading(false);
        showErrorToast(this, QString::fromUtf8("保存失败"));
    }
    Q_EMIT operationFinished();
}

QCoro::Task<void> ResultEditDialog::revertResultEdit()
{
    QPointer<ResultEditDialog> self(this);
    // With no edits and no stored re-edit there is nothing to lose, so the dialog closes without
    // asking.
    if (!m_changed && !holdsReEdit()) {
        if (m_onClose)
            m_onClose();
        co_return;
    }
    QCoro::Task<bool> asking =
        askDangerConfirm(this, QString::fromUtf8("确认还原修改"),
                         QString::fromUtf8("还原后将恢复到原始内容，已编辑的内容将丢失，确定要还原吗？"),
                         QString::fromUtf8("取消"), QString::fromUtf8("还原修改"));
    const bool confirmed = co_await std::move(asking);
    // The pointer is tested because the dialog may have been deleted while the question was open.
    if (!self || !confirmed)
        co_return;
    // No creation means no stored text to clear; closing is enough to drop the edits.
    if (!m_inputs.creation) {
        if (m_onClose)
            m_onClose();
        co_return;
    }
    setLoading(true);
    const QString id = m_inputs.creation->id;
    // The empty text clears the re-edit: holdsReEdit() reads an empty text as none.
    QCoro::Task<Result<ApiResponse>> posting = postReEditorText(id, QString());
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (answer.ok() && answer->success) {
        // The loading view stays until the reloaded creation, without its re-edit, ends the dialog.
        if (m_services.agent)
            m_services.agent->add(creation::ai_agent_event::FetchAndUpdateOpenRagCreation {id});
        showSuccessToast(this, QString::fromUtf8("已恢复原始内容"));
        Q_EMIT operationFinished();
        if (m_onClose)
            m_onClose();
        co_return;
    }
    if (!answer.ok())
        editConsole(QString::fromUtf8("还原修改失败: ") + answer.error().message);
    // The document was not touched, so after a failure the editor comes back with the edits still
    // in it.
    setLoading(false);
    showErrorToast(this, QString::fromUtf8("撤销失败"));
    Q_EMIT operationFinished();
}

int ResultEditDialog::editorHeight() const
{
    return m_body->minimumHeight();
}

// Sizes the body to fill the window down to a bottom gap, and sees to it that later resizes of
// that window are noticed.
void ResultEditDialog::measureEditor()
{
    QWidget* win = window();
    // window() returns the dialog itself when it has no parent window, and then there is nothing
    // to measure against.
    if (!win || win == this)
        return;
    // The dialog may have moved to another window: the filter leaves the old one, so it does not
    // stay on two windows.
    if (m_watchedWindow != win) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        win->installEventFilter(this);
    }
    // A change of width alone ends here, since the result depends on the window's height.
    if (win->height() == m_cachedWindowHeight)
        return;
    m_cachedWindowHeight = win->height();
    const int top = mapTo(win, QPoint(0, 0)).y();
    // For example, if the header took 50 and the bottom gap 20, a window 900 high with the dialog
    // at y = 100 would give 900 - 150 - 20 = 730. Small windows fall back to kMinEditorHeight.
    const int height = std::max(M::kMinEditorHeight, win->height() - (top + M::kHeaderHeight) - M::kWindowBottomGap);
    m_body->setMinimumHeight(height);
}

bool ResultEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        measureEditor();
    // The event is only observed; the base class answers, so the window still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void ResultEditDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus();
    // By now the dialog sits in its final window, which need not have been so in the constructor.
    measureEditor();
}

void ResultEditDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors().divider, 1));
    painter.setBrush(appColors().card);
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the straight edges
    // sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The header begins below the layout's top margin of 1, so its lower edge is at kHeaderHeight
    // + 1.
    painter.drawLine(QPointF(1, M::kHeaderHeight + 1), QPointF(width() - 1, M::kHeaderHeight + 1));
}

} // namespace ltt::market

#include "moc_result_edit_dialog.cpp"
