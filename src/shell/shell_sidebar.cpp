/*
 * Builds the sidebar twice, wide and compact, from one static table of entries, and hands both
 * contents to SidebarBody. The entries of both forms are collected in one list, so a route marks
 * them together and a switch of form needs no rebuilding. A tap first runs the action registered
 * for its path, then navigates; the mark itself changes only when the router reports the new route
 * to showRoute. The router is looked up when the sidebar is shown, and looked up again at later
 * shows until one is found. Tap actions live in one map shared by the whole process, not by a
 * single sidebar.
 */
#include "shell/shell_sidebar.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "shell/sidebar_body.h"
#include "shell/view_list_port.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <map>

namespace ltt {

namespace {

// Built on the first call, so a feature may register its action during static initialisation,
// whatever the order in which source files are initialised.
std::map<QString, SidebarTapAction>& sidebarTapActions()
{
    static std::map<QString, SidebarTapAction> actions;
    return actions;
}

// The sidebar's new-work commands: each opens the publishing page on a new view of its type.
struct NewViewCommandInfo {
    const char* viewType;
    const char* label;
    const char* icon;
    const char* objectName;
    ButtonType type;
};

// Both descriptions are static, so the returned reference stays valid after the call.
const NewViewCommandInfo& newViewCommand(NewViewCommand which)
{
    static const NewViewCommandInfo article {"article", "menuAppHeader.newArticle", "assets/icons/24x/add.svg",
                                             "sidebarNewArticle", ButtonType::primary};
    static const NewViewCommandInfo video {"video", "menuAppHeader.newVideo", "assets/icons/24x/video_add.svg",
                                           "sidebarNewVideo", ButtonType::outline};
    return which == NewViewCommand::video ? video : article;
}

} // namespace

// One action per path: a second registration replaces the first, and an empty function leaves the
// tap with navigation alone.
void setSidebarTapAction(const QString& path, SidebarTapAction action)
{
    sidebarTapActions()[path] = std::move(action);
}

// The order here is the order of the rows in both forms. The paths serve as keys too: tap actions
// and selection compare against them exactly.
const std::vector<SidebarEntryInfo>& sidebarEntries()
{
    static const std::vector<SidebarEntryInfo> entries = {
        {"/my", "menuAppHeader.personalCenter", "assets/icons/24x/sidebar-home.svg"},
        {"/data", "menuAppHeader.data", "assets/icons/24x/sidebar-data.svg"},
        {"/platform", "menuAppHeader.platform", "assets/icons/24x/sidebar-accounts.svg"},
        {"/creationII", "menuAppHeader.creation", "assets/icons/24x/sidebar-article04.svg"},
        {"/ai_virtual_human", "menuAppHeader.virtualHuman", "assets/icons/24x/sidebar-virtual-human.svg"},
        {"/ai_studio_v2", "menuAppHeader.aiStudio", "assets/icons/24x/sidebar-studio.svg"},
        {"/ai_market", "menuAppHeader.aiMarket", "assets/icons/24x/sidebar-market.svg"},
        {"/ai_agent", "menuAppHeader.aiAgent", "assets/icons/24x/sidebar-ai-creation.svg"},
        {"/history", "menuAppHeader.publishHistory", "assets/icons/24x/sidebar-history.svg"},
        {"/feedback", "menuAppHeader.feedback", "assets/icons/24x/sidebar-feedback.svg"},
        {"/files", "menuAppHeader.files", "assets/icons/24x/sidebar-files.svg"},
        {"/planned_creation", "menuAppHeader.plannedCreation", "assets/icons/24x/calendar.svg"},
    };
    return entries;
}

// The slash is added before the prefix test so that "/my" claims "/my/hot_detail" but not a path
// such as "/mybooks". A path outside the table gives an empty string, which equals no entry's
// path, so showRoute then clears every mark.
QString sidebarEntryPathFor(const QString& routePath)
{
    for (const SidebarEntryInfo& entry : sidebarEntries()) {
        if (routePath == entry.path || routePath.startsWith(entry.path + QLatin1Char('/')))
            return entry.path;
    }
    return {};
}

// --- entry -----------------------------------------------------------------------------------

SidebarEntry::SidebarEntry(SidebarEntryInfo info, bool compact, QWidget* parent)
    : PressableWidget(parent), m_info(std::move(info)), m_compact(compact)
{
    // Both forms build an entry for each path, so a name such as "sidebarEntry:/my" occurs twice
    // under one sidebar.
    setObjectName(QStringLiteral("sidebarEntry:") + m_info.path);
    setAttribute(Qt::WA_Hover);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    m_icon = new SvgIcon(m_info.icon, SidebarMetrics::kIcon, std::nullopt, IconBlendMode::srcIn, this);
    m_icon->setFixedSize(SidebarMetrics::kIcon, SidebarMetrics::kIcon);
    if (m_compact) {
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_icon, 0, Qt::AlignCenter);
        setFixedSize(SidebarMetrics::kCompactEntry, SidebarMetrics::kCompactEntry);
        // The compact form has no label, so the tooltip carries the text; m_label stays null here,
        // and applyLook checks for that.
        setToolTip(translate(m_info.labelKey));
    } else {
        row->setContentsMargins(SidebarMetrics::kWideInset, 0, SidebarMetrics::kWideInset, 0);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        AppText::Options label;
        label.fontSize = 14;
        label.overflow = TextOverflow::ellipsis;
        m_label = new AppText(translate(m_info.labelKey), label, this);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        setFixedHeight(SidebarMetrics::kEntryHeight);
    }
    // The icon is created without a colour and gets its first one here. Colours are copied into
    // the icon and label, so a theme change has to run this again.
    applyLook();
    onThemeChanged(this, [this] { applyLook(); });
}

