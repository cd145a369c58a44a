/*
 * Shows one studio as a workspace of sidebar, header and panel bodies, with a spinner or an error
 * view in its place when there is no studio to show. The detail state of the page's own
 * AIStudioCubit drives render(), which picks the case for showCase(). While the workspace stays
 * up, refreshWorkspace() replaces the sidebar and header but keeps the bodies in m_bodyOf, so a
 * panel once opened survives switching. The edit dialog and the settings tab report changes by
 * having the studio and its members loaded again, and the new detail state comes back through
 * render().
 */
#include "studio/studios/ui/detail/studio_detail_page.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "shell/navigation_history.h"
#include "studio/members/ui/members_panel.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/studio_format.h"
#include "studio/studios/ui/detail/create_studio_dialog.h"
#include "studio/studios/ui/detail/detail_parts.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/studios/ui/studio_overview_panel.h"
#include "studio/studios/ui/studio_views.h"
#include "studio/tasks/board/studio_tasks_tab.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

// The wait between the studio's selection and the loading of its members in start().
constexpr int kMembersDelayMs = 500;
const QString kPageBackIcon = QStringLiteral("assets/icons/studio_detail/back.svg");
const QString kPageEditIcon = QStringLiteral("assets/icons/studio_detail/edit.svg");
const QString kPageSettingsIcon = QStringLiteral("assets/icons/studio_detail/settings.svg");
const QString kPageErrorIcon = QStringLiteral("assets/icons/studio/error.svg");
const QString kPageCollaborationIcon = QStringLiteral("assets/icons/studio_detail/collaboration.svg");
const QString kPageCalendarIcon = QStringLiteral("assets/icons/studio_detail/calendar.svg");

AppText* caption(const QString& text)
{
    return detailText(text, 12, 600, studioPalette().secondaryText);
}

// The label takes the spare width, which pushes the values of all rows to the right edge.
QWidget* statRow(const QString& icon, const QString& label, const QString& value, QColor colour)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(detailIconBox(icon, 24, 14, colour, 0.15));
    line->addWidget(detailText(label, 12, 400, studioPalette().secondaryText), 1);
    line->addWidget(detailText(value, 12, 600, colour));
    return row;
}

