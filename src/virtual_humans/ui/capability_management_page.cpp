/*
 * Shows the abilities of one virtual human as a full page with a header, a filter row and a grid,
 * all working on one SoftCapabilityCubit that the opener shares or the page makes for itself. The
 * filters, the batch mode and the selection live in the page; its setters change them and then
 * hand the grid a complete new set of inputs through pushInputs(), and the grid calls back through
 * functions in those inputs. A change of batch mode or selection also needs refresh() for the
 * header and filter row. Creating, editing and deleting go through the holder and then notify the
 * opener. The coroutines can outlive the page, so they watch it with a QPointer and copy what they
 * need before the first wait.
 */
#include "virtual_humans/ui/capability_management_page.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/popover.h"
#include "kit/text_fields.h"
#include "kit/toasts.h"
#include "virtual_humans/ui/capability_dialogs.h"
#include "virtual_humans/ui/capability_grid.h"
#include "virtual_humans/ui/capability_metrics.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {


// Serves as both label and value of the "no category" choice, and setCategoryFilter() compares
// against it, so a real category must not carry this text.
const QString kAllCategories = QStringLiteral("全部");
const QString kDeleteWarning = QStringLiteral("此操作不可撤销，删除后将无法恢复。");

// Text that does not fit ends in an ellipsis, so a long virtual human name cannot push the
// header's buttons aside.
AppText* pageText(const QString& text, double size, int weight, QColor color)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.color = color;
    o.overflow = TextOverflow::ellipsis;
    return new AppText(text, o);
}

