/*
 * Lays out the title bar and keeps its buttons in step with the navigation history, the current
 * route and the appearance settings. A tap only asks one of these holders for a change; their
 * notifications all lead to refresh, which reads the whole state again and sets every button from
 * it. The holders may not be reachable during construction, so connectHolders is tried again at
 * each show until the settings, history and router are all found. The panel toggles float outside
 * the row layout, and placeCentre positions them by hand, so whatever changes the room around them
 * has to end there.
 */
#include "shell/shell_title_bar.h"

#include "core/translator.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/appearance_settings.h"
#include "shell/header_bar.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "shell/router.h"
#include "shell/view_list_port.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ltt {

namespace {

// These paths are compared whole, so a subpage such as "/creationII/x" shows neither the view
// switcher nor the panel toggles.
const QString kPublishingPath = QStringLiteral("/creationII");
const QString kInstantCreationPath = QStringLiteral("/ai_agent");

// Unscoped, so a value converts to the plain int that togglePanel takes.
enum Panel { leftPanel, bottomPanel, rightPanel };

// A 1 px line at x = 4 in a 9 px wide widget, which leaves 4 px of room on either side.
class VerticalRule : public QWidget {
public:
    explicit VerticalRule(int height, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(9, height);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(4, 0, 1, height()), appColors().divider); }
};

// The rounded box behind the grid and list buttons.
class SwitcherBox : public QWidget {
public:
    explicit SwitcherBox(QWidget* parent) : QWidget(parent) { onThemeChanged(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(appColors().text, isDarkTheme() ? 0.08 : 0.05));
        painter.drawRoundedRect(QRectF(rect()), TitleBarMetrics::kSwitcherRadius, TitleBarMetrics::kSwitcherRadius);
    }
};

} // namespace

// --- button ----------------------------------------------------------------------------------

TitleBarButton::TitleBarButton(QString icon, QSize size, QSize iconSize, QString tooltip, QWidget* parent)
    : KitButtonBase(parent), m_icon(std::move(icon)), m_size(size), m_iconSize(iconSize)
{
    setFixedSize(size);
    setToolTip(tooltip);
    // Reachable with the Tab key, while a click does not take the keyboard focus from the widget
    // being edited.
    setFocusPolicy(Qt::TabFocus);
    onThemeChanged(this, [this] { update(); });
}

// Changes only the look: icon colour, hover background and cursor. An inactive button still takes
// taps, which the panel toggles need, as theirs show a collapsed panel that a tap expands; other
// handlers must check for themselves whether they can act.
void TitleBarButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void TitleBarButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// Selection plays no part here; it shows only as the box behind the icon.
QColor TitleBarButton::iconColor() const
{
    if (!m_active)
        return appColors().hint;
    return applicationTheme().primaryColor;
}

void TitleBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Selected comes first, so a selected button looks the same with or without the pointer on it.
    // Hover is shown only while the button is active.
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors().card);
        painter.drawRoundedRect(box, 5, 5);
    } else if (isHovered() && m_active) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors().hover);
        painter.drawRoundedRect(box, 5, 5);
    }
    // Rendered for the screen's pixel ratio and then drawn into a rectangle of logical size, so
    // the icon stays sharp on scaled displays.
    const QPixmap icon = renderSvgIcon(m_icon, m_iconSize, iconColor(), IconBlendMode::srcIn, devicePixelRatioF());
    const QPoint at((width() - m_iconSize.width()) / 2, (height() - m_iconSize.height()) / 2);
    painter.drawPixmap(QRect(at, m_iconSize), icon);
    // Painted last, so that neither the box nor the icon covers the ring.
    paintFocusRing(painter, QRectF(rect()), 6);
}

// --- title bar -------------------------------------------------------------------------------

