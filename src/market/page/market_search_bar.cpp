/*
 * Turns typing and category choices into events for the m_send callback. Text from the field goes
 * through applySearchRule(), which sends a search or a clear; a choice in the menu sends its
 * filter first and then applies the same rule. The menu is a separate CategoryMenu that openMenu()
 * puts into the window's overlay, so its lifetime needs care: it calls back through weak pointers,
 * and closeMenu() does not delete it on the spot. The panel and the category selector are plain
 * widgets, so eventFilter() paints the one and handles clicks on the other.
 */
#include "market/page/market_search_bar.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/page/agent_icon.h"
#include "market/page/market_list_row.h"
#include "market/page/market_page_metrics.h"
#include "market/page/market_painting.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using namespace ai_market_event;

constexpr const char* kFindIcon = "assets/icons/24x/ai_find_more.svg";
constexpr const char* kMenuClosedIcon = "assets/icons/16x/drop_menu_show.svg";
constexpr const char* kMenuOpenIcon = "assets/icons/16x/drop_menu_hide.svg";
constexpr const char* kClearIcon = "assets/icons/kit/clear.svg";

QEasingCurve searchBarFadeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

// The frosted panel of the bar and the menu: a translucent fill over what lies behind.
void paintFrostedPanel(QPainter& painter, const QRectF& box, double radius)
{
    const AppColors& colors = appColors();
    // Half a pixel inwards, so the outline of 1 px falls on whole pixels inside the box.
    paintMarketPanel(painter, box.adjusted(0.5, 0.5, -0.5, -0.5),
                     {radius, withAlpha(colors.card, 0.86), withAlpha(colors.border, 0.8)});
}

class CategoryMenuList : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The list floats over the tiles: a soft shadow and an opaque card, or the tiles would
        // read through it.
        QPainter painter(this);
        // The 4 shadow steps reach 4 px below the panel. The 6 px left free at the bottom hold
        // them; otherwise the widget's edge would cut them off.
        paintMarketPanel(painter, QRectF(rect()).adjusted(4, 2, -4, -6), {12, appColors().card, appColors().border, 4, 0.04});
    }
};

} // namespace

const QString MarketSearchBar::kAllCategories = QStringLiteral("全部");

CategoryMenu::CategoryMenu(const std::vector<AICategory>& categories, QRect listRect,
                           std::function<void(std::optional<AICategory>)> onChoose, std::function<void()> onDismiss,
                           QWidget* parent)
    : QWidget(parent), m_listRect(listRect), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("categoryMenu"));
    m_list = new CategoryMenuList(this);
    m_list->setObjectName(QStringLiteral("categoryMenuList"));
    auto* frame = new QVBoxLayout(m_list);
    frame->setContentsMargins(8, 8, 8, 12);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto add = [&](QWidget* icon, const QString& title, const QString& description, std::optional<AICategory> choice) {
        // Captures copies, because both values are gone long before a click. A later
        // setCategories() therefore does not change the rows of an open menu.
        auto* row = new MarketListRow(icon, title, description, [onChoose, choice] { onChoose(choice); }, content);
        rows->addWidget(row);
        m_rows.push_back(row);
    };
    // The first row carries no category; std::nullopt makes chooseCategory() send a reset instead
    // of a filter.
    add(nullptr, MarketSearchBar::kAllCategories, {}, std::nullopt);
    for (const AICategory& category : categories)
        add(buildAgentIcon(category.icon, category.remoteIcon.value_or(QString()), QSize(32, 32)), category.name,
            category.description, category);
    rows->addStretch(1);
    auto* scroll = new ScrollFrame(content, std::nullopt, m_list);
    fillScrollFrameBackground(scroll, [] { return appColors().card; });
    frame->addWidget(scroll);
    m_list->setGeometry(m_listRect);
}

void CategoryMenu::resizeEvent(QResizeEvent*)
{
    // The list keeps the place worked out when the menu was opened, whatever size the layer takes.
    m_list->setGeometry(m_listRect);
}

