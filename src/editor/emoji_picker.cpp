/*
 * Draws the emoji panel and turns a mouse release on a cell into a recorded choice. The popup
 * creates a picker, which loads the tables and the recent list in a later event-loop pass and then
 * builds a view from copies of them. A pick travels outwards: the grid reports the emoji, the view
 * adds the category, the picker counts and stores it, and the caller's callback comes last. A
 * changed configuration, or a pick from a page other than the recent one, replaces the whole view
 * instead of updating it, so a kept view pointer goes stale.
 */
#include "editor/emoji_picker.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::editor {

QString EmojiPickerConfig::toString() const
{
    // An invalid QColor, which is what a default-constructed one is, prints as "null"; a valid one
    // prints with its alpha first, as in #ff102030.
    const auto color = [](const QColor& c) { return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("null"); };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList fields = {
        QStringLiteral("emojiNumberPerRow: %1").arg(emojiNumberPerRow),
        QStringLiteral("emojiSizeMax: %1").arg(emojiSizeMax),
        QStringLiteral("verticalSpacing: %1").arg(verticalSpacing),
        QStringLiteral("horizontalSpacing: %1").arg(horizontalSpacing),
        QStringLiteral("initCategory: ") + emojiCategoryText(initCategory),
        QStringLiteral("bgColor: ") + color(bgColor),
        QStringLiteral("categoryIconColor: ") + color(categoryIconColor),
        QStringLiteral("selectedCategoryIconColor: ") + color(selectedCategoryIconColor),
        QStringLiteral("selectedCategoryIconBackgroundColor: ") + color(selectedCategoryIconBackgroundColor),
        QStringLiteral("progressIndicatorColor: ") + color(progressIndicatorColor),
        QStringLiteral("backspaceColor: ") + color(backspaceColor),
        QStringLiteral("showRecentsTab: ") + flag(showRecentsTab),
        QStringLiteral("recentsLimit: %1").arg(recentsLimit),
        QStringLiteral("searchHintText: ") + searchHintText,
        QStringLiteral("serachHintTextStyle: ") + color(serachHintTextColor),
        QStringLiteral("serachBarEnableBorder: ") + color(serachBarEnableBorderColor),
        QStringLiteral("serachBarFocusedBorder: ") + color(serachBarFocusedBorderColor),
        QStringLiteral("noRecentsText: ") + noRecentsText,
        QStringLiteral("noEmojiFoundText: ") + noEmojiFoundText,
        QStringLiteral("scrollBarHandleColor: ") + color(scrollBarHandleColor),
        QStringLiteral("tabIndicatorAnimDuration: %1").arg(tabIndicatorAnimDuration),
        QStringLiteral("buttonMode: ButtonMode.") + (buttonMode == ButtonMode::MATERIAL ? "MATERIAL" : "CUPERTINO"),
    };
    return QStringLiteral("EmojiPickerConfig(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Fields not assigned here keep their defaults from the struct, such as seven emoji a row and
// RECENT as the first tab. EmojiPicker::setConfig compares the result field by field, so a theme
// or language change reaches the picker only through a value that is copied in here.
EmojiPickerConfig buildEmojiPickerConfig()
{
    const ApplicationTheme& theme = applicationTheme();
    EmojiPickerConfig config;
    config.bgColor = theme.cardColor;
    config.categoryIconColor = theme.iconColor;
    config.selectedCategoryIconColor = theme.colorScheme.onPrimary;
    config.selectedCategoryIconBackgroundColor = theme.primaryColor;
    config.progressIndicatorColor = theme.primaryColor;
    config.backspaceColor = theme.primaryColor;
    config.searchHintText = translate(QStringLiteral("emoji.search"));
    config.serachHintTextColor = theme.hintColor;
    config.serachBarEnableBorderColor = theme.dividerColor;
    config.serachBarFocusedBorderColor = theme.primaryColor;
    config.noRecentsText = translate(QStringLiteral("emoji.noRecent"));
    config.noEmojiFoundText = translate(QStringLiteral("emoji.noEmojiFound"));
    config.scrollBarHandleColor = theme.dividerColor;
    return config;
}

// With the defaults a width of 200 gives 200 / 7, about 28.6, while 300 gives 42.9 and is cut to
// 32. emojiNumberPerRow must not be 0.
double emojiSizeFor(double width, const EmojiPickerConfig& config)
{
    return std::min(width / config.emojiNumberPerRow, config.emojiSizeMax);
}

// The emoji of one page in square cells, seven a row; a press picks one. Only the rows that
// are exposed are painted.
class EmojiGrid : public QWidget {
public:
    EmojiGrid(int columns, std::function<void(const Emoji&)> onPick, QWidget* parent = nullptr)
        : QWidget(parent), m_columns(columns), m_onPick(std::move(onPick))
    {
        // Without tracking, Qt sends move events only while a button is held, and the hover box
        // would not follow the pointer.
        setMouseTracking(true);
    }
    void setEmojis(std::vector<Emoji> emojis, double cell)
    {
        m_emojis = std::move(emojis);
        // paintEvent and indexAt divide by the cell size, so it is kept at 1 or more even when the
        // view is too narrow and passes a negative value.
        m_cell = std::max(1.0, cell);
        // Rounds up to whole rows: 15 emoji in 7 columns give (15 + 6) / 7 = 3 rows. The minimum
        // height set from it is what makes the grid taller than the scroll frame, and so
        // scrollable.
        const int rows = (int(m_emojis.size()) + m_columns - 1) / m_columns;
        setMinimumHeight(int(std::ceil(rows * m_cell)));
        update();
    }
    [[nodiscard]] const std::vector<Emoji>& emojis() const { return m_emojis; }
    [[nodiscard]] QRectF cellRect(int index) const
    {
        // Integer division and remainder place the index: with 7 columns, index 16 is column 2 of
        // row 2.
        return {(index % m_columns) * m_cell, (index / m_columns) * m_cell, m_cell, m_cell};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        QFont font = painter.font();
        // Colour glyphs first: the text fonts' monochrome emoji would win the fallback otherwise.
        font.setFamilies({QStringLiteral("Noto Color Emoji")});
        font.setPixelSize(std::max(1, int(m_cell * 0.7)));
        painter.setFont(font);
        // Turns the exposed strip into a range of rows. With 40 pixel cells, a strip from y 80 to
        // 159 covers rows 2 and 3, so the loop runs from index 14 up to 27, or stops earlier at
        // the end of the list.
        const int firstRow = int(event->rect().top() / m_cell);
        const int lastRow = int(event->rect().bottom() / m_cell);
        for (int i = firstRow * m_columns; i < int(m_emojis.size()) && i < (lastRow + 1) * m_columns; ++i) {
            const QRectF cell = cellRect(i);
            if (i == m_hovered)
                painter.fillRect(cell, applicationTheme().colorScheme.secondary);
            painter.drawText(cell, Qt::AlignCenter, m_emojis[std::size_t(i)].emoji);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Repaints only when the pointer enters another cell; -1 stands for no cell, which matches
        // no index in paintEvent.
        const int hovered = indexAt(event->position());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = -1;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int index = indexAt(event->position());
        if (event->button() == Qt::LeftButton && index >= 0 && m_onPick)
            m_onPick(m_emojis[std::size_t(index)]);
    }

private:
    // Gives the index under a point, or -1. The column test matters where the widget is wider than
    // its cells: a point right of the seventh column in row 0 would compute index 7, the first
    // emoji of the next row. The sign tests are needed because int() rounds towards zero, so x =
    // -0.5 would pass as column 0.
    [[nodiscard]] int indexAt(const QPointF& point) const
    {
        const int column = int(point.x() / m_cell);
        const int row = int(point.y() / m_cell);
        const int index = row * m_columns + column;
        return column < m_columns && point.x() >= 0 && point.y() >= 0 && index < int(m_emojis.size()) ? index : -1;
    }

    int m_columns;
    std::function<void(const Emoji&)> m_onPick;
    std::vector<Emoji> m_emojis;
    double m_cell = 32;
    int m_hovered = -1;
};

// One icon per category across the width; the selected one sits on a rounded box.
class EmojiTabBar : public QWidget {
public:
    // The bar keeps a reference to the configuration, not a copy, so the object passed in must
    // outlive it; the view passes its own member.
    EmojiTabBar(const EmojiPickerConfig& config, std::function<void(int)> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_config(config), m_onTap(std::move(onTap))
    {
    }
    // The height follows the emoji size, and paintEvent derives the icon size from that height.
    void setTabs(std::vector<EmojiCategory> tabs, int selected, double emojiSize)
    {
        m_tabs = std::move(tabs);
        m_selected = selected;
        setFixedHeight(int(emojiSize));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_tabs.empty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tabs share the width equally, so the single SEARCH tab fills the whole bar.
        // mouseReleaseEvent divides the same way, and the two must stay in step for a click to hit
        // the tab that is drawn there.
        const double width = double(this->width()) / double(m_tabs.size());
        // The icon takes the height divided by 1.3, so a bar 32 high gets icons of about 24.6,
        // leaving a rim of the rounded box visible around the selected one.
        const double icon = height() / 1.3;
        for (std::size_t i = 0; i < m_tabs.size(); ++i) {
            const QRectF tab(i * width, 0, width, height());
            const bool selected = int(i) == m_selected;
            if (selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(m_config.selectedCategoryIconBackgroundColor);
                painter.drawRoundedRect(tab.adjusted(1, 1, -1, -1), 4, 4);
            }
            const QPixmap pixmap = renderSvgIcon(emojiCategoryIconPath(m_tabs[i]), QSize(int(icon), int(icon)),
                                                 selected ? m_config.selectedCategoryIconColor : m_config.categoryIconColor,
                                                 IconBlendMode::srcIn, devicePixelRatioF());
            if (!pixmap.isNull())
                painter.drawPixmap(QRectF(tab.center().x() - icon / 2, tab.center().y() - icon / 2, icon, icon), pixmap,
                                   pixmap.rect());
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_tabs.empty() || event->button() != Qt::LeftButton)
            return;
        // In a bar 360 wide with nine tabs each tab is 40 wide, so x = 95 gives index 2. The upper
        // bound is checked because a release can arrive from beyond the right edge while the
        // button was pressed inside.
        const int index = int(event->position().x() / (double(width()) / double(m_tabs.size())));
        if (index >= 0 && index < int(m_tabs.size()) && m_onTap)
            m_onTap(index);
    }

private:
    const EmojiPickerConfig& m_config;
    std::function<void(int)> m_onTap;
    std::vector<EmojiCategory> m_tabs;
    int m_selected = 0;
};

EmojiCategoryView::EmojiCategoryView(EmojiPickerConfig config, std::vector<CategoryEmoji> categories, Select onSelect,
                                     QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_categories(std::move(categories)), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("emojiCategoryView"));
    // Opens on the first category that equals initCategory; if none does, m_tab stays 0 and the
    // first category shows.
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i].category == m_config.initCategory) {
            m_tab = int(i);
            break;
        }
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("emojiSearch"));
    m_search->setPlaceholderText(m_config.searchHintText);
    m_search->setFixedHeight(32);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 0 8px; }"
                                           "QLineEdit:focus { border-color: %2; }")
                                .arg(m_config.serachBarEnableBorderColor.name(), m_config.serachBarFocusedBorderColor.name()));
    column->addWidget(m_search);
    m_tabs = new EmojiTabBar(m_config, [this](int index) { selectTab(index); }, this);
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    m_grid = new EmojiGrid(m_config.emojiNumberPerRow, [this](const Emoji& emoji) {
        if (!m_onSelect)
            return;
        // The category is worked out at the moment of the pick. A pick among search results is
        // reported as SEARCH, not as the table the emoji comes from.
        const EmojiCategory category = isSearching() ? EmojiCategory::SEARCH : m_categories[std::size_t(m_tab)].category;
        m_onSelect(category, emoji);
    });
    m_grid->setObjectName(QStringLiteral("emojiGrid"));
    auto* frame = new ScrollFrame(m_grid, m_config.scrollBarHandleColor);
    fillScrollFrameBackground(frame, [bg = m_config.bgColor] { return bg; });
    // The order of the two addWidget calls is fixed: page 0 is the grid and page 1 the message,
    // and rebuildPage, shownEmojis and shownMessage rely on these numbers.
    m_pages->addWidget(frame);
    auto* message = new QLabel(m_pages);
    message->setAlignment(Qt::AlignCenter);
    message->setObjectName(QStringLiteral("emojiMessage"));
    m_message = message;
    m_pages->addWidget(message);
    column->addWidget(m_pages, 1);
    connect(m_search, &QLineEdit::textChanged, this, &EmojiCategoryView::searchChanged);
    // Focus is asked for in the next event-loop pass, when the view has been placed in its parent.
    // The field is also the timer's context object, so the call is dropped if the view is deleted
    // first.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
    // Comes last because it uses the tab bar, the grid, the message and the pages.
    rebuildPage();
}

