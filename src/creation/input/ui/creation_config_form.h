#pragma once

// The box "创作配置": one control per option field the back end defines, or, collapsed, a
// summary of the chosen values. It owns no values: every action copies the map concerned, sets
// one key in the copy and hands the copy over; the owner hands back what it keeps. New values
// for the same fields update the controls in place, so a slider being dragged or a chip being
// tapped is never replaced under the pointer; only other fields build the controls anew.

#include "creation/input/creation_config_field.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QHBoxLayout;
class QSlider;

namespace ltt {
class AppChip;
class AppSelect;
class ToggleSwitch;
} // namespace ltt

namespace ltt::creation {

class CreationSectionBox;

using OptionMapCallback = std::function<void(const Json&)>;

class CreationConfigForm : public QWidget {
    Q_OBJECT
public:
    CreationConfigForm(CreationConfigFields fields, Json selectedOptions, Json selectedCategories,
                       OptionMapCallback onOptionsChanged, OptionMapCallback onCategoriesChanged,
                       std::optional<QColor> backgroundColor = std::nullopt, QWidget* parent = nullptr);

    // The owner's new maps (and fields): the shown controls follow the maps; other fields, or
    // their first arrival, build the controls anew.
    void setValues(CreationConfigFields fields, Json selectedOptions, Json selectedCategories);
    // Rebuilds from the shared expansion flag, for a form whose flag another screen flipped.
    void rebuild();

    bool isExpanded() const;
    QWidget* toggleButton() const;
    // Collapsed: the summary's "title value" pairs, in field order; tapping the summary expands.
    std::vector<std::pair<QString, QString>> summary() const { return m_summary; }
    QWidget* summaryArea() const { return m_summaryArea; }
    std::vector<AppChip*> valueChips(const QString& key) const;
    std::vector<AppChip*> categoryChips(const QString& key) const;
    AppSelect* dropdown(const QString& key) const;
    ToggleSwitch* switchControl(const QString& key) const;
    QSlider* slider(const QString& key) const;

private:
    QWidget* fieldBlock(const CreationConfigField& field);
    // Brings every shown control (or the summary) to the maps held now.
    void refresh();
    void rebuildSummary();
    void fillCategoryValues(const CreationConfigField& field, QHBoxLayout* row);
    void reportOption(const QString& key, Json value);
    void chooseCategory(const CreationConfigField& field, const QString& category);

    CreationConfigFields m_fields;
    Json m_options;
    Json m_categories;
    OptionMapCallback m_onOptionsChanged;
    OptionMapCallback m_onCategoriesChanged;
    CreationSectionBox* m_box;
    QWidget* m_summaryArea = nullptr;
    std::vector<std::pair<QString, QString>> m_summary;
    std::map<QString, std::vector<AppChip*>> m_valueChips;
    std::map<QString, std::vector<AppChip*>> m_categoryChips;
    // The items the value chips of each multi_tag field stand for, in order.
    std::map<QString, std::vector<Json>> m_shownItems;
    std::map<QString, AppSelect*> m_dropdowns;
    std::map<QString, ToggleSwitch*> m_switches;
    std::map<QString, QSlider*> m_sliders;
    bool m_shownExpanded = true;
    // One per field block, each bringing its controls to the maps held now.
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace ltt::creation
