/*
 * Shows a member's abilities as a short list of rows with their actions, or a spinner or an
 * invitation to create one. The shared holder announces a state, and rebuild() picks the view from
 * it and makes the rows anew. In the other direction a row calls the closures rebuild() gave it;
 * these open a dialog or start a coroutine on the holder, whose next state comes back through the
 * subscription. Dialogs and coroutines can outlast the panel, so they keep copies of the holder
 * and the callbacks, or a QPointer to the panel that they test before use.
 */
#include "virtual_humans/ui/member_capability_panel.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/ui/capability_dialogs.h"
#include "virtual_humans/ui/capability_management_page.h"
#include "virtual_humans/ui/capability_metrics.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

// The state a switch leads to: active becomes inactive, and whatever is not active becomes active.
CapabilityStatus otherStatus(CapabilityStatus status)
{
    return status == CapabilityStatus::active ? CapabilityStatus::inactive : CapabilityStatus::active;
}

// "启用" in green for an inactive ability, "禁用" in orange for an active one.
AppButton* statusSwitchButton(CapabilityStatus current, std::function<void()> onTap, ButtonSize size)
{
    // Text and colour are those of the target, while the badge shows the present state: an active
    // ability wears the badge "已启用" beside a button that says "禁用".
    const CapabilityStatus target = otherStatus(current);
    const QColor color = capabilityStatusColor(target);
    AppButton::Options look;
    look.text = target == CapabilityStatus::active ? QStringLiteral("启用") : QStringLiteral("禁用");
    look.backgroundColor = withAlpha(color, 0.12);
    look.textColor = color;
    look.foregroundColor = color;
    auto* button = new AppButton(size, ButtonType::none, look);
    button->setOnTap(std::move(onTap));
    return button;
}

QString statusBadgeText(CapabilityStatus status)
{
    return status == CapabilityStatus::active ? QStringLiteral("已启用") : QStringLiteral("已禁用");
}

QWidget* statusBadge(CapabilityStatus status)
{
    return capabilityTagChip(statusBadgeText(status), capabilityStatusColor(status));
}

QWidget* fixedHeightBox(int height)
{
    auto* box = new QWidget;
    box->setFixedHeight(height);
    return box;
}

// A rounded box in a faint tint of `color`, painted by itself.
class NoticeBox : public QWidget {
public:
    explicit NoticeBox(QColor color) : m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(m_color, 0.35), 1));
        p.setBrush(withAlpha(m_color, 0.10));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_color;
};

} // namespace

QString capabilityPromptPreview(const QString& prompt)
{
    // Length is counted in UTF-16 units. A prompt of exactly the limit is shown whole; one unit
    // more, and the last unit gives way to three dots, which come on top of the limit.
    if (prompt.size() <= CapabilityMetrics::kPromptPreviewUnits)
        return prompt;
    return prompt.left(CapabilityMetrics::kPromptPreviewUnits) + QStringLiteral("...");
}

QStringList capabilityRowChips(const SoftCapability& ability)
{
    // The limit holds for tags and variables separately. Were it 3, five tags and one variable
    // "name" would give three tags, "+2" and "{name}". Tags come first, and the row's constructor
    // relies on that order to tell the two kinds apart.
    const int limit = CapabilityMetrics::kRowChipLimit;
    QStringList out = ability.tags.mid(0, limit);
    if (ability.tags.size() > limit)
        out << QStringLiteral("+%1").arg(ability.tags.size() - limit);
    // mid() takes what there is when the list is shorter than the limit, so no length check is
    // needed.
    for (const QString& variable : ability.variables.mid(0, limit))
        out << QLatin1Char('{') + variable + QLatin1Char('}');
    if (ability.variables.size() > limit)
        out << QStringLiteral("+%1").arg(ability.variables.size() - limit);
    return out;
}

