/*
 * Shows one studio member in a pane: a placeholder until the first member arrives, then an
 * overview card above an ability centre. Data enters through MemberDetailView::setMember, which
 * builds the detail widgets once. A member with another id gets a fresh card and is handed to the
 * centre, while a newer record of the same member only updates the card in place. The card
 * compares the records, refills its labels, dot and chips in refresh(), then runs its callback,
 * which queues a repaint of the pane. The small chips and the dot paint themselves, so their fixed
 * widths and their paint offsets have to agree.
 */
#include "studio/members/ui/member_detail_view.h"

#include "kit/app_text.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/members/member_display.h"
#include "studio/members/ui/member_view_parts.h"
#include "studio/studios/ui/studio_views.h"
#include "virtual_humans/ui/capability_management_center.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

// The glyph takes half the box, so a box of 40 gets a glyph of 20, and one colour goes to both the
// glyph and the square.
QWidget* tintedIcon(const QString& icon, int box, const QColor& colour)
{
    return tintedSquare(new SvgIcon(IconAsset(icon), box * 0.5, colour, IconBlendMode::srcIn), box, colour);
}

// A pill with a dot and the status label. It has no Q_OBJECT and is local to this file, so the
// card keeps it as a plain QWidget and casts back.
class StatusChip : public QWidget {
public:
    explicit StatusChip(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(24); }
    void set(AIStudioMemberStatus status)
    {
        m_text = memberStatusLabel(status);
        m_colour = memberStatusQColor(status);
        // The 30 px cover the 22 before the text and 8 after it: a label 40 px wide gives a chip
        // of 70. The font must be the one set in paintEvent, or the label is cut or left with a
        // gap.
        setFixedWidth(QFontMetrics(uiFont(12, 600)).horizontalAdvance(m_text) + 30);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(m_colour, 0.2), 1));
        p.setBrush(withAlpha(m_colour, 0.1));
        // The 1 px pen is centred on the outline, so half a pixel of inset keeps the whole stroke
        // inside the widget. Radius 12 is half of the fixed height 24, which makes the ends round.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(QRectF(10, height() / 2.0 - 4, 8, 8));
        p.setPen(m_colour);
        p.setFont(uiFont(12, 600));
        p.drawText(QRectF(22, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
};

// The status dot on the member picture. Its colour is invalid until set() is called, which the
// card does from refresh() in its constructor, before a first paint.
class BorderedDot : public QWidget {
public:
    explicit BorderedDot(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }
    void set(const QColor& colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(studioPalette().dark ? QColor(0x2C, 0x2C, 0x2E) : Qt::white, 3));
        p.setBrush(m_colour);
        // The inset is half of the 3 px pen, so the ring's outer edge meets the 20 px widget and a
        // coloured core of 14 px is left inside.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }

private:
    QColor m_colour;
};

virtual_humans::CapabilityMember capabilityMemberOf(const StudioMember& member)
{
    // Stays nullopt without a virtual human, which keeps "no persona" apart from a persona with an
    // empty name.
    std::optional<QString> personaName;
    if (member.virtualHuman)
        personaName = member.virtualHuman->name;
    return {member.virtualHumanId, member.nickname, personaName};
}

} // namespace

MemberAbilityChip::MemberAbilityChip(const StudioMember& member, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(30);
    setMember(member);
}

void MemberAbilityChip::setMember(const StudioMember& member)
{
    m_total = member.totalCapabilities;
    m_mounted = member.mountedCapabilities;
    // Grey means there are no abilities, orange that none of them is mounted, green that at least
    // one is: 0/0 is grey, 0/5 orange, 1/5 green.
    if (m_total <= 0)
        m_colour = studioPalette().secondaryText;
    else
        m_colour = m_mounted < 1 ? QColor(0xFF, 0x95, 0x00) : QColor(0x34, 0xC7, 0x59);
    const int textWidth = QFontMetrics(uiFont(13, 600)).horizontalAdvance(text());
    // Left margin, icon, gap, text, then the gap and bar if shown, then the right margin. Text of
    // 70 px gives 164 with the bar and 116 without. paintEvent repeats these offsets as 34 and 34
    // + textWidth + 8, so change both together.
    setFixedWidth(12 + 16 + 6 + textWidth + (showsBar() ? 8 + 40 : 0) + 12);
    update();
}

