/*
 * Two modal dialogs that change a studio member: one picks a new status, the other confirms a
 * removal. In both, confirm() is a coroutine that turns on the busy state, awaits a request on a
 * cubit, and then either reports the refusal and frees the buttons or closes the panel. The dialog
 * may be gone when the request returns, so the code after each await works through QPointers and
 * local copies instead of members. Rows, badges and dividers are small local widgets, and the open
 * functions at the end create a dialog and pass it to the modal panel.
 */
#include "studio/members/ui/member_dialogs.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "studio/members/member_display.h"
#include "studio/members/ui/member_view_parts.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/studio_views.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QColor kDanger(0xFF, 0x3B, 0x30);

// A refused change, said where the user pressed for it; a dialog closed meanwhile by a tap
// outside leaves the window to say it.
void showMemberRefusal(QWidget* dialog, QString text)
{
    // Raised failures nest their lead; the user reads the messages.
    text.remove(QStringLiteral("Exception: "));
    if (dialog)
        showErrorToast(dialog, text);
    else
        showErrorToast(text);
}

QWidget* divider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // Has the plain widget draw the background given by its style sheet.
    line->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha of the divider colour; the default name format would drop it and
    // give an opaque line.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(studioPalette().divider.name(QColor::HexArgb)));
    return line;
}

// A person icon in a tinted box; the box follows a colour that may change.
class TintedIcon : public QWidget {
public:
    TintedIcon(const QString& icon, int box, bool round, QColor colour, QWidget* parent = nullptr)
        : QWidget(parent), m_round(round), m_colour(colour),
          m_icon(new SvgIcon(IconAsset(icon), box * 0.55, colour, IconBlendMode::srcIn, this))
    {
        setFixedSize(box, box);
        // Centres the glyph by its size hint: a hint of 22 in a box of 40 puts it at 9, 9.
        m_icon->move((box - m_icon->sizeHint().width()) / 2, (box - m_icon->sizeHint().height()) / 2);
    }
    // The glyph is a child widget with a colour of its own, so it is told separately; update()
    // repaints the box behind it.
    void setColour(QColor colour)
    {
        m_colour = colour;
        m_icon->setColor(colour);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_colour, 0.12));
        if (m_round)
            p.drawEllipse(rect());
        else
            p.drawRoundedRect(rect(), width() / 4.0, width() / 4.0);
    }

private:
    bool m_round;
    QColor m_colour;
    SvgIcon* m_icon;
};

// One selectable status line. It does not mark itself when tapped: it calls m_onTap, and the
// dialog answers through setChosen(), which keeps a single row marked.
class StatusOptionRow : public QWidget {
public:
    StatusOptionRow(AIStudioMemberStatus status, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_status(status), m_onTap(std::move(onTap))
    {
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(memberStatusLabel(status));
    }
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release, and only inside the row, so a press can be called off by dragging away
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        const StudioPalette& palette = studioPalette();
        const QColor blue = accentBlue(palette);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_chosen) {
            p.setPen(QPen(withAlpha(blue, 0.4), 1));
            p.setBrush(withAlpha(blue, 0.08));
            p.drawRoundedRect(box, 10, 10);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(memberStatusQColor(m_status));
        p.drawEllipse(QRectF(14, height() / 2.0 - 8, 16, 16));
        p.setPen(m_chosen ? blue : palette.text);
        p.setFont(uiFont(14, m_chosen ? 700 : 400));
        // The text keeps 42 px free on both sides. In a row 300 wide it ends at 258, while the
        // tick runs from 270 to 284, so a long label never meets the tick.
        p.drawText(QRectF(42, 0, width() - 84, height()), Qt::AlignLeft | Qt::AlignVCenter, memberStatusLabel(m_status));
        if (m_chosen) {
            p.setPen(QPen(blue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double x = width() - 30, y = height() / 2.0;
            p.drawPolyline(QPolygonF({QPointF(x, y), QPointF(x + 5, y + 5), QPointF(x + 14, y - 5)}));
        }
    }

private:
    AIStudioMemberStatus m_status;
    std::function<void()> m_onTap;
    bool m_chosen = false;
};

QHBoxLayout* buttonRow(AppButton* cancel, AppButton* confirm)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Equal stretch shares the width evenly between the two buttons.
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    return row;
}

// The spinner stands in for the label while busy.
void showBusy(AppButton* button, const QString& idleText, bool busy)
{
    button->setLoading(busy);
    button->setText(busy ? QString() : idleText);
}

} // namespace

StudioDialogSurface::StudioDialogSurface(double radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setFixedWidth(MemberDialogMetrics::kWidth);
    // Fill and outline are read from the palette at paint time, so a repaint is enough for the
    // surface to follow a change.
    onStudioPaletteChanged(this, [this] { update(); });
}

