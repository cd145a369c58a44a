/*
 * Builds one studio's card as a column of header, optional description and footer, with the texts
 * fixed at construction from the studio and the given time. Two inputs drive its look: the hover
 * animation moves m_hover between 0 and 1, and setEntryValues supplies the entrance. Fill and
 * border follow m_hover in paintEvent, while applyEffect passes the shadow and the entrance to one
 * graphics effect, which draws the finished card with its children. Text colours are set apart
 * from this, by restyle, at construction and on each palette change.
 */
#include "studio/studios/ui/list/studio_card.h"

#include "kit/app_text.h"
#include "kit/painting.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/capabilities/capability_type_icon.h"
#include "studio/studios/studio_format.h"
#include "studio/studios/ui/studio_views.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::studio::list {

// Draws the card with its entrance (rise, scale about the centre, fade) and the hover shadow,
// which falls outside the card: one effect, since a widget takes only one.
class StudioCardEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    double scale = 1.0;
    double opacity = 1.0;
    double rise = 0.0;
    QColor shadow = Qt::transparent;

    // Call this after setting the fields. The rise is part of the bounding rectangle, so Qt has to
    // be told of the new bounds as well as asked for a repaint.
    void changed()
    {
        updateBoundingRect();
        update();
    }

    // Grows the card's rectangle by the blur plus 1 on all sides, and at the bottom also by the
    // shadow offset and the rise, since both move the drawing down. Without that room the shadow
    // or the risen card would be cut off.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const double room = StudioCardMetrics::kShadowBlur + 1;
        return rect.adjusted(-room, -room, room, room + StudioCardMetrics::kShadowOffset + rise);
    }

protected:
    void draw(QPainter* painter) override
    {
        const bool plain = shadow.alpha() == 0;
        // With no shadow and no entrance under way the source is drawn directly, which spares
        // rendering the card into a pixmap.
        if (plain && scale == 1.0 && opacity == 1.0 && rise == 0.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        // NoPad keeps the pixmap to the card itself; offset receives the position at which it has
        // to be drawn back.
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * opacity);
        // Read from the last call up: centre to origin, scale, then back to the centre lowered by
        // rise. For a 200 x 100 card at the origin with scale 0.9 and rise 20, the centre (100,
        // 50) lands on (100, 70) and the corner (0, 0) on (10, 25).
        painter->translate(box.center() + QPointF(0, rise));
        painter->scale(scale, scale);
        painter->translate(-box.center());
        // The shadow is painted before the card so that it lies beneath, and under the same
        // transform and opacity so that it moves and fades with it.
        if (!plain) {
            BoxDecoration look;
            look.radius = StudioCardMetrics::kRadius;
            look.shadow = shadow;
            look.blur = StudioCardMetrics::kShadowBlur;
            paintBoxDecoration(*painter, box.translated(0, StudioCardMetrics::kShadowOffset), look);
        }
        painter->drawPixmap(offset, picture);
        painter->restore();
    }
};

