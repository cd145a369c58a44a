/*
 * Provides selectable chips and tiles, a chip picker with a limit, and the cards and headings
 * around them. Chips and tiles do not select themselves: a tap runs the callback they were given,
 * and their owner answers with setSelected(). In the picker a tap goes through toggle(), which
 * updates the list of chosen options, copies that state to the chips and then emits
 * selectionChanged(). Custom-painted widgets read the theme colours while painting, so a theme
 * change needs no more than a repaint.
 */
#include "virtual_humans/ui/persona_making_controls.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/lottie_view.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "kit/wrap_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::virtual_humans {

namespace {

using PM = PersonaMakingMetrics;

// Used for both measuring and painting, so the width reserved in sizeHint() fits the text that is
// drawn.
QFont chipFont(bool bold)
{
    QFont f = appColors().body.font();
    f.setPixelSize(14);
    f.setBold(bold);
    return f;
}

} // namespace

DomainChip::DomainChip(CreationDomainOptionPtr option, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_option(std::move(option)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("domainChip"));
    setClickCursor(this);
    onThemeChanged(this, [this] { update(); });
}

void DomainChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();
    update();
}

// The badge's centre lies on the top right corner of the painted body. At a width of 120 it spans
// x 104 to 120 and y 0 to 16, centred on (112, 8), while the body starts at y 8 and ends at x 112.
QRect DomainChip::badgeRect() const
{
    return QRect(width() - PM::kBadgeSize, 0, PM::kBadgeSize, PM::kBadgeSize);
}

// Measures the bold font even when unselected, so choosing a chip does not widen it and rewrap the
// row. A text of 30 px gives 70 and is raised to the minimum of 80; one of 60 px gives 100. The
// height is 36 + 8 = 44.
QSize DomainChip::sizeHint() const
{
    const int text = QFontMetrics(chipFont(true)).horizontalAdvance(m_option->name);
    // Room at the top right for the badge, which overlaps the corner.
    return {std::max(PM::kChipMinWidth, text + 40), PM::kChipHeight + PM::kBadgeSize / 2};
}

void DomainChip::onTap()
{
    if (m_onTap)
        m_onTap();
}

void DomainChip::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves half a badge free above and to the right. The further inset of 1 px holds the outer
    // half of the 2 px selection border, and the thinner border uses the same box so that the body
    // does not move.
    const QRectF box = QRectF(0, PM::kBadgeSize / 2.0, width() - PM::kBadgeSize / 2.0, PM::kChipHeight).adjusted(1, 1, -1, -1);
    if (m_selected) {
        p.setPen(QPen(c.primary, 2));
        p.setBrush(withAlpha(c.primary, 0.1));
    } else {
        p.setPen(QPen(isHovered() ? c.primary : c.border, 1));
        p.setBrush(c.card);
    }
    p.drawRoundedRect(box, 8, 8);
    p.setFont(chipFont(m_selected));
    p.setPen(m_selected ? c.primary : c.text);
    p.drawText(box, Qt::AlignCenter, m_option->name);
    // Painted after the body so that it covers the corner and the border beneath it.
    if (m_selected) {
        const QRectF badge = badgeRect().adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawEllipse(badge);
        p.setPen(QPen(QColor(Qt::white), 1.5));
        const QPointF centre = badge.center();
        const double arm = 3;
        p.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        p.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
}

DomainChipPicker::DomainChipPicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("domainChipPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; adding it to the column hands it to this widget.
    m_spinner = new Spinner(28, 3);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_chipBox = new QWidget(this);
    m_wrap = new WrapLayout(PM::kChipGap, PM::kChipGap, m_chipBox);
    column->addWidget(m_chipBox);
    m_chipBox->hide();
}

// Starts over: earlier choices are dropped without a selectionChanged(), so preselect() has to
// come after this call. An empty list brings the spinner back, just as before the options arrived.
void DomainChipPicker::setOptions(CreationDomainOptions options)
{
    m_options = std::move(options);
    m_selected.clear();
    // The chips are deleted at once, not deferred, so this must not be called from a chip's own
    // tap, including through a slot of selectionChanged().
    while (QLayoutItem* item = m_wrap->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CreationDomainOptionPtr& option : m_options)
        m_wrap->addWidget(new DomainChip(option, [this, option] { toggle(option); }, m_chipBox));
    m_spinner->setVisible(m_options.empty());
    m_chipBox->setVisible(!m_options.empty());
    refreshChips();
}

// Emits no signal and does not look for duplicates. An option added twice would take two toggles
// to clear, so pass each one once.
void DomainChipPicker::preselect(const CreationDomainOptionPtr& option)
{
    m_selected.push_back(option);
    refreshChips();
}

// Removal is tested before the limit, so a full selection can still be reduced. With four
// preselected options, removing one leaves 3, and a new one is still refused; it takes a second
// removal to make room. A refused choice returns early, without a signal.
void DomainChipPicker::toggle(const CreationDomainOptionPtr& option)
{
    const auto it = std::find(m_selected.begin(), m_selected.end(), option);
    if (it != m_selected.end()) {
        m_selected.erase(it);
    } else if (int(m_selected.size()) >= PM::kMaxDomains) {
        showWarningToast(this, QStringLiteral("最多只能选择3个创作领域"));
        return;
    } else {
        m_selected.push_back(option);
    }
    // The chips are updated before the signal, so that slots find them in agreement with
    // selected().
    refreshChips();
    Q_EMIT selectionChanged();
}

