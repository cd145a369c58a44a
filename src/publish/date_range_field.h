#pragma once

// The publish history's date-range box: the start and end dates (or their placeholders), a
// calendar icon while no date is set, else a clear button. A tap elsewhere on the box opens the
// page's date-range dialog.

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace ltt {
class AppIconButton;
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::publish {

class DateRangeField : public QWidget {
    Q_OBJECT
public:
    static inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

    using OnChanged = std::function<void(std::optional<QDate> start, std::optional<QDate> end)>;

    DateRangeField(std::optional<QDate> start, std::optional<QDate> end, OnChanged onChanged,
                   std::function<void()> onOpenDialog, QWidget* parent = nullptr);

    // The page hands in the range again after its dialog or a clear.
    void setRange(std::optional<QDate> start, std::optional<QDate> end);

    QString startText() const;
    QString endText() const;
    AppIconButton* clearButton() const { return m_clear; }
    SvgIcon* calendarIcon() const { return m_calendar; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void refresh();

    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    OnChanged m_onChanged;
    std::function<void()> m_onOpenDialog;
    AppText* m_startText;
    AppText* m_endText;
    SvgIcon* m_calendar;
    AppIconButton* m_clear;
};

} // namespace ltt::publish
