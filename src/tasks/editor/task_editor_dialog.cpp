/*
 * Builds the editor window around a TaskEditorModel and hands its result to the caller. Buttons
 * and sections act on the model; its state signal leads to refresh, which sets the header and
 * footer anew and switches between the spinner and the sections. Close, cancel, a stored or
 * removed task and a panel closed from elsewhere all end in finish, which takes effect once,
 * reports the result and schedules the deletion. The awaitable way of opening the dialog waits for
 * that deletion.
 */
#include "tasks/editor/task_editor_dialog.h"

#include "core/user_bloc.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "desktop/signal_waiter.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "tasks/editor/core/task_editor_rules.h"
#include "tasks/editor/task_editor_metrics.h"
#include "tasks/editor/task_editor_parts.h"
#include "tasks/editor/task_editor_sections.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace ltt::tasks {

namespace {

using M = TaskEditorMetrics;

QColor barBorder()
{
    return editorColors().border;
}

// Button callbacks are plain functions and cannot await. The task is moved into this coroutine's
// frame and stays alive there until its work ends, while the caller drops the returned task.
QCoro::Task<> finishInto(QCoro::Task<> task)
{
    co_await std::move(task);
}

} // namespace

TaskEditorArgs TaskEditorArgs::forNewTask(const QDate& day, const std::optional<QString>& initialTitle,
                                          PlatformAccounts availableAccounts, virtual_humans::VirtualHumanList virtualHumans,
                                          TaskFormAction onSubmit)
{
    TaskEditorArgs args;
    // No moment is passed, so the start time is counted from the system clock. No delete handler
    // is set either, which leaves the header without a delete button.
    args.form = newTaskForm(day, initialTitle, std::move(availableAccounts));
    args.virtualHumans = std::move(virtualHumans);
    args.onSubmit = std::move(onSubmit);
    return args;
}

TaskEditorArgs TaskEditorArgs::forTask(const PlannedTask& task, PlatformAccounts availableAccounts,
                                       virtual_humans::VirtualHumanList virtualHumans, TaskFormAction onSubmit,
                                       TaskFormAction onDelete)
{
    TaskEditorArgs args;
    // Must come before the persona list is moved away on the next line, since it searches that
    // list for the task's persona.
    args.form = taskFormFromTask(task, virtualHumans, std::move(availableAccounts));
    args.virtualHumans = std::move(virtualHumans);
    args.onSubmit = std::move(onSubmit);
    args.onDelete = std::move(onDelete);
    return args;
}

// ---- header --------------------------------------------------------------------------------

TaskEditorHeaderBar::TaskEditorHeaderBar(std::function<void()> onClose, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(M::kHeaderHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(4);
    row->addSpacing(44);
    m_title = makeElidedText(QString(), 16, 500, editorColors().text, this);
    row->addWidget(m_title, 1);
    // Without a handler no button is made, and setState then has nothing to show or hide.
    if (onDelete) {
        AppIconButtonOptions options;
        options.iconSize = 18;
        options.iconColor = QColor(0xEF, 0x53, 0x50);
        options.tooltip = QStringLiteral("删除任务");
        m_delete = new AppIconButton(32, QStringLiteral("assets/icons/16x/delete.svg"), std::move(onDelete), options, this);
        row->addWidget(m_delete);
    }
    AppIconButtonOptions options;
    options.iconSize = 20;
    m_close = new AppIconButton(32, QStringLiteral("assets/icons/16x/close.svg"), std::move(onClose), options, this);
    row->addWidget(m_close);
}

void TaskEditorHeaderBar::setState(const QString& title, bool isEditing, bool isSaving)
{
    m_title->setText(title);
    if (m_delete) {
        // Having a handler is not enough: the button shows only for a form that is being edited.
        m_delete->setVisible(isEditing);
        m_delete->setEnabled(!isSaving);
    }
    // The kit greys a disabled button itself.
    m_close->setEnabled(!isSaving);
}

void TaskEditorHeaderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(barBorder());
    // The last pixel row is height() - 1; a line at height() would fall outside the widget.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- footer --------------------------------------------------------------------------------

TaskEditorFooterBar::TaskEditorFooterBar(std::function<void()> onCancel, std::function<void()> onSubmit,
                                         std::function<void()> onScrollToTop, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(M::kFooterHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(M::kFooterInset, 0, M::kFooterInset, 0);
    row->setSpacing(0);
    auto* arrow = new SvgIcon(QStringLiteral("assets/icons/16x/arrow_up.svg"), 14, editorColors().secondary,
                              IconBlendMode::srcIn, this);
    row->addWidget(arrow);
    row->addSpacing(4);
    m_top = new FlatTextButton(QStringLiteral("回到顶部"), std::move(onScrollToTop), {}, this);
    m_top->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_top);
    row->addStretch();
    m_cancel = new FlatTextButton(QStringLiteral("取消"), std::move(onCancel), {}, this);
    m_cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_cancel);
    row->addSpacing(16);
    AppButtonOptions options;
    options.text = QStringLiteral("创建");
    options.radius = 8;
    options.width = 120;
    m_submit = new AppButton(ButtonSize::large, ButtonType::primary, options, this);
    m_submit->setOnTap(std::move(onSubmit));
    row->addWidget(m_submit);
}