// The icon tile beside the title.
QWidget* titleTile()
{
    auto* tile = new QWidget;
    tile->setFixedSize(44, 44);
    // The style rule selects by this object name, which keeps the background and radius off the
    // icon inside the tile.
    tile->setObjectName(QStringLiteral("capabilityTitleTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the 12 % alpha in the colour text; the default name() format is #RRGGBB and
    // would paint the tile in the full primary colour.
    tile->setStyleSheet(QStringLiteral("#capabilityTitleTile { background: %1; border-radius: 12px; }")
                            .arg(withAlpha(appColors().primary, 0.12).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/abilities/ability.svg"), 24, appColors().primary,
                               IconBlendMode::srcIn),
                   0, Qt::AlignCenter);
    return tile;
}

} // namespace

// Builds the widgets first, then gives the grid its inputs, and only then selects the virtual
// human, so the grid already has its filters and callbacks when the list starts to change.
CapabilityManagementPage::CapabilityManagementPage(CapabilityPageParams params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_holder(m_params.holder)
{
    // Without a shared holder the page makes its own. m_ownsHolder records this, because it
    // decides later whether an opener's filter is restored and whether the destructor closes the
    // holder.
    if (!m_holder) {
        m_holder = std::make_shared<SoftCapabilityCubit>();
        m_ownsHolder = true;
    }
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(CapabilityMetrics::kPageHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(CapabilityMetrics::kGridSideMargin, 12, CapabilityMetrics::kGridSideMargin, 12);
    headerRow->setSpacing(14);
    AppButton::Options back;
    back.text = QStringLiteral("返回");
    back.icon = new SvgIcon(QStringLiteral("assets/icons/24x/arrow-left.svg"), 16, std::nullopt, IconBlendMode::srcIn);
    m_backButton = new AppButton(ButtonSize::medium, ButtonType::outline, back);
    m_backButton->setOnTap([this] { goBack(); });
    headerRow->addWidget(m_backButton);
    headerRow->addWidget(titleTile());
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(pageText(QStringLiteral("能力管理"), 20, 700, c.text));
    m_subtitle = pageText(m_params.virtualHumanName + QStringLiteral(" • 专业能力配置与管理"), 13, 400, c.secondaryText);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);

    AppButton::Options create;
    create.text = QStringLiteral("创建能力");
    create.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 16, c.surface, IconBlendMode::srcIn);
    m_createButton = new AppButton(ButtonSize::medium, ButtonType::primary, create);
    m_createButton->setOnTap([this] { showCreateCapabilityDialog(); });
    headerRow->addWidget(m_createButton);

    // Shares the header row with the create button; refresh() shows one or the other, depending on
    // the batch mode.
    m_batchBar = new QWidget;
    auto* batchRow = new QHBoxLayout(m_batchBar);
    batchRow->setContentsMargins(0, 0, 0, 0);
    batchRow->setSpacing(10);
    m_selectionCount = pageText(QString(), 14, 500, c.text);
    batchRow->addWidget(m_selectionCount);
    m_clearButton = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("清除选择"),
                                  [this] { clearSelection(); });
    batchRow->addWidget(m_clearButton);
    AppButton::Options menu;
    menu.text = QStringLiteral("批量操作");
    menu.icon = new SvgIcon(QStringLiteral("assets/icons/abilities/batch.svg"), 16, capabilityDangerColor(),
                            IconBlendMode::srcIn);
    menu.backgroundColor = withAlpha(capabilityDangerColor(), 0.12);
    menu.textColor = capabilityDangerColor();
    m_batchMenuButton = new AppButton(ButtonSize::medium, ButtonType::none, menu);
    batchRow->addWidget(m_batchMenuButton);
    AppPopover::Options menuPlace;
    menuPlace.direction = PopoverDirection::bottomWithRightAligned;
    menuPlace.offset = QPoint(0, 6);
    // The popover takes a builder instead of a finished widget; the rows it builds report back
    // through chooseBatchAction().
    m_batchMenu = new AppPopover(m_batchMenuButton, [this] { return buildBatchMenu(); }, menuPlace, m_batchMenuButton);
    headerRow->addWidget(m_batchBar);
    column->addWidget(header);

    auto* filters = new QWidget;
    auto* filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(CapabilityMetrics::kGridSideMargin, 8, CapabilityMetrics::kGridSideMargin, 0);
    filterRow->setSpacing(12);
    m_searchField = new SearchBox(QStringLiteral("搜索名称、描述、提示词、分类..."));
    connect(m_searchField, &SearchBox::changed, this, [this](const QString& text) { setSearchQuery(text); });
    filterRow->addWidget(m_searchField, 3);

    // The first choice has an empty value that stands for "no status filter"; the callback turns
    // it into nullopt. The others come from the enum with their wire text as value, so a new
    // CapabilityStatus appears here without a change, given a label.
    OptionList statuses {{QString(), QStringLiteral("全部状态")}};
    for (CapabilityStatus s : enumValues<CapabilityStatus>())
        statuses.append({toWire(s), capabilityStatusLabel(s)});
    m_statusSelect = new AppSelect(statuses, std::optional<QString>(QString()),
                                   [this](std::optional<QString> chosen) {
                                       const QString wire = chosen.value_or(QString());
                                       setStatusFilter(wire.isEmpty() ? std::nullopt
                                                                      : std::optional(capabilityStatusFromWire(wire)));
                                   },
                                   AppSelect::Options {QStringLiteral("状态筛选"), ButtonSize::medium, false});
    filterRow->addWidget(m_statusSelect, 2);
    OptionList categories {{kAllCategories, kAllCategories}};
    for (const QString& category : capabilityCategories())
        categories.append({category, category});
    // Starts with no value, not with "全部", so the control shows its hint "分类筛选". A cleared choice
    // arrives as nullopt and counts as "全部".
    m_categorySelect = new AppSelect(categories, std::optional<QString>(),
                                     [this](std::optional<QString> chosen) { setCategoryFilter(chosen.value_or(kAllCategories)); },
                                     AppSelect::Options {QStringLiteral("分类筛选"), ButtonSize::medium, false});
    filterRow->addWidget(m_categorySelect, 2);
    m_batchButton = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("批量选择"),
                                  [this] { toggleBatchMode(); });
    filterRow->addWidget(m_batchButton);
    column->addWidget(filters);

    m_grid = new CapabilityGrid(m_holder);
    column->addWidget(m_grid, 1);
    // Both calls need the widgets above to exist: pushInputs() writes to the grid, refresh() to
    // the header and the filter row.
    pushInputs();
    refresh();

    // Selecting starts the list over without a status filter; a shared holder keeps its opener's
    // filter, so the opener's status marking stays true to the list both show.
    const std::optional<CapabilityStatus> openerFilter = m_ownsHolder ? std::nullopt : m_holder->state().statusFilter;
    (void)m_holder->selectVirtualHuman(m_params.virtualHumanId, m_params.virtualHumanName);
    // The filter was copied before selectVirtualHuman(), since afterwards the holder no longer has
    // it. For a holder of the page's own the copy is empty and nothing is restored.
    if (openerFilter)
        m_holder->filterByStatus(openerFilter);
    // The dialog cannot open here directly: openCapabilityManagementPage() shows the page only
    // after this constructor has returned. The zero timer runs from the event loop, and having the
    // page as its context object cancels it if the page is deleted first.
    if (m_params.openCreate) {
        QPointer<CapabilityManagementPage> self(this);
        // After the first frame, and only while the page is still shown.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                self->showCreateCapabilityDialog();
        });
    }
}