// Builds the row once from its copy of the ability; it has no way to take a changed one, so the
// panel replaces rows instead of updating them.
MemberCapabilityRow::MemberCapabilityRow(SoftCapability ability, Actions actions, QWidget* parent)
    : QWidget(parent), m_ability(std::move(ability)), m_actions(std::move(actions))
{
    setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(statusBadge(m_ability.status), 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    middle->addWidget(capabilityPanelText(m_ability.name, 14, 600, c.text));
    if (!m_ability.description.isEmpty())
        middle->addWidget(capabilityPanelText(m_ability.description, 12, 400, c.secondaryText));
    if (!m_ability.tags.isEmpty() || !m_ability.variables.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        // How many of the texts belong to tags, the "+n" included. This repeats the counting rule
        // of capabilityRowChips() and must change together with it: with a limit of 3 and five
        // tags it is 3 + 1 = 4, so index 4 is the first variable.
        const qsizetype tagChips = std::min<qsizetype>(m_ability.tags.size(), CapabilityMetrics::kRowChipLimit)
            + (m_ability.tags.size() > CapabilityMetrics::kRowChipLimit ? 1 : 0);
        const QStringList texts = capabilityRowChips(m_ability);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // The position decides and not the text, so a tag that itself begins with a brace
            // keeps the tag colour. The "+n" of the variables takes their colour but not the
            // monospaced font, as it has no brace.
            const bool variable = i >= tagChips;
            chips->addWidget(capabilityTagChip(texts[i], variable ? capabilityAccentColor() : c.secondaryText,
                                               variable && texts[i].startsWith(QLatin1Char('{'))));
        }
        chips->addStretch(1);
        middle->addLayout(chips);
    }
    row->addLayout(middle, 1);

    // The action is looked up at the tap and may be unset, in which case the tap does nothing.
    // Capturing `this` holds because the button is the row's own child.
    m_status = statusSwitchButton(m_ability.status, [this] {
        if (m_actions.toggleStatus)
            m_actions.toggleStatus();
    }, ButtonSize::small);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    AppIconButton::Options menuLook;
    menuLook.color = withAlpha(c.hint, 0.12);
    m_menuButton = new AppIconButton(32, QStringLiteral("assets/icons/abilities/menu.svg"), {}, menuLook);
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    AppPopover::Options place;
    place.direction = PopoverDirection::bottomWithRightAligned;
    place.offset = QPoint(0, 6);
    // The menu is handed over as a function that builds it, not as a finished widget.
    m_menu = new AppPopover(m_menuButton, [this] { return buildMenu(); }, place, m_menuButton);
}

QString MemberCapabilityRow::badgeText() const
{
    return statusBadgeText(m_ability.status);
}

QWidget* MemberCapabilityRow::buildMenu()
{
    // The second string of an entry is the value chooseMenuAction() compares with, so the two must
    // be changed together. The deletion is set apart by a rule and the danger colour.
    return capabilityActionMenu(
        {{QStringLiteral("复制"), QStringLiteral("duplicate"), QStringLiteral("assets/icons/16x/copy.svg")},
         {QStringLiteral("删除"), QStringLiteral("delete"), QStringLiteral("assets/icons/16x/delete.svg"),
          capabilityDangerColor(), true}},
        [this](const QString& value) { chooseMenuAction(value); }, 120);
}

void MemberCapabilityRow::chooseMenuAction(const QString& value)
{
    // The menu goes first, because both actions go on to open a dialog, which would otherwise come
    // up with the menu still showing.
    if (m_menu->isOpen())
        m_menu->dismiss();
    if (value == QLatin1String("duplicate") && m_actions.duplicate)
        m_actions.duplicate();
    else if (value == QLatin1String("delete") && m_actions.remove)
        m_actions.remove();
}

void MemberCapabilityRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void MemberCapabilityRow::mousePressEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that accepted the press, so the left button has to be
    // accepted here for mouseReleaseEvent() to see it. Other buttons are passed on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void MemberCapabilityRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and let go outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_actions.open)
        m_actions.open();
}

