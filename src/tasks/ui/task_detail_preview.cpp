/*
 * Builds a read-only page for one task from the values handed to the constructor. A header with
 * the close button stays fixed above a scrolling column that takes the status card, the info card
 * and the execution section, in that order. The build methods run once each and, besides making
 * widgets, store the texts, the result flag and the log tones that the getters return. The virtual
 * human and the accounts are looked up by id in the lists passed in. After that, eventFilter()
 * keeps the result text tall enough for its width, and closePreview() hands over to the
 * controller.
 */
#include "tasks/ui/task_detail_preview.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/lottie_view.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"
#include "tasks/task_runner_controller.h"
#include "tasks/ui/execution_result_text.h"
#include "tasks/ui/run_view_parts.h"
#include "tasks/ui/runner_panel_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using PM = RunnerPanelMetrics;

QColor previewFill()
{
    return isDarkTheme() ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xFA, 0xFA, 0xFC);
}

QColor previewBorder()
{
    return isDarkTheme() ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xE5, 0xE5, 0xEA);
}

PanelBox* previewCard(int radius = PM::kCardRadius)
{
    return new PanelBox(previewFill, previewBorder, radius);
}

AppText* previewCaption(const QString& text, QWidget* parent)
{
    return new AppText(text, textStyle(TextOverflow::clip, 12, 500, Qt::AlignLeft | Qt::AlignVCenter, 1, appColors().secondaryText), parent);
}

AppText* previewHeading(const QString& text, QWidget* parent)
{
    return new AppText(text, textStyle(TextOverflow::clip, 16, 700), parent);
}

// The progress bar: a grey track filled in the status colour from the left.
class PreviewProgressBar : public QWidget {
public:
    // The fraction is the filled share of the width: 0 is an empty bar, 1 a full one.
    PreviewProgressBar(double fraction, QColor color, QWidget* parent) : QWidget(parent), m_fraction(fraction), m_color(color)
    {
        setFixedHeight(8);
    }

protected:
    // The width is read on each paint, so the filled share survives a resize: a fraction of 0.25
    // fills 50 of 200 pixels and 75 of 300.
    void paintEvent(QPaintEvent*) override { paintRunBar(this, width() * m_fraction, m_color); }

private:
    double m_fraction;
    QColor m_color;
};

// A circle of the avatar: the animation when there is one, else the name's first character.
class PersonaAvatar : public QWidget {
public:
    PersonaAvatar(const QString& animation, const QString& letter, QWidget* parent) : QWidget(parent), m_letter(letter)
    {
        setFixedSize(PM::kInfoAvatar, PM::kInfoAvatar);
        if (!animation.isEmpty()) {
            // Being a child of this widget is what tells paintEvent() that there is an animation.
            // Any other child added to the avatar would suppress the letter too.
            auto* view = new LottieView(animation, this);
            view->setGeometry(rect());
            view->setPlaying(true);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The tinted circle is painted in both cases; a child widget draws over its parent, so the
        // animation appears on top of it.
        painter.setBrush(withAlpha(appColors().primary, 0.12));
        painter.drawEllipse(rect());
        if (children().isEmpty()) {
            painter.setPen(appColors().primary);
            painter.setFont(uiFont(20, 700));
            painter.drawText(rect(), Qt::AlignCenter, m_letter);
        }
    }

private:
    QString m_letter;
};

} // namespace

