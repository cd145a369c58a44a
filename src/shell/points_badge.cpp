/*
 * Shows a points balance in two places, a compact badge and a larger card, both fed by one
 * counter. The counter animates from the last balance to the new one and sends each step through
 * valueChanged; badge and card turn it into text with pointsText, so they show the same number.
 * The card can also run a reload action, a coroutine that may outlive the card, and reports its
 * outcome as a toast and a signal. The badge only signals its taps and the card only signals that
 * the pointer left; acting on them is up to the listener. A small separate widget draws the arrow
 * in the card's fill.
 */
#include "shell/points_badge.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/header_overlays.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ltt {

namespace {

const QString kAiIcon = QStringLiteral("assets/icons/24x/ai_icon.svg");

// The card and its arrow share one fill so that the arrow reads as part of the card.
QColor pointsCardFill()
{
    return isDarkTheme() ? QColor::fromRgbF(0.2f, 0.2f, 0.2f) : QColor(Qt::white);
}

} // namespace

QString pointsText(double points)
{
    // Adding 0.5 and rounding down sends halves upwards, below zero too: 2.5 gives 3 and -2.5
    // gives -2. The integer cast keeps fractions and exponents out of the text.
    return QString::number(static_cast<qint64>(std::floor(points + 0.5)));
}

QColor pointsAccentColor()
{
    // The deep orange of the Material palette, its brighter accent on dark surfaces.
    return isDarkTheme() ? QColor(0xFF, 0x6E, 0x40) : QColor(0xFF, 0x57, 0x22);
}

// --- counter ---------------------------------------------------------------------------------

PointsCounter::PointsCounter(QObject* parent) : QObject(parent), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(PointsMetrics::kCountMs);
    // Both ends start at 0 so that value() answers 0 before the first balance arrives.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { Q_EMIT valueChanged(value.toDouble()); });
}

void PointsCounter::setPoints(double points)
{
    // The comparison is with the last target, not with the number on screen, so setting the same
    // balance again during a count lets that count run on. A first balance of 0 starts nothing,
    // since the last target begins at 0.
    if (points == m_lastPoints)
        return;
    m_animation->stop();
    // The count starts from the previous target even when that was not reached yet: with 0 to 100
    // under way and 40 showing, a new balance of 160 counts from 100 to 160.
    m_animation->setStartValue(m_lastPoints);
    m_animation->setEndValue(points);
    // From here on lastPoints() answers the new balance, while value() still moves towards it.
    m_lastPoints = points;
    ++m_restarts;
    m_animation->start();
}

double PointsCounter::value() const
{
    if (m_animation->state() == QAbstractAnimation::Running)
        return m_animation->currentValue().toDouble();
    // Outside a run the end value is the settled balance.
    return m_animation->endValue().toDouble();
}

bool PointsCounter::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// --- badge -----------------------------------------------------------------------------------