ShellTitleBar::ShellTitleBar(const UserProfile& user, Holders holders, int gap, QWidget* parent)
    : QWidget(parent), m_holders(std::move(holders))
{
    setObjectName(QStringLiteral("ShellTitleBar"));
    setFixedHeight(TitleBarMetrics::kHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);
    // An empty widget at the row's start; its width, changed later by setGap, pushes back all that
    // follows.
    m_gap = new QWidget(this);
    m_gap->setFixedWidth(gap);
    m_row->addWidget(m_gap);

    const QSize button(TitleBarMetrics::kButton, TitleBarMetrics::kButton);
    m_back = new TitleBarButton(QStringLiteral("assets/icons/24x/arrow-left.svg"), button, QSize(18, 18),
                                translate(QStringLiteral("menuAppHeader.back")), this);
    m_back->setObjectName(QStringLiteral("titleBack"));
    m_back->setOnTap([this] { goBack(); });
    m_forward = new TitleBarButton(QStringLiteral("assets/icons/24x/arrow-right.svg"), button, QSize(18, 18),
                                   translate(QStringLiteral("menuAppHeader.forward")), this);
    m_forward->setObjectName(QStringLiteral("titleForward"));
    m_forward->setOnTap([this] { goForward(); });
    m_row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_row->addWidget(m_forward, 0, Qt::AlignVCenter);
    m_row->addSpacing(10);

    // Holds the grid and list buttons, the delete button and the rule, so refresh can show or hide
    // them as one.
    m_switcher = new QWidget(this);
    m_switcher->setObjectName(QStringLiteral("titleViewSwitcher"));
    auto* switcherRow = new QHBoxLayout(m_switcher);
    switcherRow->setContentsMargins(0, 0, 0, 0);
    switcherRow->setSpacing(4);
    auto* box = new SwitcherBox(m_switcher);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(2, 2, 2, 2);
    boxRow->setSpacing(2);
    // The box adds 2 px above and below, so taking 4 px off the buttons' height makes the whole
    // box kSwitcherButton high.
    const QSize small(TitleBarMetrics::kSwitcherButton, TitleBarMetrics::kSwitcherButton - 4);
    m_grid = new TitleBarButton(QStringLiteral("assets/icons/24x/sidebar-grid.svg"), small, QSize(15, 15),
                                translate(QStringLiteral("menuAppHeader.gridView")), box);
    m_grid->setOnTap([this] { chooseGrid(true); });
    m_list = new TitleBarButton(QStringLiteral("assets/icons/24x/sidebar-unordered-list.svg"), small, QSize(15, 15),
                                translate(QStringLiteral("menuAppHeader.listView")), box);
    m_list->setOnTap([this] { chooseGrid(false); });
    boxRow->addWidget(m_grid);
    boxRow->addWidget(m_list);
    switcherRow->addWidget(box, 0, Qt::AlignVCenter);
    switcherRow->addSpacing(4);
    m_delete = new TitleBarButton(QStringLiteral("assets/icons/16x/delete.svg"), button, QSize(16, 16),
                                  translate(QStringLiteral("menuAppHeader.deleteView")), m_switcher);
    m_delete->setOnTap([this] { deleteSelectedView(); });
    switcherRow->addWidget(m_delete, 0, Qt::AlignVCenter);
    switcherRow->addWidget(new VerticalRule(16, m_switcher), 0, Qt::AlignVCenter);
    m_row->addWidget(m_switcher, 0, Qt::AlignVCenter);
    m_row->addStretch(1);

    m_header = new HeaderBar(user, m_holders.userBloc, this);
    m_row->addWidget(m_header, 0);

    // Not added to m_row: the toggles should sit in the middle of the bar, not in the space the
    // row would give them.
    m_panels = new QWidget(this);
    m_panels->setObjectName(QStringLiteral("titlePanelToggles"));
    auto* panelRow = new QHBoxLayout(m_panels);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(0);
    const QSize panelIcon(TitleBarMetrics::kPanelIconWidth, TitleBarMetrics::kPanelIconHeight);
    m_left = new TitleBarButton(QStringLiteral("assets/icons/24x/window-left.svg"), button, panelIcon,
                                translate(QStringLiteral("menuAppHeader.leftPanel")), m_panels);
    m_bottom = new TitleBarButton(QStringLiteral("assets/icons/24x/window-bottom.svg"), button, panelIcon,
                                  translate(QStringLiteral("menuAppHeader.bottomPanel")), m_panels);
    m_right = new TitleBarButton(QStringLiteral("assets/icons/24x/window-right.svg"), button, panelIcon,
                                 translate(QStringLiteral("menuAppHeader.rightPanel")), m_panels);
    m_left->setOnTap([this] { togglePanel(leftPanel); });
    m_bottom->setOnTap([this] { togglePanel(bottomPanel); });
    m_right->setOnTap([this] { togglePanel(rightPanel); });
    panelRow->addWidget(m_left);
    panelRow->addWidget(new VerticalRule(14, m_panels), 0, Qt::AlignVCenter);
    panelRow->addWidget(m_bottom);
    panelRow->addWidget(new VerticalRule(14, m_panels), 0, Qt::AlignVCenter);
    panelRow->addWidget(m_right);
    m_panels->adjustSize();

    // These come last because refresh touches all the buttons and ends in placeCentre, which
    // measures the header and the toggles. Both calls cope with holders that are not found yet.
    connectHolders();
    refresh();
}