// The green "智能协作" chip under the description.
QWidget* collaborationChip()
{
    auto* chip = new QWidget;
    chip->setObjectName(QStringLiteral("collaborationChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name, so the border and background do not spread to the icon
    // and label inside the chip.
    chip->setStyleSheet(QStringLiteral("#collaborationChip { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(detailFaded(detailGreen(), 0.1).name(QColor::HexArgb), detailFaded(detailGreen(), 0.3).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    row->addWidget(detailIconBox(kPageCollaborationIcon, 14, 12, detailGreen(), 0));
    row->addWidget(detailText(QStringLiteral("智能协作"), 11, 600, detailGreen()));
    return chip;
}

} // namespace

// The overview leaves the switch and takes the return at the end, which also answers for a value
// outside the enum. Without a default label, a compiler can warn when a new panel is not handled.
WorkspacePanelInfo workspacePanelInfo(WorkspacePanel panel)
{
    switch (panel) {
    case WorkspacePanel::members:
        return {QStringLiteral("成员管理"), QStringLiteral("管理虚拟团队成员和能力配置"), detailCyan(),
                QStringLiteral("assets/icons/studio_detail/members.svg")};
    case WorkspacePanel::tasks:
        return {QStringLiteral("任务管理"), QStringLiteral("查看和管理当前工作室的所有任务"), detailGreen(),
                QStringLiteral("assets/icons/studio_detail/tasks.svg")};
    case WorkspacePanel::settings:
        return {QStringLiteral("工作室设置"), QStringLiteral("配置工作室的各项设置和权限"), detailViolet(),
                QStringLiteral("assets/icons/studio_detail/settings.svg")};
    case WorkspacePanel::overview: break;
    }
    return {QStringLiteral("工作室概览"), QStringLiteral("查看工作室的整体状况和活动概览"), accentBlue(),
            QStringLiteral("assets/icons/studio_detail/overview.svg")};
}

int activeMemberCount(const Studio& studio)
{
    return studio.onlineMemberCount();
}

QString formatStudioAge(const QDateTime& created, const QDateTime& now)
{
    return formatStudioCreatedAge(created, now);
}

// `current` is fixed for the item's lifetime. A change of panel shows because refreshWorkspace()
// builds a new sidebar with new items.
WorkspaceNavItem::WorkspaceNavItem(WorkspacePanel panel, bool current, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_current(current), m_onTap(std::move(onTap))
{
    const StudioPalette& palette = studioPalette();
    const WorkspacePanelInfo info = workspacePanelInfo(panel);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 10, 6);
    row->setSpacing(10);
    const QColor tone = current ? info.accent : palette.secondaryText;
    // An alpha of 0 hides the square behind the icon of an item that is not current.
    row->addWidget(detailIconBox(info.icon, 32, 16, tone, current ? 0.2 : 0));
    row->addWidget(detailText(info.title, 14, current ? 600 : 500, current ? info.accent : palette.secondaryText), 1);
    if (current) {
        auto* dot = new QWidget;
        // A side of 6 with a radius of 3 makes a round dot.
        dot->setFixedSize(6, 6);
        dot->setAttribute(Qt::WA_StyledBackground);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(info.accent.name()));
        row->addWidget(dot);
    }
}

void WorkspaceNavItem::paintEvent(QPaintEvent*)
{
    if (!m_current)
        return;
    const QColor accent = workspacePanelInfo(m_panel).accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(detailFaded(accent, 0.3), 1));
    p.setBrush(detailFaded(accent, 0.15));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void WorkspaceNavItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the item. The callback comes last because it can lead to
    // refreshWorkspace(), which retires the sidebar holding this very item.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// Draws everything from the studio as it is now and has no way to update itself; the page makes a
// new sidebar when the studio or the panel changes.
WorkspaceSidebar::WorkspaceSidebar(const Studio& studio, WorkspacePanel current,
                                   std::function<void(WorkspacePanel)> onSelect, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent)
{
    const StudioPalette& palette = studioPalette();
    setFixedWidth(DetailMetrics::kSidebarWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    AppIconButtonOptions backLook;
    backLook.tooltip = QStringLiteral("返回工作室列表");
    backLook.iconSize = 18;
    m_back = new AppIconButton(32, kPageBackIcon, std::move(onBack), backLook);
    top->addWidget(m_back);
    top->addWidget(new StudioInitialsAvatar(studio.name, 40, 12));
    top->addStretch(1);
    column->addLayout(top);
    // Held at the height of their wrapped lines: the scrolling part below takes the rest.
    const int textWidth = DetailMetrics::kSidebarWidth - 32;
    for (AppText* text : {detailText(studio.name, 18, 700, palette.text, 4),
                          detailText(studio.description, 14, 400, palette.secondaryText, 6)}) {
        // textWidth is the fixed width of 200 less the two side margins of 16, so 168. Changing
        // the column's margins means changing that figure, or the heights will be worked out for
        // the wrong wrapping.
        text->setMinimumHeight(text->heightForWidth(textWidth));
        column->addWidget(text);
    }
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(collaborationChip());
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    auto* scroll = makeTransparentScrollArea();
    scroll->setWidgetResizable(true);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 8, 0, 0);
    list->setSpacing(4);
    auto* workspaceCaption = new QHBoxLayout;
    workspaceCaption->setSpacing(8);
    workspaceCaption->addWidget(caption(QStringLiteral("工作空间")));
    auto* rule = detailDivider();
    // detailDivider() fixes the height alone, so the short rule beside the caption needs its width
    // set here.
    rule->setFixedWidth(24);
    workspaceCaption->addWidget(rule, 0, Qt::AlignVCenter);
    workspaceCaption->addStretch(1);
    list->addLayout(workspaceCaption);
    for (WorkspacePanel panel : enumValues<WorkspacePanel>()) {
        // Each item holds its own copy of onSelect and of its panel, so the callbacks stay valid
        // after the constructor and its loop are done.
        auto* item = new WorkspaceNavItem(panel, panel == current, [onSelect, panel] {
            if (onSelect)
                onSelect(panel);
        });
        m_items.push_back(item);
        list->addWidget(item);
    }
    list->addSpacing(8);
    list->addWidget(detailDivider());
    list->addSpacing(8);
    list->addWidget(caption(QStringLiteral("快速统计")));
    const int active = activeMemberCount(studio);
    // Active members over all members: 2 active of 5 reads "2/5" in blue, and with none active
    // "0/5" turns to the secondary colour.
    m_memberFigure = QStringLiteral("%1/%2").arg(active).arg(studio.members.size());
    m_memberColour = active > 0 ? accentBlue(palette) : palette.secondaryText;
    m_ageFigure = formatStudioAge(studio.createdAt);
    list->addWidget(statRow(workspacePanelInfo(WorkspacePanel::members).icon, QStringLiteral("团队成员"), m_memberFigure,
                            m_memberColour));
    list->addWidget(statRow(kPageCollaborationIcon, QStringLiteral("协作模式"), QStringLiteral("智能协作"), detailGreen()));
    list->addWidget(statRow(kPageCalendarIcon, QStringLiteral("创建时间"), m_ageFigure, palette.secondaryText));
    list->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
}

void WorkspaceSidebar::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.fillRect(rect(), palette.cardFill);
    // A line one pixel wide down the right edge, at x = 199 for a width of 200, parts the sidebar
    // from the content.
    p.fillRect(QRect(width() - 1, 0, 1, height()), detailFaded(palette.outlineGrey, 0.15));
}

// Like the sidebar, the header is built for one panel and replaced when another is selected.
WorkspacePanelHeader::WorkspacePanelHeader(WorkspacePanel panel, std::function<void()> onEdit,
                                           std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent)
{
    const StudioPalette& palette = studioPalette();
    const WorkspacePanelInfo info = workspacePanelInfo(panel);
    setFixedHeight(DetailMetrics::kHeaderHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(4);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(detailText(info.title, 20, 700, palette.text));
    titles->addWidget(detailText(info.subtitle, 14, 400, palette.secondaryText));
    row->addLayout(titles, 1);
    AppIconButtonOptions look;
    look.iconSize = 18;
    look.color = palette.sectionFill;
    look.tooltip = QStringLiteral("编辑工作室");
    m_edit = new AppIconButton(36, kPageEditIcon, std::move(onEdit), look);
    look.tooltip = QStringLiteral("工作室设置");
    m_settings = new AppIconButton(36, kPageSettingsIcon, std::move(onSettings), look);
    row->addWidget(m_edit);
    row->addWidget(m_settings);
}

void WorkspacePanelHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Just the bottom line is drawn, at y = 87 for the height of 88; the page's own fill shows
    // through behind the titles.
    p.fillRect(QRect(0, height() - 1, width(), 1), detailFaded(studioPalette().outlineGrey, 0.15));
}

// m_panel reads the start panel from m_args because `args` has been moved from by then. Without a
// requested panel the page opens on the overview.
StudioDetailPage::StudioDetailPage(StudioDetailArgs args, Go go, QWidget* parent)
    : QWidget(parent),
      m_args(std::move(args)),
      m_go(std::move(go)),
      m_cubit(new AIStudioCubit(std::make_shared<StudioApiServiceImpl>(), std::make_shared<VirtualHumanApiService>(),
                                this)),
      m_panel(m_args.initialPanel.value_or(WorkspacePanel::overview))
{
    setObjectName(QStringLiteral("studioDetailPage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // A caller may pass its own navigation; otherwise it goes through the router with this page as
    // context.
    if (!m_go) {
        m_go = [this](const QString& path, const QVariant& extra) { routerGo(this, path, extra); };
    }
    // The detail error is the error view's and the member error the members tab's: a toast
    // would clear them before those views could show them.
    m_cubit->subscribe(this, [this](const AIStudioState&) {
        showStudioErrors(*m_cubit, [this](const QString& text) { showErrorToast(this, text); },
                         {.detail = true, .member = true});
    });
    // Every later change of view comes through this subscription, including the results of retries
    // and reloads.
    m_cubit->detailCubit().subscribe(this, [this](const StudioDetailState&) { render(); });
    // Puts a view on the page before start() is called, so it is not blank while waiting; a state
    // with neither studio nor error is drawn as loading.
    render();
    (void)start();
}

void StudioDetailPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), studioPalette().panelFill);
}