// In the wide form only the height is binding: the column stretches the entry to its own width,
// and 160 is merely the preferred width.
QSize SidebarEntry::sizeHint() const
{
    return m_compact ? QSize(SidebarMetrics::kCompactEntry, SidebarMetrics::kCompactEntry)
                     : QSize(160, SidebarMetrics::kEntryHeight);
}

// showRoute calls this on every entry at each route change; the early return limits the restyling
// to the entries whose mark really changes.
void SidebarEntry::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    applyLook();
}

// Selection wins over hover: a selected entry keeps the primary colour under the pointer, and
// hover only lifts an unselected one from secondary to normal text.
void SidebarEntry::applyLook()
{
    const AppColors& colors = appColors();
    const QColor foreground = m_selected ? colors.primary : (isHovered() ? colors.text : colors.secondaryText);
    m_icon->setColor(foreground);
    if (m_label) {
        m_label->setColor(foreground);
        m_label->setFontWeight(m_selected ? 600 : 400);
    }
    // The rounded background is painted by this widget itself, so it needs its own repaint besides
    // the icon's and label's new colours.
    update();
}

// An entry neither selected nor hovered paints nothing, and the sidebar's background shows
// through. The selected tint is stronger on a dark theme, 22% against 12%.
void SidebarEntry::paintEvent(QPaintEvent*)
{
    if (!m_selected && !isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? withAlpha(appColors().primary, isDarkTheme() ? 0.22 : 0.12) : appColors().hover);
    painter.drawRoundedRect(QRectF(rect()), SidebarMetrics::kEntryRadius, SidebarMetrics::kEntryRadius);
}

// --- sidebar ---------------------------------------------------------------------------------