// Closes only a holder the page made. A shared one stays open, because its opener goes on using it
// after the page is gone.
CapabilityManagementPage::~CapabilityManagementPage()
{
    if (m_ownsHolder)
        m_holder->close();
}

// QWIDGETSIZE_MAX is 16777215, so each side asks for 8388607 pixels, more than any screen has. A
// container that follows the hint gives the page all the room it can.
QSize CapabilityManagementPage::sizeHint() const
{
    return {QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2};
}

// Fills the whole page itself, since a child QWidget paints no background by default and whatever
// lies behind would show through.
void CapabilityManagementPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().windowBackground);
}

QString CapabilityManagementPage::subtitle() const
{
    return m_subtitle->text();
}

QString CapabilityManagementPage::selectionCountText() const
{
    return m_selectionCount->text();
}

// Brings the header and the filter row in line with m_batchMode and m_selected; it does not touch
// the grid, so callers pair it with pushInputs(). The status and category controls are hidden in
// batch mode, but their filters stay in force, and the search field stays usable. With three ids
// selected the count reads "已选择 3 个能力".
void CapabilityManagementPage::refresh()
{
    m_createButton->setVisible(!m_batchMode);
    m_batchBar->setVisible(m_batchMode);
    m_statusSelect->setVisible(!m_batchMode);
    m_categorySelect->setVisible(!m_batchMode);
    m_batchButton->setVisible(!m_batchMode);
    m_selectionCount->setText(QStringLiteral("已选择 %1 个能力").arg(m_selected.size()));
}

// Sends everything the grid needs as one fresh snapshot instead of single changes. Any method that
// alters a filter, the batch mode or the selection must end with this call, or the grid goes on
// showing the old state.
void CapabilityManagementPage::pushInputs()
{
    CapabilityGridInputs in;
    in.filters = {m_search, m_status, m_category};
    in.batchMode = m_batchMode;
    in.selectedIds = m_selected;
    // Capturing the bare page pointer works because the grid is a child of the page and is
    // destroyed with it.
    in.toggleSelection = [this](const QString& id) { toggleCapabilitySelection(id); };
    in.edit = [this](const SoftCapability& ability) { showEditCapabilityDialog(ability); };
    // The task is dropped, yet the coroutine runs on by itself; it reports a failed deletion with
    // its own toast.
    in.remove = [this](const QString& id) { (void)deleteCapabilityWithConfirm(id); };
    in.create = [this] { showCreateCapabilityDialog(); };
    in.onMembersChanged = m_params.onMembersChanged;
    in.onAbilitiesChanged = m_params.onAbilitiesChanged;
    m_grid->setInputs(std::move(in));
}

// Reached both from typing and from code. While typing, the field already holds the text and is
// left alone, which keeps the cursor in place. When code sets the text, a changed signal coming
// back finds both equal, so the calls cannot go round in circles.
void CapabilityManagementPage::setSearchQuery(const QString& text)
{
    m_search = text;
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    pushInputs();
}

