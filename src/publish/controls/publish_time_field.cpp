/*
 * Lets the user publish now or at a picked time and reports either through the same callback.
 * PublishTimeField holds the radios and shows its DelayedPublishTimeInput only for the later
 * choice. That input asks a PublishTimePicker for a date and then for a time, joins the two, shows
 * the text and reports it. Each answer arrives in a callback and not as a return value, so the
 * widgets may be gone by then; cancelling either step leaves the box as it was and reports
 * nothing.
 */
#include "publish/controls/publish_time_field.h"

#include "core/formatting.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

// The roles make the button box emit accepted or rejected, and the two connections turn these into
// the dialog result that runPicker tests.
QDialogButtonBox* pickerButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Opens the dialog without a nested event loop, so the call returns before the user has answered.
// Accepting passes on the value obtained through read; any other way of finishing passes on none.
template <class Dialog, class Value>
void runPicker(Dialog* dialog, std::function<Value(Dialog*)> read, std::function<void(std::optional<Value>)> done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The value is read inside the finished handler, while the dialog and its control still exist;
    // WA_DeleteOnClose frees them afterwards, so callers keep no pointer to the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, read, done](int result) {
        if (done)
            done(result == QDialog::Accepted ? std::optional<Value>(read(dialog)) : std::nullopt);
    });
    dialog->open();
}

// The radio group works with strings and the field with an enum; these two values link them in the
// constructor and in choose.
const QString kOptionImmediately = QStringLiteral("immediately");
const QString kOptionDelay = QStringLiteral("delay");

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent)
    : QDialog(parent), m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(translate(QStringLiteral("platform.publish.general.publishTime")));
    // The calendar keeps its selection inside this range, so the date handed back lies between
    // first and last whatever the initial date was.
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(initial);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_calendar);
    column->addWidget(pickerButtons(this));
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent) : QDialog(parent), m_edit(new QTimeEdit(this))
{
    setWindowTitle(translate(QStringLiteral("platform.publish.general.publishTime")));
    // Typed only, always 24-hour, whatever the system's locale prefers.
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setTime(initial);
    m_edit->setFixedHeight(ControlMetrics::kBoxHeight);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_edit);
    column->addWidget(pickerButtons(this));
}

void DialogPublishTimePicker::pickDate(QWidget* parent, QDate initial, QDate first, QDate last,
                                       std::function<void(std::optional<QDate>)> done)
{
    // The dialog and value types are spelled out because a lambda cannot be used to deduce a
    // std::function parameter.
    runPicker<DatePickerDialog, QDate>(new DatePickerDialog(initial, first, last, parent),
                                       [](DatePickerDialog* d) { return d->calendar()->selectedDate(); }, std::move(done));
}

void DialogPublishTimePicker::pickTime(QWidget* parent, QTime initial, std::function<void(std::optional<QTime>)> done)
{
    runPicker<TimePickerDialog, QTime>(new TimePickerDialog(initial, parent),
                                       [](TimePickerDialog* d) { return d->timeEdit()->time(); }, std::move(done));
}

QString delayedTimeText(const std::optional<QString>& stored)
{
    // A missing time and one that cannot be parsed end the same way, with an empty box at the
    // start.
    if (!stored)
        return {};
    const std::optional<QDateTime> time = parseDelayAt(*stored);
    return time ? formatDateTime(*time) : QString();
}