namespace {

class BrandRow : public QWidget {
public:
    BrandRow(bool compact, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(compact ? 0 : 16, 0, 0, 0);
        row->setSpacing(10);
        auto* logo = new SvgIcon(QStringLiteral("assets/images/logo/app_logo.svg"), 28, std::nullopt,
                                 IconBlendMode::none, this);
        logo->setFixedSize(28, 28);
        if (compact) {
            row->addWidget(logo, 0, Qt::AlignCenter);
            // Leaves m_name null and skips the theme hook, since the compact row has no text to
            // recolour.
            return;
        }
        row->addWidget(logo, 0, Qt::AlignVCenter);
        AppText::Options name;
        name.fontSize = 17;
        name.fontWeight = 700;
        m_name = new AppText(translate(QStringLiteral("appName")), name, this);
        row->addWidget(m_name, 1, Qt::AlignVCenter);
        applyLook();
        onThemeChanged(this, [this] { applyLook(); });
    }

private:
    void applyLook()
    {
        if (m_name)
            m_name->setColor(appColors().text);
    }
    AppText* m_name = nullptr;
};

} // namespace

ShellSidebar::ShellSidebar(std::shared_ptr<ViewListPort> views, QWidget* parent)
    : QWidget(parent), m_views(std::move(views))
{
    setObjectName(QStringLiteral("ShellSidebar"));
    // Done in the body rather than the initialiser list because buildContent appends to m_entries,
    // a member declared after m_body and so constructed later. C++ does not fix which of the two
    // calls runs first, so nothing may rely on which form comes first in m_entries.
    m_body = new SidebarBody(buildContent(false), buildContent(true), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // The handle stays out of the layout: it overlaps the body's right edge, and resizeEvent
    // places it.
    m_handle = new SidebarResizeHandle(this);
    m_handle->raise();
    connect(m_body, &SidebarBody::contentSwitched, this, [this] { showRoute(m_routePath); });
}

QWidget* ShellSidebar::newViewButton(bool compact, NewViewCommand which, QWidget* parent)
{
    const NewViewCommandInfo& command = newViewCommand(which);
    // Icon and label as one centred group: the button would otherwise stretch the label and
    // leave the icon at its left edge.
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(6);
    faceRow->addStretch(1);
    // The icon sits 2 px low, on the optical centre of the CJK label beside it.
    auto* addBox = new QWidget(face);
    auto* addLayout = new QVBoxLayout(addBox);
    addLayout->setContentsMargins(0, 2, 0, 0);
    auto* add = new SvgIcon(QString::fromLatin1(command.icon), 16, std::nullopt, IconBlendMode::srcIn, addBox);
    add->setFixedSize(16, 16);
    addLayout->addWidget(add);
    faceRow->addWidget(addBox, 0, Qt::AlignVCenter);
    AppText* faceText = nullptr;
    if (!compact) {
        AppText::Options text;
        text.fontSize = 14;
        text.fontWeight = 500;
        faceText = new AppText(translate(QString::fromLatin1(command.label)), text, face);
        faceRow->addWidget(faceText, 0, Qt::AlignVCenter);
    }
    faceRow->addStretch(1);
    const bool primary = command.type == ButtonType::primary;
    // Captures the icon and label by pointer; both live inside `face`, the widget the theme hook
    // is registered on. A primary button needs ink that reads on its fill, the outline one uses
    // the primary colour itself.
    auto paintFace = [add, faceText, primary] {
        const ColorScheme& colors = applicationTheme().colorScheme;
        const QColor ink = primary ? colors.onPrimary : colors.primary;
        add->setColor(ink);
        if (faceText)
            faceText->setColor(ink);
    };
    paintFace();
    onThemeChanged(face, paintFace);
    AppButton::Options options;
    options.label = face;
    options.radius = 8;
    if (compact)
        options.width = SidebarMetrics::kCompactEntry;
    auto* button = new AppButton(ButtonSize::medium, command.type, options, parent);
    button->setObjectName(QString::fromLatin1(command.objectName));
    const QString viewType = QString::fromLatin1(command.viewType);
    button->setOnTap([this, viewType] { createView(viewType); });
    if (compact)
        button->setToolTip(translate(QString::fromLatin1(command.label)));
    return button;
}

QWidget* ShellSidebar::buildContent(bool compact)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The compact column has no side margins and centres its fixed-size widgets; the wide one
    // passes an empty alignment, which lets each widget fill the column's width.
    const int inset = compact ? 0 : 12;
    column->setContentsMargins(inset, 0, inset, 16);
    column->setSpacing(2);
    auto* brand = new BrandRow(compact, content);
    brand->setFixedHeight(36);
    column->addWidget(brand);
    column->addSpacing(14);

    column->addWidget(newViewButton(compact, NewViewCommand::article, content), 0, compact ? Qt::AlignHCenter : Qt::Alignment());
    column->addSpacing(6);
    column->addWidget(newViewButton(compact, NewViewCommand::video, content), 0, compact ? Qt::AlignHCenter : Qt::Alignment());
    column->addSpacing(14);

    for (const SidebarEntryInfo& info : sidebarEntries()) {
        auto* entry = new SidebarEntry(info, compact, content);
        connect(entry, &SidebarEntry::tapped, this, [this](const QString& path) {
            // The action runs before the navigation, so it still finds the route the user is
            // leaving. An entry without an action just navigates.
            if (const auto action = sidebarTapActions().find(path); action != sidebarTapActions().end() && action->second)
                action->second(this);
            navigateWithHistory(this, path);
        });
        column->addWidget(entry, 0, compact ? Qt::AlignHCenter : Qt::Alignment());
        // Plain pointers for lookup and marking; the widgets are children of `content`.
        m_entries.push_back(entry);
    }
    column->addStretch(1);
    return content;
}

