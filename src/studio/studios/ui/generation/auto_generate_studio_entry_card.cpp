/*
 * Draws a clickable card that advertises one-click studio generation and runs the callback it was
 * given when tapped. The constructor builds the child widgets and wires two animations that drive
 * all the motion. The looping pulse repaints the badge, which reads its opacity back from the
 * card, while the hover animation writes a 0 to 1 level that the card's own painting blends into
 * its shadow, tint and border. Show and hide events start, pause and resume the pulse.
 */
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"

#include "kit/app_text.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/studios/ui/generation/generation_view_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QColor kBadge(0xFF, 0x3B, 0x30);

// Holds a plain pointer to the card, which works because the badge is created as the card's child
// and is destroyed with it.
class NewBadge : public QWidget {
public:
    explicit NewBadge(const AutoGenerateStudioEntryCard* card) : m_card(card) { setFixedSize(38, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity applies to everything drawn after it, so the gradient and the white label
        // fade together.
        p.setOpacity(m_card->badgeOpacity());
        p.setPen(Qt::NoPen);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, kBadge);
        g.setColorAt(1, QColor(0xFF, 0x95, 0x00));
        p.setBrush(g);
        // A radius of 9 is half the fixed height of 18, which gives fully round ends.
        p.drawRoundedRect(QRectF(rect()), 9, 9);
        QFont f = font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("NEW"));
    }

private:
    const AutoGenerateStudioEntryCard* m_card;
};

} // namespace

AutoGenerateStudioEntryCard::AutoGenerateStudioEntryCard(std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_onTap(std::move(onTap)), m_pulse(new QVariantAnimation(this)), m_hoverAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 18);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconTile(QStringLiteral("assets/icons/studio/sparkles.svg"), 44, kGenerationGradientStart, kGenerationGradientEnd),
                    0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(generationText(QStringLiteral("AI 一键生成工作室"), 16, 700, palette.text));
    m_badge = new NewBadge(this);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    titles->addWidget(generationText(QStringLiteral("描述您的需求，AI 自动创建工作室"), 12, 400, palette.secondaryText));
    head->addLayout(titles, 1);
    column->addLayout(head);
    m_text = generationText(QStringLiteral("只需简单描述您的需求，AI 将自动为您创建完整的工作室配置，包括成员、能力和协作模式。"),
                            13, 400, palette.secondaryText, 2);
    column->addWidget(m_text);
    // The stretch absorbs spare height, so the pill stays at the bottom when the card is taller
    // than its content.
    column->addStretch(1);
    auto* pillInner = new QWidget;
    auto* pillRow = new QHBoxLayout(pillInner);
    pillRow->setContentsMargins(2, 3, 2, 3);
    pillRow->setSpacing(6);
    pillRow->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/arrow_up_right.svg")), 14, Qt::white,
                                   IconBlendMode::srcIn));
    pillRow->addWidget(generationText(QStringLiteral("点击开始创建"), 12, 600, Qt::white));
    column->addWidget(new PillBox(pillInner, accentBlue(palette)), 0, Qt::AlignLeft);

    m_pulse->setDuration(EntryCardMetrics::kPulseMs);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setLoopCount(-1);
    // Only the badge is repainted on a pulse tick, not the whole card. The connection needs
    // m_badge to exist already, since the badge is also its context object.
    connect(m_pulse, &QVariantAnimation::valueChanged, m_badge, [this] { m_badge->update(); });
    m_hoverAnimation->setDuration(EntryCardMetrics::kHoverMs);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toDouble();
        update();
    });
    onStudioPaletteChanged(this, [this] { update(); });
}

// Maps pulse progress to 0.5 to 1.0, so the badge never vanishes: progress 0.4 gives 0.7. Each
// loop starts over at 0.5 rather than fading back down.
double AutoGenerateStudioEntryCard::badgeOpacity() const
{
    const double t = m_pulse->currentValue().isValid() ? m_pulse->currentValue().toDouble() : 0.0;
    return 0.5 + 0.5 * t;
}

// Starts from the current level instead of 0 or 1, so a pointer that leaves halfway through causes
// no jump: at 0.4 the card fades from 0.4 to 0.
void AutoGenerateStudioEntryCard::hoverChanged()
{
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hover);
    m_hoverAnimation->setEndValue(isHovered() ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void AutoGenerateStudioEntryCard::onTap()
{
    // Calling an empty std::function throws, so a card without a callback ignores the tap.
    if (m_onTap)
        m_onTap();
}

// The pulse runs only while the card is on screen: the studio list keeps a hidden card for the
// grid while the empty state shows, and a hidden card's ticks would only cost the UI thread.
void AutoGenerateStudioEntryCard::showEvent(QShowEvent*)
{
    if (m_pulse->state() == QAbstractAnimation::Paused)
        m_pulse->resume();
    else if (m_pulse->state() == QAbstractAnimation::Stopped)
        m_pulse->start();
}

// Pausing keeps the pulse position for the next show. The state check matters because Qt warns
// when a stopped animation is paused.
void AutoGenerateStudioEntryCard::hideEvent(QHideEvent*)
{
    if (m_pulse->state() == QAbstractAnimation::Running)
        m_pulse->pause();
}

void AutoGenerateStudioEntryCard::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow inside the widget, whose painting is clipped to its
    // bounds. The widest ring reaches 3 px sideways and 5 px below the card, within the margins of
    // 4 and 6.
    const QRectF card = QRectF(rect()).adjusted(4, 3, -4, -6);
    if (m_hover > 0) {
        // Rings go from largest to smallest so the overlaps darken towards the card. At full hover
        // their alphas are 0.06, 0.09 and 0.18, and the +2 shifts each one down.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(palette.shadow, 0.18 * m_hover / i));
            p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), EntryCardMetrics::kRadius + i, EntryCardMetrics::kRadius + i);
        }
    }
    const QColor accent = accentBlue(palette);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, withAlpha(kGenerationGradientStart, (palette.dark ? 0.16 : 0.08) + 0.06 * m_hover));
    fill.setColorAt(1, withAlpha(kGenerationGradientEnd, (palette.dark ? 0.12 : 0.05) + 0.06 * m_hover));
    // The plain fill goes first because the gradient above it is mostly transparent; in a light
    // palette its start alpha rises only from 0.08 to 0.14 on hover.
    p.setBrush(palette.cardFill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(card, EntryCardMetrics::kRadius, EntryCardMetrics::kRadius);
    p.setBrush(fill);
    p.setPen(QPen(withAlpha(accent, 0.25 + 0.35 * m_hover), 1.2));
    p.drawRoundedRect(card, EntryCardMetrics::kRadius, EntryCardMetrics::kRadius);
}

} // namespace ltt::studio

#include "moc_auto_generate_studio_entry_card.cpp"
