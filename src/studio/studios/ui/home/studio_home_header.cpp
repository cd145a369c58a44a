/*
 * Builds and paints the header card of the home: title, counts, action buttons and segment tabs.
 * The header does not switch segments itself: a tab tap or a new task goes up through the segment
 * callback, and the owner answers with setActiveSegment(), which moves the selection. The studio
 * and member counts follow the list cubit, while the unread counts are refreshed by a poll that
 * the action bar starts. The widgets paint with fixed distances that their sizeHint() adds up as
 * well, so the two must be changed together.
 */
#include "studio/studios/ui/home/studio_home_header.h"

#include "core/logging.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/quick_create_task.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QString kLogoIcon = QStringLiteral("assets/icons/studio_home/logo.svg");
const QString kStudiosIcon = QStringLiteral("assets/icons/studio_home/studios.svg");
const QString kTasksIcon = QStringLiteral("assets/icons/studio_home/tasks.svg");
const QString kMembersIcon = QStringLiteral("assets/icons/studio_home/members.svg");
const QString kGuideIcon = QStringLiteral("assets/icons/studio_home/guide.svg");
const QString kCreateStudioIcon = QStringLiteral("assets/icons/studio_home/create_studio.svg");
const QString kCreateTaskIcon = QStringLiteral("assets/icons/studio_home/create_task.svg");

// The two figures of the stats chip.
const QColor kStudiosColour(59, 130, 246);
const QColor kMembersColour(249, 115, 22);

// Replaces the colour's alpha rather than multiplying it, so a colour that was already translucent
// loses its old value. alpha runs from 0 to 1.
QColor faded(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Blends each channel, alpha included, in a straight line: t = 0 gives a and t = 1 gives b.
// Between an opaque colour and one at alpha 0.85, t = 0.5 gives alpha 0.925.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont textFont(const QWidget* widget, double size, int weight, double letterSpacing = 0)
{
    QFont font = widget->font();
    // The family comes from the widget's own font. The size is rounded because setPixelSize()
    // takes whole pixels only.
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

int textWidth(const QWidget* widget, const QString& text, double size, int weight)
{
    // Measures without letter spacing, so a caller that draws spaced text has to add the room for
    // it.
    return QFontMetrics(textFont(widget, size, weight)).horizontalAdvance(text);
}

void drawIcon(QPainter& p, const QString& icon, const QRectF& box, int size, const QColor& colour, const QWidget* on)
{
    // The picture is requested for the screen's pixel ratio, while size stays in logical pixels.
    // Drawing maps the whole pixmap onto a square of size by size, so its pixel count does not
    // change the place it takes.
    const QPixmap pixmap = renderSvgIcon(icon, QSize(size, size), colour, IconBlendMode::srcIn, on->devicePixelRatioF());
    if (pixmap.isNull())
        return;
    // Centres the icon in its box: 20 px in a box 40 px wide starts 10 px from the left edge.
    const QPointF topLeft(box.center().x() - size / 2.0, box.center().y() - size / 2.0);
    p.drawPixmap(QRectF(topLeft, QSizeF(size, size)), pixmap, QRectF(pixmap.rect()));
}

// Hover of 200 ms, 0 at rest and 1 under the pointer.
QVariantAnimation* hoverAnimation(QWidget* owner, double* progress)
{
    // progress points into the owner, and the animation is the owner's child, so both last equally
    // long. With OutCubic the change is fast at first: halfway through the time the progress is
    // already 0.875.
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(StudioHomeMetrics::kStyleMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner, progress](const QVariant& value) {
        *progress = value.toDouble();
        owner->update();
    });
    return animation;
}

void runHover(QVariantAnimation* animation, bool forward)
{
    // Turning the direction of a running animation makes it go back from where it is: a pointer
    // that leaves after 80 ms is answered by 80 ms of return. A stopped one has to be started, and
    // then begins at the end its direction starts from.
    animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (animation->state() != QAbstractAnimation::Running)
        animation->start();
}

} // namespace