// Passes the status to the grid as an input and leaves the holder's own statusFilter as it is, so
// an opener sharing the holder is not affected by this control.
void CapabilityManagementPage::setStatusFilter(std::optional<CapabilityStatus> status)
{
    m_status = status;
    m_statusSelect->setValue(status ? toWire(*status) : QString());
    pushInputs();
}

// "全部" is never stored as a category: it empties m_category, which means no category filter. Any
// other text is taken as the category itself.
void CapabilityManagementPage::setCategoryFilter(const QString& text)
{
    if (text == kAllCategories) {
        m_category.reset();
        // No choice matches the empty value, so the control shows its hint again.
        m_categorySelect->setValue(QString());
    } else {
        m_category = text;
        m_categorySelect->setValue(text);
    }
    pushInputs();
}

void CapabilityManagementPage::toggleBatchMode()
{
    // Leaving batch mode drops the selection, which keeps the rule that ids are selected only
    // while the mode is on. Entering it starts with nothing selected, so the batch actions must
    // cope with an empty list.
    m_batchMode = !m_batchMode;
    if (!m_batchMode)
        m_selected.clear();
    refresh();
    pushInputs();
}

// Selecting the first ability switches batch mode on and removing the last one switches it off.
// From an empty list, toggling a, b, a, b gives [a], [a, b], [b] and [], and the mode ends with
// the last step. The ids stay in the order they were picked, and runOverSelection() works through
// them in that order.
void CapabilityManagementPage::toggleCapabilitySelection(const QString& id)
{
    if (m_selected.removeOne(id)) {
        if (m_selected.isEmpty())
            m_batchMode = false;
    } else {
        m_selected.append(id);
        m_batchMode = true;
    }
    refresh();
    pushInputs();
}

void CapabilityManagementPage::clearSelection()
{
    m_selected.clear();
    m_batchMode = false;
    refresh();
    pushInputs();
}

// Starts the reload without waiting for it, so the dialogs' callbacks go on to notify the opener
// while the new list may still be on its way.
void CapabilityManagementPage::reloadList()
{
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    (void)holder->loadCapabilities();
}

void CapabilityManagementPage::showCreateCapabilityDialog()
{
    // The dialog may report back after the page is gone; the callback then does nothing. Creating
    // an ability notifies both the members and the abilities callback, editing one only the
    // latter.
    QPointer<CapabilityManagementPage> self(this);
    auto* dialog = new CreateCapabilityDialog(m_holder, [self] {
        if (!self)
            return;
        self->reloadList();
        if (self->m_params.onMembersChanged)
            self->m_params.onMembersChanged();
        if (self->m_params.onAbilitiesChanged)
            self->m_params.onAbilitiesChanged();
    });
    (void)showCapabilityDialog(dialog, this);
}

void CapabilityManagementPage::showEditCapabilityDialog(const SoftCapability& ability)
{
    QPointer<CapabilityManagementPage> self(this);
    auto* dialog = new EditCapabilityDialog(m_holder, ability, [self] {
        if (!self)
            return;
        self->reloadList();
        if (self->m_params.onAbilitiesChanged)
            self->m_params.onAbilitiesChanged();
    });
    (void)showCapabilityDialog(dialog, this);
}

// Takes the id by value, because a coroutine's reference parameter could dangle once the caller
// has returned and the question is still open.
QCoro::Task<> CapabilityManagementPage::deleteCapabilityWithConfirm(QString id)
{
    QPointer<CapabilityManagementPage> self(this);
    // Holder and callbacks are copied before the first wait. If the page closes while the deletion
    // is running, it still completes and the opener is still told.
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    const auto members = m_params.onMembersChanged;
    const auto abilities = m_params.onAbilitiesChanged;
    auto confirming = askDangerConfirm(this, QStringLiteral("确认删除"),
                                       QStringLiteral("确定要删除这个能力吗？\n") + kDeleteWarning,
                                       QStringLiteral("取消"), QStringLiteral("删除"));
    const bool yes = co_await std::move(confirming);
    // A page that closed during the question counts as a no, so nothing is deleted.
    if (!yes || !self)
        co_return;
    try {
        (void)co_await holder->deleteCapability(id);
        if (members)
            members();
        if (abilities)
            abilities();
    } catch (const std::exception& error) {
        logError(QStringLiteral("删除能力失败"), error);
        showErrorToast(self, QStringLiteral("删除失败: ") + exceptionText(error));
    }
}