QString joinPickedTime(QDate date, QTime time)
{
    // The seconds are dropped because the time dialog starts from the current time but shows only
    // hours and minutes: 2025-03-09 with 14:05:37 becomes "2025-03-09 14:05:00".
    return QDateTime(date, QTime(time.hour(), time.minute(), 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A null picker is replaced by the dialogs, so pickDelayedPublishTime can use m_picker without a
// check.
DelayedPublishTimeInput::DelayedPublishTimeInput(std::optional<QString> initialTime, PublishTimeChanged onChanged,
                                                 std::shared_ptr<PublishTimePicker> picker, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)),
      m_picker(picker ? std::move(picker) : std::make_shared<DialogPublishTimePicker>())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_calendar = new AppIconButton(20, QStringLiteral("assets/icons/24x/calendar.svg"), [this] { pickDelayedPublishTime(); },
                                   AppIconButton::Options {.iconSize = 14});
    KitTextField::Options options;
    // Typing is shut out, so the text comes from delayedTimeText at the start and from
    // joinPickedTime afterwards, and the owner is not handed half-typed input.
    options.readOnly = true;
    options.initialText = delayedTimeText(initialTime);
    options.decoration.border = InputBorder::outline;
    options.decoration.hintText = translate(QStringLiteral("platform.publish.general.publishTimeLaterHint"));
    options.decoration.fillColor = applicationTheme().inputFill;
    options.decoration.contentPadding = QMargins(6, 4, 2, 4);
    options.decoration.suffix = m_calendar;
    // The full "yyyy-MM-dd HH:mm:ss" fits beside the two radios of the 360 px field.
    options.style = applicationTheme().bodyMedium.withSize(13);
    m_box = new KitTextField(options, this);
    m_box->setFixedHeight(36);
    row->addWidget(m_box);
}

QString DelayedPublishTimeInput::text() const
{
    return m_box->text();
}

void DelayedPublishTimeInput::pickDelayedPublishTime()
{
    // Guards both callbacks: the widget can be destroyed while a picker is open, and self is then
    // null.
    QPointer<DelayedPublishTimeInput> self(this);
    // Starts from today, not from the date already in the box.
    m_picker->pickDate(window(), QDate::currentDate(), kFirstPublishDate, kLastPublishDate,
                       [self](std::optional<QDate> date) {
                           if (!self || !date)
                               return;
                           // The time is asked for only once a date is there. The date travels
                           // along in the inner callback and is stored nowhere else, so cancelling
                           // the time discards it too.
                           self->m_picker->pickTime(self->window(), QTime::currentTime(),
                                                    [self, date](std::optional<QTime> time) {
                                                        if (!self || !time)
                                                            return;
                                                        const QString text = joinPickedTime(*date, *time);
                                                        // The box is updated before the owner is told, so a
                                                        // handler that calls text() reads the new time.
                                                        self->m_box->setText(text);
                                                        if (self->m_onChanged)
                                                            self->m_onChanged(false, text);
                                                    });
                       });
}

// The choice is read from m_settings because the parameter has been moved from by then. This
// relies on m_settings being declared before m_choice, since members are initialised in the order
// of their declaration.
PublishTimeField::PublishTimeField(PublishTimeFieldSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_choice(m_settings.initialChoice)
{
    setFixedSize(ControlMetrics::kFieldWidth, 72);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeFieldCaption(translate(QStringLiteral("platform.publish.general.publishTime")), 72, this), 0,
                      Qt::AlignLeft);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    m_radios = new RadioGroup(
        {{kOptionImmediately, translate(QStringLiteral("platform.publish.general.publishTimeNow"))},
         {kOptionDelay, translate(QStringLiteral("platform.publish.general.publishTimeLater"))}},
        m_choice == GeneralPublishTimeIIOptions::delay ? kOptionDelay : kOptionImmediately,
        [this](const QString& value) {
            choose(value == kOptionDelay ? GeneralPublishTimeIIOptions::delay : GeneralPublishTimeIIOptions::immediately);
        },
        this);
    m_radios->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(m_radios);
    // The input gets the owner's callback itself, so a picked time is reported without passing
    // through this field.
    m_delayed = new DelayedPublishTimeInput(m_settings.initialTime, m_settings.onChanged, m_settings.picker, this);
    row->addWidget(m_delayed, 1);
    // Sets the starting state without going through choose, so creating the field with "now"
    // selected does not report a change.
    m_delayed->setVisible(m_choice == GeneralPublishTimeIIOptions::delay);
    column->addLayout(row);
}

QWidget* PublishTimeField::optionWidget(GeneralPublishTimeIIOptions option) const
{
    // The indexes follow the order in which the constructor lists the options for the radio group,
    // so a change of order there has to be repeated here.
    return m_radios->itemWidget(option == GeneralPublishTimeIIOptions::delay ? 1 : 0);
}

// Brings the stored choice, the radios and the input's visibility into line before calling the
// owner, so a handler that asks for choice() gets the new one. The input is hidden and not
// cleared, which means an earlier time is shown again on the way back to "later".
void PublishTimeField::choose(GeneralPublishTimeIIOptions option)
{
    m_choice = option;
    m_radios->setGroupValue(option == GeneralPublishTimeIIOptions::delay ? kOptionDelay : kOptionImmediately);
    m_delayed->setVisible(option == GeneralPublishTimeIIOptions::delay);
    if (option == GeneralPublishTimeIIOptions::immediately && m_settings.onChanged)
        m_settings.onChanged(true, std::nullopt);
}

} // namespace ltt::publish

#include "moc_publish_time_field.cpp"