// Text in the field counts even when nothing matches, so a query without hits shows the "not
// found" message instead of falling back to the tabs.
bool EmojiCategoryView::isSearching() const
{
    return !m_results.empty() || !m_search->text().isEmpty();
}

double EmojiCategoryView::emojiSize() const
{
    // The 8 is the layout's left and right margin of 4 each; the lower limit of 1 keeps the size
    // positive in a very narrow view.
    return emojiSizeFor(std::max(1, width() - 8), m_config);
}

// Ignored while searching: the bar then shows one SEARCH tab, whose index 0 would otherwise be
// taken for the first category.
void EmojiCategoryView::selectTab(int index)
{
    if (index < 0 || index >= int(m_categories.size()) || isSearching())
        return;
    m_tab = index;
    rebuildPage();
}

// An emptied field yields no results, so isSearching turns false and the page goes back to m_tab,
// which a search leaves untouched.
void EmojiCategoryView::searchChanged(const QString& text)
{
    m_results = searchEmojis(m_categories, text);
    rebuildPage();
}

std::vector<Emoji> EmojiCategoryView::shownEmojis() const
{
    return m_pages->currentIndex() == 0 ? m_grid->emojis() : std::vector<Emoji> {};
}

QString EmojiCategoryView::shownMessage() const
{
    return m_pages->currentIndex() == 1 ? static_cast<QLabel*>(m_message)->text() : QString();
}

