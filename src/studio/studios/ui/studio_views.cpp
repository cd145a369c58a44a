/*
 * Paints the shared pieces of the studio pages: initials, tags, card surfaces and member avatars.
 * MemberPicture decides how a member is depicted, and MemberRowAvatar and StackedMemberAvatar put
 * a rim and a status dot around it. MemberAvatarStack lines up several stacked avatars and counts
 * the rest in a badge. The animations write a single number, such as a ring width or a scale, from
 * which geometry and painting are then derived, so place() and paintEvent() have to use the same
 * formula. Theme colours are looked up while painting, which means that a repaint is enough to
 * follow the palette.
 */
#include "studio/studios/ui/studio_views.h"

#include "kit/avatars.h"
#include "kit/lottie_view.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/members/member_display.h"
#include "studio/studios/studio_format.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::studio {

namespace {

const QString kPersonIcon = QStringLiteral("assets/icons/studio/user.svg");

void paintWhiteIcon(QPainter& p, const QString& asset, const QRectF& box)
{
    // The icon is rendered for the pixel density of the target device. Its size is rounded to
    // whole pixels, while its position may stay fractional.
    const qreal dpr = p.device()->devicePixelRatioF();
    p.drawPixmap(box.topLeft(), renderSvgIcon(asset, box.size().toSize(), Qt::white, IconBlendMode::srcIn, dpr));
}

void paintStatusDot(QPainter& p, const QRectF& dot, AIStudioMemberStatus status)
{
    // With a 12 px dot the outline has a diameter of 10 and the 2 px pen reaches 1 px to either
    // side, which leaves 8 px of status colour inside a ring that just fits the widget.
    p.setPen(QPen(studioPalette().dark ? QColor(0x1C, 0x1C, 0x1E) : Qt::white, 2));
    p.setBrush(memberStatusQColor(status));
    p.drawEllipse(dot.adjusted(1, 1, -1, -1));
}

QEasingCurve easeOut()
{
    return QEasingCurve(QEasingCurve::OutQuad);
}

// Above the picture, which is a child of its own.
class StatusDot : public QWidget {
public:
    StatusDot(AIStudioMemberStatus status, QWidget* parent) : QWidget(parent), m_status(status)
    {
        // Presses and tool tips over the dot go to the avatar as if the dot were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setStatus(AIStudioMemberStatus status)
    {
        m_status = status;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintStatusDot(p, QRectF(rect()), m_status);
    }

private:
    AIStudioMemberStatus m_status;
};

// Stands for the members a stack leaves out: 3 of them paint as "+3", and the tool tip spells the
// number out.
class StackBadge : public QWidget {
public:
    StackBadge(int hidden, QWidget* parent) : QWidget(parent), m_text(QStringLiteral("+") + QString::number(hidden))
    {
        setFixedSize(StudioViewMetrics::kStackBadge, StudioViewMetrics::kStackBadge);
        setToolTip(QStringLiteral("还有 %1 个成员").arg(hidden));
        setAccessibleName(m_text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(studioPalette().dark ? QColor(0x1C, 0x1C, 0x1E) : Qt::white, 1.5));
        p.setBrush(accentBlue());
        // Half of the 1.5 px pen, so the ring is not cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        p.setPen(Qt::white);
        p.setFont(uiFont(9, 600));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

QColor memberStatusQColor(AIStudioMemberStatus status)
{
    return QColor(memberStatusColor(status));
}

QColor avatarGradientStart()
{
    return QColor(102, 126, 234);
}

QColor avatarGradientEnd()
{
    return QColor(118, 75, 162);
}

StudioInitialsAvatar::StudioInitialsAvatar(QString name, int size, double radius, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_radius(radius)
{
    setFixedSize(size, size);
}

QString StudioInitialsAvatar::initial() const
{
    return studioInitial(m_name).toUpper();
}

QColor StudioInitialsAvatar::fillColor() const
{
    // The OR fills the alpha byte, so a plain RGB value such as 0x667EEA becomes the opaque
    // 0xFF667EEA.
    return QColor::fromRgb(QRgb(0xFF000000u | studioAvatarRgb(m_name)));
}

void StudioInitialsAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(rect(), m_radius, m_radius);
    p.setPen(Qt::white);
    // The letter scales with the square: a size of 60 gives a font size of 25.2.
    p.setFont(uiFont(0.42 * m_size, 600));
    p.drawText(rect(), Qt::AlignCenter, initial());
}

StudioInfoTag::StudioInfoTag(QString text, QColor colour, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_colour(std::move(colour))
{
    // Layouts must neither stretch nor squeeze the tag; it stays at its sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StudioInfoTag::sizeHint() const
{
    // Has to be the font used in paintEvent(), otherwise the text no longer fits. The additions
    // leave 8 px at the left and right and 4 px above and below.
    const QFontMetrics metrics(uiFont(12, 500));
    return {metrics.horizontalAdvance(m_text) + 16, metrics.height() + 8};
}

void StudioInfoTag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_colour, 0.2), 1));
    p.setBrush(withAlpha(m_colour, 0.1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(m_colour);
    p.setFont(uiFont(12, 500));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// Callers fill the card by casting layout() to QVBoxLayout, so the layout made here must keep that
// type.
StudioCard::StudioCard(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    const int pad = StudioViewMetrics::kCardPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(12);
    onStudioPaletteChanged(this, [this] { update(); });
}

// An empty optional removes the tint; a colour with alpha 0 merely paints nothing visible.
void StudioCard::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    update();
}

void StudioCard::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(palette.outlineGrey, palette.dark ? 0.3 : 0.15), 1));
    p.setBrush(palette.dark ? palette.sectionFill : palette.cardHoverFill);
    p.drawRoundedRect(box, StudioViewMetrics::kCardRadius, StudioViewMetrics::kCardRadius);
    // The tint goes over the fill and the border but below the labels, which are child widgets and
    // paint later.
    if (m_tint) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_tint);
        p.drawRoundedRect(box, StudioViewMetrics::kCardRadius, StudioViewMetrics::kCardRadius);
    }
}