// Builds the three views once; later states just switch between them and replace the rows. The
// holder must not be null, as it is used here and in rebuild() without a check.
MemberCapabilityPanel::MemberCapabilityPanel(CapabilityMember member, std::shared_ptr<SoftCapabilityCubit> holder,
                                             std::function<void()> onMembersChanged, std::function<void()> onAbilitiesChanged,
                                             QWidget* parent)
    : QWidget(parent), m_member(std::move(member)), m_holder(std::move(holder)),
      m_onMembersChanged(std::move(onMembersChanged)), m_onAbilitiesChanged(std::move(onAbilitiesChanged))
{
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Pages are added in the order loading, empty, list. rebuild() uses the number of the view as
    // the page index, so this order has to follow that of View.
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    auto* loadingPage = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    // A box of fixed height with a stretch below it keeps the spinner near the top instead of in
    // the middle of a tall panel.
    QWidget* loading = fixedHeightBox(80);
    auto* spinnerRow = new QHBoxLayout(loading);
    spinnerRow->addWidget(new Spinner(24, 2), 0, Qt::AlignCenter);
    loadingColumn->addWidget(loading);
    loadingColumn->addStretch(1);
    m_stack->addWidget(loadingPage);

    auto* emptyPage = new QWidget;
    auto* emptyOuter = new QVBoxLayout(emptyPage);
    emptyOuter->setContentsMargins(0, 0, 0, 0);
    QWidget* empty = fixedHeightBox(200);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/abilities/ability.svg"), 40, c.hint, IconBlendMode::srcIn),
                           0, Qt::AlignHCenter);
    AppText* emptyTitle = capabilityPanelText(QStringLiteral("暂无能力配置"), 15, 600, c.text);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    AppText* emptyLine = capabilityPanelText(QStringLiteral("为您的虚拟人添加专属能力，让它拥有独特的创作灵魂"), 12, 400,
                                             c.secondaryText, 2);
    emptyLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    emptyColumn->addWidget(emptyLine);
    m_create = new AppButton(ButtonSize::small, ButtonType::primary, QStringLiteral("立即创建能力"),
                             [this] { openManagementPage(); });
    emptyColumn->addWidget(m_create, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    emptyOuter->addWidget(empty);
    emptyOuter->addStretch(1);
    m_stack->addWidget(emptyPage);

    auto* listPage = new QWidget;
    auto* listOuter = new QVBoxLayout(listPage);
    listOuter->setContentsMargins(0, 0, 0, 0);
    listOuter->setSpacing(10);
    m_listBox = new QWidget;
    m_listColumn = new QVBoxLayout(m_listBox);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(8);
    // Few rows keep their own height at the top; without this the column would spread them over
    // the whole frame.
    m_listColumn->setAlignment(Qt::AlignTop);
    const QColor warning = capabilityStatusColor(CapabilityStatus::inactive);
    // The notice is part of the scrolled column and not fixed below it, so it is met at the end of
    // the rows. It stays in the column for good; rebuild() shows or hides it and puts the rows in
    // front.
    m_notice = new NoticeBox(warning);
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(12, 8, 12, 8);
    noticeRow->setSpacing(8);
    noticeRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/abilities/notice.svg"), 16, warning, IconBlendMode::srcIn),
                         0, Qt::AlignTop);
    // Empty until rebuild() knows the total.
    m_noticeText = capabilityPanelText(QString(), 12, 400, warning, 3);
    noticeRow->addWidget(m_noticeText, 1);
    m_listColumn->addWidget(m_notice);
    auto* scroll = new ScrollFrame(m_listBox);
    fillScrollFrameBackground(scroll, [] { return appColors().surface; });
    listOuter->addWidget(scroll, 1);
    m_viewAll = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("查看全部能力"),
                              [this] { openManagementPage(); });
    m_viewAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    listOuter->addWidget(m_viewAll);
    m_stack->addWidget(listPage);

    // The subscription covers later states; the direct call after it draws the one the holder has
    // now, without waiting for an announcement.
    m_holder->subscribe(this, [this](const SoftCapabilityState&) { rebuild(); });
    rebuild();
}

MemberCapabilityRow* MemberCapabilityPanel::row(const QString& abilityId) const
{
    // Finds an ability among the rows that were built, so one beyond the row limit gives none, as
    // does a view other than the list.
    return rowOfAbility(m_rows, abilityId);
}

bool MemberCapabilityPanel::showsNotice() const
{
    // isHidden() asks for the notice's own flag, so the answer holds even while the panel is not
    // on the screen, where isVisible() would say no. The view is tested as well, because rebuild()
    // leaves the notice untouched when it shows another view.
    return m_view == View::list && !m_notice->isHidden();
}

QString MemberCapabilityPanel::noticeText() const
{
    return showsNotice() ? m_noticeText->text() : QString();
}