namespace {

// Labels let mouse events through, so that hover and taps over the text reach the card. Colour is
// left out here because restyle sets it.
AppText* cardText(const QString& text, double size, int weight, int lines = 1)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.maxLines = lines;
    o.overflow = TextOverflow::ellipsis;
    o.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    auto* label = new AppText(text, o);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Blends each channel linearly, alpha included: red going from 0.2 to 0.6 gives 0.3 at t = 0.25.
QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// The status dot with a glow of its own colour around it.
class StatusGlowDot : public QWidget {
public:
    StatusGlowDot(QColor colour, QWidget* parent = nullptr) : QWidget(parent), m_colour(colour)
    {
        // The glow adds 4 px on each side of the dot, so the widget is 8 px wider and higher than
        // the dot.
        constexpr int kGlow = 4;
        setFixedSize(StudioCardMetrics::kStatusDot + 2 * kGlow, StudioCardMetrics::kStatusDot + 2 * kGlow);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The centre is taken in floating point because QRect::center() rounds: for a width of 14
        // it gives 6, not 7, and the dot would sit off the middle of its glow.
        const QPointF centre = QRectF(rect()).center();
        QRadialGradient glow(centre, width() / 2.0);
        glow.setColorAt(0.0, withAlpha(m_colour, 0.3));
        glow.setColorAt(1.0, withAlpha(m_colour, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(rect());
        p.setBrush(m_colour);
        const double r = StudioCardMetrics::kStatusDot / 2.0;
        p.drawEllipse(centre, r, r);
    }

private:
    QColor m_colour;
};

} // namespace

// Active leaves the switch and gets the final green, as would a value outside the listed ones.
QColor studioStatusDotColor(StudioStatus status)
{
    switch (status) {
    case StudioStatus::paused: return QColor(255, 159, 10);
    case StudioStatus::archived: return QColor(142, 142, 147);
    case StudioStatus::active: break;
    }
    return QColor(50, 215, 75);
}

EnabledCapabilityChip::EnabledCapabilityChip(const StudioSystemCapabilityEnable& enable, QWidget* parent)
    : QWidget(parent)
{
    // Unlike the labels and the status dot, the chip has to receive the mouse itself, or its
    // tooltip would not show.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // An enable without its capability has no type or name to show, so the chip shrinks to nothing
    // and gets no tooltip.
    if (!enable.systemCapability) {
        setFixedSize(0, 0);
        return;
    }
    m_icon = capabilityTypeIcon(enable.systemCapability->type);
    setToolTip(QStringLiteral("已启用") + enable.systemCapability->displayName);
    setFixedSize(sizeHint());
}

QSize EnabledCapabilityChip::sizeHint() const
{
    if (isEmpty())
        return {0, 0};
    // 8 px left and right and 4 px above and below the icon. paintEvent draws the icon at (8, 4),
    // so the two have to change together.
    return {StudioCardMetrics::kChipIcon + 2 * 8, StudioCardMetrics::kChipIcon + 2 * 4};
}

void EnabledCapabilityChip::paintEvent(QPaintEvent*)
{
    if (isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentBlue();
    p.setPen(QPen(withAlpha(accent, 0.2), 1));
    p.setBrush(withAlpha(accent, 0.1));
    // The half pixel inset keeps the 1 px border, which is centred on the outline, inside the
    // widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, StudioCardMetrics::kChipRadius, StudioCardMetrics::kChipRadius);
    const int icon = StudioCardMetrics::kChipIcon;
    p.drawPixmap(QPointF(8, 4), renderSvgIcon(m_icon, QSize(icon, icon), accent, IconBlendMode::srcIn,
                                              devicePixelRatioF()));
}

StudioCard::StudioCard(Studio studio, std::function<void()> onTap, QDateTime now, QWidget* parent)
    : PressableWidget(parent)
    , m_studio(std::move(studio))
    , m_onTap(std::move(onTap))
    , m_hoverAnimation(new QVariantAnimation(this))
    , m_effect(new StudioCardEffect(this))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_studio.name);
    setGraphicsEffect(m_effect);

    auto* column = new QVBoxLayout(this);
    const int pad = StudioCardMetrics::kPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new StudioInitialsAvatar(m_studio.name, StudioCardMetrics::kAvatar, StudioCardMetrics::kAvatarRadius));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addStretch();
    m_name = cardText(m_studio.name, 18, 700);
    m_name->setObjectName(QStringLiteral("studioName"));
    titles->addWidget(m_name);
    m_time = cardText(formatStudioUpdateTime(m_studio.updatedAt, now), 12, 400);
    m_time->setObjectName(QStringLiteral("updateTime"));
    titles->addWidget(m_time);
    titles->addStretch();
    header->addLayout(titles, 1);
    header->addWidget(new StatusGlowDot(studioStatusDotColor(m_studio.status)), 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    // An empty description adds neither a label nor its 16 px gap, which is why restyle tests
    // m_description before use.
    if (!m_studio.description.isEmpty()) {
        m_description = cardText(m_studio.description, 14, 400, 2);
        m_description->setObjectName(QStringLiteral("description"));
        m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(m_description);
        column->addSpacing(16);
    }
    // Takes up the spare height, so the footer stays at the bottom whether or not there is a
    // description.
    column->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    if (!m_studio.members.empty()) {
        m_stack = new MemberAvatarStack(m_studio.members, StudioCardMetrics::kMaxStackedMembers,
                                        StudioCardMetrics::kMemberAvatar, 1.0 / 3.0);
        footer->addWidget(m_stack, 0, Qt::AlignVCenter);
        footer->addSpacing(12);
    }
    auto* counts = new QVBoxLayout;
    counts->setSpacing(2);
    // Counts the full member list, not the avatars in the stack; without members the stack is left
    // out and this reads "0 成员".
    m_memberCount = cardText(QString::number(m_studio.members.size()) + QStringLiteral(" 成员"), 12, 500);
    m_memberCount->setObjectName(QStringLiteral("memberCount"));
    counts->addWidget(m_memberCount);
    m_taskCount = cardText(QString::number(m_studio.completedTasksCount) + QStringLiteral(" 个任务完成"), 11, 400);
    m_taskCount->setObjectName(QStringLiteral("taskCount"));
    counts->addWidget(m_taskCount);
    footer->addLayout(counts);
    footer->addStretch(1);
    const auto enabled = m_studio.enabledSystemCapabilities();
    if (!enabled.empty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const StudioSystemCapabilityEnable& enable : enabled) {
            auto* chip = new EnabledCapabilityChip(enable);
            m_chips.push_back(chip);
            chips->addWidget(chip, 0, Qt::AlignVCenter);
        }
        footer->addLayout(chips);
    }
    column->addLayout(footer);