// The parameter hides the rule function of the same name; refresh calls that function and passes
// its answer in.
void TaskEditorFooterBar::setState(bool isEditing, bool canSubmitTask, bool isSaving)
{
    m_submit->setText(isEditing ? QStringLiteral("更新") : QStringLiteral("创建"));
    m_submit->setLoading(isSaving);
    // Disabled during a save as well, so a second click cannot start another one.
    m_submit->setEnabled(canSubmitTask && !isSaving);
    m_top->setEnabled(!isSaving);
    m_cancel->setEnabled(!isSaving);
}

void TaskEditorFooterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(barBorder());
    painter.drawLine(0, 0, width(), 0);
}

// ---- dialog --------------------------------------------------------------------------------

TaskEditorDialog::TaskEditorDialog(TaskEditorArgs args, QWidget* parent)
    : QWidget(parent), m_args(std::move(args)), m_virtualHumans(virtual_humans::AIVirtualHumanBloc::create()),
      m_templates(std::make_shared<templates::AIArticleTemplateBloc>()), m_points(std::make_shared<UserBloc>())
{
    // The confirmation below is a coroutine the model may start later, so it holds a guarded
    // pointer instead of `this`.
    QPointer<TaskEditorDialog> self(this);
    TaskEditorInputs inputs {m_args.form, m_args.virtualHumans, m_args.onSubmit, m_args.onDelete};
    TaskEditorServices services;
    services.storage = m_args.storage;
    services.templates = m_templates;
    services.clock = m_args.clock;
    services.confirmDelete = [self]() -> QCoro::Task<bool> {
        // With the dialog gone there is nobody to ask, and the answer is no.
        if (!self)
            co_return false;
        QCoro::Task<bool> asking = askDangerConfirm(self, QStringLiteral("删除任务"),
                                                    QStringLiteral("确定要删除这个任务吗？此操作不可撤销。"),
                                                    QStringLiteral("取消"), QStringLiteral("删除"));
        auto confirmed = co_await std::move(asking);
        co_return confirmed;
    };
    m_model = new TaskEditorModel(std::move(inputs), std::move(services), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::function<void()> onDelete;
    // finishInto lets the click return at once while the deletion goes on.
    if (m_args.onDelete)
        onDelete = [this] { finishInto(m_model->deleteTask()); };
    m_header = new TaskEditorHeaderBar([this] { finish(std::nullopt); }, std::move(onDelete), this);
    column->addWidget(m_header);
    // Two pages share the space between the bars, the spinner and the sections; refresh picks one
    // by the loading flag.
    m_body = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_body);
    auto* spinnerRow = new QVBoxLayout(m_spinnerPage);
    spinnerRow->addWidget(new Spinner(32, 3, editorColors().primary, m_spinnerPage), 0, Qt::AlignCenter);
    m_body->addWidget(m_spinnerPage);
    m_sections = new TaskEditorSections(m_model, m_templates, m_points, m_args.storage, m_body);
    m_body->addWidget(m_sections);
    column->addWidget(m_body, 1);
    m_footer = new TaskEditorFooterBar([this] { finish(std::nullopt); }, [this] { finishInto(m_model->saveTask()); },
                                       [this] { m_sections->scrollToTop(); }, this);
    column->addWidget(m_footer);

    // Connected before start, because a signal sent during the start steps would otherwise reach
    // nobody.
    connect(m_model, &StateHolderBase::stateChanged, this, [this] { refresh(); });
    connect(m_model, &TaskEditorModel::errorShown, this, [this](const QString& message) { showErrorToast(this, message); });
    connect(m_model, &TaskEditorModel::closeWithResult, this, [this](const TaskForm& form) { finish(form); });
    connect(m_model, &TaskEditorModel::closeWithoutResult, this, [this] { finish(std::nullopt); });
    m_model->start();
    // Shows the first state even if start has announced no change.
    refresh();
}

TaskEditorDialog::~TaskEditorDialog()
{
    // The model is a child object and is deleted only after this body, so the pointer is still
    // valid. After finish this is the second close of the model, so close has to bear being called
    // twice. The template bloc, which the model shares, is closed after it.
    m_model->close();
    m_virtualHumans->close();
    m_templates->close();
    m_points->close();
}