StudioDetailPage::~StudioDetailPage()
{
    // Runs before the page's fields and child objects are destroyed, so the cubit is still there
    // to be closed.
    m_cubit->close();
}

// Selects the studio, then loads the members after a pause. The pointers and the id are copied
// first because the page may be gone when the await returns.
QCoro::Task<> StudioDetailPage::start()
{
    const QPointer<StudioDetailPage> self(this);
    const QPointer<AIStudioCubit> cubit = m_cubit;
    const QString studioId = m_args.studioId;
    try {
        cubit->markInitialized();
        co_await cubit->selectStudio(studioId);
        // `this` is used below as the timer's context, so the page's existence has to be checked
        // before that.
        if (!self)
            co_return;
        // With the page as context, the timer does not fire if the page is destroyed within the
        // delay. The lambda holds the cubit and the id, not the page.
        QTimer::singleShot(kMembersDelayMs, this, [cubit, studioId] {
            // The cubit is tested again when the timer fires, since it can be gone or closed by
            // then.
            if (cubit && !cubit->isClosed())
                (void)cubit->memberCubit().loadMembers(studioId);
        });
    } catch (const std::exception& error) {
        // Covers the steps up to the timer's start. The member load runs later from the event
        // loop, outside this try block.
        writeConsoleLine(QStringLiteral("[StudioDetailPage] 初始化过程中发生错误: ") + exceptionText(error));
    }
}