// Brings the panel in line with the holder's present state. It may be called at any time and as
// often as wanted, since it starts from an empty set of rows.
void MemberCapabilityPanel::rebuild()
{
    const SoftCapabilityState& s = m_holder->state();
    const auto& filtered = s.filteredCapabilities;
    // The spinner is for a load with nothing to show yet. A reload with five abilities in hand
    // stays in the list view, so the list does not flicker away after each action.
    if (s.isLoading && filtered.empty())
        m_view = View::loading;
    else if (filtered.empty())
        m_view = View::empty;
    else
        m_view = View::list;
    m_stack->setCurrentIndex(int(m_view));

    // Comes before the early return, so that leaving the list view drops the rows too and row()
    // finds none of them.
    discardRows(m_rows, m_listColumn);
    if (m_view != View::list)
        return;
    QPointer<MemberCapabilityPanel> self(this);
    const std::size_t shown = std::min<std::size_t>(filtered.size(), CapabilityMetrics::kMemberRowLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        // A copy, since the closures below run after this call, when the holder may have replaced
        // the list the reference points into.
        const SoftCapability ability = filtered[i];
        MemberCapabilityRow::Actions actions;
        actions.open = [self, ability] {
            if (self)
                self->openDetail(ability);
        };
        actions.toggleStatus = [self, ability] {
            // Dropping the task does not cancel it: a QCoro coroutine starts at the call and runs
            // on by itself.
            if (self)
                (void)self->toggleCapabilityStatus(ability);
        };
        actions.duplicate = [self, ability] {
            if (self)
                self->copyCapability(ability);
        };
        actions.remove = [self, ability] {
            if (self)
                self->confirmDelete(ability);
        };
        auto* r = new MemberCapabilityRow(ability, std::move(actions));
        // The discarded rows have left the layout, so the notice is back at index 0 and each
        // insertion pushes it one down: three rows take 0, 1 and 2, and the notice ends at 3.
        m_listColumn->insertWidget(int(i), r);
        m_rows.push_back(r);
    }
    m_notice->setVisible(s.hasMore);
    // The number is the holder's total and not the count of rows: with a total of 45 the text says
    // "共 45 个能力".
    m_noticeText->setText(QStringLiteral("仅显示前20条数据，共 %1 个能力。点击\"查看全部能力\"查看更多数据。").arg(s.totalCount));
}

// Hands over the panel's own holder, so what the page changes through it comes back here by the
// subscription. The last argument is false, so the page opens without the create dialog, from the
// empty view's button as well.
void MemberCapabilityPanel::openManagementPage()
{
    (void)openCapabilityManagementPage(this, m_member.virtualHumanId, m_member.displayName(), m_onMembersChanged,
                                       m_onAbilitiesChanged, m_holder, false);
}

// Takes the ability by value, because the coroutine goes on after the caller has returned and a
// reference could be left dangling.
QCoro::Task<> MemberCapabilityPanel::toggleCapabilityStatus(SoftCapability ability)
{
    QPointer<MemberCapabilityPanel> self(this);
    // Keeps the holder alive across the waits, even if the panel and its own share of it go
    // meanwhile.
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    // The holder announces the outcome itself; nothing of it is the panel's to report.
    try {
        (void)co_await holder->updateCapability(ability.id, UpdateSoftCapabilityRequest::statusOnly(otherStatus(ability.status)));
        // The target was worked out from the status the row or dialog was made with; the reload
        // fetches what holds now. An exception from the update skips it.
        co_await holder->loadCapabilities();
    } catch (const std::exception& error) {
        // Caught here because the callers drop the task, so nobody is left to receive the
        // exception.
        logError(QStringLiteral("能力状态切换失败"), error);
    }
    // Runs after a failure too, so the rows are made again from the state the holder ended up
    // with. It waits for the next turn of the event loop and tests the panel there, since it may
    // be gone by then.
    QTimer::singleShot(0, [self] {
        if (self)
            self->rebuild();
    });
}