bool DomainChipPicker::showsSpinner() const
{
    return m_options.empty();
}

// Reads the chips from the layout, which leaves no second list to keep in step; they come in the
// order of options().
std::vector<DomainChip*> DomainChipPicker::chips() const
{
    std::vector<DomainChip*> out;
    for (int i = 0; i < m_wrap->count(); ++i)
        if (auto* chip = qobject_cast<DomainChip*>(m_wrap->itemAt(i)->widget()))
            out.push_back(chip);
    return out;
}

// Passes the state to all chips; setSelected() returns early for those that did not change, so
// just the changed ones repaint.
void DomainChipPicker::refreshChips()
{
    for (DomainChip* chip : chips())
        chip->setSelected(std::find(m_selected.begin(), m_selected.end(), chip->option()) != m_selected.end());
}

AvatarTile::AvatarTile(QString path, Look look, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_path(std::move(path)), m_look(look), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("avatarTile"));
    setFixedSize(m_look.tileSize);
    setClickCursor(this);
    m_animation = new LottieView(m_path, this);
    // The animation lies on top of the tile and would otherwise take the clicks meant for it.
    m_animation->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the animation: a width of 80 in a tile of 120 starts at x = 20.
    m_animation->setGeometry(QRect(QPoint((m_look.tileSize.width() - m_look.animationSize.width()) / 2,
                                          (m_look.tileSize.height() - m_look.animationSize.height()) / 2),
                                   m_look.animationSize));
    // With playOnlySelected the tile starts still and setSelected() runs the animation; without it
    // the animation plays from the start, whatever the selection.
    m_animation->setPlaying(!m_look.playOnlySelected);
    onThemeChanged(this, [this] { update(); });
}

void AvatarTile::setSelected(bool selected)
{
    m_selected = selected;
    if (m_look.playOnlySelected)
        m_animation->setPlaying(selected);
    update();
}

void AvatarTile::onTap()
{
    if (m_onTap)
        m_onTap();
}

void AvatarTile::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = m_selected ? m_look.selectedBorder : 1;
    // Half the border plus 3 px puts the border's outer edge 3 px inside the widget for either
    // thickness: a 3 px border gives an inset of 4.5, a 1 px border 3.5. The spare room holds the
    // shadow.
    const QRectF box = QRectF(rect()).adjusted(border / 2 + 3, border / 2 + 3, -border / 2 - 3, -border / 2 - 3);
    if (m_selected) {
        // A soft primary shadow around the chosen tile.
        for (int i = 3; i > 0; --i) {
            // The strokes share one centre line and go from wide and faint to narrow and stronger:
            // 6 px at 0.08, 4 px at 0.16, 2 px at 0.24. Their overlap fades outwards, and the
            // widest reaches 3 px past the box line.
            p.setPen(QPen(withAlpha(c.primary, 0.08 * (4 - i)), i * 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 12, 12);
        }
    }
    p.setPen(QPen(m_selected ? c.primary : c.border, border));
    p.setBrush(m_selected ? withAlpha(c.primary, 0.06) : c.card);
    p.drawRoundedRect(box, 12, 12);
    if (m_selected && m_look.checkBadge) {
        // An 18 px circle whose offset of 22 leaves 4 px to the right and bottom of the box.
        const QRectF badge(box.right() - 22, box.bottom() - 22, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawEllipse(badge);
        p.setPen(QPen(QColor(Qt::white), 2));
        QPainterPath tick;
        tick.moveTo(badge.left() + 4.5, badge.center().y());
        tick.lineTo(badge.center().x() - 1, badge.bottom() - 5);
        tick.lineTo(badge.right() - 4, badge.top() + 5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

MakingCardFrame::MakingCardFrame(QWidget* parent, double radius) : QWidget(parent), m_radius(radius)
{
    setObjectName(QStringLiteral("makingCard"));
    onThemeChanged(this, [this] { update(); });
}

void MakingCardFrame::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

// Title and explanation are left out when empty. The layout handed back through `rows` is the one
// that already holds them, so added rows follow below with the same 12 px spacing; pass null when
// no rows are needed.
QWidget* makingCard(const QString& title, const QString& explanation, QVBoxLayout** rows, QWidget* parent)
{
    auto* card = new MakingCardFrame(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(PM::kCardPadding, PM::kCardPadding, PM::kCardPadding, PM::kCardPadding);
    column->setSpacing(12);
    if (!title.isEmpty()) {
        AppText::Options o;
        o.fontSize = 17;
        o.fontWeight = 700;
        column->addWidget(new AppText(title, o, card));
    }
    if (!explanation.isEmpty()) {
        AppText::Options o;
        o.fontSize = 13;
        o.maxLines = 3;
        o.color = appColors().secondaryText;
        column->addWidget(new AppText(explanation, o, card));
    }
    if (rows)
        *rows = column;
    return card;
}

QEasingCurve makingEaseInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A spline curve has to end at (1, 1), which this single segment does. Its control points
    // mirror each other around the middle, so half the time gives half the progress.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QWidget* makingHeading(const QString& text, QWidget* parent)
{
    AppText::Options o;
    o.fontSize = 16;
    o.fontWeight = 700;
    return new AppText(text, o, parent);
}

} // namespace ltt::virtual_humans

#include "moc_persona_making_controls.cpp"