// Brings tabs, grid and message in line with the current state; the constructor, a tab change, a
// new query and a resize all end here. Outside a search it reads m_categories at m_tab without a
// check, so the view needs at least one category.
void EmojiCategoryView::rebuildPage()
{
    const double size = emojiSize();
    std::vector<EmojiCategory> tabs;
    if (isSearching()) {
        tabs = {EmojiCategory::SEARCH};
    } else {
        for (const CategoryEmoji& category : m_categories)
            tabs.push_back(category.category);
    }
    m_tabs->setTabs(tabs, isSearching() ? 0 : m_tab, size);
    const std::vector<Emoji>& emojis = isSearching() ? m_results : m_categories[std::size_t(m_tab)].emojis;
    if (emojis.empty()) {
        // Outside a search the same text serves whichever category is empty, not just the recent
        // one.
        static_cast<QLabel*>(m_message)->setText(isSearching() ? m_config.noEmojiFoundText : m_config.noRecentsText);
        m_pages->setCurrentIndex(1);
    } else {
        // The cells divide the width left beside the margins and a strip kept for the scroll bar,
        // and are not held to emojiSizeMax. In a wide view they are therefore larger than the size
        // that sets the tab bar's height.
        m_grid->setEmojis(emojis, width() > 8 ? (width() - 8 - ScrollFrame::kThickness * 4) / double(m_config.emojiNumberPerRow) : size);
        m_pages->setCurrentIndex(0);
    }
}