void CategoryMenu::mousePressEvent(QMouseEvent* event)
{
    // The list takes its own presses; whatever reaches the layer is outside it.
    event->accept();
    // Runs after this handler has returned, and not at all if the menu is gone by then. The lambda
    // holds its own copy of the callback.
    if (m_onDismiss)
        QTimer::singleShot(0, this, [dismiss = m_onDismiss] { dismiss(); });
}

MarketSearchBar::MarketSearchBar(std::vector<AICategory> categories, MarketEventSink send, QWidget* parent)
    : QWidget(parent), m_categories(std::move(categories)), m_send(std::move(send)), m_selectedName(kAllCategories),
      m_opacity(new QGraphicsOpacityEffect(this)), m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setObjectName(QStringLiteral("marketSearchBar"));
    setFixedHeight(MarketHomeMetrics::kSearchBarHeight);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // The stretches 1 : 2 : 1 give the panel the middle half of the width; openMenu() uses the
    // same quarter and half for the list.
    columns->addStretch(1);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("searchBarPanel"));
    columns->addWidget(m_bar, 2);
    columns->addStretch(1);
    m_bar->installEventFilter(this);

    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(20, 0, 16, 0);
    row->setSpacing(10);
    // The lambda reads m_field at the click, so it can be written before the field is made below.
    auto* find = new AppIconButton(28, QString::fromLatin1(kFindIcon), [this] { m_field->setFocus(); },
                                   AppIconButton::Options {.iconSize = 22}, m_bar);
    row->addWidget(find);
    auto* searchPart = new QHBoxLayout;
    searchPart->setSpacing(4);
    m_field = new QLineEdit(m_bar);
    m_field->setObjectName(QStringLiteral("marketSearchField"));
    m_field->setFrame(false);
    m_field->setFont(uiFont(16));
    m_field->setPlaceholderText(QStringLiteral("搜索你感兴趣的智能体"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    // A transparent base lets the panel that eventFilter() paints show behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, appColors().text);
    palette.setColor(QPalette::PlaceholderText, appColors().hint);
    m_field->setPalette(palette);
    searchPart->addWidget(m_field, 1);
    m_clear = new AppIconButton(24, QString::fromLatin1(kClearIcon), [this] {
        m_field->clear();
        m_send(ClearSearch {});
    }, AppIconButton::Options {.iconSize = 16}, m_bar);
    m_clear->setObjectName(QStringLiteral("marketSearchClear"));
    m_clear->hide();
    searchPart->addWidget(m_clear);
    row->addLayout(searchPart, 2);
    auto* divider = new QWidget(m_bar);
    divider->setFixedSize(1, 24);
    divider->setObjectName(QStringLiteral("searchBarDivider"));
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, appColors().divider);
    divider->setPalette(dividerPalette);
    row->addWidget(divider);

    m_selector = new QWidget(m_bar);
    m_selector->setObjectName(QStringLiteral("categorySelector"));
    m_selector->setCursor(Qt::PointingHandCursor);
    // A plain widget has no click signal, so the filter watches for its mouse release.
    m_selector->installEventFilter(this);
    auto* selectorRow = new QHBoxLayout(m_selector);
    selectorRow->setContentsMargins(8, 0, 0, 0);
    selectorRow->setSpacing(6);
    AppText::Options selectorStyle;
    selectorStyle.fontSize = 15;
    selectorStyle.overflow = TextOverflow::ellipsis;
    m_selectorText = new AppText(m_selectedName, selectorStyle, m_selector);
    selectorRow->addWidget(m_selectorText, 1);
    m_indicator = new SvgIcon(QString::fromLatin1(kMenuClosedIcon), 16, std::nullopt, IconBlendMode::srcIn, m_selector);
    selectorRow->addWidget(m_indicator);
    row->addWidget(m_selector, 1);

    // textChanged also fires when code changes the text, so emptying the field from the clear
    // button hides that button and applies the rule as well.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        applySearchRule();
    });

    // Stays at 0 for 800 ms and then takes 500 ms to rise, so the bar stands in full about 1.3 s
    // after it was made.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(MarketHomeMetrics::kSearchBarFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(searchBarFadeCurve());
    // Parented to the bar: a bar that has gone by then never starts it.
    QTimer::singleShot(MarketHomeMetrics::kSearchBarFadeDelayMs, this, [this] { m_fade->start(); });
    // The palettes hold copies of the colours, so a theme change has to write them again. The
    // divider is captured because no member is set to it.
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this, divider] {
        QPalette p = m_field->palette();
        p.setColor(QPalette::Text, appColors().text);
        p.setColor(QPalette::PlaceholderText, appColors().hint);
        m_field->setPalette(p);
        QPalette d = divider->palette();
        d.setColor(QPalette::Window, appColors().divider);
        divider->setPalette(d);
        update();
    });
}