void ShellTitleBar::setGap(int gap)
{
    m_gap->setFixedWidth(gap);
}

// A history passed in wins, then one found from this widget, then the current one. Null when there
// is none, so callers check.
NavigationHistory* ShellTitleBar::history() const
{
    if (m_holders.history)
        return m_holders.history;
    if (auto found = findHolder<NavigationHistory>(this))
        return found.get();
    return NavigationHistory::current();
}

Router* ShellTitleBar::router() const
{
    if (m_holders.router)
        return m_holders.router;
    if (auto found = findHolder<Router>(this))
        return found.get();
    // The history's own router is preferred to the current one, so that the path shown and the
    // back and forward buttons belong to the same navigation.
    if (NavigationHistory* h = history(); h && h->router())
        return h->router();
    return Router::current();
}

void ShellTitleBar::connectHolders()
{
    if (m_connected)
        return;
    if (!m_holders.appearance)
        m_holders.appearance = findHolder<AppearanceSettingsCubit>(this);
    NavigationHistory* h = history();
    Router* r = router();
    // All three or nothing: connecting some of them now would connect those twice at the next
    // attempt. A settings holder already found is kept, so refresh can use its state meanwhile.
    if (!m_holders.appearance || !h || !r)
        return;
    m_connected = true;
    // The state passed in is ignored, since refresh reads it again together with the route and
    // history.
    m_holders.appearance->subscribe(this, [this](const AppearanceSettingsState&) { refresh(); });
    connect(h, &NavigationHistory::changed, this, &ShellTitleBar::refresh);
    connect(r, &Router::routeChanged, this, &ShellTitleBar::refresh);
}

QString ShellTitleBar::routePath() const
{
    Router* r = router();
    // Without a router the path is empty and matches neither page, so refresh hides the switcher
    // and the toggles.
    return r ? r->currentPath() : QString();
}

void ShellTitleBar::refresh()
{
    NavigationHistory* h = history();
    m_back->setActive(h && h->canGoBack());
    m_forward->setActive(h && h->canGoForward());

    const QString path = routePath();
    const bool publishing = path == kPublishingPath;
    m_switcher->setVisible(publishing);
    // Default settings stand in until the holder is found.
    const AppearanceSettingsState state = m_holders.appearance ? m_holders.appearance->state() : AppearanceSettingsState {};
    m_grid->setSelected(state.isGridView);
    m_list->setSelected(!state.isGridView);

    const bool rag = path == kInstantCreationPath;
    m_panels->setVisible(publishing || rag);
    // Each page has its own three flags. On any other page the second set is applied too, but the
    // group is hidden then.
    m_left->setActive(publishing ? state.isLeftPanelExpanded : state.isRagLeftPanelExpanded);
    m_bottom->setActive(publishing ? state.isBottomPanelExpanded : state.isRagBottomPanelExpanded);
    m_right->setActive(publishing ? state.isRightPanelExpanded : state.isRagRightPanelExpanded);
    // Showing or hiding the switcher moves the left limit for the toggles.
    placeCentre();
}