MemberPicture::MemberPicture(Shape shape, double radius, QWidget* parent)
    : QWidget(parent), m_shape(shape), m_radius(radius)
{
    // Lets the enclosing avatar take the pointer events, as the picture has no reaction of its
    // own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Picks the animation first, then the avatar image, then the placeholder. It starts from nothing
// on each call, so a playing animation begins again even for the same member.
void MemberPicture::setMember(const StudioMember& member, bool playing)
{
    // Both children go at once and their pointers are reset, because place() walks over them at
    // the end and a later branch may create neither.
    delete m_player;
    m_player = nullptr;
    delete m_image;
    m_image = nullptr;
    m_animation.clear();
    // Loading is checked only for playback, where a failing asset falls through to the image. A
    // still is accepted unchecked, and paintEvent() copes with a frame that turns out null.
    if (const auto animation = memberAnimation(member); animation && (!playing || lottieAssetLoads(*animation))) {
        m_content = Content::animation;
        m_animation = *animation;
        if (playing) {
            m_player = new LottieView(*animation, this);
            m_player->setPlaying(true);
            // A child created after its parent became visible stays hidden until it is shown
            // explicitly.
            m_player->show();
        }
    } else if (const auto image = memberAvatarImage(member)) {
        m_content = Content::image;
        m_image = new NetworkAvatar(*image, this);
        m_image->show();
    } else {
        m_content = Content::placeholder;
    }
    // A new child has no useful geometry yet, and no resize event follows to supply it.
    place();
    update();
}

void MemberPicture::setScale(double scale)
{
    m_scale = scale;
    place();
    update();
}

void MemberPicture::resizeEvent(QResizeEvent*)
{
    place();
}

void MemberPicture::place()
{
    const QRect inner = rect();
    for (QWidget* child : {static_cast<QWidget*>(m_player), static_cast<QWidget*>(m_image)}) {
        if (!child)
            continue;
        child->setGeometry(inner);
        QPainterPath path;
        if (m_shape == Shape::circle)
            path.addEllipse(QRectF(inner));
        else
            path.addRoundedRect(QRectF(inner), m_radius, m_radius);
        // The clip path in paintEvent() does not reach child widgets, so each one gets a mask of
        // the same shape. A mask works in whole pixels, hence the integer polygon.
        child->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

void MemberPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    if (m_shape == Shape::circle)
        clip.addEllipse(box);
    else
        clip.addRoundedRect(box, m_radius, m_radius);
    p.setClipPath(clip);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, avatarGradientStart());
    gradient.setColorAt(1, avatarGradientEnd());
    // The gradient is painted in every case, so it shows through transparent artwork and remains
    // when there is no frame to draw.
    p.fillRect(box, gradient);
    // Scaled about the centre, clipped to the shape: the hover enlarges the content only.
    const QRectF content(box.center() - QPointF(box.width(), box.height()) * m_scale / 2, box.size() * m_scale);
    // Only the still is drawn here; a playing animation and an avatar image are child widgets that
    // paint themselves.
    if (m_content == Content::animation && !m_player) {
        const qreal dpr = devicePixelRatioF();
        const QImage still = renderLottieFrame(m_animation, 0, (content.size() * dpr).toSize());
        if (!still.isNull()) {
            // Fills the area and keeps the proportions, first in device pixels and then divided
            // back. For a 44 px box at a ratio of 2, a still of 100 by 200 becomes 88 by 176, or
            // 44 by 88 on the widget; centred, it loses 22 px to the clip at the top and at the
            // bottom.
            const QSizeF drawn = QSizeF(still.size()).scaled(content.size() * dpr, Qt::KeepAspectRatioByExpanding) / dpr;
            p.drawImage(QRectF(content.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), still);
        }
    } else if (m_content == Content::placeholder) {
        // Half the height of the box: 22 px in a box of 44.
        const double icon = box.height() / 2 * m_scale;
        paintWhiteIcon(p, kPersonIcon, QRectF(box.center() - QPointF(icon, icon) / 2, QSizeF(icon, icon)));
    }
}

MemberRowAvatar::MemberRowAvatar(const StudioMember& member, bool selected, int size, QWidget* parent)
    : QWidget(parent),
      m_picture(new MemberPicture(MemberPicture::Shape::circle, 0, this)),
      m_ringAnimation(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    m_picture->setGeometry(rect());
    m_ringAnimation->setDuration(StudioViewMetrics::kRowAvatarMs);
    m_ringAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_ringAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_ring = v.toDouble();
        // Widget geometry takes whole pixels, so a ring of 1.4 insets the picture by 1.
        const int inset = int(std::round(m_ring));
        m_picture->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
        update();
    });
    m_picture->setMember(member);
    m_selected = selected;
    // The first state is set directly; the ring only animates when a later setMember() changes the
    // selection.
    m_ring = selected ? 3 : 0;
    m_picture->setGeometry(rect().adjusted(int(m_ring), int(m_ring), -int(m_ring), -int(m_ring)));
    m_dot = new StatusDot(member.status, this);
    // Leaves 4 px to the right and lower edges: at a size of 48 the dot covers 32 to 44.
    m_dot->setGeometry(size - 4 - 12, size - 4 - 12, 12, 12);
}