const std::vector<StudioHomeSegment>& studioHomeSegments()
{
    // Built once on the first call, so the returned reference stays valid. The order is that of
    // the tabs, and the ids are the strings the page and createTask() compare with, so an id must
    // be changed in all these places.
    static const std::vector<StudioHomeSegment> segments = {
        {QStringLiteral("studios"), kStudiosIcon, QStringLiteral("工作室"), QStringLiteral("Workspaces")},
        {QStringLiteral("tasks"), kTasksIcon, QStringLiteral("任务"), QStringLiteral("Tasks")},
    };
    return segments;
}

// --- title ----------------------------------------------------------------------------------

StudioHomeTitle::StudioHomeTitle(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StudioHomeTitle::sizeHint() const
{
    // The subtitle is drawn with 1.5 px of letter spacing that textWidth() leaves out. Its 14
    // characters need 21 px more, which the 20 here and the 4 in the total cover.
    const int texts = std::max(textWidth(this, QStringLiteral("AI Studio"), 26, 800),
                               textWidth(this, QStringLiteral("Control Center"), 12, 600) + 20);
    return {StudioHomeMetrics::kLogoBox + 14 + texts + 4, StudioHomeMetrics::kLogoBox + 4};
}

void StudioHomeTitle::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF logo(0, (height() - StudioHomeMetrics::kLogoBox) / 2.0, StudioHomeMetrics::kLogoBox,
                      StudioHomeMetrics::kLogoBox);
    QLinearGradient blue(logo.topLeft(), logo.bottomRight());
    blue.setColorAt(0, QColor(59, 130, 246));
    blue.setColorAt(1, QColor(37, 99, 235));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(logo, StudioHomeMetrics::kLogoRadius, StudioHomeMetrics::kLogoRadius);
    drawIcon(p, kLogoIcon, logo, StudioHomeMetrics::kLogoIcon, Qt::white, this);

    // QRectF::right() is x plus width, so the text starts exactly 14 px after the logo box, the
    // same gap that sizeHint() counts.
    const double left = logo.right() + 14;
    const QFont title = textFont(this, 26, 800);
    const QFont subtitle = textFont(this, 12, 600, 1.5);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF subtitleMetrics(subtitle);
    const double block = titleMetrics.height() + subtitleMetrics.height();
    const double top = (height() - block) / 2.0;
    const QRectF titleRect(left, top, titleMetrics.horizontalAdvance(QStringLiteral("AI Studio")) + 2,
                           titleMetrics.height());
    // The gradient runs over the width of the title only, not over the whole widget, so its last
    // colour falls on the last letter.
    QLinearGradient ink(titleRect.topLeft(), titleRect.topRight());
    if (palette.dark) {
        ink.setColorAt(0, Qt::white);
        ink.setColorAt(1, faded(Qt::white, 0.8));
    } else {
        ink.setColorAt(0, QColor(15, 23, 42));
        ink.setColorAt(1, QColor(30, 41, 59));
    }
    // The title is turned into a path so that the gradient can fill its letters. addText() places
    // the text by its baseline, hence the ascent added to the top.
    QPainterPath titlePath;
    titlePath.addText(QPointF(left, top + titleMetrics.ascent()), title, QStringLiteral("AI Studio"));
    p.fillPath(titlePath, ink);
    p.setFont(subtitle);
    p.setPen(palette.secondaryText);
    p.drawText(QPointF(left, top + titleMetrics.height() + subtitleMetrics.ascent()), QStringLiteral("Control Center"));
}

// --- stats chip -----------------------------------------------------------------------------

StudioStatsChip::StudioStatsChip(StudioListCubit& list, QWidget* parent) : QWidget(parent), m_list(list)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Subscribes for later changes and counts once directly, so the chip has its numbers from the
    // start.
    m_list.subscribe(this, [this](const StudioListState&) { showCounts(); });
    showCounts();
}

void StudioStatsChip::showCounts()
{
    const StudioListState& state = m_list.state();
    // The two figures have different sources: studios come from the list's total, members are
    // added up over the items the state holds. Someone who belongs to two of these studios is
    // counted twice.
    m_studios = state.total;
    qint64 members = 0;
    for (const Studio& studio : state.items)
        members += qint64(studio.members.size());
    m_members = members;
    // The chip's width depends on the number of digits, so the layout has to ask sizeHint() again.
    // The repaint is requested separately, since a change such as 12 to 13 may leave the size as
    // it was.
    updateGeometry();
    update();
}