// Runs the step on one id after another, waiting for each. The result is true if all succeeded,
// false if the run finished but some were refused, and nullopt if it broke off through an
// exception, a changed selection or a closed page. With [a, b, c] and b refused, c is still
// processed and the result is false; if the selection changes during a, then b and c are left
// untouched and the result is nullopt.
QCoro::Task<std::optional<bool>> CapabilityManagementPage::runOverSelection(QStringList ids, BatchStep step,
                                                                            QString failureText)
{
    QPointer<CapabilityManagementPage> self(this);
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    bool everyOneSucceeded = true;
    bool broken = false;
    try {
        // The first id needs no check, as both callers pass the selection as it stands at the
        // call. The comparison respects order: in [a, b], removing a and picking it again gives
        // [b, a], which also stops the run.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // The run walks the selection it started from; a change meanwhile stops it.
            if (i > 0 && (!self || self->m_selected != ids)) {
                broken = true;
                break;
            }
            // The step is awaited before the result is combined, so an earlier refusal does not
            // keep later ids from being processed.
            const bool done = co_await step(ids[i]);
            everyOneSucceeded = everyOneSucceeded && done;
        }
    } catch (const std::exception& error) {
        logError(failureText, error);
        broken = true;
    }
    // The list shows the server's state whatever the run did.
    co_await holder->loadCapabilities();
    // After a broken run the selection and the batch mode stay as they are, so what is still
    // selected can be tried again.
    if (broken) {
        if (self)
            showErrorToast(self, failureText);
        co_return std::nullopt;
    }
    if (self) {
        self->m_selected.clear();
        self->m_batchMode = false;
        self->refresh();
        self->pushInputs();
    }
    co_return everyOneSucceeded;
}

// Needs no confirmation, unlike the batch deletion, and calls neither of the opener's callbacks;
// the reload at the end of the run shows the new statuses.
QCoro::Task<> CapabilityManagementPage::updateSelectedCapabilityStatus(CapabilityStatus status)
{
    if (m_selected.isEmpty())
        co_return;
    QPointer<CapabilityManagementPage> self(this);
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    // The step captures the holder and the status, not the page, so it stays usable if the page is
    // deleted while an update is on its way.
    const BatchStep step = [holder, status](const QString& id) {
        return holder->updateCapability(id, UpdateSoftCapabilityRequest::statusOnly(status));
    };
    auto running = runOverSelection(m_selected, step, QStringLiteral("批量状态更新失败"));
    const std::optional<bool> everyOneSucceeded = co_await std::move(running);
    // A run with refused items is no success: their own error toasts stand alone.
    if (self && everyOneSucceeded.value_or(false))
        showSuccessToast(self, QStringLiteral("批量状态更新成功"));
}

QCoro::Task<> CapabilityManagementPage::deleteSelectedCapabilities()
{
    if (m_selected.isEmpty())
        co_return;
    QPointer<CapabilityManagementPage> self(this);
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    const auto members = m_params.onMembersChanged;
    const auto abilities = m_params.onAbilitiesChanged;
    // This copy fixes what the question is about. If 3 abilities were selected when it was asked
    // and the selection is different at the answer, even a yes deletes nothing.
    const QStringList ids = m_selected;
    auto confirming = askDangerConfirm(
        this, QStringLiteral("确认批量删除"),
        QStringLiteral("确定要删除选中的 %1 个能力吗？\n").arg(ids.size()) + kDeleteWarning, QStringLiteral("取消"),
        QStringLiteral("删除"));
    const bool yes = co_await std::move(confirming);
    if (!yes || !self || self->m_selected != ids)
        co_return;
    const BatchStep step = [holder](const QString& id) { return holder->deleteCapability(id); };
    // The page was checked just above with no wait in between, so calling through self is valid
    // here. After the next wait it may be gone, and only the copied callbacks are used.
    auto running = self->runOverSelection(ids, step, QStringLiteral("批量删除失败"));
    const std::optional<bool> finished = co_await std::move(running);
    // Tests whether the run finished, not whether every item succeeded: with one of three
    // deletions refused the result is false, and the opener is still told because the other two
    // are gone.
    if (!finished)
        co_return;
    if (members)
        members();
    if (abilities)
        abilities();
}

