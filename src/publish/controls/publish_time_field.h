#pragma once

// The choice between publishing at once and at a later time. "Now" reports (true, none) at
// once; "later" reports nothing until a time has been picked, then (false, "yyyy-MM-dd HH:mm:ss").

#include <QDate>
#include <QDialog>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace ltt {
class KitTextField;
class RadioGroup;
}

namespace ltt::publish {

enum class GeneralPublishTimeIIOptions { immediately, delay };

using PublishTimeChanged = std::function<void(bool immediately, std::optional<QString> time)>;

// How a date and a time are asked for; tests answer at once.
class PublishTimePicker {
public:
    virtual ~PublishTimePicker() = default;
    virtual void pickDate(QWidget* parent, QDate initial, QDate first, QDate last,
                          std::function<void(std::optional<QDate>)> done) = 0;
    virtual void pickTime(QWidget* parent, QTime initial, std::function<void(std::optional<QTime>)> done) = 0;
};

// The kit dialogs: a calendar, then a 24-hour time typed on the keyboard.
class DialogPublishTimePicker : public PublishTimePicker {
public:
    void pickDate(QWidget* parent, QDate initial, QDate first, QDate last,
                  std::function<void(std::optional<QDate>)> done) override;
    void pickTime(QWidget* parent, QTime initial, std::function<void(std::optional<QTime>)> done) override;
};

class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
};

class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget* parent = nullptr);
    QTimeEdit* timeEdit() const { return m_edit; }

private:
    QTimeEdit* m_edit;
};

// The earliest and latest dates the later time may take.
inline const QDate kFirstPublishDate {2024, 1, 1};
inline const QDate kLastPublishDate {2030, 1, 1};

// The box text for a stored later time: read as the time control writes it or as ISO-8601 and
// shown in local time; empty when it cannot be read.
[[nodiscard]] QString delayedTimeText(const std::optional<QString>& stored);
// A picked date and time as the box and the owner take it (seconds 0).
[[nodiscard]] QString joinPickedTime(QDate date, QTime time);

class DelayedPublishTimeInput : public QWidget {
    Q_OBJECT
public:
    DelayedPublishTimeInput(std::optional<QString> initialTime, PublishTimeChanged onChanged,
                            std::shared_ptr<PublishTimePicker> picker, QWidget* parent = nullptr);
    QString text() const;
    QWidget* calendarButton() const { return m_calendar; }
    void pickDelayedPublishTime();

private:
    PublishTimeChanged m_onChanged;
    std::shared_ptr<PublishTimePicker> m_picker;
    KitTextField* m_box;
    QWidget* m_calendar;
};
using ScheduledTimeField = DelayedPublishTimeInput;

struct PublishTimeFieldSettings {
    QString identityKey;
    GeneralPublishTimeIIOptions initialChoice = GeneralPublishTimeIIOptions::immediately;
    std::optional<QString> initialTime; // the pending post's delayAt
    PublishTimeChanged onChanged;
    std::shared_ptr<PublishTimePicker> picker; // the dialogs when none
};

class PublishTimeField : public QWidget {
    Q_OBJECT
public:
    explicit PublishTimeField(PublishTimeFieldSettings settings, QWidget* parent = nullptr);
    QString identityKey() const { return m_settings.identityKey; }
    GeneralPublishTimeIIOptions choice() const { return m_choice; }
    QWidget* optionWidget(GeneralPublishTimeIIOptions option) const;
    DelayedPublishTimeInput* delayedInput() const { return m_delayed; }

private:
    void choose(GeneralPublishTimeIIOptions option);

    PublishTimeFieldSettings m_settings;
    GeneralPublishTimeIIOptions m_choice;
    RadioGroup* m_radios;
    DelayedPublishTimeInput* m_delayed;
};
using GeneralPublishTimeII = PublishTimeField;

} // namespace ltt::publish