QSize StudioStatsChip::sizeHint() const
{
    const auto item = [this](qint64 number, const QString& label) {
        return 28 + 8 + std::max(textWidth(this, QString::number(number), 20, 800), textWidth(this, label, 12, 400));
    };
    // 16 px of padding at each end and 33 between the items: 16 before the divider, 1 for the line
    // and 16 after it. paintEvent() walks the same distances with x.
    return {16 + item(m_studios, QStringLiteral("工作室")) + 33 + item(m_members, QStringLiteral("成员")) + 16, 60};
}

void StudioStatsChip::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1 px outline lies fully inside the widget and on whole
    // pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(faded(palette.outlineGrey, 0.15), 1));
    p.setBrush(faded(palette.cardFill, palette.dark ? 0.6 : 0.8));
    p.drawRoundedRect(frame, 14, 14);

    double x = 16;
    // Draws one figure at x and leaves x at the right end of its wider text line. The calls below
    // therefore depend on their order, and the divider is placed from where the first item ended.
    const auto item = [&](qint64 number, const QString& label, const QString& icon, const QColor& colour) {
        const QRectF box(x, (height() - 28) / 2.0, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(colour, 0.15));
        p.drawRoundedRect(box, 8, 8);
        drawIcon(p, icon, box, 16, colour, this);
        const double textLeft = box.right() + 8;
        const QFont numberFont = textFont(this, 20, 800);
        const QFont labelFont = textFont(this, 12, 400);
        const QFontMetricsF numberMetrics(numberFont);
        const QFontMetricsF labelMetrics(labelFont);
        // Number and label are centred together as one block, so the number's baseline is its
        // ascent below top and the label starts one number height further down.
        const double top = (height() - numberMetrics.height() - labelMetrics.height()) / 2.0;
        p.setFont(numberFont);
        p.setPen(palette.text);
        p.drawText(QPointF(textLeft, top + numberMetrics.ascent()), QString::number(number));
        p.setFont(labelFont);
        p.setPen(palette.secondaryText);
        p.drawText(QPointF(textLeft, top + numberMetrics.height() + labelMetrics.ascent()), label);
        x = textLeft + std::max(numberMetrics.horizontalAdvance(QString::number(number)),
                                labelMetrics.horizontalAdvance(label));
    };
    item(m_studios, QStringLiteral("工作室"), kStudiosIcon, kStudiosColour);
    x += 16;
    p.fillRect(QRectF(x, 14, 1, height() - 28), faded(palette.outlineGrey, 0.3));
    // The 1 px of the divider plus the 16 px gap after it.
    x += 17;
    item(m_members, QStringLiteral("成员"), kMembersIcon, kMembersColour);
}

// --- buttons --------------------------------------------------------------------------------