void MemberRowAvatar::setMember(const StudioMember& member, bool selected)
{
    m_picture->setMember(member);
    // The cast holds because the constructor made m_dot a StatusDot.
    static_cast<StatusDot*>(m_dot)->setStatus(member.status);
    if (selected != m_selected) {
        m_selected = selected;
        m_ringAnimation->stop();
        // Starts from the ring's present width, so a selection undone halfway shrinks from there.
        // The animation has to be stopped first, as start() is ignored while it runs.
        m_ringAnimation->setStartValue(m_ring);
        m_ringAnimation->setEndValue(selected ? 3.0 : 0.0);
        m_ringAnimation->start();
    }
    update();
}

void MemberRowAvatar::enterEvent(QEnterEvent*)
{
    m_picture->setScale(1.05);
}

void MemberRowAvatar::leaveEvent(QEvent*)
{
    m_picture->setScale(1.0);
}

void MemberRowAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_ring > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(accentBlue());
        // Fills the full circle; the inset picture covers its middle and leaves the rim visible as
        // the ring.
        p.drawEllipse(rect());
    }
}

StackedMemberAvatar::StackedMemberAvatar(const StudioMember& member, int size, QWidget* parent)
    : QWidget(parent),
      m_size(size),
      m_picture(new MemberPicture(MemberPicture::Shape::circle, 0, this)),
      m_hover(new QVariantAnimation(this))
{
    // Reserves the grown size from the start, so the hover needs no resize: an avatar of 32 gets a
    // widget of 36.
    setFixedSize(int(std::ceil(size * 1.1)), int(std::ceil(size * 1.1)));
    setToolTip(memberDisplayName(member));
    m_picture->setMember(member);
    m_dot = new StatusDot(member.status, this);
    m_hover->setDuration(StudioViewMetrics::kStackedAvatarHoverMs);
    m_hover->setEasingCurve(easeOut());
    m_hover->setStartValue(1.0);
    m_hover->setEndValue(1.1);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        place();
    });
    place();
}