void ShellTitleBar::goBack()
{
    NavigationHistory* h = history();
    // Checked here because a tap arrives even when the button looks inactive. The buttons are not
    // updated here; the history's changed signal leads to refresh.
    if (h && h->canGoBack())
        h->back();
}

void ShellTitleBar::goForward()
{
    if (NavigationHistory* h = history())
        h->forward();
}

void ShellTitleBar::chooseGrid(bool grid)
{
    // A tap on the mode already chosen changes nothing.
    if (!m_holders.appearance || m_holders.appearance->state().isGridView == grid)
        return;
    m_holders.appearance->setGridView(grid);
}

void ShellTitleBar::deleteSelectedView()
{
    if (!m_holders.views)
        return;
    // The first selected view in list order, and no confirmation: the view list keeps the
    // document's local row while it has unsent edits.
    for (const ViewListItem& view : m_holders.views->views()) {
        if (view.isSelected) {
            m_holders.views->deleteView(view.id);
            // Stops at the first match, which also keeps the loop from walking on through a list
            // that the deletion may have changed.
            return;
        }
    }
}

// The route decides which set of flags is flipped: on "/ai_agent" a tap on the left toggle changes
// isRagLeftPanelExpanded and leaves isLeftPanelExpanded alone. On other pages nothing happens.
void ShellTitleBar::togglePanel(int which)
{
    if (!m_holders.appearance)
        return;
    AppearanceSettingsCubit& appearance = *m_holders.appearance;
    const AppearanceSettingsState& s = appearance.state();
    const QString path = routePath();
    if (path == kPublishingPath) {
        switch (which) {
        case leftPanel: appearance.setLeftPanelExpanded(!s.isLeftPanelExpanded); break;
        case bottomPanel: appearance.setBottomPanelExpanded(!s.isBottomPanelExpanded); break;
        case rightPanel: appearance.setRightPanelExpanded(!s.isRightPanelExpanded); break;
        }
    } else if (path == kInstantCreationPath) {
        switch (which) {
        case leftPanel: appearance.setRagLeftPanelExpanded(!s.isRagLeftPanelExpanded); break;
        case bottomPanel: appearance.setRagBottomPanelExpanded(!s.isRagBottomPanelExpanded); break;
        case rightPanel: appearance.setRagRightPanelExpanded(!s.isRagRightPanelExpanded); break;
        }
    }
}

void ShellTitleBar::placeCentre()
{
    const QSize size = m_panels->sizeHint();
    // Centred on the bar, unless that would crowd the groups beside it: then centred in the room
    // between them.
    const int leftEnd = (m_switcher->isVisible() ? m_switcher->geometry().right() : m_forward->geometry().right()) + 12;
    const int rightStart = m_header->geometry().left() + m_header->contentStart() - 12;
    int x = (width() - size.width()) / 2;
    // With a bar of 1200 and toggles of 120, x starts at 540. If leftEnd is 560 and rightStart
    // 900, that is too far left, and x becomes 560 + (900 - 560 - 120) / 2 = 670. When the room is
    // narrower than the toggles, qMax yields 0 and they start at leftEnd, running past rightStart.
    if (x < leftEnd || x + size.width() > rightStart)
        x = leftEnd + qMax(0, (rightStart - leftEnd - size.width()) / 2);
    m_panels->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    // In a narrow bar the toggles can overlap the header, and raising them keeps them on top.
    m_panels->raise();
}

void ShellTitleBar::resizeEvent(QResizeEvent*)
{
    // The row layout does not move the toggles, so each new width needs them placed again.
    placeCentre();
}

void ShellTitleBar::showEvent(QShowEvent*)
{
    // By now the bar may have been put into a window where the holders can be found. The refresh
    // is needed even when they were found earlier: isVisible is false for the switcher until the
    // bar is shown, so an earlier placement measured from the forward button instead.
    connectHolders();
    refresh();
}

} // namespace ltt

#include "moc_shell_title_bar.cpp"
