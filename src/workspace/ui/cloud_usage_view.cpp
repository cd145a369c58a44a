/*
 * Shows the used share of the cloud space as a label, a bar and a tooltip, or a spinner while no
 * user record is held. Both looks are pages of one stack, and setUser fills the second page and
 * switches between them. The getters test the held record as well, so label and tooltip read as
 * empty without one.
 */
#include "workspace/ui/cloud_usage_view.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/hover_tooltip.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "workspace/resource_formatting.h"
#include "workspace/ui/files_page_metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>

namespace ltt::workspace {

using M = FilesPageMetrics;

UsageBar::UsageBar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(M::kUsageBarWidth, M::kUsageBarHeight);
}

void UsageBar::setFraction(double fraction)
{
    // Clamped from below only: 1.2 is kept and returned by fraction(), and painting limits it to a
    // full bar.
    m_fraction = std::max(0.0, fraction);
    update();
}

QSize UsageBar::sizeHint() const
{
    return {M::kUsageBarWidth, M::kUsageBarHeight};
}

void UsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    painter.setBrush(usageTrackColor());
    painter.drawRoundedRect(track, M::kUsageBarRadius, M::kUsageBarRadius);
    const double shown = std::min(1.0, m_fraction);
    if (shown <= 0)
        return;
    // The fill is the track's own shape cut by a clip, not a narrower rounded rectangle, so its
    // left end follows the track's curve at small values. At 0.25 the left quarter is coloured and
    // ends in a straight edge.
    painter.setClipRect(QRectF(track.left(), track.top(), track.width() * shown, track.height()));
    painter.setBrush(applicationTheme().primaryColor);
    painter.drawRoundedRect(track, M::kUsageBarRadius, M::kUsageBarRadius);
}

CloudUsageView::CloudUsageView(QWidget* parent) : QWidget(parent)
{
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    // Added first and therefore page 0; setUser picks pages by index, so the order of the two
    // addWidget calls matters.
    auto* spinnerBox = new QWidget(this);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(M::kUsagePadding, 0, M::kUsagePadding, 0);
    m_spinner = new Spinner(M::kUsageSpinner, 2, std::nullopt, spinnerBox);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    stack->addWidget(spinnerBox);

    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(M::kUsagePadding, 0, M::kUsagePadding, 0);
    row->setSpacing(M::kUsageGap);
    AppText::Options labelStyle;
    labelStyle.fontSize = M::kUsageFontSize;
    m_label = new AppText(QString(), labelStyle, m_row);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    m_bar = new UsageBar(m_row);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);
    stack->addWidget(m_row);
    HoverTooltip::attach(m_row, QString());

    setUser(nullptr);
}

void CloudUsageView::setUser(std::shared_ptr<const UserProfile> user)
{
    m_user = std::move(user);
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (!m_user) {
        stack->setCurrentIndex(0);
        return;
    }
    // A record without capacities counts as 0 used of 0.
    const qint64 total = m_user->totalCapacity.value_or(0);
    const qint64 used = m_user->usedCapacity.value_or(0);
    m_label->setText(cloudUsageLabel(total, used));
    // The percentage runs to 100 and the bar to 1, so 25 becomes 0.25.
    m_bar->setFraction(cloudUsagePercentage(total, used) / 100.0);
    HoverTooltip::of(m_row)->setMessage(cloudUsageTooltip(total, used));
    stack->setCurrentIndex(1);
}

QString CloudUsageView::labelText() const
{
    return m_user ? m_label->text() : QString();
}

QString CloudUsageView::tooltipText() const
{
    return m_user ? HoverTooltip::of(m_row)->message() : QString();
}

bool CloudUsageView::showsSpinner() const
{
    return !m_user;
}

} // namespace ltt::workspace

#include "moc_cloud_usage_view.cpp"
