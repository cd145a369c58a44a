/*
 * Draws one member row and handles its tap and its menu. refresh() fills name, role and ability
 * badge from the stored member, while an animation moves m_selection between 0 and 1 and
 * paintEvent() scales the blue halo and tint by it. A menu choice goes through chooseMenuEntry(),
 * which opens the dialog one event loop turn later. The list may replace the tile in the meantime,
 * so the deferred code first checks that tile and page still exist.
 */
#include "studio/members/ui/studio_member_tile.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/studio_palette.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "studio/members/member_display.h"
#include "studio/members/ui/member_dialogs.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/studio_views.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::studio {

namespace {

// A pill that can change its text and colour with the member.
class AbilityBadge : public QWidget {
public:
    explicit AbilityBadge(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(20); }
    void set(const QString& text, const QColor& colour)
    {
        m_text = text;
        m_colour = colour;
        // Leaves 8 px on each side of the text: a text 40 px wide gives a badge of 56. The font
        // has to match the one in paintEvent(), or the text would no longer fit this width.
        setFixedWidth(QFontMetrics(uiFont(11, 600)).horizontalAdvance(text) + 16);
        update();
    }
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_colour, 0.12));
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setPen(m_colour);
        p.setFont(uiFont(11, 600));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
};

} // namespace

// The switch has no default, so a compiler can warn when a tone is added without a colour.
QColor abilityToneColour(const StudioMember& member)
{
    switch (abilityTone(member)) {
    case AbilityTone::none: return QColor(0x8E, 0x8E, 0x93);
    case AbilityTone::unmounted: return QColor(0xFF, 0x95, 0x00);
    case AbilityTone::mounted: return QColor(0x34, 0xC7, 0x59);
    }
    return {};
}

// The values are the keys that chooseMenuEntry() compares with; an entry with another value would
// open nothing.
const std::vector<MemberMenuEntry>& StudioMemberTile::menuEntries()
{
    static const std::vector<MemberMenuEntry> entries = {
        {QStringLiteral("状态设置"), QStringLiteral("config")},
        {QStringLiteral("移除成员"), QStringLiteral("remove")},
    };
    return entries;
}

// m_selection starts at its final value, so a tile built as selected appears so at once. Only a
// later setMember() animates.
StudioMemberTile::StudioMemberTile(StudioMember member, bool selected, std::function<void()> onTap,
                                   AIStudioCubit* page, QWidget* parent)
    : QWidget(parent),
      m_member(std::move(member)),
      m_selected(selected),
      m_selection(selected ? 1 : 0),
      m_onTap(std::move(onTap)),
      m_page(page),
      m_look(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(12);
    m_avatar = new MemberRowAvatar(m_member, selected, 48);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    AppTextOptions nameOptions;
    nameOptions.fontSize = 16;
    nameOptions.fontWeight = 700;
    nameOptions.overflow = TextOverflow::ellipsis;
    m_name = new AppText(QString(), nameOptions);
    AppTextOptions roleOptions;
    roleOptions.fontSize = 12;
    roleOptions.overflow = TextOverflow::ellipsis;
    m_role = new AppText(QString(), roleOptions);
    m_badge = new AbilityBadge;
    lines->addWidget(m_name);
    lines->addWidget(m_role);
    lines->addWidget(m_badge, 0, Qt::AlignLeft);
    row->addLayout(lines, 1);
    m_menuButton = new AppIconButton(32, IconAsset(QStringLiteral("assets/icons/studio/more.svg")),
                                     [this] { openMenu(); });
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    m_look->setDuration(kAnimationMs);
    m_look->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_look, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_selection = v.toDouble();
        update();
    });
    onStudioPaletteChanged(this, [this] { refresh(); });
    refresh();
}