TaskEditorDialog* TaskEditorDialog::open(QWidget* parent, TaskEditorArgs args)
{
    auto* dialog = new TaskEditorDialog(std::move(args));
    // The size is fixed before the panel receives the dialog.
    dialog->fitToWindow(parent);
    ModalPanelSettings settings;
    settings.barrierDismissible = false;
    // An editor with unsaved work closes only through its own buttons.
    settings.escapeDismissible = false;
    ModalPanel* panel = openModalPanel(dialog, parent, settings);
    QPointer<TaskEditorDialog> guard(dialog);
    // Covers a panel that is closed by something other than the dialog's own buttons, so the
    // caller still gets an answer. When finish closed the panel itself, its m_finished check makes
    // this call do nothing.
    QObject::connect(panel, &ModalPanel::closed, dialog, [guard] {
        if (guard)
            guard->finish(std::nullopt);
    });
    return dialog;
}

QCoro::Task<std::optional<TaskForm>> TaskEditorDialog::show(QWidget* parent, TaskEditorArgs args)
{
    // The outer optional tells whether the dialog has reported at all, the inner one whether it
    // reported a form: a cancel sets the outer and leaves the inner empty. It is shared because
    // both the callback and this coroutine need it, whichever lives longer.
    auto result = std::make_shared<std::optional<std::optional<TaskForm>>>();
    // The caller's own callback is taken out first and called from the replacement, since
    // overwriting the member would lose it.
    std::function<void(std::optional<TaskForm>)> onClosed = std::move(args.onClosed);
    args.onClosed = [result, onClosed](std::optional<TaskForm> form) {
        *result = form;
        if (onClosed)
            onClosed(std::move(form));
    };
    TaskEditorDialog* dialog = open(parent, std::move(args));
    // If the dialog has already reported or is gone, the wait below is skipped; waiting for the
    // destruction of a lost object would not end.
    QPointer<TaskEditorDialog> guard(dialog);
    // Not qCoro(&QObject::destroyed): its resumption is a queued call bound to the dialog, which
    // is gone by then, so that wait would never end.
    if (!result->has_value() && guard)
        (void)co_await waitForSignal(guard.data(), &QObject::destroyed);
    // A dialog destroyed without reporting counts as closed without a result.
    co_return result->value_or(std::nullopt);
}

void TaskEditorDialog::fitToWindow(const QWidget* parent)
{
    // At most 960 x 1024, and never past the window.
    const QWidget* window = parent ? parent->window() : nullptr;
    // The margin is taken off on both sides. Without a parent the largest size is used, and the
    // lower bound of 320 holds even in a smaller window.
    const int width = window ? window->width() - 2 * M::kWindowMargin : M::kMaxWidth;
    const int height = window ? window->height() - 2 * M::kWindowMargin : M::kMaxHeight;
    m_fitted = QSize(std::clamp(width, 320, int(M::kMaxWidth)), std::clamp(height, 320, int(M::kMaxHeight)));
    setFixedSize(m_fitted);
}

bool TaskEditorDialog::isLoadingShown() const
{
    return m_body->currentWidget() == m_spinnerPage;
}

// Derives everything shown here from the model's state, so it can run at any time and as often as
// needed.
void TaskEditorDialog::refresh()
{
    const TaskEditorState& state = m_model->state();
    const bool editing = state.form.isEditing;
    m_header->setState(editing ? QStringLiteral("编辑任务") : QStringLiteral("创建任务"), editing, state.isSaving);
    m_footer->setState(editing, canSubmitTask(state.titleText, state.form), state.isSaving);
    // The cast gives both branches one pointer type, which the conditional operator needs.
    m_body->setCurrentWidget(state.isLoading ? m_spinnerPage : static_cast<QWidget*>(m_sections));
}

void TaskEditorDialog::finish(std::optional<TaskForm> result)
{
    // The flag is set before anything else happens, because closing the panel below can lead back
    // here through its closed signal. Only the first result is reported.
    if (m_finished)
        return;
    m_finished = true;
    m_model->close();
    // Moved into a local so that the call below does not depend on the members while the panel
    // closes.
    std::function<void(std::optional<TaskForm>)> onClosed = std::move(m_args.onClosed);
    // The dialog can also stand without a panel, and then there is none to close.
    if (ModalPanel::containing(this))
        closeModalPanel(this);
    if (onClosed)
        onClosed(std::move(result));
    // Deleted later, not at once, because this runs inside signals and clicks of the dialog's own
    // children, which must outlive the call. The destruction is also what resumes show.
    deleteLater();
}

void TaskEditorDialog::paintEvent(QPaintEvent*)
{
    // The widget paints its own rounded background; with no pen set, the shape gets no outline.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(editorColors().dialog);
    painter.drawRoundedRect(QRectF(rect()), M::kRadius, M::kRadius);
}

} // namespace ltt::tasks

#include "moc_task_editor_dialog.cpp"
