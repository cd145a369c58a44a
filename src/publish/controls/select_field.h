#pragma once

// One path through a tree of options, one level at a time: choosing an option that has
// children opens a box for them beside it. Each level is an option list that filters its
// options locally. A previously chosen path is restored level by level, and the owner hears of
// every choice and clearing with the level where it happened.

#include "publish/model/dropdown_item_model.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace ltt::publish {

class SearchableOptionList;

using SelectChoices = std::map<int, SelectOption>; // level to option

// The depth of an option tree: 0 without options, 1 for one level, one more per further level.
[[nodiscard]] int selectTreeDepth(const std::optional<SelectOptions>& options, int level = 1);
// A level's options as list items (id: the value as text; data: {"value": value}), filtered by
// the query without regard to letter case.
[[nodiscard]] DropdownItems selectLevelItems(const SelectOption& parent, const QString& query);

struct SelectFieldSettings {
    QString identityKey;
    // none: the load failed (an absent tree is an empty list).
    std::function<QCoro::Task<std::optional<SelectOptions>>()> loadOptions;
    // none: the load failed; an empty map: nothing was chosen before.
    std::function<QCoro::Task<std::optional<SelectChoices>>()> loadInitialSelection;
    std::function<void(const SelectOption& option, int level)> onChanged;
    std::function<void(int level)> onCleared;
    QString label;
    int labelWidth = 72;
    int width = 360;
};

class SelectField : public QWidget {
    Q_OBJECT
public:
    explicit SelectField(SelectFieldSettings settings, QWidget* parent = nullptr);

    QString identityKey() const { return m_settings.identityKey; }
    bool isStarted() const { return m_started; }
    int depth() const { return m_depth; }
    int deepest() const { return m_deepest; }
    int shownLevels() const;
    SearchableOptionList* levelBox(int level) const;

Q_SIGNALS:
    void started();

private:
    QCoro::Task<> loadSelectOptions();
    void chooseAt(int level, const Json& data, const DropdownItems& selection);
    bool applyChoice(int level, const SelectOption& option);
    void clearAt(int level);
    void redraw();
    SearchableOptionList* buildLevelBox(int level);

    SelectFieldSettings m_settings;
    bool m_started = false;
    SelectChoices m_pending;
    std::vector<SelectOption> m_levels; // the parent of each shown level
    int m_depth = 0;
    int m_deepest = 0;
    std::map<int, int> m_levelKeys;
    int m_nextKey = 0;
    QHBoxLayout* m_row;
    std::map<int, std::pair<int, QPointer<SearchableOptionList>>> m_boxes; // level to (key, box)
};
using GeneralMultiLevelDropdown = SelectField;

} // namespace ltt::publish