// Cell size and tab height depend on the width alone, so changing the bar's height here does not
// lead to another round of resizing.
void EmojiCategoryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuildPage();
}

void EmojiCategoryView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_config.bgColor);
}

EmojiPicker::EmojiPicker(EmojiPickerConfig config, std::shared_ptr<KeyValueStorage> storage,
                         EmojiCategoryView::Select onSelect, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_storage(std::move(storage)), m_onSelect(std::move(onSelect))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header gives m_loading no initial value, and scheduleLoad tests it.
    m_loading = nullptr;
    scheduleLoad();
}

// Deleting the view also clears m_view, which is a QPointer. The next showView then finds no
// earlier tab to restore and opens on initCategory. With m_loaded false, a showView still queued
// by select does nothing.
void EmojiPicker::setConfig(EmojiPickerConfig config)
{
    if (config == m_config)
        return;
    m_config = std::move(config);
    m_loaded = false;
    delete m_view;
    scheduleLoad();
}

void EmojiPicker::scheduleLoad()
{
    if (!m_loading) {
        auto* loading = new QLabel(QStringLiteral("…"), this);
        loading->setAlignment(Qt::AlignCenter);
        m_loading = loading;
        layout()->addWidget(loading);
        loading->show();
    }
    // Several changes before the load runs (every frame of a theme transition) share one load.
    if (m_loadPending)
        return;
    m_loadPending = true;
    // Loading reads the settings file: after this frame, so the panel shows at once.
    QTimer::singleShot(0, this, &EmojiPicker::load);
}

void EmojiPicker::load()
{
    // Cleared first, so that a configuration change from here on can queue a load of its own.
    m_loadPending = false;
    if (!m_storage) {
        logError(QStringLiteral("emoji picker: no key-value store"));
        // From here on m_storage is never null, which select depends on: it can be reached only
        // through a view, and a view exists only after a load.
        m_storage = std::make_shared<KeyValueStorage>();
    }
    LoadedEmoji loaded = loadEmojiCategories(*m_storage);
    m_recent = std::move(loaded.recent);
    m_categories = std::move(loaded.categories);
    m_loaded = true;
    showView();
}