QString MemberAbilityChip::text() const
{
    if (m_total <= 0)
        return QStringLiteral("0/0 个能力");
    return QStringLiteral("%1/%2 个能力").arg(m_mounted).arg(m_total);
}

void MemberAbilityChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_colour, 0.25), 1));
    p.setBrush(withAlpha(m_colour, 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // An offset of 7 centres the 16 px icon in the fixed height of 30. The device pixel ratio is
    // passed along for high-density screens.
    p.drawPixmap(QPointF(12, 7), renderSvgIcon(QStringLiteral("assets/icons/studio/ability.svg"), QSize(16, 16), m_colour,
                                               IconBlendMode::srcIn, devicePixelRatioF()));
    p.setPen(m_colour);
    p.setFont(uiFont(13, 600));
    const int textWidth = QFontMetrics(uiFont(13, 600)).horizontalAdvance(text());
    p.drawText(QRectF(34, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (showsBar()) {
        const QRectF bar(34 + textWidth + 8, height() / 2.0 - 1.5, 40, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_colour, 0.2));
        p.drawRoundedRect(bar, 1.5, 1.5);
        p.setBrush(m_colour);
        // The filled part is the mounted share of 40 px: 2 of 5 fills 16. showsBar() is true only
        // for a total above zero, so it also guards this division.
        p.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * double(m_mounted) / double(m_total), 3)), 1.5, 1.5);
    }
}

// Builds the layout with empty labels and leaves the filling to refresh(), which must come last
// because it dereferences every child made here. The body reads m_member, since the parameter has
// been moved from.
MemberOverviewCard::MemberOverviewCard(StudioMember member, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_member(std::move(member)), m_onChanged(std::move(onChanged))
{
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(tintedIcon(QStringLiteral("assets/icons/studio/user.svg"), 40, accentBlue()));
    head->addWidget(memberText(QStringLiteral("成员概览"), 17, 700, palette.text, 2), 1);
    column->addLayout(head);

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    auto* avatarBox = new QWidget;
    // The picture fills 100 of the 106 px. The dot, placed at 84 and 20 wide, reaches 104 and so
    // overhangs the picture's corner by 4; a tighter box would clip it. It is created after the
    // picture and therefore stacks above it.
    avatarBox->setFixedSize(106, 106);
    m_picture = new MemberPicture(MemberPicture::Shape::rounded, 20, avatarBox);
    m_picture->setGeometry(0, 0, 100, 100);
    auto* dot = new BorderedDot(avatarBox);
    dot->move(84, 84);
    m_dot = dot;
    body->addWidget(avatarBox, 0, Qt::AlignTop);

    auto* info = new QVBoxLayout;
    info->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    m_title = memberText(QString(), 22, 700, palette.text);
    titleRow->addWidget(m_title, 0);
    m_status = new StatusChip;
    titleRow->addWidget(m_status, 0);
    titleRow->addStretch(1);
    info->addLayout(titleRow);
    m_role = memberText(QString(), 16, 400, palette.secondaryText);
    info->addWidget(m_role);
    auto* joinedRow = new QHBoxLayout;
    joinedRow->setSpacing(6);
    joinedRow->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/calendar.svg")), 14,
                                     palette.secondaryText, IconBlendMode::srcIn));
    m_joined = memberText(QString(), 13, 400, palette.secondaryText);
    joinedRow->addWidget(m_joined, 1);
    info->addLayout(joinedRow);
    m_chip = new MemberAbilityChip(m_member);
    info->addWidget(m_chip, 0, Qt::AlignLeft);
    info->addStretch(1);
    body->addLayout(info, 1);
    column->addLayout(body);
    refresh();
}

// An equal record returns early, so neither a refresh nor the callback happens. Otherwise the
// callback runs after refresh(), when titleText() and statusText() already give the new values.
void MemberOverviewCard::setMember(const StudioMember& member)
{
    if (member == m_member)
        return;
    m_member = member;
    refresh();
    if (m_onChanged)
        m_onChanged();
}

QString MemberOverviewCard::titleText() const
{
    return m_title->text();
}

QString MemberOverviewCard::statusText() const
{
    // The cast holds because the constructor puts nothing but a StatusChip in m_status; the same
    // goes for m_dot and BorderedDot.
    return static_cast<StatusChip*>(m_status)->text();
}