void StudioDialogSurface::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(palette.outlineGrey, 0.2), 1));
    p.setBrush(palette.dark ? palette.sectionFill : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

// m_chosen starts from m_member.status because the parameter has been moved from by then. Members
// are initialised in the order the class declares them, so m_member has to be declared before
// m_chosen.
MemberStatusDialog::MemberStatusDialog(StudioMember member, VirtualMemberCubit& cubit, std::function<void()> onUpdated,
                                       QWidget* parent)
    : StudioDialogSurface(MemberDialogMetrics::kRadius, parent),
      m_member(std::move(member)),
      m_cubit(&cubit),
      m_onUpdated(std::move(onUpdated)),
      m_chosen(m_member.status)
{
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    column->addWidget(memberText(QStringLiteral("设置成员状态"), 18, 700, palette.text));
    auto* who = new QHBoxLayout;
    who->setSpacing(10);
    auto* badge = new TintedIcon(QStringLiteral("assets/icons/studio/user.svg"), 24, true, memberStatusQColor(m_chosen));
    m_badge = badge;
    who->addWidget(badge);
    who->addWidget(memberText(memberDisplayName(m_member), 15, 600, palette.text), 1);
    column->addLayout(who);
    column->addWidget(divider());
    // Each row captures its status by value, since the loop variable is gone when the tap comes.
    // The pairs in m_rows let refresh() and optionRow() find a row by status.
    for (AIStudioMemberStatus status : options()) {
        auto* row = new StatusOptionRow(status, [this, status] { choose(status); });
        m_rows.emplace_back(status, row);
        column->addWidget(row);
    }
    column->addWidget(divider());
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"),
                             [this] { closeModalPanel(this); });
    // A QCoro task starts at once and runs on after the returned Task is dropped, so the click
    // handler can discard it.
    m_confirm = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"),
                              [this] { (void)confirm(); });
    column->addLayout(buttonRow(m_cancel, m_confirm));
    // Needs the badge and the rows in place; it marks the member's present status as the first
    // choice.
    refresh();
}

// The choices in the order of enumValues, without the value all, which therefore cannot be given
// to a member here.
std::vector<AIStudioMemberStatus> MemberStatusDialog::options()
{
    std::vector<AIStudioMemberStatus> out;
    for (AIStudioMemberStatus status : enumValues<AIStudioMemberStatus>())
        if (status != AIStudioMemberStatus::all)
            out.push_back(status);
    return out;
}

QWidget* MemberStatusDialog::optionRow(AIStudioMemberStatus status) const
{
    for (const auto& [s, row] : m_rows)
        if (s == status)
            return row;
    // Reached for a status without a row, such as all.
    return nullptr;
}

void MemberStatusDialog::choose(AIStudioMemberStatus status)
{
    // The choice is frozen during a request, so the marked row stays the one that was sent.
    if (m_busy)
        return;
    m_chosen = status;
    refresh();
}

void MemberStatusDialog::refresh()
{
    // The casts hold because the constructor fills m_badge and m_rows with these local types only.
    static_cast<TintedIcon*>(m_badge)->setColour(memberStatusQColor(m_chosen));
    for (const auto& [s, row] : m_rows)
        static_cast<StatusOptionRow*>(row)->setChosen(s == m_chosen);
}

// The flag stops choose() and a second confirm(), and the disabled buttons show it. A tap outside
// the dialog can still close it while busy.
void MemberStatusDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    showBusy(m_confirm, QStringLiteral("确定"), busy);
}

QCoro::Task<> MemberStatusDialog::confirm()
{
    if (m_busy)
        co_return;
    // An unchanged status closes the dialog without a request, and onUpdated is not called.
    if (m_chosen == m_member.status) {
        closeModalPanel(this);
        co_return;
    }
    if (!m_cubit)
        co_return;
    setBusy(true);
    // Taken before the await: once the coroutine resumes, this may dangle, and self then reads as
    // null.
    QPointer self(this);
    // Held here: the dialog may close (a barrier tap) while the request runs.
    const std::function<void()> onUpdated = m_onUpdated;
    // The member m_cubit goes away with the dialog, so the error branch reads the cubit through
    // this local pointer.
    const QPointer<VirtualMemberCubit> cubit = m_cubit;
    const Status changed = co_await m_cubit->updateMemberStatus(m_member.studioId, m_member.id, m_chosen);
    if (!changed.ok()) {
        // The list has jumped back; without a word the user could not tell why.
        const std::optional<QString> held = cubit ? cubit->state().errorMessage : std::nullopt;
        // The message held in the cubit's state comes first; the text built from the returned
        // error serves when there is none or the cubit is gone.
        showMemberRefusal(self, held.value_or(QStringLiteral("更新成员状态失败: ") + changed.error().message));
        if (self)
            self->setBusy(false);
        co_return;
    }
    // Runs from the local copy, so the caller hears of the change even if the dialog was closed
    // during the request. It runs before the panel closes.
    if (onUpdated)
        onUpdated();
    if (self)
        closeModalPanel(self);
}