// The animation runs only when the selection flips; new member data alone just refreshes the texts
// and the badge.
void StudioMemberTile::setMember(const StudioMember& member, bool selected)
{
    m_member = member;
    m_avatar->setMember(member, selected);
    if (selected != m_selected) {
        m_selected = selected;
        m_look->stop();
        // Starts from the value now on screen, so a reversal halfway does not jump: deselected at
        // 0.6, the tint runs from 0.6 to 0.
        m_look->setStartValue(m_selection);
        m_look->setEndValue(selected ? 1.0 : 0.0);
        m_look->start();
    }
    refresh();
}

void StudioMemberTile::refresh()
{
    const StudioPalette& palette = studioPalette();
    m_name->setText(memberTitle(m_member));
    m_name->setColor(palette.text);
    m_role->setText(memberRoleLine(m_member));
    m_role->setColor(palette.secondaryText);
    // The header knows the badge only as a QWidget, as its class is local to this file. The cast
    // holds because the constructor creates nothing else for m_badge.
    static_cast<AbilityBadge*>(m_badge)->set(abilityCountText(m_member), abilityToneColour(m_member));
    update();
}

QString StudioMemberTile::abilityBadgeText() const
{
    return static_cast<AbilityBadge*>(m_badge)->text();
}

QColor StudioMemberTile::abilityBadgeColour() const
{
    return static_cast<AbilityBadge*>(m_badge)->colour();
}

void StudioMemberTile::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    const QColor blue(0, 122, 255);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selection > 0) {
        // A soft blue halo stands in for the selected tile's shadow.
        for (int i = 3; i >= 1; --i) {
            // At full selection the alpha is 0.05 for the outermost ring (i = 3), then 0.10, then
            // 0.15 for the ring on the box itself.
            p.setPen(QPen(withAlpha(blue, 0.05 * m_selection * (4 - i)), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-i + 1, -i + 1, i - 1, i - 1), 12 + i, 12 + i);
        }
    }
    p.setPen(QPen(withAlpha(palette.outlineGrey, palette.dark ? 0.25 : 0.12), 1));
    p.setBrush(palette.dark ? palette.sectionFill : QColor(Qt::white));
    p.drawRoundedRect(box, 12, 12);
    // Painted after the fill, since the white of the light palette would cover it.
    if (m_selection > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(blue, 0.04 * m_selection));
        p.drawRoundedRect(box, 12, 12);
    }
}

void StudioMemberTile::mousePressEvent(QMouseEvent* event)
{
    // An accepted press makes this tile receive the release. Without a callback the press goes on
    // to the parent.
    event->setAccepted(bool(m_onTap));
}

void StudioMemberTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the tile cancels the tap. The callback comes last because it can make the
    // list replace its rows, this tile among them.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void StudioMemberTile::openMenu()
{
    // popup() returns at once, so the menu has to live on the heap; it deletes itself on closing,
    // or goes with the tile.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MemberMenuEntry& entry : menuEntries()) {
        QAction* action = menu->addAction(entry.label);
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { chooseMenuEntry(value); });
    }
    // Puts the menu's top left corner at the button's bottom left.
    menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

// Returns before anything opens. The value is copied into the timer's callback, and an unknown
// value has no effect.
void StudioMemberTile::chooseMenuEntry(const QString& value)
{
    QPointer self(this);
    // After the menu has closed, so the dialog opens over a settled window.
    QTimer::singleShot(0, this, [self, value] {
        if (!self || !self->m_page)
            return;
        const QWidget* context = self;
        if (value == QLatin1String("config")) {
            // The window, not the tile: the list replaces its rows when the status changes.
            QPointer<QWidget> window = self->window();
            openMemberStatusDialog(context, self->m_member, self->m_page->memberCubit(), [window] {
                showInfoToast(window ? window.data() : nullptr, QStringLiteral("成员更新成功"));
            });
        } else if (value == QLatin1String("remove")) {
            openRemoveMemberDialog(context, self->m_member, *self->m_page);
        }
    });
}

} // namespace ltt::studio

#include "moc_studio_member_tile.cpp"
