/*
 * Builds the dialogs that ask before a task is deleted, paused or cancelled, and turns the user's
 * choice into an awaitable bool. TaskConfirmDialog lays out title, message, body and buttons in
 * one of two forms, and its subclasses supply the words and colours and may add to the body.
 * TaskSummary shows the task in question as a title with rows of chips. askTaskConfirmation shows
 * a dialog in a modal panel, listens for confirmTapped and returns the answer once the panel's
 * task has finished.
 */
#include "studio/tasks/board/task_confirm_dialogs.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/tasks/board/task_board_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>

namespace ltt::studio::tasks {

namespace {

constexpr int kChipHeight = 24;
constexpr int kChipIcon = 12;
constexpr int kChipPadding = 8;
constexpr int kChipGap = 4;

const QColor kDeleteRed = rgbColour(0xEF4444);
const QColor kPauseOrange = rgbColour(0xF59E0B);
const QColor kDialogGrey = rgbColour(0x8E8E93);

// Every text here starts out left-aligned and ends in an ellipsis past its line limit; the callers
// that need centred text change the alignment afterwards.
AppText* textLine(const QString& text, double size, int weight, QColor colour, int maxLines, QWidget* parent)
{
    AppText::Options options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = maxLines;
    options.overflow = TextOverflow::ellipsis;
    options.textAlign = Qt::AlignLeft | Qt::AlignTop;
    return new AppText(text, options, parent);
}

// The round symbol above a card dialog's title: the icon on a faint disc of its colour.
class RoundSymbol : public QWidget {
public:
    RoundSymbol(QString icon, QColor colour, QWidget* parent) : QWidget(parent), m_icon(std::move(icon)), m_colour(colour)
    {
        setObjectName(QStringLiteral("dialogSymbol"));
        setFixedSize(TaskConfirmDialogMetrics::kSymbolSize, TaskConfirmDialogMetrics::kSymbolSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_colour, 0.12));
        p.drawEllipse(QRectF(rect()));
        const int size = 28;
        // The division by 2.0 keeps half pixels, so the icon stays centred on the disc when the
        // difference in size is odd.
        p.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0),
                     renderSvgIcon(m_icon, QSize(size, size), m_colour, IconBlendMode::srcIn, devicePixelRatioF()));
    }

private:
    QString m_icon;
    QColor m_colour;
};

} // namespace

TaskSummaryChip::TaskSummaryChip(QString icon, QString label, QColor colour, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_label(std::move(label)), m_colour(colour)
{
    setObjectName(QStringLiteral("taskSummaryChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Padding on both sides, the icon with its gap if there is one, and the text, rounded up. Text
// 50.3 wide with an icon gives 16 + 16 + 50.3 = 82.3, so 83; without an icon it is 67. There is no
// upper limit, and paintEvent does not elide, so a long label makes a wide chip.
QSize TaskSummaryChip::sizeHint() const
{
    // Must be the same font as in paintEvent, or the label would not fit the measured width.
    const double text = QFontMetricsF(uiFont(12, 500)).horizontalAdvance(m_label);
    const double icon = m_icon.isEmpty() ? 0 : kChipIcon + kChipGap;
    return QSize(int(std::ceil(2 * kChipPadding + icon + text)), kChipHeight);
}

void TaskSummaryChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_colour, 0.25), 1));
    p.setBrush(withAlpha(m_colour, 0.10));
    p.drawRoundedRect(box, 6, 6);
    // The start of the text: 8 without an icon, 8 + 12 + 4 = 24 with one, matching the sum in
    // sizeHint.
    double x = kChipPadding;
    if (!m_icon.isEmpty()) {
        const QPixmap icon = renderSvgIcon(m_icon, QSize(kChipIcon, kChipIcon), m_colour, IconBlendMode::srcIn,
                                           devicePixelRatioF());
        p.drawPixmap(QPointF(x, (height() - kChipIcon) / 2.0), icon);
        x += kChipIcon + kChipGap;
    }
    p.setFont(uiFont(12, 500));
    p.setPen(m_colour);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

TaskSummary::TaskSummary(const GlobalTask& task, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("taskSummary"));
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    const TaskEnumInfo& type = enumInfo(task.type);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SvgIcon(type.icon, 18, rgbColour(type.colour), IconBlendMode::srcIn, this), 0, Qt::AlignTop);
    AppText* title = textLine(task.title, 15, 600, palette.text, 2, this);
    title->setObjectName(QStringLiteral("summaryTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    // Adds one row of chips below what the column already holds. The stretch at its end keeps the
    // chips at their own width on the left. The chips already have this widget as parent, so the
    // row only arranges them.
    const auto chipRow = [&](std::vector<TaskSummaryChip*> chips) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (TaskSummaryChip* chip : chips)
            row->addWidget(chip);
        row->addStretch(1);
        column->addLayout(row);
    };
    const TaskEnumInfo& status = enumInfo(task.status);
    const TaskEnumInfo& priority = enumInfo(task.priority);
    const TaskEnumInfo& complexity = enumInfo(task.complexity);
    chipRow({new TaskSummaryChip(status.icon, status.label, rgbColour(status.colour), this),
             new TaskSummaryChip(QStringLiteral("assets/icons/tasks/priority.svg"),
                                 QStringLiteral("优先级：") + priority.label, rgbColour(priority.colour), this)});
    chipRow({new TaskSummaryChip(type.icon, type.label, rgbColour(type.colour), this),
             new TaskSummaryChip(QStringLiteral("assets/icons/tasks/complexity.svg"),
                                 QStringLiteral("复杂度：") + complexity.label, rgbColour(complexity.colour), this)});
}