    m_hoverAnimation->setDuration(StudioCardMetrics::kHoverMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toDouble();
        // The shadow belongs to the effect, while fill and border are painted by the card, so a
        // hover step has to refresh both.
        applyEffect();
        update();
    });

    // Has to follow the creation of the labels, since restyle uses the name, time and count labels
    // without a null test.
    restyle();
    onStudioPaletteChanged(this, [this] {
        restyle();
        applyEffect();
        update();
    });
}

QColor StudioCard::fillColor() const
{
    const StudioPalette& palette = studioPalette();
    return mix(palette.cardFill, palette.cardHoverFill, m_hover);
}

QColor StudioCard::borderColor() const
{
    // Alpha runs from 0.1 at rest to 0.3 when fully hovered, passing 0.2 halfway.
    return withAlpha(studioPalette().outlineGrey, 0.1 + 0.2 * m_hover);
}

QColor StudioCard::shadowColor() const
{
    // At m_hover 0 the alpha is 0, which the effect takes as no shadow.
    return QColor(0, 0, 0, qRound(255 * StudioCardMetrics::kShadowAlpha * m_hover));
}

void StudioCard::setEntryValues(const virtual_humans::CardEntryValues& values)
{
    // The values are kept, so that a hover step during the entrance applies them again together
    // with the new shadow.
    m_entry = values;
    applyEffect();
}

void StudioCard::applyEffect()
{
    m_effect->scale = m_entry.scale;
    m_effect->opacity = m_entry.opacity;
    m_effect->rise = m_entry.slide;
    m_effect->shadow = shadowColor();
    m_effect->changed();
}

void StudioCard::restyle()
{
    const StudioPalette& palette = studioPalette();
    m_name->setColor(palette.text);
    m_time->setColor(palette.secondaryText);
    if (m_description)
        m_description->setColor(palette.secondaryText);
    m_memberCount->setColor(palette.text);
    m_taskCount->setColor(withAlpha(palette.secondaryText, 0.7));
}

void StudioCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    BoxDecoration look;
    look.fill = fillColor();
    look.radius = StudioCardMetrics::kRadius;
    look.borderColor = borderColor();
    look.borderWidth = 1;
    // Only fill and border are painted here, as a widget cannot paint outside its own rectangle,
    // where the shadow falls.
    paintBoxDecoration(p, QRectF(rect()), look);
}

void StudioCard::hoverChanged()
{
    m_hoverAnimation->stop();
    // Starts from the current value, so a reversal does not jump: leaving at 0.6 runs from 0.6 to
    // 0, still over the full duration.
    m_hoverAnimation->setStartValue(m_hover);
    m_hoverAnimation->setEndValue(isHovered() ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void StudioCard::onTap()
{
    // An empty callback is allowed; the tap then does nothing.
    if (m_onTap)
        m_onTap();
}

} // namespace ltt::studio::list

#include "moc_studio_card.cpp"
