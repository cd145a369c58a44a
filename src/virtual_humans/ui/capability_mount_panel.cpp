/*
 * Filters a virtual human's abilities for one studio and draws them as rows that can be switched
 * on or off there. Data comes from the shared studio cubit: each published state reaches onState,
 * which shows an error or calls rebuild, and rebuild picks one of four stacked pages and makes the
 * rows anew. Rows and the detail dialog hold no live state; their callbacks lead back to
 * toggleCapabilityMount, which awaits the cubit and then notifies the opener. Search text and the
 * mounted filter are applied locally, so changing them needs no new load.
 */
#include "virtual_humans/ui/capability_mount_panel.h"

#include "core/logging.h"
#include "kit/app_chip.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/toasts.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/ui/capability_management_page.h"
#include "virtual_humans/ui/capability_metrics.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::virtual_humans {

namespace {

// Lowers the text but not the query, so the caller must pass a query that is already lower case;
// mountPanelCapabilities lowers it once for the whole run.
bool lowerContains(const QString& text, const QString& query)
{
    return text.toLower().contains(query);
}

QColor mountedColor()
{
    return capabilityStatusColor(CapabilityStatus::active);
}

QString mountWord(bool mounted)
{
    return mounted ? QStringLiteral("已挂载") : QStringLiteral("未挂载");
}

// The label and colour name the action, not the present state: a mounted ability gets an orange
// "卸载", an unmounted one a green "挂载". The background is the same colour at 0.12 opacity.
AppButton* mountButton(bool mounted, std::function<void()> onTap, ButtonSize size = ButtonSize::small)
{
    AppButton::Options look;
    look.text = mounted ? QStringLiteral("卸载") : QStringLiteral("挂载");
    const QColor color = mounted ? capabilityStatusColor(CapabilityStatus::inactive) : mountedColor();
    look.backgroundColor = withAlpha(color, 0.12);
    look.textColor = color;
    look.foregroundColor = color;
    auto* button = new AppButton(size, ButtonType::none, look);
    button->setOnTap(std::move(onTap));
    return button;
}

// An icon above a title and a line, centred.
QWidget* mountMessage(QWidget* top, const QString& title, AppText* line)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(top, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    AppText* heading = capabilityPanelText(title, 16, 600, appColors().text);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(line);
    column->addStretch(1);
    return box;
}

} // namespace

// Keeps the state's order and returns copies. An empty search passes every ability; otherwise one
// hit in the name, description, category or a tag is enough, regardless of case. Both filters must
// pass when both are set.
std::vector<SoftCapability> mountPanelCapabilities(const StudioSoftCapabilityState& state, const QString& searchText,
                                                   bool onlyMounted)
{
    const QString query = searchText.toLower();
    std::vector<SoftCapability> out;
    for (const SoftCapability& c : state.capabilities) {
        if (!query.isEmpty()
            && !(lowerContains(c.name, query) || lowerContains(c.description, query) || lowerContains(c.category, query)
                 || std::any_of(c.tags.begin(), c.tags.end(), [&](const QString& t) { return lowerContains(t, query); })))
            continue;
        // An ability may have several records, and one enabled record suffices: with one switched
        // off and one on, it stays in the list. With no records at all none_of is true, so
        // onlyMounted leaves nothing.
        if (onlyMounted && std::none_of(state.enables.begin(), state.enables.end(), [&](const SoftCapabilityEnable& e) {
                return e.softCapabilityId == c.id && e.isEnabled;
            }))
            continue;
        out.push_back(c);
    }
    return out;
}

MountStatusBadge::MountStatusBadge(bool mounted, QWidget* parent) : QWidget(parent), m_mounted(mounted)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString MountStatusBadge::text() const
{
    return mountWord(m_mounted);
}

QSize MountStatusBadge::sizeHint() const
{
    // The 26 extra pixels are 18 before the text (8 margin, 6 dot, 4 gap) and 8 after it. A text
    // 33 wide gives a badge of 59. The font must match the one in paintEvent, or the word may be
    // cut off.
    return {QFontMetrics(uiFont(11, 500)).horizontalAdvance(text()) + 26, 22};
}

void MountStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_mounted ? mountedColor() : appColors().hint;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.14));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setBrush(color);
    p.drawEllipse(QRectF(8, height() / 2.0 - 3, 6, 6));
    p.setPen(color);
    p.setFont(uiFont(11, 500));
    p.drawText(QRect(18, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// The mounted and busy flags are fixed for the row's life; a change shows when the panel's rebuild
// replaces the row. The body reads m_ability because the parameter has already been moved from.
CapabilityMountEntry::CapabilityMountEntry(SoftCapability ability, bool mounted, bool busy, std::function<void()> onToggle,
                                           std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_ability(std::move(ability)), m_mounted(mounted), m_onOpen(std::move(onOpen))
{
    setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(capabilityIconTile(capabilityCategoryIcon(m_ability.category), m_mounted ? mountedColor() : c.primary),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(capabilityPanelText(m_ability.name, 14, 600, c.text), 1);
    m_badge = new MountStatusBadge(m_mounted);
    head->addWidget(m_badge);
    texts->addLayout(head);
    if (!m_ability.description.isEmpty())
        texts->addWidget(capabilityPanelText(m_ability.description, 12, 400, c.secondaryText, 2));
    row->addLayout(texts, 1);
    m_button = mountButton(m_mounted, std::move(onToggle));
    // Busy disables the button alone; the row's own click handling does not look at it, so the
    // detail can still be opened.
    m_button->setEnabled(!busy);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

void CapabilityMountEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(QPen(m_mounted ? withAlpha(mountedColor(), 0.45) : c.border, 1));
    p.setBrush(m_mounted ? lerpColor(c.card, mountedColor(), isDarkTheme() ? 0.10 : 0.05) : c.card);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void CapabilityMountEntry::mousePressEvent(QMouseEvent* event)
{
    // Accepting the left press makes this row receive the matching release. Other buttons are
    // ignored, so their presses go on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void CapabilityMountEntry::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
}

// The mounted flag is a snapshot from the moment of opening: it sets the icon colour, the subtitle
// and the button's label, and none of them follows later state changes.
CapabilityMountDetailDialog::CapabilityMountDetailDialog(SoftCapability ability, bool mounted, std::function<void()> onToggle,
                                                         QWidget* parent)
    : CapabilitySheet(parent)
{
    const AppColors& c = appColors();
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(capabilityIconTile(capabilityCategoryIcon(ability.category), mounted ? mountedColor() : c.primary, 48));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(capabilityPanelText(ability.name, 18, 700, c.text));
    m_subtitle = capabilityPanelText(ability.category + QStringLiteral(" • ") + mountWord(mounted), 13, 400,
                                     mounted ? mountedColor() : c.secondaryText);
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);
    column()->addLayout(head);
    column()->addWidget(capabilityPanelText(QStringLiteral("描述"), 14, 600, c.text));
    column()->addWidget(capabilityPanelText(ability.description, 13, 400, c.secondaryText, 6));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    m_close = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("关闭"), [this] { closeModalPanel(this); });
    actions->addWidget(m_close);
    m_toggle = mountButton(mounted, [this, onToggle = std::move(onToggle)] { closeThen(onToggle); }, ButtonSize::medium);
    actions->addWidget(m_toggle);
    column()->addLayout(actions);
}

QString CapabilityMountDetailDialog::subtitle() const
{
    return m_subtitle->text();
}

// The studio holder must not be null, as it is used at once; the list holder may be null and is
// checked before use. The pages are added in the order loading, empty, no match, list, and the
// View values must keep that order because rebuild uses them as stack indexes.
CapabilityMountPanel::CapabilityMountPanel(CapabilityMountPanelInputs inputs, std::shared_ptr<StudioSoftCapabilityCubit> holder,
                                           std::shared_ptr<SoftCapabilityCubit> listHolder, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_holder(std::move(holder)), m_listHolder(std::move(listHolder))
{
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new Spinner(32, 3), 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(12);
    AppText* loadingText = capabilityPanelText(QStringLiteral("正在加载能力列表..."), 13, 400, c.secondaryText);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch(1);
    m_stack->addWidget(loading);

    m_emptyExplanation = capabilityPanelText(emptyExplanation(), 13, 400, c.secondaryText, 3);
    QWidget* empty = mountMessage(new SvgIcon(QStringLiteral("assets/icons/abilities/empty.svg"), 48, c.hint, IconBlendMode::srcIn),
                                  QStringLiteral("暂无可挂载的能力"), m_emptyExplanation);
    m_createChip = new AppChip(QStringLiteral("请先为虚拟人创建专属能力"), [this] { openCreatePage(); });
    m_createChip->setIcon(QStringLiteral("assets/icons/16x/add.svg"));
    m_createChip->setSelected(true);
    // Index 5 is the closing stretch of mountMessage's column, so the chip lands right under the
    // explanation and the group stays centred. The cast relies on mountMessage using a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(empty->layout())->insertWidget(5, m_createChip, 0, Qt::AlignHCenter);
    m_stack->addWidget(empty);

    m_stack->addWidget(mountMessage(new SvgIcon(QStringLiteral("assets/icons/abilities/no_match.svg"), 48, c.hint,
                                                IconBlendMode::srcIn),
                                    QStringLiteral("未找到匹配的能力"),
                                    capabilityPanelText(QStringLiteral("尝试调整搜索关键词或筛选条件"), 13, 400, c.secondaryText)));

    m_listBox = new QWidget;
    m_listColumn = new QVBoxLayout(m_listBox);
    m_listColumn->setContentsMargins(0, 4, 0, 4);
    m_listColumn->setSpacing(10);
    m_listColumn->setAlignment(Qt::AlignTop);
    auto* footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 6, 0, 6);
    m_footerRing = new Spinner(18, 2);
    footerColumn->addWidget(m_footerRing, 0, Qt::AlignHCenter);
    m_footerText = capabilityPanelText(QStringLiteral("没有更多了"), 12, 400, c.hint);
    m_footerText->setAlignment(Qt::AlignCenter);
    footerColumn->addWidget(m_footerText);
    // The footer must stay the column's last item; rebuild inserts the rows in front of it,
    // counting from 0.
    m_listColumn->addWidget(footer);
    m_scroll = new ScrollFrame(m_listBox);
    fillScrollFrameBackground(m_scroll, [] { return appColors().surface; });
    m_stack->addWidget(m_scroll);

    watchScrolling();
    m_holder->subscribe(this, [this](const StudioSoftCapabilityState&) { onState(); });
    // Draws the first view from the state the holder already has. It comes last because rebuild
    // touches the stack, the list column and the footer made above.
    onState();
}

QString CapabilityMountPanel::emptyExplanation() const
{
    return QStringLiteral("虚拟人的能力属于虚拟人自身，挂载是指将虚拟人的\n部分能力在\"") + m_inputs.studioName
        + QStringLiteral("\"工作室下启用，挂载后的能力才会参与创作");
}

// Needs m_scroll, so the constructor calls it after the list page is built. With a maximum of
// 1000, a value of 800 leaves 200 and asks for more, while 799 does not. Each further value change
// within that range calls loadMoreAbilities again.
void CapabilityMountPanel::watchScrolling()
{
    QScrollBar* bar = m_scroll->scrollArea()->verticalScrollBar();
    const auto nearEnd = [this, bar] {
        if (bar->maximum() - bar->value() <= CapabilityMetrics::kLoadMoreDistance)
            (void)m_holder->loadMoreAbilities();
    };
    connect(bar, &QScrollBar::valueChanged, this, nearEnd);
}

void CapabilityMountPanel::setInputs(CapabilityMountPanelInputs inputs)
{
    // Must be compared before m_inputs is replaced, or the ids would always be equal and another
    // virtual human's abilities would never be loaded.
    const bool otherPersona = inputs.virtualHumanId != m_inputs.virtualHumanId;
    m_inputs = std::move(inputs);
    m_emptyExplanation->setText(emptyExplanation());
    if (otherPersona)
        (void)m_holder->init(m_inputs.studioId, m_inputs.virtualHumanId);
    rebuild();
}

void CapabilityMountPanel::onState()
{
    // The message is copied out of the state, since clearError changes that state before the toast
    // is shown. The nested onState call finds no error and rebuilds, so this one returns without
    // doing it twice.
    if (const std::optional<QString> error = m_holder->state().errorMessage) {
        // Clearing publishes again, and that state rebuilds the panel.
        m_holder->clearError();
        showErrorToast(this, *error);
        return;
    }
    rebuild();
}

CapabilityMountEntry* CapabilityMountPanel::entry(const QString& abilityId) const
{
    return rowOfAbility(m_entries, abilityId);
}

QString CapabilityMountPanel::footerText() const
{
    // Outside the list view the footer keeps its last setting, hence the check of the view.
    // isHidden reports the label's own flag, so the answer holds even while the panel is not on
    // screen, where isVisible would be false.
    return m_view == View::list && !m_footerText->isHidden() ? m_footerText->text() : QString();
}

bool CapabilityMountPanel::showsFooterRing() const
{
    return m_view == View::list && !m_footerRing->isHidden();
}

// The order of the cases matters: loading hides everything else, "empty" means the virtual human
// has no loaded abilities, and "no match" means the filters removed them all. Five abilities with
// none matching the search give "no match", without the create chip. The separate isLoading flag
// does not change the view; it disables the row buttons.
void CapabilityMountPanel::rebuild()
{
    const StudioSoftCapabilityState& s = m_holder->state();
    const std::vector<SoftCapability> shown = mountPanelCapabilities(s, m_inputs.searchText, m_inputs.onlyMounted);
    if (s.isLoadingCapabilities || s.isLoadingEnables)
        m_view = View::loading;
    else if (s.capabilities.empty())
        m_view = View::empty;
    else if (shown.empty())
        m_view = View::noMatch;
    else
        m_view = View::list;
    m_stack->setCurrentIndex(int(m_view));

    // Runs before the early return, so entry() finds no rows left from an earlier list while
    // another page is showing.
    discardRows(m_entries, m_listColumn);
    if (m_view != View::list)
        return;
    QPointer<CapabilityMountPanel> self(this);
    int at = 0;
    for (const SoftCapability& ability : shown) {
        const bool mounted = m_holder->isMounted(ability.id);
        // The callbacks copy the ability and its flag because the loop's vector ends with this
        // call. The wanted state is the opposite of what the row shows: a row drawn as mounted
        // asks to unmount.
        auto* e = new CapabilityMountEntry(
            ability, mounted, s.isLoading, [self, ability, mounted] {
                if (self)
                    (void)self->toggleCapabilityMount(ability, !mounted);
            },
            [self, ability] {
                if (self)
                    self->openDetail(ability);
            });
        m_listColumn->insertWidget(at++, e);
        m_entries.push_back(e);
    }
    m_footerRing->setVisible(s.isLoadingMore);
    // The closing line appears once nothing more can be loaded. While more pages remain and none
    // is loading, ring and text are both hidden.
    m_footerText->setVisible(!s.isLoadingMore && !s.hasMore && !s.capabilities.empty());
}

// Takes the ability by value because the callers do not wait, and a reference could end during the
// await. For the same reason the holder and the callback are copied first: the panel may be
// destroyed or get new inputs meanwhile, so after an await the code uses self and these copies,
// not members.
QCoro::Task<> CapabilityMountPanel::toggleCapabilityMount(SoftCapability ability, bool mount)
{
    QPointer<CapabilityMountPanel> self(this);
    std::shared_ptr<StudioSoftCapabilityCubit> holder = m_holder;
    const std::function<void()> onMembersChanged = m_inputs.onMembersChanged;
    try {
        bool done = false;
        if (mount) {
            done = co_await holder->mount(ability.id);
        } else {
            // The record to switch off is an enabled one: the first record in the list may be
            // one switched off before, and switching that off again would leave the ability on.
            const std::optional<SoftCapabilityEnable> record = holder->findEnabledEnable(ability.id);
            // Without an enabled record there is nothing to switch off, so it ends with no
            // request, toast or notification.
            if (!record)
                co_return;
            done = co_await holder->unmount(record->id);
        }
        // A false result, or a panel gone in the meantime, skips both the success toast and the
        // opener's notification.
        if (!done || !self)
            co_return;
        showSuccessToast(self, mount ? QStringLiteral("能力已挂载") : QStringLiteral("能力已卸载"));
        if (onMembersChanged)
            onMembersChanged();
    } catch (const std::exception& error) {
        // Callers discard the task, so an exception has to be dealt with here. It is logged even
        // if the panel is gone; the toast needs the panel.
        logError(QStringLiteral("能力挂载操作失败"), error);
        if (self)
            showErrorToast(self, QStringLiteral("操作失败: ") + exceptionText(error));
    }
}

void CapabilityMountPanel::openDetail(const SoftCapability& ability)
{
    QPointer<CapabilityMountPanel> self(this);
    // Asks the holder afresh instead of using the row's flag. The dialog's label and the toggle's
    // direction share this one value, so the button does what it says.
    const bool mounted = m_holder->isMounted(ability.id);
    auto* dialog = new CapabilityMountDetailDialog(ability, mounted, [self, ability, mounted] {
        if (self)
            (void)self->toggleCapabilityMount(ability, !mounted);
    });
    openModalPanel(dialog, this);
}

// The page gets no holder and so works on its own cubit; this panel's holders must therefore be
// reloaded through abilitiesChanged. The final argument opens the create dialog at once.
void CapabilityMountPanel::openCreatePage()
{
    QPointer<CapabilityMountPanel> self(this);
    const std::function<void()> members = m_inputs.onMembersChanged;
    const std::function<void()> abilitiesChanged = [self, members] {
        if (!self)
            return;
        (void)self->m_holder->refreshAll();
        if (members)
            members();
        // self is tested again because the opener's callback just before may have destroyed the
        // panel.
        if (self && self->m_listHolder)
            (void)self->m_listHolder->loadCapabilities();
    };
    (void)openCapabilityManagementPage(this, m_inputs.virtualHumanId, m_inputs.virtualHumanName, members, abilitiesChanged,
                                       nullptr, true);
}

} // namespace ltt::virtual_humans

#include "moc_capability_mount_panel.cpp"