// The initializer list fills the members before the build methods in the body read them. Nothing
// here rereads the task later, so a changed task needs a new widget.
TaskDetailPreview::TaskDetailPreview(TaskRunnerController& controller, PlannedTask task,
                                     virtual_humans::VirtualHumanList virtualHumans,
                                     std::vector<platforms::PlatformEntity> accounts, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_task(std::move(task)), m_virtualHumans(std::move(virtualHumans)),
      m_accounts(std::move(accounts))
{
    setObjectName(QStringLiteral("TaskDetailPreview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(PM::kDetailPadding, PM::kDetailPadding, PM::kDetailPadding, PM::kDetailPadding);
    outer->setSpacing(PM::kSectionGap);
    outer->addWidget(buildHeader());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(PM::kPreviewGap);
    column->addWidget(buildStatusCard());
    column->addWidget(buildInfoCard());
    column->addWidget(buildExecutionSection());
    // Takes up the spare height, so that short content stays at the top instead of being spread
    // over the frame.
    column->addStretch(1);
    auto* frame = new ScrollFrame(content);
    fillScrollFrameBackground(frame, [] { return appColors().surface; });
    outer->addWidget(frame, 1);
}

// The status card and the execution section both take their colour from here, which keeps the two
// in agreement.
QColor TaskDetailPreview::statusColor() const
{
    return runner::previewStatusColor(m_task.status);
}

bool TaskDetailPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The scrolling column sizes its content by size hints alone: the result's height for its
    // width is handed to it as a minimum once the width is known.
    if (watched == m_resultText && event->type() == QEvent::Resize) {
        // Wrapped text needs more height the narrower it gets, so this is worked out again on each
        // resize, from the width the layout has just given.
        const int height = m_resultText->heightForWidth(m_resultText->width());
        // Setting the minimum only when it differs avoids asking for another layout pass when the
        // height already fits.
        if (height != m_resultText->minimumHeight())
            m_resultText->setMinimumHeight(height);
    }
    // The resize is only observed: the base class's answer is returned, so the text widget still
    // handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void TaskDetailPreview::closePreview()
{
    m_controller.closeTaskPreview();
}

QWidget* TaskDetailPreview::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/runner/preview.svg"), 24, QColor(0x00, 0x7A, 0xFF), IconBlendMode::srcIn, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new AppText(kTitle, textStyle(TextOverflow::clip, 16, 600), header));
    titles->addWidget(previewCaption(QStringLiteral("查看任务的详细信息"), header));
    row->addLayout(titles, 1);
    AppButtonOptions options;
    options.text = kClose;
    options.icon = new SvgIcon(QStringLiteral("assets/icons/runner/close.svg"), 14, appColors().secondaryText, IconBlendMode::srcIn);
    options.backgroundColor = withAlpha(appColors().hint, 0.15);
    options.textColor = appColors().secondaryText;
    options.radius = 14;
    auto* close = new AppButton(ButtonSize::small, ButtonType::none, options, header);
    close->setObjectName(QStringLiteral("closePreview"));
    close->setOnTap([this] { closePreview(); });
    row->addWidget(close, 0, Qt::AlignVCenter);
    return header;
}

// Fills m_statusText and m_percent along with the card, so the getters return the same strings the
// labels show.
QWidget* TaskDetailPreview::buildStatusCard()
{
    const QColor color = statusColor();
    PanelBox* box = previewCard();
    box->setObjectName(QStringLiteral("TaskStatusCard"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(new SvgIcon(runner::taskStatusIcon(m_task.status), 18, color, IconBlendMode::srcIn, box));
    m_statusText = QStringLiteral("状态: ") + runner::previewStatusLabel(m_task.status);
    statusRow->addWidget(new AppText(m_statusText, textStyle(TextOverflow::clip, 14, 700, Qt::AlignLeft | Qt::AlignVCenter, 1, color), box), 1);
    column->addLayout(statusRow);

    // The percent text and the bar are both fed from this one fraction, which depends on the
    // status as well as on the stored progress, so they cannot disagree.
    const double fraction = runner::previewProgressFraction(m_task.status, m_task.progress);
    m_percent = runner::progressPercentText(fraction);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(new AppText(QStringLiteral("完成进度"), textStyle(TextOverflow::clip, 13, 400), box), 1);
    auto* percent = new AppText(m_percent, textStyle(TextOverflow::clip, 13, 700, Qt::AlignRight | Qt::AlignVCenter, 1, color), box);
    percent->setObjectName(QStringLiteral("progressPercent"));
    progressRow->addWidget(percent);
    column->addLayout(progressRow);
    column->addWidget(new PreviewProgressBar(fraction, color, box));

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/runner/clock.svg"), 14, appColors().secondaryText, IconBlendMode::srcIn, box));
    timeRow->addWidget(new AppText(QStringLiteral("计划时间: ") + m_task.scheduledTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                   textStyle(TextOverflow::clip, 13, 400, Qt::AlignLeft | Qt::AlignVCenter, 1, appColors().secondaryText), box),
                       1);
    column->addLayout(timeRow);
    return box;
}

// Stacks up to three captioned boxes: the title is always there, while the virtual human and the
// platforms appear only when the task has them. When one is left out, its list for the getter
// stays empty.
QWidget* TaskDetailPreview::buildInfoCard()
{
    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("TaskInfoCard"));
    auto* column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PM::kSectionGap);
    // Adds a caption with an empty box under it to the column and returns the box, which the
    // caller gives its own layout. It captures locals by reference, so it must not be kept beyond
    // this method.
    auto section = [&](const QString& title) {
        auto* holder = new QVBoxLayout;
        holder->setSpacing(6);
        holder->addWidget(previewCaption(title, info));
        PanelBox* box = new PanelBox([] { return withAlpha(appColors().hint, 0.08); }, previewBorder, 8);
        holder->addWidget(box);
        column->addLayout(holder);
        return box;
    };

    PanelBox* titleBox = section(QStringLiteral("任务标题"));
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(12, 10, 12, 10);
    titleColumn->addWidget(new AppText(m_task.title, textStyle(TextOverflow::visible, 14, 500, Qt::AlignLeft | Qt::AlignVCenter, 0), titleBox));

    // An unset id and an empty one are treated alike: the section is left out.
    if (m_task.virtualHumanId && !m_task.virtualHumanId->isEmpty()) {
        // Stays default-constructed when no entry has the task's id. The section is still shown
        // then, with the fallback texts below standing in for an empty name or title.
        virtual_humans::VirtualHuman human;
        for (const auto& candidate : m_virtualHumans) {
            // Entries of the list can be null, so each is tested before its id is read. The first
            // match wins.
            if (candidate && candidate->id == *m_task.virtualHumanId) {
                human = *candidate;
                break;
            }
        }
        // The letter comes from the name alone: a human named "Anna" gets "A", and one without a
        // name gets "V", not the first character of the fallback name.
        const QString letter = human.name.isEmpty() ? QStringLiteral("V") : human.name.left(1);
        const QString name = human.name.isEmpty() ? QStringLiteral("未知虚拟人") : human.name;
        const QString title = human.title.isEmpty() ? QStringLiteral("虚拟助手") : human.title;
        // The list has three entries either way. With an animation the first is an empty string,
        // because no letter is drawn, so name and title keep their positions.
        m_humanTexts = {human.animation.isEmpty() ? letter : QString(), name, title};
        PanelBox* box = section(QStringLiteral("执行虚拟人"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new PersonaAvatar(human.animation, letter, box));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(new AppText(name, textStyle(TextOverflow::ellipsis, 14, 600), box));
        names->addWidget(new AppText(title, textStyle(TextOverflow::ellipsis, 12, 400, Qt::AlignLeft | Qt::AlignVCenter, 1, appColors().secondaryText), box));
        row->addLayout(names, 1);
    }

    // Both conditions are needed: target accounts on a task that is not to be published are not
    // shown, and publishing without accounts would leave an empty box.
    if (m_task.shouldPublish && !m_task.targetAccountIds.isEmpty()) {
        PanelBox* box = section(QStringLiteral("发布平台"));
        auto* wrap = new WrapLayout(10, 10, box);
        wrap->setContentsMargins(12, 10, 12, 10);
        for (const QString& id : m_task.targetAccountIds) {
            // Declared inside the loop so that every id starts from a fresh entity and nothing
            // carries over from the previous account. Each id yields one chip, in the task's
            // order, whether or not an account matches.
            platforms::PlatformEntity account;
            for (const auto& candidate : m_accounts) {
                if (candidate.id == id) {
                    account = candidate;
                    break;
                }
            }
            QString label = runner::taskPlatformLabel(account.platform);
            if (!account.platformUsername.isEmpty())
                label += QStringLiteral("(") + account.platformUsername + QStringLiteral(")");
            const QString tag = account.isInvalid ? QStringLiteral("失效") : QStringLiteral("有效");
            // Joins what the chip shows in two parts. A label "X" with the user name "anna" and a
            // valid account gives "X(anna) 有效".
            m_chips << label + QLatin1Char(' ') + tag;
            const QColor tagColor = account.isInvalid ? QColor(0xF4, 0x43, 0x36) : QColor(0x4C, 0xAF, 0x50);
            auto* chip = new PanelBox(previewFill, previewBorder, 14);
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 4, 6, 4);
            chipRow->setSpacing(6);
            chipRow->addWidget(new AppText(label, textStyle(TextOverflow::clip, 12, 500), chip));
            // The colour is captured by value, since the box outlives this pass of the loop. The
            // empty second argument gives the tag no border colour function.
            auto* tagBox = new PanelBox([tagColor] { return withAlpha(tagColor, 0.15); }, {}, 8);
            auto* tagRow = new QHBoxLayout(tagBox);
            tagRow->setContentsMargins(6, 1, 6, 1);
            tagRow->addWidget(new AppText(tag, textStyle(TextOverflow::clip, 11, 500, Qt::AlignCenter, 1, tagColor), tagBox));
            chipRow->addWidget(tagBox);
            wrap->addWidget(chip);
        }
    }
    return info;
}

// Adds the result only when there is one, then the log heading, followed by either a placeholder
// or the numbered lines. Without log lines it returns early and m_tones stays empty.
QWidget* TaskDetailPreview::buildExecutionSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("TaskExecutionSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PM::kSectionGap);
    const QColor color = statusColor();
    const bool dark = isDarkTheme();

    // An unset result, a JSON null and an empty container such as {} or [] all count as no result.
    // The order matters: the value may be dereferenced only after the first test.
    m_showsResult = m_task.executionResult && !m_task.executionResult->is_null() && !m_task.executionResult->empty();
    if (m_showsResult) {
        column->addWidget(previewHeading(QStringLiteral("执行结果"), section));
        auto* box = new PanelBox(previewFill, [color] { return withAlpha(color, 0.5); }, 8);
        box->setObjectName(QStringLiteral("ExecutionResultView"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->setSpacing(8);
        auto* statusRow = new QHBoxLayout;
        statusRow->setSpacing(6);
        statusRow->addWidget(new SvgIcon(runner::taskStatusIcon(m_task.status), 16, color, IconBlendMode::srcIn, box));
        statusRow->addWidget(new AppText(runner::previewStatusLabel(m_task.status), textStyle(TextOverflow::clip, 14, 700, Qt::AlignLeft | Qt::AlignVCenter, 1, color), box), 1);
        inner->addLayout(statusRow);
        m_resultText = new ExecutionResultText(m_task.executionResult, dark, ExecutionResultTextStyle::runner(), box);
        // Installed before the text joins the layout, so eventFilter() already sees the resize
        // that first gives it a real width.
        m_resultText->installEventFilter(this);
        inner->addWidget(m_resultText);
        column->addWidget(box);
    }

    column->addWidget(previewHeading(QStringLiteral("执行日志"), section));
    if (m_task.executionLogs.isEmpty()) {
        auto* empty = previewCard(8);
        empty->setObjectName(QStringLiteral("emptyLog"));
        empty->setFixedHeight(100);
        auto* inner = new QVBoxLayout(empty);
        inner->setAlignment(Qt::AlignCenter);
        inner->addWidget(new SvgIcon(QStringLiteral("assets/icons/runner/today.svg"), 24, appColors().hint, IconBlendMode::srcIn, empty), 0, Qt::AlignHCenter);
        inner->addWidget(new AppText(QStringLiteral("暂无执行日志"), textStyle(TextOverflow::clip, 13, 400, Qt::AlignCenter, 1, appColors().hint), empty));
        column->addWidget(empty);
        return section;
    }
    auto* log = previewCard(8);
    log->setObjectName(QStringLiteral("ExecutionLogView"));
    auto* lines = new QVBoxLayout(log);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(8);
    int number = 0;
    for (const QString& line : m_task.executionLogs) {
        // The tone is judged on the same processed text that the row displays, not on the raw log
        // line. One tone is stored per line, in log order.
        const runner::LogTone tone = runner::logLineTone(runner::executionLogLineText(line));
        m_tones.push_back(tone);
        QColor text;
        QColor badge;
        // Error, warning and success use one colour for both text and badge. Neutral lines take
        // two, each with a dark and a light variant, so the badge stays apart from the text.
        switch (tone) {
        case runner::LogTone::error: text = badge = QColor(0xE5, 0x73, 0x73); break;
        case runner::LogTone::warning: text = badge = QColor(0xFF, 0xB7, 0x4D); break;
        case runner::LogTone::success: text = badge = QColor(0x81, 0xC7, 0x84); break;
        case runner::LogTone::neutral:
            text = dark ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x44, 0x44, 0x44);
            badge = dark ? QColor(0x45, 0x5A, 0x64) : QColor(0xB0, 0xBE, 0xC5);
            break;
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // A radius of 10 on a fixed 20 by 20 box makes it a circle.
        auto* circle = new PanelBox([badge] { return badge; }, {}, 10);
        circle->setFixedSize(20, 20);
        auto* numberRow = new QHBoxLayout(circle);
        numberRow->setContentsMargins(0, 0, 0, 0);
        // The increment comes before the conversion, so the first line is numbered 1.
        numberRow->addWidget(new AppText(QString::number(++number),
                                         textStyle(TextOverflow::clip, 10, 700, Qt::AlignCenter, 1, dark ? QColor(Qt::black) : QColor(Qt::white)), circle));
        row->addWidget(circle, 0, Qt::AlignTop);
        row->addWidget(new AppText(runner::executionLogLineText(line),
                                   textStyle(TextOverflow::visible, 13, 400, Qt::AlignLeft | Qt::AlignVCenter, 0, text), log), 1);
        lines->addLayout(row);
    }
    column->addWidget(log);
    return section;
}

} // namespace ltt::tasks

#include "moc_task_detail_preview.cpp"