void MemberCapabilityPanel::copyCapability(const SoftCapability& ability)
{
    // The dialog's closure gets copies and no pointer to the panel, so the reload and both
    // notifications take place even if the panel has been removed.
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    const auto members = m_onMembersChanged;
    const auto abilities = m_onAbilitiesChanged;
    auto* dialog = new CopyCapabilityDialog(holder, ability, [holder, members, abilities] {
        // The inner lambda captures nothing and takes its values as parameters: a coroutine keeps
        // its parameters in its own frame, while captures would vanish with the temporary lambda
        // at the first wait.
        [](std::shared_ptr<SoftCapabilityCubit> h, std::function<void()> membersChanged,
           std::function<void()> abilitiesChanged) -> QCoro::Task<> {
            co_await h->loadCapabilities();
            // Told after the reload has finished, so a listener that looks at the holder finds the
            // new list.
            if (membersChanged)
                membersChanged();
            if (abilitiesChanged)
                abilitiesChanged();
        }(holder, members, abilities);
    });
    (void)showCapabilityDialog(dialog, this);
}

void MemberCapabilityPanel::confirmDelete(const SoftCapability& ability)
{
    QPointer<MemberCapabilityPanel> self(this);
    // Copied out, as `ability` belongs to the caller and the confirmation comes later.
    const QString id = ability.id;
    openModalPanel(new DeleteCapabilityDialog(ability.name, [self, id] {
                       if (self)
                           (void)self->deleteCapability(id);
                   }),
                   this);
}

QCoro::Task<> MemberCapabilityPanel::deleteCapability(QString id)
{
    // Whatever is needed after the wait is copied into the coroutine first; past that point no
    // member is touched, so a panel removed during the request does no harm and the callbacks
    // still run. Unlike copying and editing, no reload is asked for: the rows change with what the
    // holder announces.
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    const auto members = m_onMembersChanged;
    const auto abilities = m_onAbilitiesChanged;
    (void)co_await holder->deleteCapability(id);
    writeConsoleLine(QStringLiteral("删除能力: ") + id);
    // The members' counts and the mounts follow whatever the deletion did.
    if (members)
        members();
    if (abilities)
        abilities();
}

void MemberCapabilityPanel::showEditDialog(const SoftCapability& ability)
{
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    // An edit neither adds nor removes an ability, so the members callback is left out here.
    const auto abilities = m_onAbilitiesChanged;
    auto* dialog = new EditCapabilityDialog(holder, ability, [holder, abilities] {
        // Parameters instead of captures, for the same reason as in copyCapability().
        [](std::shared_ptr<SoftCapabilityCubit> h, std::function<void()> abilitiesChanged) -> QCoro::Task<> {
            co_await h->loadCapabilities();
            if (abilitiesChanged)
                abilitiesChanged();
        }(holder, abilities);
    });
    (void)showCapabilityDialog(dialog, this);
}

void MemberCapabilityPanel::openDetail(const SoftCapability& ability)
{
    // The dialog runs these actions through closeThen(), a turn of the event loop after it closed,
    // so the panel is tested first. The ability they act on is the one the dialog showed, not a
    // later state of it.
    QPointer<MemberCapabilityPanel> self(this);
    auto* dialog = new CapabilityDetailDialog(
        ability,
        [self, ability] {
            if (self)
                self->showEditDialog(ability);
        },
        [self, ability] {
            if (self)
                (void)self->toggleCapabilityStatus(ability);
        });
    openModalPanel(dialog, this);
}

DeleteCapabilityDialog::DeleteCapabilityDialog(const QString& name, std::function<void()> onConfirm, QWidget* parent)
    : CapabilitySheet(parent)
{
    const AppColors& c = appColors();
    const QColor danger = capabilityDangerColor();
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(capabilityIconTile(QStringLiteral("assets/icons/16x/delete.svg"), danger, 40));
    head->addWidget(capabilityPanelText(QStringLiteral("确认删除"), 18, 700, c.text), 1);
    column()->addLayout(head);
    // The text has a line break of its own; up to four lines leave room for a long name to wrap
    // before the ellipsis cuts in.
    m_message = capabilityPanelText(QStringLiteral("确定要删除能力\"") + name + QStringLiteral("\"吗？\n此操作不可撤销，删除后将无法恢复。"),
                                    14, 400, c.secondaryText, 4);
    column()->addWidget(m_message);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Closing is all this button does, so `onConfirm` is reached through the delete button alone.
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); });
    AppButton::Options look;
    look.text = QStringLiteral("删除");
    look.backgroundColor = danger;
    look.textColor = c.surface;
    m_delete = new AppButton(ButtonSize::medium, ButtonType::none, look);
    m_delete->setOnTap([this, onConfirm = std::move(onConfirm)] {
        closeModalPanel(this);
        if (onConfirm)
            onConfirm();
    });
    // Expanding width and equal stretch give both buttons the same share of the row, whatever the
    // length of their texts.
    for (AppButton* button : {m_cancel, m_delete}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(button, 1);
    }
    column()->addLayout(actions);
}