GuideIconButton::GuideIconButton(std::function<void()> onTap, QWidget* parent)
    : KitButtonBase(parent), m_hoverAnimation(hoverAnimation(this, &m_hover))
{
    setOnTap(std::move(onTap));
    setToolTip(QStringLiteral("查看功能引导"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize GuideIconButton::sizeHint() const
{
    return {StudioHomeMetrics::kActionSize, StudioHomeMetrics::kActionSize};
}

void GuideIconButton::enterEvent(QEnterEvent* event)
{
    KitButtonBase::enterEvent(event);
    runHover(m_hoverAnimation, true);
}

void GuideIconButton::leaveEvent(QEvent* event)
{
    KitButtonBase::leaveEvent(event);
    runHover(m_hoverAnimation, false);
}

void GuideIconButton::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette.dark ? Qt::white : Qt::black;
    // Both alphas are multiplied by the hover progress, so at rest only the icon is visible. Half
    // hovered in the dark palette, the outline is at 0.1 and the fill at 0.05.
    p.setPen(QPen(faded(ink, (palette.dark ? 0.2 : 0.1) * m_hover), 1));
    p.setBrush(faded(ink, (palette.dark ? 0.1 : 0.05) * m_hover));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    drawIcon(p, kGuideIcon, rect(), 20, palette.text, this);
    paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 10);
}

GradientActionButton::GradientActionButton(QString icon, QString label, std::function<void()> onTap, QWidget* parent)
    : KitButtonBase(parent), m_icon(std::move(icon)), m_label(std::move(label)),
      m_hoverAnimation(hoverAnimation(this, &m_hover))
{
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// From left to right: 18 px padding, a 14 px icon, a 6 px gap, the label and 18 px padding. The
// label is measured at the size and weight it is painted with.
QSize GradientActionButton::sizeHint() const
{
    // Room below for the shadow.
    return {18 + 14 + 6 + textWidth(this, m_label, 14, 700) + 18, StudioHomeMetrics::kActionSize + 4};
}

void GradientActionButton::enterEvent(QEnterEvent* event)
{
    KitButtonBase::enterEvent(event);
    runHover(m_hoverAnimation, true);
}

void GradientActionButton::leaveEvent(QEvent* event)
{
    KitButtonBase::leaveEvent(event);
    runHover(m_hoverAnimation, false);
}

void GradientActionButton::paintEvent(QPaintEvent*)
{
    const QColor accent = accentBlue();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(2, 1, width() - 4, StudioHomeMetrics::kActionSize - 2);
    // The shadow: accent at 30 %, lower, wider and at 40 % while hovered.
    const double shadowAlpha = 0.3 + 0.1 * m_hover;
    // Three layers from the widest to the narrowest, so that they add up and the shadow is densest
    // next to the body. At rest the outer one has spread 3 and alpha 0.3 / 9, about 0.03, and the
    // inner one spread 1 and alpha 0.1. Fully hovered the spreads double.
    for (int i = 3; i >= 1; --i) {
        const double spread = i * (1.0 + m_hover);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(accent, shadowAlpha / (i * 3.0)));
        p.drawRoundedRect(body.adjusted(-spread / 2, spread / 2 + 1 + m_hover, spread / 2, spread / 2 + 1 + m_hover),
                          12 + spread / 2, 12 + spread / 2);
    }
    // Hovering takes 0.1 off both ends, from 1.0 to 0.9 and from 0.85 to 0.75. The pen is still
    // Qt::NoPen from the loop above, so the body gets no outline.
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, faded(accent, 1.0 - 0.1 * m_hover));
    fill.setColorAt(1, faded(accent, 0.85 - 0.1 * m_hover));
    p.setBrush(fill);
    p.drawRoundedRect(body, 12, 12);
    const QFont font = textFont(this, 14, 700);
    const double labelWidth = QFontMetricsF(font).horizontalAdvance(m_label);
    // Icon, gap and label are centred as one group, so the content stays in the middle if the
    // button is given a width other than its hint.
    const double left = body.center().x() - (14 + 6 + labelWidth) / 2.0;
    drawIcon(p, m_icon, QRectF(left, body.top(), 14, body.height()), 14, Qt::white, this);
    p.setFont(font);
    p.setPen(Qt::white);
    // The label starts after the 14 px icon and the 6 px gap. The 2 px of extra width keep
    // rounding from cutting off the last letter.
    p.drawText(QRectF(left + 20, body.top(), labelWidth + 2, body.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    paintFocusRing(p, body, 12);
}

// --- action bar -----------------------------------------------------------------------------

StudioHomeActionBar::StudioHomeActionBar(StudioNotifications notifications, std::function<void()> onShowGuide,
                                         std::function<void()> onCreateStudio, std::function<void()> onCreateTask,
                                         const StudioHomeClock& clock, QWidget* parent)
    : QWidget(parent), m_notifications(std::move(notifications))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(StudioHomeMetrics::kActionSpacing);
    const StudioHomeHooks& hooks = studioHomeHooks();
    // The bell needs both a notification holder and an installed button hook; without either one
    // the row starts with the guide button.
    if (m_notifications && hooks.notificationButton) {
        // The tap callback gets its own copy of the holder. It reads m_bell and the centre hook
        // only when tapped, because m_bell is assigned after the factory returns and the hook may
        // be set later than the bar is built.
        const StudioNotifications shown = m_notifications;
        m_bell = hooks.notificationButton(
            shown,
            [this, shown] {
                if (const auto& center = studioHomeHooks().notificationCenter; center && m_bell)
                    center(m_bell, shown);
            },
            this);
        row->addWidget(m_bell, 0, Qt::AlignVCenter);
    }
    m_guide = new GuideIconButton(std::move(onShowGuide));
    m_createStudio = new GradientActionButton(kCreateStudioIcon, QStringLiteral("创建工作室"), std::move(onCreateStudio));
    m_createTask = new GradientActionButton(kCreateTaskIcon, QStringLiteral("创建任务"), std::move(onCreateTask));
    row->addWidget(m_guide, 0, Qt::AlignVCenter);
    row->addWidget(m_createStudio, 0, Qt::AlignVCenter);
    row->addWidget(m_createTask, 0, Qt::AlignVCenter);

    if (m_notifications && m_notifications.refreshUnreadCounts) {
        // The first refresh is made at once, because the poll's first tick comes only after a full
        // interval, 30 s with the default clock.
        m_notifications.refreshUnreadCounts();
        // A tick that a scheduler still delivers after the bar went away finds no bar.
        const QPointer<StudioHomeActionBar> self(this);
        clock.runEvery(clock.unreadPollMs, this, [self] {
            if (self)
                self->pollUnreadCounts();
        });
    }
}

void StudioHomeActionBar::pollUnreadCounts()
{
    writeConsoleLine(QStringLiteral("🔄 轮询"));
    // Needs refreshUnreadCounts to be set, as calling an empty std::function throws. The
    // constructor starts the poll only after checking that.
    m_notifications.refreshUnreadCounts();
}

// --- segment tabs ---------------------------------------------------------------------------

SegmentTabItem::SegmentTabItem(StudioHomeSegment segment, bool selected, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_segment(std::move(segment)), m_selected(selected), m_onTap(std::move(onTap)),
      m_scale(new QVariantAnimation(this)), m_style(new QVariantAnimation(this)), m_selectedLook(selected ? 1 : 0)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A single Bezier segment given by its two control points. The last point must be (1, 1), so
    // that the curve ends exactly on the end value.
    QEasingCurve easeOutCubic(QEasingCurve::BezierSpline);
    easeOutCubic.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    m_scale->setDuration(StudioHomeMetrics::kTabHoverMs);
    m_scale->setStartValue(1.0);
    m_scale->setEndValue(StudioHomeMetrics::kTabHoverScale);
    m_scale->setEasingCurve(easeOutCubic);
    // The value itself is not stored: paintEvent() asks scale() for it, so a repaint is all that
    // is needed here.
    connect(m_scale, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_style->setDuration(StudioHomeMetrics::kStyleMs);
    m_style->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_style, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selectedLook = value.toDouble();
        update();
    });
}