// Maps the detail state to one of three cases and leaves the screen alone if the studio is
// unchanged and the workspace is already up.
void StudioDetailPage::render()
{
    const StudioDetailState& state = m_cubit->detailCubit().state();
    // Without a studio, loading wins over an old error, so a retry shows the spinner even if the
    // last message is still in the state.
    if (!state.studio && (state.isLoading || !state.errorMessage)) {
        showCase(Case::loading);
        return;
    }
    // An error replaces the workspace even when a studio is held. Past this point state.studio has
    // a value: without one, either this branch or the one above has returned.
    if (state.errorMessage) {
        m_errorText = *state.errorMessage;
        showCase(Case::error);
        return;
    }
    // Compared before m_shownStudio is overwritten. A state that differs in other parts but
    // carries an equal studio then causes no rebuild.
    const bool changed = !m_shownStudio || !(*m_shownStudio == *state.studio);
    m_shownStudio = state.studio;
    // Entering the workspace already ends in refreshWorkspace() through buildWorkspace(), so the
    // refresh below is for a workspace that is up.
    if (m_case != Case::workspace)
        showCase(Case::workspace);
    else if (changed)
        refreshWorkspace();
}

void StudioDetailPage::showCase(Case next)
{
    const StudioPalette& palette = studioPalette();
    // A view already in place is kept, except for the error view: its text may have changed and is
    // set only while it is built.
    if (next == m_case && m_view && next != Case::error)
        return;
    retireWidget(m_view);
    // The pointers cleared here lead into the view just retired. If m_sidebar or m_header kept
    // their values, the next refreshWorkspace() would retire them a second time.
    m_view = nullptr;
    m_retry = nullptr;
    m_sidebar = nullptr;
    m_header = nullptr;
    m_bodies = nullptr;
    // The bodies belong to the stack of the old view, so the next workspace must create its own,
    // and what the user had open in them is lost.
    m_bodyOf.clear();
    m_case = next;
    if (next == Case::loading) {
        m_view = new QWidget;
        auto* column = new QVBoxLayout(m_view);
        column->addStretch(1);
        column->addWidget(new Spinner(36, 3, accentBlue(palette)), 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (next == Case::error) {
        m_view = new QWidget;
        auto* column = new QVBoxLayout(m_view);
        column->setSpacing(12);
        column->addStretch(1);
        column->addWidget(detailIconBox(kPageErrorIcon, 64, 64, detailRed(), 0), 0, Qt::AlignCenter);
        column->addWidget(detailText(QStringLiteral("加载工作室失败"), 18, 600, palette.text, 1, Qt::AlignCenter));
        column->addWidget(detailText(m_errorText, 14, 400, palette.secondaryText, 4, Qt::AlignCenter));
        auto* retry = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("重试"), [this] {
            (void)m_cubit->selectStudio(m_args.studioId);
        });
        m_retry = retry;
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else {
        buildWorkspace();
    }
    m_root->addWidget(m_view);
}

// Expects m_shownStudio to be set, as render() does before it asks for this case. It lays out the
// frame and leaves the contents to refreshWorkspace().
void StudioDetailPage::buildWorkspace()
{
    m_view = new QWidget;
    auto* row = new QHBoxLayout(m_view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar and the header each get a holder of their own, so either can be replaced without
    // losing its place in the surrounding layout.
    auto* sidebarHolder = new QWidget;
    m_sidebarSlot = new QVBoxLayout(sidebarHolder);
    m_sidebarSlot->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sidebarHolder);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headerHolder = new QWidget;
    m_headerSlot = new QVBoxLayout(headerHolder);
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerHolder);
    m_bodies = new QStackedWidget;
    column->addWidget(m_bodies, 1);
    row->addWidget(content, 1);
    refreshWorkspace();
}

// Brings the workspace in line with m_shownStudio and m_panel, for a changed studio as well as for
// a changed panel.
void StudioDetailPage::refreshWorkspace()
{
    if (!m_shownStudio || !m_bodies)
        return;
    const Studio& studio = *m_shownStudio;
    // A tap on one of the sidebar's own items can be what led here, so the old one goes through
    // retireWidget() instead of a plain delete inside its handler.
    retireWidget(m_sidebar);
    m_sidebar = new WorkspaceSidebar(studio, m_panel, [this](WorkspacePanel panel) { selectPanel(panel); },
                                     [this] { backToStudioList(); });
    m_sidebarSlot->addWidget(m_sidebar);
    retireWidget(m_header);
    m_header = new WorkspacePanelHeader(m_panel, [this] { openEditStudioDialog(); },
                                        [this] { selectPanel(WorkspacePanel::settings); });
    m_headerSlot->addWidget(m_header);
    // Of the bodies already built, the overview and the settings tab are handed the new studio.
    // The members and tasks panels match neither cast and are passed over; they were given the
    // cubit when built.
    for (const auto& [panel, body] : m_bodyOf) {
        if (auto* overview = qobject_cast<StudioOverviewPanel*>(body))
            overview->setStudio(studio);
        else if (auto* settings = qobject_cast<StudioSettingsTab*>(body))
            settings->setStudio(studio);
    }
    // Comes after the loop: a body created here is built from the current studio and needs no
    // setStudio().
    m_bodies->setCurrentWidget(bodyOf(m_panel));
}

// Creates a panel's body on first use and returns the same widget afterwards. It needs
// m_shownStudio and m_bodies, so it may be called only while a workspace exists.
QWidget* StudioDetailPage::bodyOf(WorkspacePanel panel)
{
    if (const auto it = m_bodyOf.find(panel); it != m_bodyOf.end())
        return it->second;
    const Studio& studio = *m_shownStudio;
    QWidget* body = nullptr;
    switch (panel) {
    case WorkspacePanel::overview:
        body = new StudioOverviewPanel(studio, [this] { selectPanel(WorkspacePanel::members); },
                                       [this] { selectPanel(WorkspacePanel::tasks); });
        break;
    case WorkspacePanel::members: body = new MembersPanel(studio, *m_cubit); break;
    case WorkspacePanel::tasks: body = new tasks::StudioTasksTab(studio.id, *m_cubit, studio); break;
    case WorkspacePanel::settings:
        // The studio handed to the change callback is ignored; the page loads the studio and its
        // members again instead.
        body = new StudioSettingsTab(studio, m_cubit, [this](const Studio&) { reloadStudioAndMembers(); },
                                     [this] { backToStudioList(); });
        break;
    }
    m_bodyOf[panel] = body;
    m_bodies->addWidget(body);
    return body;
}

// Null while the spinner or the error view is shown, since there is no stack then.
QWidget* StudioDetailPage::panelBody() const
{
    return m_bodies ? m_bodies->currentWidget() : nullptr;
}

// Null until the settings panel has been opened in the present workspace, because bodies are made
// on demand.
StudioSettingsTab* StudioDetailPage::settingsTab() const
{
    const auto it = m_bodyOf.find(WorkspacePanel::settings);
    return it != m_bodyOf.end() ? qobject_cast<StudioSettingsTab*>(it->second) : nullptr;
}

void StudioDetailPage::selectPanel(WorkspacePanel panel)
{
    // Does nothing if the panel is already in front. The order of the tests matters: bodyOf()
    // needs the stack, whose presence is checked just before.
    if (panel == m_panel && m_bodies && m_bodies->currentWidget() == bodyOf(panel))
        return;
    // Kept even when no workspace is up: refreshWorkspace() then returns at once, and the next
    // workspace opens on this panel.
    m_panel = panel;
    refreshWorkspace();
}

void StudioDetailPage::backToStudioList()
{
    // The extra value asks the target page for its "studios" segment.
    m_go(QStringLiteral("/ai_studio_v2"), QVariantMap {{QStringLiteral("activeSegment"), QStringLiteral("studios")}});
}

// The dialog gets a copy of the studio, so a reload of the page while it is open does not change
// what the user is editing.
void StudioDetailPage::openEditStudioDialog()
{
    if (!m_shownStudio)
        return;
    // The callback holds the cubit weakly and not the page, because the dialog's request may
    // finish after the page has gone.
    const QPointer<AIStudioCubit> cubit = m_cubit;
    openCreateStudioDialog(this, *m_shownStudio, &m_cubit->managementCubit(), [cubit](const Studio& studio) {
        if (!cubit)
            return;
        (void)cubit->detailCubit().loadStudio(studio.id);
        (void)cubit->memberCubit().loadMembers(studio.id);
    });
}

// Starts both loads without waiting for either; the studio's result reaches the screen through the
// detail subscription and render().
void StudioDetailPage::reloadStudioAndMembers()
{
    (void)m_cubit->detailCubit().loadStudio(m_args.studioId);
    (void)m_cubit->memberCubit().loadMembers(m_args.studioId);
}

} // namespace ltt::studio

#include "moc_studio_detail_page.cpp"
