/*
 * Loads an option tree and shows one drop-down box per level of the chosen path. m_levels holds
 * the path: entry n is the option whose children box n offers, and entry 0 is an artificial root.
 * Picks and clearings change m_levels, m_depth and the level keys first, then redraw() brings the
 * boxes into line. A box stays as long as the key it was built with equals its level's current
 * key, so giving a level a new key is how a fresh box is requested.
 */
#include "publish/controls/select_field.h"

#include "kit/app_text.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"
#include "publish/controls/searchable_option_list.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

constexpr int kLevelBoxWidth = 300;
constexpr int kLevelListHeight = 400;

bool hasChildren(const SelectOption& option)
{
    return option.children && !option.children->empty();
}

// Text for the list only: the number 5 and the string "5" both become "5". Matching an option
// therefore compares the Json values, which keep their type.
QString valueText(const Json& value)
{
    return value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump());
}

DropdownItemModel asItem(const SelectOption& option)
{
    return {valueText(option.value), option.label, Json {{"value", option.value}}};
}

// The result points into the parent's children, so callers copy the option before they change
// m_levels.
const SelectOption* childWithValue(const SelectOption& parent, const Json& value)
{
    if (!parent.children)
        return nullptr;
    for (const SelectOption& child : *parent.children) {
        if (child.value == value)
            return &child;
    }
    return nullptr;
}

} // namespace

// An empty child list adds no level, because the call for it returns level - 1. For A with child
// A1 beside a childless B, the top call starts at 1, the call for A's children returns 2, and the
// result is 2.
int selectTreeDepth(const std::optional<SelectOptions>& options, int level)
{
    if (!options || options->empty())
        return level - 1;
    int depth = level;
    for (const SelectOption& option : *options) {
        if (option.children)
            depth = qMax(depth, selectTreeDepth(option.children, level + 1));
    }
    return depth;
}

DropdownItems selectLevelItems(const SelectOption& parent, const QString& query)
{
    DropdownItems items;
    if (!parent.children)
        return items;
    for (const SelectOption& child : *parent.children) {
        if (query.isEmpty() || child.label.contains(query, Qt::CaseInsensitive))
            items.push_back(asItem(child));
    }
    return items;
}

SelectField::SelectField(SelectFieldSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    setFixedSize(m_settings.width, 72);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ControlMetrics::kCaptionGap);
    column->addWidget(makeFieldCaption(m_settings.label, m_settings.labelWidth, this), 0, Qt::AlignLeft);
    m_row = new QHBoxLayout();
    m_row->setSpacing(8);
    column->addLayout(m_row);
    column->addStretch();
    // Comes last because a loader that answers without suspending runs on into redraw(), which
    // needs m_row. In that case started() is emitted before an owner can connect, and isStarted()
    // tells it instead.
    loadSelectOptions();
}

QCoro::Task<> SelectField::loadSelectOptions()
{
    QPointer<SelectField> self(this);
    std::optional<SelectOptions> options;
    if (m_settings.loadOptions) {
        auto load = m_settings.loadOptions();
        options = co_await std::move(load);
    }
    // A failed load ends here: the field shows no boxes, m_started stays false and started() is
    // not emitted.
    if (!self || !options)
        co_return;
    if (m_pending.empty() && m_settings.loadInitialSelection) {
        auto load = m_settings.loadInitialSelection();
        std::optional<SelectChoices> initial = co_await std::move(load);
        if (!self)
            co_return;
        // An unreadable earlier choice still shows the boxes, empty, so a new choice can
        // replace it; without them the stored value could never be repaired.
        if (initial)
            m_pending = std::move(*initial);
    }
    // The root makes the top-level options the children of an entry like any other, so level 0
    // needs no special case.
    m_levels.push_back(SelectOption {Json(""), QString(), *options});
    m_deepest = selectTreeDepth(options);
    for (int level = 0; level < m_deepest; ++level)
        m_levelKeys[level] = m_nextKey++;
    m_started = true;
    redraw();
    Q_EMIT started();
}

// isVisibleTo leaves the field's own visibility out, so the count is also right before the field
// itself is shown.
int SelectField::shownLevels() const
{
    int shown = 0;
    for (const auto& [level, entry] : m_boxes)
        shown += entry.second && entry.second->isVisibleTo(this) ? 1 : 0;
    return shown;
}

SearchableOptionList* SelectField::levelBox(int level) const
{
    const auto found = m_boxes.find(level);
    return found == m_boxes.end() ? nullptr : found->second.second.data();
}

