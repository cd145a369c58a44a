/*
 * Shows a start and an end date as text and passes two gestures to the owner. The constructor,
 * setRange and the clear button store the two dates and then call refresh, which derives the texts
 * and the visible icon from them. Only the clear button uses the change callback; a left click on
 * the box calls the dialog callback, and a new range comes in through setRange.
 */
#include "publish/date_range_field.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "publish/publish_history_metrics.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace ltt::publish {

using M = PublishHistoryMetrics;

DateRangeField::DateRangeField(std::optional<QDate> start, std::optional<QDate> end, OnChanged onChanged,
                               std::function<void()> onOpenDialog, QWidget* parent)
    : QWidget(parent), m_start(start), m_end(end), m_onChanged(std::move(onChanged)), m_onOpenDialog(std::move(onOpenDialog))
{
    setCursor(Qt::PointingHandCursor);
    const AppText::Options text {.fontSize = M::kRangeTextSize};
    m_startText = new AppText({}, text, this);
    auto* tilde = new AppText(QStringLiteral("~"), text, this);
    m_endText = new AppText({}, text, this);
    m_calendar = new SvgIcon(QStringLiteral("assets/icons/24x/calendar.svg"), M::kRangeIconSize, std::nullopt,
                             IconBlendMode::srcIn, this);
    // The dates are emptied and redrawn before the callback runs, so an owner that calls setRange
    // from inside it finds the box already cleared.
    m_clear = new AppIconButton(M::kRangeIconSize, QStringLiteral("assets/icons/kit/clear.svg"), [this] {
        m_start.reset();
        m_end.reset();
        refresh();
        if (m_onChanged)
            m_onChanged(std::nullopt, std::nullopt);
    }, AppIconButton::Options {.iconSize = double(M::kRangeIconSize)}, this);

    // At Maximum the texts do not grow past their size hint, so the stretch takes the spare width
    // and pushes the icons to the right.
    for (AppText* part : {m_startText, tilde, m_endText})
        part->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(M::kRangeMargin + M::kRangePadding, 4, M::kRangeMargin + M::kRangePadding, 4);
    row->setSpacing(0);
    row->addWidget(m_startText);
    row->addSpacing(M::kRangePadding);
    row->addWidget(tilde);
    row->addSpacing(M::kRangePadding);
    row->addWidget(m_endText);
    row->addStretch(1);
    row->addSpacing(M::kRangePadding);
    row->addWidget(m_calendar);
    row->addWidget(m_clear);
    refresh();
}

void DateRangeField::setRange(std::optional<QDate> start, std::optional<QDate> end)
{
    m_start = start;
    m_end = end;
    refresh();
}

QString DateRangeField::startText() const
{
    return m_startText->text();
}

QString DateRangeField::endText() const
{
    return m_endText->text();
}

void DateRangeField::refresh()
{
    m_startText->setText(m_start ? m_start->toString(kDateFormat) : QString::fromUtf8("开始日期"));
    m_endText->setText(m_end ? m_end->toString(kDateFormat) : QString::fromUtf8("结束日期"));
    // One date is enough: with only a start, the end keeps its placeholder and the clear button
    // replaces the calendar.
    const bool anySet = m_start || m_end;
    m_calendar->setVisible(!anySet);
    m_clear->setVisible(anySet);
}

void DateRangeField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().colorScheme.surface);
    // Inset by the same margin that the layout adds to its side padding, so the texts keep their
    // distance from the painted edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(M::kRangeMargin, 0, -M::kRangeMargin, 0), M::kRangeRadius, M::kRangeRadius);
}

void DateRangeField::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it;
    // the bounds test lets a user drag off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpenDialog)
        m_onOpenDialog();
}

} // namespace ltt::publish

#include "moc_date_range_field.cpp"