QString DeleteCapabilityDialog::message() const
{
    return m_message->text();
}

// Shows the ability as it was at opening; it does not follow the holder, so a change made
// meanwhile is not seen until it is opened again. Both callbacks must be set, because closeThen()
// calls them without a test.
CapabilityDetailDialog::CapabilityDetailDialog(SoftCapability ability, std::function<void()> onEdit,
                                               std::function<void()> onToggleStatus, QWidget* parent)
    : CapabilitySheet(parent), m_ability(std::move(ability))
{
    const AppColors& c = appColors();
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(capabilityPanelText(m_ability.name, 18, 700, c.text));
    titles->addWidget(capabilityPanelText(m_ability.category, 13, 400, c.secondaryText));
    head->addLayout(titles, 1);
    head->addWidget(capabilityTagChip(capabilityStatusLabel(m_ability.status), capabilityStatusColor(m_ability.status)), 0,
                    Qt::AlignTop);
    column()->addLayout(head);

    column()->addWidget(capabilityPanelText(QStringLiteral("描述"), 14, 600, c.text));
    column()->addWidget(capabilityPanelText(m_ability.description, 13, 400, c.secondaryText, 6));
    // The prompt and the tags lose their heading too when they are empty, whereas the description
    // section above is added in either case. Without a prompt no label is made, which is why
    // promptPreview() tests m_prompt.
    if (!m_ability.prompt.isEmpty()) {
        column()->addWidget(capabilityPanelText(QStringLiteral("提示词预览"), 14, 600, c.text));
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("capabilityDetailPrompt"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The rule is tied to the object name, so the border does not spread to the label inside.
        // HexArgb keeps the alpha of the tint; the plain name() would drop it and give a solid
        // colour.
        box->setStyleSheet(QStringLiteral("#capabilityDetailPrompt { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(withAlpha(c.primary, isDarkTheme() ? 0.10 : 0.05).name(QColor::HexArgb), c.border.name()));
        box->setMinimumHeight(CapabilityMetrics::kPromptBoxMin);
        box->setMaximumHeight(CapabilityMetrics::kPromptBoxMax);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 10, 12, 10);
        // Cut twice: first to the preview's number of units, then to ten lines, which a prompt
        // with many line breaks reaches sooner.
        m_prompt = capabilityPanelText(capabilityPromptPreview(m_ability.prompt), 12, 400, c.secondaryText, 10);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        m_prompt->setFont(mono);
        boxColumn->addWidget(m_prompt);
        // Keeps a short prompt at the top when the minimum height leaves the box taller than its
        // text.
        boxColumn->addStretch(1);
        column()->addWidget(box);
    }
    if (!m_ability.tags.isEmpty()) {
        column()->addWidget(capabilityPanelText(QStringLiteral("标签"), 14, 600, c.text));
        auto* tags = new QHBoxLayout;
        tags->setSpacing(6);
        // Unlike the row, the dialog sets no limit and shows a chip for each tag.
        for (const QString& tag : m_ability.tags)
            tags->addWidget(capabilityTagChip(tag, capabilityAccentColor()));
        tags->addStretch(1);
        column()->addLayout(tags);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_edit = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("编辑能力"),
                           [this, onEdit = std::move(onEdit)] { closeThen(onEdit); });
    // As in the row, the button names the state it leads to, so it reads "禁用" for an ability that
    // was active at opening.
    m_status = statusSwitchButton(m_ability.status, [this, onToggleStatus = std::move(onToggleStatus)] {
        closeThen(onToggleStatus);
    }, ButtonSize::medium);
    for (AppButton* button : {m_edit, m_status}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(button, 1);
    }
    column()->addLayout(actions);
}

QString CapabilityDetailDialog::promptPreview() const
{
    return m_prompt ? m_prompt->text() : QString();
}

} // namespace ltt::virtual_humans

#include "moc_member_capability_panel.cpp"