double SegmentTabItem::scale() const
{
    // While the animation runs its current value counts. At rest the end state is derived from
    // direction and time: forward with time elapsed means it finished hovered, whereas a tab that
    // was never hovered is at time 0 and one that finished backward has the other direction, and
    // both give 1.0.
    if (m_scale->state() == QAbstractAnimation::Running)
        return m_scale->currentValue().toDouble();
    return m_scale->direction() == QAbstractAnimation::Forward && m_scale->currentTime() > 0
        ? StudioHomeMetrics::kTabHoverScale
        : 1.0;
}

void SegmentTabItem::setSelected(bool selected)
{
    // An unchanged state returns here, so SegmentTabs can call this on all its tabs without
    // restarting a fade.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_style->stop();
    // The fade starts from the look shown now, not from 0 or 1. A tab that is deselected while at
    // 0.6 fades from 0.6 to 0 without a jump.
    m_style->setStartValue(m_selectedLook);
    m_style->setEndValue(selected ? 1.0 : 0.0);
    m_style->start();
}

QSize SegmentTabItem::sizeHint() const
{
    // Measures the title at weight 800, though an unselected tab draws it at 700, and the next
    // line counts the dot for both states. The tab so keeps its width when the selection changes
    // and its neighbours do not move.
    const int texts = std::max(textWidth(this, m_segment.title, 15, 800), textWidth(this, m_segment.subtitle, 10, 500));
    return {18 + 22 + 10 + texts + 10 + StudioHomeMetrics::kTabDot + 18, 56};
}