void StackedMemberAvatar::place()
{
    const double side = m_size * m_scale;
    const QRectF outer(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    // The 2 px left free on each side show the gradient that paintEvent() draws underneath.
    const QRect inner = outer.adjusted(2, 2, -2, -2).toRect();
    m_picture->setGeometry(inner);
    // A quarter of the circle, yet at least 6 px: 8 for a circle of 32, 6 for one of 20.
    const int dot = std::max(6, int(std::round(side / 4)));
    const QRect circle = outer.toRect();
    // QRect::right() is the last pixel inside, hence the + 1. For a size of 32 at rest the circle
    // ends at 34 and the dot covers 22 to 30, which leaves 4 px.
    m_dot->setGeometry(circle.right() - 4 - dot + 1, circle.bottom() - 4 - dot + 1, dot, dot);
    m_dot->raise();
    update();
}

void StackedMemberAvatar::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    // The picture's scale changes at once, while the circle around it eases to its larger size.
    m_picture->setScale(1.05);
    m_hover->setDirection(QAbstractAnimation::Forward);
    m_hover->start();
}

void StackedMemberAvatar::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_picture->setScale(1.0);
    m_hover->setDirection(QAbstractAnimation::Backward);
    m_hover->start();
}

void StackedMemberAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = m_size * m_scale;
    // The same rectangle as in place(); if the two differ, the rim becomes uneven.
    const QRectF outer(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    QLinearGradient border(outer.topLeft(), outer.bottomRight());
    border.setColorAt(0, avatarGradientStart());
    border.setColorAt(1, avatarGradientEnd());
    p.setPen(Qt::NoPen);
    p.setBrush(border);
    p.drawEllipse(outer);
}

MemberAvatarStack::MemberAvatarStack(std::vector<StudioMember> members, int maxVisible, int avatarSize,
                                     double overlapRatio, QWidget* parent)
    : QWidget(parent), m_size(avatarSize), m_overlap(overlapRatio), m_hover(new QVariantAnimation(this))
{
    // A negative limit counts as 0; cast straight to an unsigned type it would become huge and
    // show everyone. Seven members with a limit of 4 give four avatars and a badge of "+3".
    const std::size_t shown = std::min<std::size_t>(members.size(), std::size_t(std::max(0, maxVisible)));
    for (std::size_t i = 0; i < shown; ++i)
        m_avatars.push_back(new StackedMemberAvatar(members[i], avatarSize, this));
    m_hidden = int(members.size() - shown);
    if (m_hidden > 0) {
        m_badge = new StackBadge(m_hidden, this);
    }
    m_hover->setDuration(StudioViewMetrics::kStackHoverMs);
    m_hover->setEasingCurve(easeOut());
    m_hover->setStartValue(1.0);
    m_hover->setEndValue(1.2);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_spread = v.toDouble();
        // sizeHint() depends on the spread, so the parent layout has to be told on each step to
        // make room.
        updateGeometry();
        place();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    place();
}

QSize MemberAvatarStack::sizeHint() const
{
    const std::size_t n = m_avatars.size();
    const double step = m_size * (1 - m_overlap);
    // For a size of 32 and an overlap of 0.25 the step is 24, so four avatars take 32 + 72 = 104
    // px, and 125 when fully spread. An empty stack still asks for the width of one avatar.
    const double width = n <= 1 ? m_size * m_spread : (m_size + double(n - 1) * step) * m_spread;
    // Room for the badge, 2 px beyond the lower right corner.
    const int extra = m_badge ? 2 : 0;
    return {int(std::ceil(width)) + extra, int(std::ceil(m_size * 1.1)) + extra};
}

void MemberAvatarStack::resizeEvent(QResizeEvent*)
{
    place();
}

void MemberAvatarStack::place()
{
    const double step = m_size * (1 - m_overlap) * m_spread;
    // Each avatar widget carries a margin for its hover growth, 4 px in all at a size of 32.
    // Moving it left by half of that puts the first circle at x = 0 while at rest.
    const int grow = int(std::ceil(m_size * 1.1)) - m_size;
    for (std::size_t i = 0; i < m_avatars.size(); ++i)
        m_avatars[i]->move(int(std::round(double(i) * step)) - grow / 2, 0);
    if (m_badge) {
        // The badge goes by the size the stack asks for, not by the one it currently has, and is
        // raised above the avatars.
        const QSize hint = sizeHint();
        m_badge->move(hint.width() - StudioViewMetrics::kStackBadge, hint.height() - StudioViewMetrics::kStackBadge);
        m_badge->raise();
    }
}

void MemberAvatarStack::enterEvent(QEnterEvent*)
{
    // Moving from one avatar to the next sends the stack no leave event, so the spread holds while
    // the pointer wanders inside it.
    m_hover->setDirection(QAbstractAnimation::Forward);
    m_hover->start();
}

void MemberAvatarStack::leaveEvent(QEvent*)
{
    m_hover->setDirection(QAbstractAnimation::Backward);
    m_hover->start();
}

} // namespace ltt::studio

#include "moc_studio_views.cpp"
