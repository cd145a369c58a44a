#include "publish/controls/collection_selector.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"
#include "publish/controls/floating_option_list.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

bool holdsFullPage(const DropdownItems& items)
{
    return int(items.size()) >= ControlMetrics::kCollectionPageSize;
}

} // namespace

CollectionSelector::CollectionSelector(CollectionSelectorSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_selection(m_settings.initialSelection)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeFieldCaption(translate(QStringLiteral("platform.publish.general.collection")),
                                       ControlMetrics::kCollectionCaptionWidth, this),
                      0, Qt::AlignLeft);
    column->addSpacing(ControlMetrics::kCaptionGap);
    m_progress = new Spinner(ControlMetrics::kBoxHeight, 3, std::nullopt, this);
    column->addWidget(m_progress, 0, Qt::AlignLeft);
    m_box = new DropdownField(translate(QStringLiteral("platform.publish.general.collectionSelect")), isDarkTheme(), true,
                              [this] { clearSelection(); }, this);
    m_box->setFixedWidth(ControlMetrics::kCollectionBoxWidth);
    column->addWidget(m_box, 0, Qt::AlignLeft);
    if (!m_selection.empty())
        m_box->setText(m_selection.front().label);
    connect(m_box, &KitTextField::focusChanged, this, [this](bool focused) {
        if (focused)
            openList();
        else
            removeList();
    });
    connect(edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_state.searchText = text;
        m_state.filteredItems = filterDropdownItems(m_state.allItems, text);
        redraw();
        refreshList();
    });
    redraw();
    loadFirstCollectionPage();
}

CollectionSelector::~CollectionSelector()
{
    removeList();
}

QLineEdit* CollectionSelector::edit() const
{
    return m_box->lineEdit();
}

bool CollectionSelector::offersMore() const
{
    return m_state.hasMore && holdsFullPage(m_state.filteredItems);
}

void CollectionSelector::redraw()
{
    // Until the first load has ended a progress ring stands in for the box (8 px below the caption).
    m_progress->setVisible(!m_state.initialized);
    m_box->setVisible(m_state.initialized);
    if (QWidget* clear = m_box->clearButton())
        clear->setVisible(!m_selection.empty());
}

QCoro::Task<> CollectionSelector::loadFirstCollectionPage()
{
    if (m_state.loading)
        co_return;
    QPointer<CollectionSelector> self(this);
    m_state.loading = true;
    redraw();
    DropdownLookup answer;
    if (m_settings.loadFirstPage) {
        auto load = m_settings.loadFirstPage();
        answer = co_await std::move(load);
    }
    if (!self)
        co_return;
    m_state.allItems = answer.value_or(DropdownItems {});
    m_state.filteredItems = m_state.allItems;
    m_state.initialized = true;
    m_state.loading = false;
    m_state.hasMore = answer && holdsFullPage(*answer);
    redraw();
    Q_EMIT loadFinished();
}

QCoro::Task<> CollectionSelector::loadNextCollectionPage()
{
    if (m_state.loadingMore || !m_state.hasMore)
        co_return;
    QPointer<CollectionSelector> self(this);
    m_state.loadingMore = true;
    refreshList();
    DropdownLookup answer;
    if (m_settings.loadNextPage) {
        auto load = m_settings.loadNextPage();
        answer = co_await std::move(load);
    }
    if (!self)
        co_return;
    m_state.loadingMore = false;
    if (answer) {
        if (!holdsFullPage(*answer))
            m_state.hasMore = false;
        QSet<QString> known;
        for (const DropdownItemModel& item : m_state.allItems)
            known.insert(item.id);
        DropdownItems fresh;
        for (const DropdownItemModel& item : *answer) {
            if (!known.contains(item.id))
                fresh.push_back(item);
        }
        if (fresh.empty()) {
            m_state.hasMore = false;
        } else {
            m_state.allItems.insert(m_state.allItems.end(), fresh.begin(), fresh.end());
            m_state.filteredItems = filterDropdownItems(m_state.allItems, m_state.searchText);
        }
    }
    redraw();
    refreshList();
    Q_EMIT loadFinished();
}

QCoro::Task<> CollectionSelector::refreshCollections()
{
    if (m_state.loading)
        co_return;
    QPointer<CollectionSelector> self(this);
    m_state.loading = true;
    redraw();
    refreshList();
    DropdownLookup answer;
    if (m_settings.refresh) {
        auto load = m_settings.refresh();
        answer = co_await std::move(load);
    }
    if (!self)
        co_return;
    m_state.loading = false;
    if (answer) {
        m_state.allItems = *answer;
        m_state.filteredItems = filterDropdownItems(m_state.allItems, m_state.searchText);
        m_state.hasMore = holdsFullPage(*answer);
    }
    redraw();
    refreshList();
    Q_EMIT loadFinished();
}

void CollectionSelector::openList()
{
    if (!isVisible())
        return;
    removeList();
    FloatingOptionListStyle style;
    style.isDark = isDarkTheme();
    style.maxListHeight = ControlMetrics::kCollectionListHeight;
    style.rowVerticalPadding = 10;
    style.lowerRadius = 8;
    style.matchColor = QColor(0x2196F3);
    auto* list = new FloatingOptionList(m_box, style);
    connect(list, &FloatingOptionList::rowClicked, this, [this](int index) {
        if (index >= 0 && index < int(m_state.filteredItems.size()))
            pickCollection(m_state.filteredItems[std::size_t(index)]);
    });
    connect(list, &FloatingOptionList::refreshClicked, this, [this] { refreshCollections(); });
    QScrollBar* scroll = list->rowsView()->verticalScrollBar();
    connect(scroll, &QScrollBar::valueChanged, this, [this, scroll](int value) {
        m_scrollPosition = value;
        if (value >= scroll->maximum() - ControlMetrics::kCollectionLoadMoreReach)
            loadNextCollectionPage();
    });
    m_list = list;
    list->open();
    refreshList();
}

void CollectionSelector::refreshList()
{
    if (!m_list)
        return;
    FloatingOptionListContent content;
    content.loading = m_state.loading && m_state.filteredItems.empty();
    content.rows = optionRows(m_state.filteredItems, m_state.searchText, m_selection);
    if (offersMore())
        content.footer = m_state.loadingMore ? FloatingListFooter::loadingMore : FloatingListFooter::loadMore;
    content.showRefresh = offersMore();
    m_list->setContent(std::move(content));
    QScrollBar* scroll = m_list->rowsView()->verticalScrollBar();
    const QSignalBlocker quiet(scroll);
    scroll->setValue(m_scrollPosition);
}

void CollectionSelector::removeList()
{
    dismissFloatingList(m_list);
}

void CollectionSelector::pickCollection(const DropdownItemModel& item)
{
    m_selection = {item};
    m_box->setText(item.label);
    redraw();
    if (m_settings.onChanged)
        m_settings.onChanged(item.data, m_selection);
    removeList();
    edit()->clearFocus();
}

void CollectionSelector::clearSelection()
{
    m_selection.clear();
    m_box->setText({});
    redraw();
    if (m_settings.onClear)
        m_settings.onClear();
}

} // namespace ltt::publish

#include "moc_collection_selector.cpp"