void SegmentTabItem::hoverChanged()
{
    runHover(m_scale, isHovered());
    // The hover background has no fade of its own, so it needs this repaint at once, apart from
    // those the scale animation requests.
    update();
}

void SegmentTabItem::onTap()
{
    if (m_onTap)
        m_onTap();
}

void SegmentTabItem::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    const QColor accent = accentBlue(palette);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    // Moves the origin to the centre, scales and moves it back, so that the tab grows evenly to
    // all sides instead of away from its top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    p.translate(-width() / 2.0, -height() / 2.0);
    // The 3 px margin takes up the widest glow layer, which reaches 3 px past the body at the left
    // and right.
    const QRectF body = QRectF(rect()).adjusted(3, 3, -3, -3);
    const double on = m_selectedLook;
    const double hover = isHovered() ? 1.0 : 0.0;
    // Tests the fading look and not m_selected, so a tab that has just lost the selection still
    // paints its gradient while it fades out. The plain hover background can appear only after
    // that fade has reached 0.
    if (on > 0) {
        // The glow, then the gradient with its border.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            // The alpha is divided by the layer's distance: when fully selected, 0.04 for the
            // outer layer, 0.06 for the middle one and 0.12 for the inner one.
            p.setBrush(faded(accent, 0.12 * on / i));
            p.drawRoundedRect(body.adjusted(-i, -i + 1, i, i + 1), 14 + i, 14 + i);
        }
        QLinearGradient fill(body.topLeft(), body.bottomRight());
        fill.setColorAt(0, faded(accent, on));
        fill.setColorAt(1, faded(accent.darker(115), 0.9 * on));
        p.setBrush(fill);
        p.setPen(QPen(faded(accent.lighter(120), on), 1));
        p.drawRoundedRect(body, 14, 14);
    } else if (hover > 0) {
        p.setPen(QPen(faded(palette.outlineGrey, 0.2), 1));
        p.setBrush(faded(palette.outlineGrey, 0.08));
        p.drawRoundedRect(body, 14, 14);
    }
    // The text turns white in step with the gradient behind it, so it stays readable in the middle
    // of a fade.
    const QColor ink = mix(palette.text, Qt::white, on);
    const QColor softInk = mix(palette.secondaryText, faded(Qt::white, 0.85), on);
    // 15 px after the body's own 3 px margin makes the 18 px of padding that sizeHint() counts.
    const double left = body.left() + 15;
    drawIcon(p, m_segment.icon, QRectF(left, body.top(), 22, body.height()), 22, ink, this);
    // The weight follows m_selected and changes at once, as does the presence of the dot below;
    // only colours and opacity go through the fade.
    const QFont title = textFont(this, 15, m_selected ? 800 : 700);
    const QFont subtitle = textFont(this, 10, 500);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF subtitleMetrics(subtitle);
    const double top = body.center().y() - (titleMetrics.height() + subtitleMetrics.height()) / 2.0;
    const double textLeft = left + 22 + 10;
    p.setFont(title);
    p.setPen(ink);
    p.drawText(QPointF(textLeft, top + titleMetrics.ascent()), m_segment.title);
    p.setFont(subtitle);
    p.setPen(softInk);
    p.drawText(QPointF(textLeft, top + titleMetrics.height() + subtitleMetrics.ascent()), m_segment.subtitle);
    if (m_selected) {
        // The dot stands 10 px after the wider of the two text lines. It fades in with the
        // selection, but disappears at once when the tab is deselected.
        const double textsRight = textLeft + std::max(titleMetrics.horizontalAdvance(m_segment.title),
                                                      subtitleMetrics.horizontalAdvance(m_segment.subtitle));
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Qt::white, on));
        p.drawEllipse(QRectF(textsRight + 10, body.center().y() - StudioHomeMetrics::kTabDot / 2.0,
                             StudioHomeMetrics::kTabDot, StudioHomeMetrics::kTabDot));
    }
}

