/*
 * Joins a drop-down box, a floating list and an asynchronous search supplied by the owner. Focus
 * starts a search and opens the list, each edit searches again, and losing focus removes the list.
 * Searches write m_results and m_loading, and refreshList copies both into the list if one is
 * open, so a search may finish before, during or after the list's life.
 */
#include "publish/controls/searchable_option_list.h"

#include "kit/app_text.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"
#include "publish/controls/floating_option_list.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ltt::publish {

SearchableOptionList::SearchableOptionList(SearchableOptionListSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_selection(m_settings.initialSelection)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ControlMetrics::kCaptionGap);
    if (m_settings.label) {
        m_caption = makeFieldCaption(*m_settings.label, m_settings.labelWidth, this);
        column->addWidget(m_caption, 0, Qt::AlignLeft);
    }
    m_box = new DropdownField(m_settings.hint, isDarkTheme(), true, [this] { clearSelection(); }, this);
    m_box->setFixedWidth(m_settings.width);
    column->addWidget(m_box, 0, Qt::AlignLeft);
    if (!m_selection.empty())
        m_box->setText(m_selection.front().label);
    syncClearButton();
    connect(m_box, &KitTextField::focusChanged, this, [this](bool focused) {
        if (focused) {
            // The search starts before the list exists, so its first refresh does nothing;
            // openList then shows whatever state it reached, loading or already answered.
            runDropdownSearch(m_box->text());
            openList();
        } else {
            removeList();
        }
    });
    // textEdited reports typing but not setText, so writing a picked label or clearing the box
    // starts no search.
    connect(edit(), &QLineEdit::textEdited, this, [this](const QString& text) { runDropdownSearch(text); });
}

SearchableOptionList::~SearchableOptionList()
{
    removeList();
}

QLineEdit* SearchableOptionList::edit() const
{
    return m_box->lineEdit();
}

// The query is taken by value because the coroutine may still need it after the caller's string is
// gone.
QCoro::Task<> SearchableOptionList::runDropdownSearch(QString query)
{
    QPointer<SearchableOptionList> self(this);
    m_loading = true;
    refreshList();
    DropdownLookup answer;
    if (m_settings.search) {
        auto search = m_settings.search(query);
        answer = co_await std::move(search);
    }
    // The widget can be destroyed while the search is awaited; no member may be touched before
    // this check.
    if (!self)
        co_return;
    // A lookup without a value, or no search function at all, gives an empty list of rows.
    m_results = answer.value_or(DropdownItems {});
    m_loading = false;
    refreshList();
    Q_EMIT searchFinished();
}

void SearchableOptionList::openList()
{
    // An earlier list goes first, so the box has at most one.
    removeList();
    FloatingOptionListStyle style;
    style.isDark = isDarkTheme();
    style.maxListHeight = m_settings.listHeight;
    auto* list = new FloatingOptionList(m_box, style);
    connect(list, &FloatingOptionList::rowClicked, this, [this](int index) {
        // The row number is used as an index into m_results, and the check drops one that the
        // current results no longer reach.
        if (index >= 0 && index < int(m_results.size()))
            pickOption(m_results[std::size_t(index)]);
    });
    m_list = list;
    list->open();
    refreshList();
}

void SearchableOptionList::refreshList()
{
    if (!m_list)
        return;
    FloatingOptionListContent content;
    content.loading = m_loading;
    content.rows = optionRows(m_results, m_box->text(), m_selection);
    m_list->setContent(std::move(content));
}

void SearchableOptionList::removeList()
{
    dismissFloatingList(m_list);
}

void SearchableOptionList::syncClearButton()
{
    if (QWidget* clear = m_box->clearButton())
        clear->setVisible(!m_selection.empty());
}

void SearchableOptionList::pickOption(const DropdownItemModel& option)
{
    m_selection = {option};
    m_box->setText(option.label);
    syncClearButton();
    if (m_settings.onSelected)
        m_settings.onSelected(option.data, m_selection);
    removeList();
    // Giving up the focus lets the next click into the box count as a new focus, which searches
    // and opens the list again.
    edit()->clearFocus();
}

void SearchableOptionList::clearSelection()
{
    m_selection.clear();
    m_box->setText({});
    syncClearButton();
    if (m_settings.onClear)
        m_settings.onClear();
}

} // namespace ltt::publish

#include "moc_searchable_option_list.cpp"