// Builds a new view from m_recent and m_categories. It runs after a load and, queued, after a
// pick; the check of m_loaded covers a pick followed by a configuration change before the queue is
// served.
void EmojiPicker::showView()
{
    if (!m_loaded)
        return;
    if (!m_categories.empty()) {
        // loadEmojiCategories puts RECENT first, so the front entry is the one refilled from the
        // counted list.
        m_categories.front().emojis.clear();
        for (const RecentEmoji& entry : m_recent)
            m_categories.front().emojis.push_back(entry.emoji);
    }
    // Tab and focus must be read before the old view is deleted. The search text is not carried
    // over, so a pick among results leads back to the tab that was open before the search.
    const int tab = m_view ? m_view->currentTab() : -1;
    const bool hadFocus = m_view && m_view->searchField()->hasFocus();
    delete m_view;
    if (m_loading) {
        delete m_loading;
        m_loading = nullptr;
    }
    m_view = new EmojiCategoryView(m_config, m_categories,
                                   [this](EmojiCategory category, const Emoji& emoji) { select(category, emoji); }, this);
    if (tab >= 0)
        m_view->selectTab(tab);
    layout()->addWidget(m_view);
    m_view->show();
    if (hadFocus)
        m_view->searchField()->setFocus();
}

void EmojiPicker::select(EmojiCategory category, const Emoji& emoji)
{
    // Counted and stored before the caller hears of the pick, so the use is kept even if the
    // callback closes the panel.
    addRecentEmoji(m_recent, emoji, *m_storage);
    // The recent page keeps its order under the pointer; other pages show the new order next time.
    if (category != EmojiCategory::RECENT)
        QTimer::singleShot(0, this, [this] { showView(); });
    if (m_onSelect)
        m_onSelect(category, emoji);
}

EmojiPickerPopup::EmojiPickerPopup(std::function<void(const Emoji&)> onSelected, std::function<void()> onExit,
                                   std::shared_ptr<KeyValueStorage> storage, QWidget* parent)
    : QWidget(parent), m_onExit(std::move(onExit))
{
    setObjectName(QStringLiteral("emojiPickerPopup"));
    // A store passed in wins over the registered one. If neither exists the pointer stays null and
    // EmojiPicker::load makes its own.
    if (!storage && ServiceRegistry::instance().isRegistered<KeyValueStorage>())
        storage = ServiceRegistry::instance().get<KeyValueStorage>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new EmojiPicker(buildEmojiPickerConfig(), std::move(storage),
                               [onSelected = std::move(onSelected)](EmojiCategory, const Emoji& emoji) {
                                   if (onSelected)
                                       onSelected(emoji);
                               },
                               this);
    layout->addWidget(m_picker);
    // The configuration carries the theme's colours; the picker reloads only when they changed.
    onThemeChanged(this, [this] { m_picker->setConfig(buildEmojiPickerConfig()); });
    setFocusPolicy(Qt::StrongFocus);
    // The filter sits on the application because a key goes to the focused child, such as the
    // search field, and might never reach the popup's keyPressEvent. Qt drops the filter when the
    // popup is destroyed.
    qApp->installEventFilter(this);
}

// Escape counts as handled even without an exit callback, so it does not travel on to the widgets
// behind.
bool EmojiPickerPopup::handleEmojiPickerKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape)
        return false;
    if (m_onExit)
        m_onExit();
    return true;
}

bool EmojiPickerPopup::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard handler lives as long as the popup and sees keys meant for its own widgets.
    if (event->type() == QEvent::KeyPress) {
        // Key events also pass through objects that are not widgets, such as the window's QWindow;
        // the cast gives null for those and they go on. isAncestorOf is false for the popup
        // itself, hence the separate comparison.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget)))
            return handleEmojiPickerKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void EmojiPickerPopup::keyPressEvent(QKeyEvent* event)
{
    if (!handleEmojiPickerKey(event))
        QWidget::keyPressEvent(event);
}

void installEmojiPicker()
{
    editorExtensions().emojiPicker = [](std::function<void(const EmojiChoice&)> onSelected, std::function<void()> onExit,
                                        QWidget* parent) -> QWidget* {
        // No store is passed, so each popup looks it up in the registry when it opens.
        return new EmojiPickerPopup(std::move(onSelected), std::move(onExit), {}, parent);
    };
}

} // namespace ltt::editor

#include "moc_emoji_picker.cpp"