void TaskSummary::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StudioPalette& palette = studioPalette();
    p.setPen(QPen(withAlpha(palette.outlineGrey, 0.2), 1));
    p.setBrush(palette.sectionFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// An empty symbol selects the plain alert: left-aligned text and two text-only buttons at the
// right. With a symbol it becomes a card: the symbol on top, centred text, and an outlined and a
// filled button sharing the width equally. The symbol's colour is read only for a card.
TaskConfirmDialog::TaskConfirmDialog(int width, QString symbol, QColor symbolColour, const QString& title,
                                     const QString& message, const QString& confirmText, QColor confirmColour,
                                     QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    const StudioPalette& palette = studioPalette();
    const int pad = TaskConfirmDialogMetrics::kPadding;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);
    const bool card = !symbol.isEmpty();
    if (card) {
        auto* round = new RoundSymbol(symbol, symbolColour, this);
        column->addWidget(round, 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    AppText* heading = textLine(title, card ? 20 : 18, 700, palette.text, 1, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    if (card)
        heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(heading);
    column->addSpacing(12);
    AppText* text = textLine(message, 14, 400, palette.secondaryText, 6, this);
    text->setObjectName(QStringLiteral("dialogMessage"));
    if (card)
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(text);

    // Left empty here and filled by the subclass constructors, which run after this one. Because
    // the layout already has its place between message and buttons, whatever they add appears
    // there.
    m_body = new QVBoxLayout;
    // The card's 20 separates the body from the message; the alert adds nothing, so its empty body
    // leaves no extra gap.
    m_body->setContentsMargins(0, card ? 20 : 0, 0, 0);
    m_body->setSpacing(12);
    column->addLayout(m_body);
    column->addSpacing(24);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    AppButton::Options cancelLook;
    cancelLook.text = QStringLiteral("取消");
    cancelLook.height = 40;
    if (!card)
        cancelLook.textColor = kDialogGrey;
    m_cancel = new AppButton(ButtonSize::medium, card ? ButtonType::outline : ButtonType::none, cancelLook, this);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    // Only closes the panel. No signal is sent, so a waiting askTaskConfirmation keeps its initial
    // false.
    m_cancel->setOnTap([this] { closeModalPanel(this); });
    AppButton::Options confirmLook;
    confirmLook.text = confirmText;
    confirmLook.height = 40;
    if (card) {
        confirmLook.backgroundColor = confirmColour;
        confirmLook.textColor = QColor(Qt::white);
    } else {
        confirmLook.textColor = confirmColour;
    }
    m_confirm = new AppButton(ButtonSize::medium, card ? ButtonType::primary : ButtonType::none, confirmLook, this);
    m_confirm->setObjectName(QStringLiteral("dialogConfirm"));
    // The order matters: the flag and the signal come before the close, so the listener has
    // recorded the answer by the time the closing panel lets askTaskConfirmation continue.
    m_confirm->setOnTap([this] {
        m_confirmed = true;
        Q_EMIT confirmTapped();
        closeModalPanel(this);
    });
    if (card) {
        row->addWidget(m_cancel, 1);
        row->addWidget(m_confirm, 1);
    } else {
        row->addStretch(1);
        row->addWidget(m_cancel);
        row->addWidget(m_confirm);
    }
    column->addLayout(row);
}

void TaskConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StudioPalette& palette = studioPalette();
    // Painted by the dialog itself: the panel fill with a faint outline, inset by half the pen's
    // width so the line is not clipped.
    p.setPen(QPen(withAlpha(palette.outlineGrey, 0.15), 1));
    p.setBrush(palette.panelFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), TaskConfirmDialogMetrics::kRadius,
                      TaskConfirmDialogMetrics::kRadius);
}

DeleteTaskDialog::DeleteTaskDialog(const GlobalTask& task, QWidget* parent)
    : TaskConfirmDialog(TaskConfirmDialogMetrics::kCardWidth, QStringLiteral("assets/icons/tasks/action_delete.svg"),
                        kDeleteRed, QStringLiteral("删除任务"),
                        QStringLiteral("此操作无法撤销，任务及其所有相关数据将被永久删除。"),
                        QStringLiteral("删除任务"), kDeleteRed, parent)
{
    // Goes into the base dialog's body, so the user sees which task is meant between the warning
    // and the buttons.
    body()->addWidget(new TaskSummary(task, this));
}

// Keeps one decimal, where the card's progress badge rounds to a whole number: 42.37 reads 42.4%
// here.
QString pauseProgressText(const GlobalTask& task)
{
    return QStringLiteral("当前进度: ") + QString::number(task.progressPercentage(), 'f', 1) + QStringLiteral("%");
}

PauseTaskDialog::PauseTaskDialog(const GlobalTask& task, QWidget* parent)
    : TaskConfirmDialog(TaskConfirmDialogMetrics::kCardWidth, QStringLiteral("assets/icons/tasks/action_pause.svg"),
                        kPauseOrange, QStringLiteral("暂停任务"),
                        QStringLiteral("任务将被暂停，已完成的进度将被保存，可以随时重新启动。"),
                        QStringLiteral("暂停任务"), kPauseOrange, parent)
{
    body()->addWidget(new TaskSummary(task, this));
    // A task without assignments gets no progress line, only the summary.
    if (!task.assignments.empty()) {
        AppText* progress = textLine(pauseProgressText(task), 13, 500, accentBlue(), 1, this);
        progress->setObjectName(QStringLiteral("pauseProgress"));
        progress->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        body()->addWidget(progress);
    }
}

// The empty symbol selects the alert form, and the symbol colour next to it goes unused. The task
// is named in the message itself, so the body stays empty.
CancelTaskDialog::CancelTaskDialog(const GlobalTask& task, QWidget* parent)
    : TaskConfirmDialog(TaskConfirmDialogMetrics::kAlertWidth, {}, {}, QStringLiteral("确认取消"),
                        QStringLiteral("确定要取消任务\"") + task.title + QStringLiteral("\"吗？"),
                        QStringLiteral("取消任务"), kDeleteRed, parent)
{
}

// Returns true only if the confirm button was tapped; a panel that closes in another way leaves
// the answer false. The dialog must not be read after the wait, as it may be gone by then.
QCoro::Task<bool> askTaskConfirmation(TaskConfirmDialog* dialog, const QWidget* context)
{
    // The dialog goes with its panel: the answer lives beside it.
    auto answer = std::make_shared<bool>(false);
    // Connected before the panel is shown, so no tap can be missed. The lambda holds its own share
    // of the answer, and with the dialog as receiver the connection ends together with it.
    QObject::connect(dialog, &TaskConfirmDialog::confirmTapped, dialog, [answer] { *answer = true; });
    QCoro::Task<void> shown = showModalPanel(dialog, context);
    // Suspends until the panel's task completes; the shared answer lives on in this coroutine and
    // can still be read afterwards.
    co_await std::move(shown);
    co_return *answer;
}

} // namespace ltt::studio::tasks

#include "moc_task_confirm_dialogs.cpp"