// Needs level to be below m_levels.size(). With the path root, A, A1, choosing B at level 0 cuts
// it to the root; if B has children the path becomes root, B with depth 1, and the new key for
// level 1 makes the box of A's children stale. A leaf adds nothing, and its lower depth removes
// the deeper boxes. The owner is told before the boxes are redrawn.
bool SelectField::applyChoice(int level, const SelectOption& option)
{
    m_levels.resize(std::size_t(level) + 1);
    if (hasChildren(option)) {
        m_levels.push_back(option);
        m_depth = level + 1;
        m_levelKeys[level + 1] = m_nextKey++;
    } else {
        m_depth = level;
    }
    if (m_settings.onChanged)
        m_settings.onChanged(option, level);
    return true;
}

void SelectField::chooseAt(int level, const Json& data, const DropdownItems& selection)
{
    if (selection.empty() || level >= int(m_levels.size()))
        return;
    const SelectOption& parent = m_levels[std::size_t(level)];
    if (!hasChildren(parent))
        return;
    const Json value = data.is_object() && data.contains("value") ? data["value"] : Json();
    const SelectOption* known = childWithValue(parent, value);
    // A copy, since applyChoice changes m_levels, where the known option lives. A value missing
    // from the tree becomes a leaf labelled with the picked text.
    const SelectOption option = known ? *known : SelectOption {value, selection.front().label, std::nullopt};
    applyChoice(level, option);
    redraw();
}

// Unlike a choice, a clearing is reported before the state changes. With the path root, A, A1,
// clearing level 1 leaves root, A and depth 1: box 2 goes, box 1 is rebuilt empty and box 0 stays.
void SelectField::clearAt(int level)
{
    if (m_settings.onCleared)
        m_settings.onCleared(level);
    // The minimum keeps resize from padding the path with empty options when it is already
    // shorter.
    m_levels.resize(std::min(m_levels.size(), std::size_t(level) + 1));
    m_depth = level;
    m_levelKeys[level] = m_nextKey++;
    redraw();
}

SearchableOptionList* SelectField::buildLevelBox(int level)
{
    // A copy, because the search keeps it for the box's lifetime and restoring a choice below may
    // reallocate m_levels.
    const SelectOption parent = m_levels[std::size_t(level)];
    SearchableOptionListSettings settings;
    settings.hint = QStringLiteral("请选择") + parent.label;
    settings.width = kLevelBoxWidth;
    settings.listHeight = kLevelListHeight;
    settings.search = [parent](QString query) -> QCoro::Task<DropdownLookup> {
        // The task finishes within the call, as nothing here suspends. The parent lives in the
        // closure and not in the coroutine's frame, so a co_await added before this line would
        // need a local copy first.
        co_return selectLevelItems(parent, query);
    };
    settings.onSelected = [this, level](const Json& data, const DropdownItems& selection) {
        chooseAt(level, data, selection);
    };
    settings.onClear = [this, level] { clearAt(level); };
    const auto pending = m_pending.find(level);
    if (pending != m_pending.end()) {
        const SelectOption wanted = pending->second;
        // Each restored choice is used once, so a box rebuilt after a clearing starts empty.
        m_pending.erase(pending);
        if (const SelectOption* known = childWithValue(parent, wanted.value)) {
            const SelectOption chosen = *known;
            settings.initialSelection = {asItem(chosen)};
            // Restoring takes the same way as a click: the owner hears onChanged, and the depth
            // may grow, which makes the loop in redraw() go on to the next level.
            applyChoice(level, chosen);
        }
    }
    return new SearchableOptionList(std::move(settings), this);
}

void SelectField::redraw()
{
    if (!m_started)
        return;
    // A level whose key changed starts afresh; boxes beyond the current depth go.
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        const auto key = m_levelKeys.find(it->first);
        const bool stale = it->first > m_depth || it->first >= int(m_levels.size()) || key == m_levelKeys.end()
                           || key->second != it->second.first;
        if (stale) {
            if (SearchableOptionList* box = it->second.second.data()) {
                box->hide();
                // Deletion is deferred because a clearing arrives from inside the very box that is
                // replaced here; hiding it takes it off the screen meanwhile.
                box->deleteLater();
            }
            it = m_boxes.erase(it);
        } else {
            ++it;
        }
    }
    // Restoring a level may open the next one; the loop reads the depth afresh.
    for (int level = 0; level <= m_depth && level < int(m_levels.size()); ++level) {
        if (!hasChildren(m_levels[std::size_t(level)]))
            break;
        if (m_boxes.count(level))
            continue;
        SearchableOptionList* box = buildLevelBox(level);
        m_boxes[level] = {m_levelKeys[level], box};
    }
    // Only the layout items are deleted, not the widgets they hold. Refilling from the map puts
    // the boxes back in level order.
    while (m_row->count() > 0)
        delete m_row->takeAt(0);
    for (const auto& [level, entry] : m_boxes) {
        if (entry.second) {
            m_row->addWidget(entry.second, 1, Qt::AlignLeft | Qt::AlignTop);
            entry.second->show();
        }
    }
    m_row->addStretch();
}

} // namespace ltt::publish

#include "moc_select_field.cpp"