SegmentTabs::SegmentTabs(const std::vector<StudioHomeSegment>& segments, const QString& activeId,
                         std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(StudioHomeMetrics::kTabSpacing);
    for (const StudioHomeSegment& segment : segments) {
        // The tap only reports the id and does not select the tab; the selection comes back
        // through setActiveId(). The id is captured by value, so the callback does not depend on
        // the caller's vector.
        auto* item = new SegmentTabItem(segment, segment.id == activeId, [onChanged, id = segment.id] {
            if (onChanged)
                onChanged(id);
        });
        m_items.push_back(item);
        row->addWidget(item);
    }
    // Takes up the remaining width, so the tabs stay together at the left.
    row->addStretch(1);
}

void SegmentTabs::setActiveId(const QString& id)
{
    // Runs over all the tabs, so the former one is deselected in the same pass. An id that no tab
    // has leaves none selected.
    for (SegmentTabItem* item : m_items)
        item->setSelected(item->segment().id == id);
}

// --- header ---------------------------------------------------------------------------------

StudioHomeHeader::StudioHomeHeader(QString activeSegment, std::function<void(const QString&)> onSegmentChanged,
                                   AIStudioCubit& cubit, std::function<void()> onCreateStudio,
                                   std::function<void()> onShowGuide, QuickCreateTaskController& quickTasks,
                                   StudioNotifications notifications, StudioHomeClock clock, QWidget* parent)
    : QWidget(parent), m_active(std::move(activeSegment)), m_onSegmentChanged(std::move(onSegmentChanged)),
      m_quickTasks(quickTasks)
{
    setObjectName(QStringLiteral("studioHomeHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(new StudioHomeTitle);
    top->addSpacing(StudioHomeMetrics::kTitleGap);
    m_stats = new StudioStatsChip(cubit.listCubit());
    top->addWidget(m_stats, 0, Qt::AlignVCenter);
    top->addStretch(1);
    // Creating a task is handled by the header itself, since it may need a change of segment
    // first; the other two actions go straight to the callbacks passed in.
    m_actions = new StudioHomeActionBar(std::move(notifications), std::move(onShowGuide), std::move(onCreateStudio),
                                        [this] { createTask(); }, clock);
    top->addWidget(m_actions, 0, Qt::AlignVCenter);
    column->addLayout(top);
    m_tabs = new SegmentTabs(studioHomeSegments(), m_active, [this](const QString& id) {
        if (m_onSegmentChanged)
            m_onSegmentChanged(id);
    });
    column->addWidget(m_tabs);
    // Everything here paints from the studio palette of the moment.
    onStudioPaletteChanged(this, [this] {
        update();
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
    });
}

void StudioHomeHeader::setActiveSegment(const QString& id)
{
    // Called by the owner after a switch. It does not call the segment callback, so the answer to
    // a tap cannot start another switch.
    m_active = id;
    m_tabs->setActiveId(id);
}

void StudioHomeHeader::createTask()
{
    // The segment is changed before the task is requested, so the board is already the one shown
    // when the controller's listeners are told. On the board itself the switch is left out.
    if (m_active != QLatin1String("tasks") && m_onSegmentChanged)
        m_onSegmentChanged(QStringLiteral("tasks"));
    // Opens the creation with neither a title nor a description, and replaces texts that an
    // earlier request may have left in the controller.
    m_quickTasks.setValue(QuickCreateTaskData {true, std::nullopt, std::nullopt});
}

void StudioHomeHeader::paintEvent(QPaintEvent*)
{
    // A frosted card: a faint gradient over the panel, rounded, with a hairline.
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = StudioHomeMetrics::kCardInset + 0.5;
    // The extra half pixel puts the hairline on whole pixels. The bottom edge has its own distance
    // of 4.5 px and does not follow kCardInset.
    const QRectF card = QRectF(rect()).adjusted(inset, inset, -inset, -4.5);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    if (palette.dark) {
        fill.setColorAt(0, QColor(30, 36, 52, 235));
        fill.setColorAt(1, QColor(22, 26, 38, 220));
    } else {
        fill.setColorAt(0, QColor(255, 255, 255, 240));
        fill.setColorAt(1, QColor(238, 244, 255, 230));
    }
    p.setPen(QPen(faded(palette.outlineGrey, palette.dark ? 0.25 : 0.15), 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, StudioHomeMetrics::kCardRadius, StudioHomeMetrics::kCardRadius);
}

} // namespace ltt::studio

#include "moc_studio_home_header.cpp"