// Shows who is to be removed, with name, role line and status tag, above the question. These are
// fixed at construction, so no refresh step is needed as in the status dialog.
RemoveMemberDialog::RemoveMemberDialog(StudioMember member, AIStudioCubit& page, QWidget* parent)
    : StudioDialogSurface(MemberDialogMetrics::kRadius, parent), m_member(std::move(member)), m_page(&page)
{
    const StudioPalette& palette = studioPalette();
    const QColor statusColour = memberStatusQColor(m_member.status);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new TintedIcon(QStringLiteral("assets/icons/studio/warning.svg"), 40, false, kDanger));
    head->addWidget(memberText(QStringLiteral("确认移除成员"), 18, 700, palette.text), 1);
    column->addLayout(head);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("memberBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The #memberBox selector keeps the border on the box itself; a bare rule would also apply to
    // the widgets inside it.
    box->setStyleSheet(QStringLiteral("#memberBox { border: 1px solid %1; border-radius: 12px; }")
                           .arg(withAlpha(palette.outlineGrey, 0.3).name(QColor::HexArgb)));
    auto* inBox = new QHBoxLayout(box);
    inBox->setContentsMargins(12, 10, 12, 10);
    inBox->setSpacing(10);
    inBox->addWidget(new TintedIcon(QStringLiteral("assets/icons/studio/user.svg"), 32, false, statusColour));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(memberText(memberDisplayName(m_member), 14, 600, palette.text));
    lines->addWidget(memberText(memberRoleLine(m_member), 12, 400, palette.secondaryText));
    inBox->addLayout(lines, 1);
    inBox->addWidget(new StudioInfoTag(memberStatusLabel(m_member.status), statusColour));
    column->addWidget(box);

    column->addWidget(memberText(QString::fromUtf8(kQuestion), 14, 400, palette.secondaryText, 3, Qt::AlignCenter));
    column->addWidget(divider());
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"),
                             [this] { closeModalPanel(this); });
    m_confirm = new AppButton(ButtonSize::medium, ButtonType::danger, QStringLiteral("确认移除"),
                              [this] { (void)confirm(); });
    column->addLayout(buttonRow(m_cancel, m_confirm));
}

void RemoveMemberDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    showBusy(m_confirm, QStringLiteral("确认移除"), busy);
}

QCoro::Task<> RemoveMemberDialog::confirm()
{
    // Stops a second press while a request runs, and does nothing if the page no longer exists.
    if (m_busy || !m_page)
        co_return;
    setBusy(true);
    QPointer self(this);
    // Page and studio id are taken out of the dialog because both are needed after the await, when
    // the members may be gone.
    QPointer<AIStudioCubit> page = m_page;
    const QString studioId = m_member.studioId;
    const Status removed = co_await page->memberCubit().removeMember(studioId, m_member.id);
    if (!removed.ok()) {
        // The member is back in the list; the refusal says why.
        showMemberRefusal(self, QStringLiteral("移除失败：") + removed.error().message);
        if (self)
            self->setBusy(false);
        co_return;
    }
    // The panel closes first, then the studio is reloaded. The reload depends on the page alone,
    // so it also happens when the dialog was closed during the request; its result is not awaited.
    if (self)
        closeModalPanel(self);
    if (page)
        (void)page->detailCubit().loadStudio(studioId);
}

// Returns without waiting for the user. The outcome comes through onUpdated, which runs only after
// a successful change, not after a cancel or an unchanged choice.
MemberStatusDialog* openMemberStatusDialog(const QWidget* context, const StudioMember& member,
                                           VirtualMemberCubit& cubit, std::function<void()> onUpdated)
{
    auto* dialog = new MemberStatusDialog(member, cubit, std::move(onUpdated));
    openModalPanel(dialog, context);
    return dialog;
}

// Takes no callback: after a successful removal the dialog itself has the page reload the studio.
RemoveMemberDialog* openRemoveMemberDialog(const QWidget* context, const StudioMember& member, AIStudioCubit& page)
{
    auto* dialog = new RemoveMemberDialog(member, page);
    openModalPanel(dialog, context);
    return dialog;
}

} // namespace ltt::studio

#include "moc_member_dialogs.cpp"