void MemberOverviewCard::refresh()
{
    m_picture->setMember(m_member, true);
    static_cast<BorderedDot*>(m_dot)->set(memberStatusQColor(m_member.status));
    m_title->setText(memberTitle(m_member));
    static_cast<StatusChip*>(m_status)->set(m_member.status);
    m_role->setText(memberRoleLine(m_member));
    m_joined->setText(QStringLiteral("加入时间：") + formatJoinTime(m_member.joinedAt.toLocalTime()));
    m_chip->setMember(m_member);
}

void MemberOverviewCard::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(palette.outlineGrey, palette.dark ? 0.3 : 0.15), 1));
    p.setBrush(palette.dark ? palette.sectionFill : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

MemberDetailView::MemberDetailView(Studio studio, std::function<void()> onMembersChanged, QWidget* parent)
    : QWidget(parent), m_studio(std::move(studio)), m_onMembersChanged(std::move(onMembersChanged))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(16);
    showEmpty();
}

// Stores the studio and nothing else; m_studio is read when the first member builds the ability
// centre.
void MemberDetailView::setStudio(const Studio& studio)
{
    m_studio = studio;
}

// Called once, from the constructor, after m_column exists. The first member deletes this
// placeholder for good.
void MemberDetailView::showEmpty()
{
    const StudioPalette& palette = studioPalette();
    m_empty = new QWidget;
    auto* column = new QVBoxLayout(m_empty);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(tintedIcon(QStringLiteral("assets/icons/studio/users.svg"), 80, accentBlue()), 0, Qt::AlignHCenter);
    column->addWidget(memberText(QStringLiteral("选择成员查看详情"), 18, 700, palette.text, 1, Qt::AlignCenter));
    column->addWidget(memberText(QStringLiteral("在左侧成员列表中点击任意成员\n即可查看详细信息"), 14, 400,
                            palette.secondaryText, 2, Qt::AlignCenter));
    column->addStretch(1);
    m_column->addWidget(m_empty);
}

// Queues a repaint of the pane for the next turn of the event loop; no widget is rebuilt. The
// timer has the pane as its context and is dropped with it, and the QPointer checks the same once
// more.
void MemberDetailView::scheduleMembersRebuild()
{
    QPointer self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->update();
    });
}

void MemberDetailView::setMember(const std::optional<StudioMember>& member)
{
    if (!member) {
        // The pane keeps the last member until another is chosen; only the start shows none.
        return;
    }
    // Must be worked out before m_member is overwritten on the next line, or the ids would always
    // match.
    const bool another = !m_member || m_member->id != member->id;
    m_member = member;
    if (!m_detail) {
        // Deleting a widget also takes it out of its layout. The null lets emptyView() tell that
        // the prompt is gone.
        delete m_empty;
        m_empty = nullptr;
        m_detail = new QWidget;
        auto* column = new QVBoxLayout(m_detail);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        m_scroll = makeTransparentScrollArea();
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        applyListScrollBehaviour(m_scroll);
        // Stretch 0 here against 1 for the centre gives the centre the height that the card leaves
        // over.
        column->addWidget(m_scroll, 0);
        m_centre = new virtual_humans::CapabilityManagementCenter(
            capabilityMemberOf(*member), {m_studio.id, m_studio.name}, m_onMembersChanged);
        column->addWidget(m_centre, 1);
        m_column->addWidget(m_detail);
    } else if (another) {
        m_centre->setMember(capabilityMemberOf(*member));
    }
    // The first call always lands here, because no member was held before. The lambda may capture
    // this, since the card sits inside the pane and does not outlive it.
    if (another || !m_card) {
        delete m_card;
        m_card = new MemberOverviewCard(*member, [this] { scheduleMembersRebuild(); });
        m_scroll->setWidget(m_card);
        // The scroll area is fixed to the card's preferred height plus 2 px of slack: a hint of
        // 200 gives 202. It is measured only for a new card, not when a record is updated in
        // place.
        m_scroll->setFixedHeight(m_card->sizeHint().height() + 2);
        QPointer<QScrollArea> scroll = m_scroll;
        // The jump to the top waits until this call has returned to the event loop; the QPointer
        // covers a scroll area that is gone by then.
        QTimer::singleShot(0, this, [scroll] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(0);
        });
    } else {
        // Same id: the card widget and the scroll position stay, and the card decides by
        // comparison whether there is something to show.
        m_card->setMember(*member);
    }
}

} // namespace ltt::studio

#include "moc_member_detail_view.cpp"