// Asks for visibility relative to the sidebar, so the entries of the form in use are found even
// while the window itself is not shown yet.
std::vector<SidebarEntry*> ShellSidebar::entries() const
{
    std::vector<SidebarEntry*> shown;
    for (SidebarEntry* entry : m_entries) {
        if (entry->isVisibleTo(this))
            shown.push_back(entry);
    }
    return shown;
}

// Takes an entry's exact path and searches only the form in use; a subpage such as
// "/my/hot_detail" gives null unless it is first mapped by sidebarEntryPathFor.
SidebarEntry* ShellSidebar::entry(const QString& path) const
{
    for (SidebarEntry* e : entries()) {
        if (e->path() == path)
            return e;
    }
    return nullptr;
}

void ShellSidebar::showRoute(const QString& routePath)
{
    // Kept so that the marks can be applied again when the body switches its content.
    m_routePath = routePath;
    const QString current = sidebarEntryPathFor(routePath);
    for (SidebarEntry* entry : m_entries)
        entry->setSelected(entry->path() == current);
}

void ShellSidebar::createView(const QString& viewType)
{
    // Opens the page before asking for the view; without a view list the command still navigates.
    navigateWithHistory(this, QStringLiteral("/creationII"));
    if (m_views)
        m_views->createView(viewType);
}

void ShellSidebar::resizeEvent(QResizeEvent*)
{
    m_handle->setGeometry(width() - SidebarResizeHandle::kWidth, 0, SidebarResizeHandle::kWidth, height());
    m_handle->raise();
}

void ShellSidebar::showEvent(QShowEvent*)
{
    // Guards against connecting again at each show, which would run showRoute several times per
    // route change.
    if (m_routerConnected)
        return;
    if (Router* router = Router::current()) {
        m_routerConnected = true;
        connect(router, &Router::routeChanged, this, &ShellSidebar::showRoute);
        // The signal reports only later changes, so the route already open is marked here.
        showRoute(router->currentPath());
    }
}

// The foreground depends on hover as well, so a repaint of the background alone would leave the
// icon and label in their old colours.
void SidebarEntry::hoverChanged()
{
    applyLook();
}

void SidebarEntry::onTap()
{
    Q_EMIT tapped(m_info.path);
}

} // namespace ltt

#include "moc_shell_sidebar.cpp"