QWidget* CapabilityManagementPage::buildBatchMenu()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The value is the key that chooseBatchAction() compares, so the two must be changed together;
    // a key it does not know only closes the menu.
    const auto entry = [this](const QString& label, const QString& value, const QString& icon, QColor color) {
        HoverMenuRow::Options o;
        o.leading = new SvgIcon(icon, 16, color, IconBlendMode::srcIn);
        o.height = 36;
        return new HoverMenuRow(label, [this, value] { chooseBatchAction(value); }, o);
    };
    column->addWidget(entry(QStringLiteral("设为启用"), QStringLiteral("enable"), QStringLiteral("assets/icons/abilities/enable.svg"),
                            capabilityStatusColor(CapabilityStatus::active)));
    column->addWidget(entry(QStringLiteral("设为禁用"), QStringLiteral("disable"), QStringLiteral("assets/icons/abilities/disable.svg"),
                            capabilityStatusColor(CapabilityStatus::inactive)));
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("capabilityBatchRule"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("#capabilityBatchRule { background: %1; }").arg(appColors().divider.name()));
    column->addWidget(divider);
    column->addWidget(entry(QStringLiteral("批量删除"), QStringLiteral("delete"), QStringLiteral("assets/icons/16x/delete.svg"),
                            capabilityDangerColor()));
    list->setMinimumWidth(140);
    return list;
}

void CapabilityManagementPage::chooseBatchAction(const QString& value)
{
    // Closes the menu before acting, so that it does not stay open beside the confirmation that
    // deleting brings up.
    if (m_batchMenu->isOpen())
        m_batchMenu->dismiss();
    if (value == QLatin1String("enable"))
        (void)updateSelectedCapabilityStatus(CapabilityStatus::active);
    else if (value == QLatin1String("disable"))
        (void)updateSelectedCapabilityStatus(CapabilityStatus::inactive);
    else if (value == QLatin1String("delete"))
        (void)deleteSelectedCapabilities();
}

// The signal goes out first, while the page is certain to exist; closing the panel may end its
// life.
void CapabilityManagementPage::goBack()
{
    Q_EMIT backRequested();
    closeModalPanel(this);
}

// Finishes only when the panel is closed, so a caller can await the whole visit. The strings,
// callbacks and holder come by value and move into the page. A null holder makes the page create
// its own, and openCreate brings up the creation dialog at once.
QCoro::Task<> openCapabilityManagementPage(const QWidget* context, QString virtualHumanId, QString virtualHumanName,
                                           std::function<void()> onMembersChanged, std::function<void()> onAbilitiesChanged,
                                           std::shared_ptr<SoftCapabilityCubit> holder, bool openCreate)
{
    auto* page = new CapabilityManagementPage({std::move(virtualHumanId), std::move(virtualHumanName),
                                               std::move(onMembersChanged), std::move(onAbilitiesChanged),
                                               std::move(holder), openCreate});
    ModalPanelSettings settings;
    // A page, not a dialog: its surroundings take its own colour and only "返回" closes it.
    settings.barrierColor = appColors().windowBackground;
    // Both ways of dismissing are switched off, so leaving runs through goBack() and
    // backRequested() is emitted before the panel closes.
    settings.barrierDismissible = false;
    settings.escapeDismissible = false;
    co_await showModalPanel(page, context, settings);
}

} // namespace ltt::virtual_humans

#include "moc_capability_management_page.cpp"