PointsBadge::PointsBadge(PointsCounter* counter, QWidget* parent) : PressableWidget(parent), m_counter(counter)
{
    setObjectName(QStringLiteral("PointsBadge"));
    setFixedHeight(PointsMetrics::kBadgeHeight);
    // With this attribute Qt repaints the badge when the pointer enters or leaves, which the hover
    // look in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(2);
    m_icon = new SvgIcon(kAiIcon, PointsMetrics::kIcon, std::nullopt, IconBlendMode::srcIn, this);
    m_icon->setFixedSize(PointsMetrics::kIcon, PointsMetrics::kIcon);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    AppText::Options value;
    value.fontSize = PointsMetrics::kValueSize;
    value.fontWeight = 700;
    // Taking the animated value lets a badge made during a count join at the current number.
    // Without a counter it shows 0.
    m_value = new AppText(pointsText(counter ? counter->value() : 0), value, this);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    if (counter) {
        connect(counter, &PointsCounter::valueChanged, this, [this](double v) {
            m_value->setText(pointsText(v));
            // The size hint depends on the text's width, so the surrounding layout has to ask
            // again when, say, 99 becomes 100.
            updateGeometry();
        });
    }
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

QString PointsBadge::shownText() const
{
    return m_value->text();
}

QSize PointsBadge::sizeHint() const
{
    // Repeats the row's measures: left margin 4, icon 24, spacing 2, text, right margin 8. A text
    // 30 px wide gives 68 px. Change these together with the margins and spacing in the
    // constructor.
    return QSize(4 + PointsMetrics::kIcon + 2 + m_value->sizeHint().width() + 8, PointsMetrics::kBadgeHeight);
}

void PointsBadge::applyTheme()
{
    const QColor accent = pointsAccentColor();
    m_icon->setColor(accent);
    m_value->setColor(accent);
    update();
}

void PointsBadge::paintEvent(QPaintEvent*)
{
    if (!isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = pointsAccentColor();
    painter.setPen(QPen(accent, 1));
    painter.setBrush(withAlpha(accent, isDarkTheme() ? 0.14 : 0.08));
    // A 1 px pen is centred on its path, so insetting by half a pixel keeps the whole border
    // inside the widget and on full pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PointsMetrics::kBadgeRadius,
                            PointsMetrics::kBadgeRadius);
}

// --- card ------------------------------------------------------------------------------------

PointsCard::PointsCard(PointsCounter* counter, Reload reloadAction, QWidget* parent)
    : QWidget(parent), m_counter(counter), m_reloadAction(std::move(reloadAction))
{
    setObjectName(QStringLiteral("PointsCard"));
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    m_icon = new SvgIcon(kAiIcon, PointsMetrics::kIcon, std::nullopt, IconBlendMode::srcIn, this);
    m_icon->setFixedSize(PointsMetrics::kIcon, PointsMetrics::kIcon);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    AppText::Options value;
    value.fontSize = PointsMetrics::kValueSize;
    value.fontWeight = 600;
    m_value = new AppText(pointsText(counter ? counter->value() : 0), value, this);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    AppIconButton::Options reloadOptions;
    reloadOptions.iconSize = 14;
    reloadOptions.tooltip = QStringLiteral("刷新积分");
    // The click handler drops the task that reload() answers. A QCoro task starts at once and runs
    // on without being awaited.
    auto* reloadButton = new AppIconButton(PointsMetrics::kReloadButton, QStringLiteral("assets/icons/16x/reload.svg"),
                                           [this] { this->reload(); }, reloadOptions, this);
    reloadButton->setObjectName(QStringLiteral("pointsReload"));
    m_reload = reloadButton;
    row->addWidget(m_reload, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The row needs a widget of its own to get a fixed height. setLayout moves the icon, the value
    // and the button from the card to this box as their parent.
    auto* rowBox = new QWidget(this);
    rowBox->setFixedHeight(24);
    rowBox->setLayout(row);
    column->addWidget(rowBox);

    AppText::Options explanation;
    explanation.fontSize = 14;
    explanation.maxLines = 3;
    m_explanation = new AppText(QStringLiteral("当前可用的积分数量，使用 AI 功能时会消耗积分~"), explanation, this);
    auto* explanationBox = new QWidget(this);
    auto* explanationLayout = new QVBoxLayout(explanationBox);
    // The two side margins of 16 are the 32 px taken off the card's width for the text height
    // below; change them together.
    explanationLayout->setContentsMargins(16, 12, 16, 12);
    explanationLayout->addWidget(m_explanation);
    // The card has a fixed size, so the text's height for the card's width is fixed too.
    m_explanation->setFixedHeight(m_explanation->heightForWidth(HeaderOverlayMetrics::kPointsCardWidth - 32));
    column->addWidget(explanationBox);
    column->addStretch(1);

    if (counter)
        connect(counter, &PointsCounter::valueChanged, this, [this](double v) { m_value->setText(pointsText(v)); });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 48));
    setGraphicsEffect(shadow);

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

QString PointsCard::shownText() const
{
    return m_value->text();
}

// Runs one reload at a time: a press during a running one, or with no action set, returns without
// a toast or a signal. The flag is set before the await because the event loop can deliver further
// clicks while the coroutine is suspended.
QCoro::Task<void> PointsCard::reload()
{
    if (m_reloading || !m_reloadAction)
        co_return;
    m_reloading = true;
    // The card can be deleted during the await. Until this pointer has been checked afterwards,
    // the code may use only locals, not members.
    QPointer<PointsCard> self(this);
    const Status outcome = co_await m_reloadAction();
    // The toast belongs to the window, not the card: the user may have closed the card by now.
    if (outcome.ok()) {
        showSuccessToast(QStringLiteral("更新完成"));
    } else {
        const QString message = outcome.error().message.trimmed();
        showErrorToast(message.isEmpty() ? QStringLiteral("积分更新失败") : message);
    }
    if (!self)
        co_return;
    // Cleared before the signal, so that a slot asking isReloading() gets false.
    m_reloading = false;
    Q_EMIT reloadFinished(outcome.ok());
}

void PointsCard::applyTheme()
{
    const QColor accent = pointsAccentColor();
    m_icon->setColor(accent);
    m_value->setColor(accent);
    m_explanation->setColor(appColors().secondaryText);
    update();
}

void PointsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors().border, 1));
    painter.setBrush(pointsCardFill());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PointsMetrics::kCardRadius,
                            PointsMetrics::kCardRadius);
}

// Qt sends no leave event when the pointer moves onto a child, so going to the reload button does
// not emit this.
void PointsCard::leaveEvent(QEvent*)
{
    Q_EMIT pointerLeft();
}

PointsCardArrow::PointsCardArrow(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through the arrow to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One pixel more than the arrow so that its outline is not cut, and 5 px down into the card
    // so that the arrow covers the card's top border where they meet.
    setFixedSize(PointsMetrics::kArrowWidth + 2, PointsMetrics::kArrowHeight + 5);
    onThemeChanged(this, [this] { update(); });
}

void PointsCardArrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = PointsMetrics::kArrowWidth;
    const double h = PointsMetrics::kArrowHeight;
    QPainterPath outline;
    // With a width of 12 and a height of 6 the outline runs from (1, 6.5) up to the tip at (7,
    // 0.5) and down to (13, 6.5), inside a widget of 14 by 11.
    outline.moveTo(1, h + 0.5);
    outline.lineTo(1 + w / 2, 0.5);
    outline.lineTo(1 + w, h + 0.5);
    // Only the fill is carried down to the widget's bottom edge and closed. The outline stays open
    // at its base, so no line separates the arrow from the card.
    QPainterPath fill = outline;
    fill.lineTo(1 + w, h + 5);
    fill.lineTo(1, h + 5);
    fill.closeSubpath();
    painter.fillPath(fill, pointsCardFill());
    painter.setPen(QPen(withAlpha(QColor(0x9E, 0x9E, 0x9E), 0.3), 1));
    painter.drawPath(outline);
}

void PointsBadge::onTap()
{
    Q_EMIT tapped();
}

} // namespace ltt

#include "moc_points_badge.cpp"