MarketSearchBar::~MarketSearchBar()
{
    // The menu lives in the window's overlay, outside the bar: it goes with the bar.
    if (m_menu)
        delete m_menu.data();
}

void MarketSearchBar::setCategories(std::vector<AICategory> categories)
{
    m_categories = std::move(categories);
}

double MarketSearchBar::opacity() const
{
    return m_opacity->opacity();
}

void MarketSearchBar::applySearchRule()
{
    const QString text = m_field->text();
    if (!text.isEmpty())
        m_send(SearchCards {text});
    else
        m_send(ClearSearch {});
}

void MarketSearchBar::toggleMenu()
{
    if (m_menu)
        closeMenu();
    else
        openMenu();
}

void MarketSearchBar::openMenu()
{
    // Without an overlay no menu opens, and the indicator keeps its closed icon.
    Overlay* overlay = Overlay::of(this);
    if (!overlay)
        return;
    const int w = width();
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    // In the window's coordinates. With a width of 800 the list starts 200 px in and is 400 wide.
    // Going up by 166 finds the top of the grid and down by 230 the menu's place, so the list
    // starts 64 px below the top of the bar, 4 px under its lower edge.
    const QRect list(origin.x() + w / 4, origin.y() - MarketHomeMetrics::kSearchBarTop + MarketHomeMetrics::kMenuTop,
                     w / 2, MarketHomeMetrics::kMenuHeight);
    // The menu lives outside the bar, so its callbacks check that the bar still exists before they
    // use it.
    const QPointer<MarketSearchBar> self(this);
    auto* menu = new CategoryMenu(
        m_categories, list, [self](std::optional<AICategory> choice) {
            if (self)
                self->chooseCategory(choice);
        },
        [self] {
            if (self)
                self->closeMenu();
        });
    m_menu = menu;
    m_indicator->setIcon(QString::fromLatin1(kMenuOpenIcon));
    overlay->insert(menu, true);
}

void MarketSearchBar::closeMenu()
{
    // The call can come from a row of this very menu, through chooseCategory(); deleting at once
    // would destroy the row and its callback while they still run.
    if (m_menu)
        m_menu->deleteLater();
    // Cleared right away, so toggleMenu() can open a new menu before the old one is really
    // deleted.
    m_menu = nullptr;
    m_indicator->setIcon(QString::fromLatin1(kMenuClosedIcon));
}

void MarketSearchBar::chooseCategory(const std::optional<AICategory>& category)
{
    if (category) {
        m_send(FilterByCategory {*category});
        m_selectedName = category->name;
    } else {
        m_send(ResetCategories {});
        m_selectedName = kAllCategories;
    }
    m_selectorText->setText(m_selectedName);
    // Comes after the filter or reset, so the text still in the field is searched for again once
    // the category has changed. An empty field sends ClearSearch.
    applySearchRule();
    closeMenu();
}

bool MarketSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the left button toggles the menu, but the release of another button is consumed here
    // too.
    if (watched == m_selector && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            toggleMenu();
        return true;
    }
    if (watched == m_bar && event->type() == QEvent::Paint) {
        QPainter painter(m_bar);
        // Half the height as the radius makes a pill: 30 at a height of 60. Returning false
        // afterwards lets the panel go on with its own paint event.
        paintFrostedPanel(painter, QRectF(m_bar->rect()), m_bar->height() / 2.0);
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::market

#include "moc_market_search_bar.cpp"
