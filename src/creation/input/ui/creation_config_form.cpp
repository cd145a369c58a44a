/*
 * Builds a collapsible form from a list of field descriptions: expanded, one control per field;
 * collapsed, a wrapped row of chips with the values already set. The form does not change its
 * option maps on user input. A control reports a changed map through a callback, and the shown
 * state follows when the owner passes the new map to setValues. If the fields are the same, the
 * existing controls are updated through small functions stored beside them; otherwise the body is
 * built anew. Whether the form is expanded is shared with other screens, so each refresh compares
 * it with what was last built.
 */
#include "creation/input/ui/creation_config_form.h"

#include "creation/input/creation_parameter_text.h"
#include "creation/input/creation_section_expansion.h"
#include "creation/input/ui/creation_section_box.h"
#include "creation/input/ui/option_view_parts.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/toggle_switch.h"
#include "kit/wrap_layout.h"
#include "models/value_record.h"
#include "kit/app_chip.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::creation {

namespace {

// One value of the collapsed summary: the field's title over its value, in a bordered box.
class ConfigSummaryChip : public OutlinedBox {
public:
    ConfigSummaryChip(const QString& title, const QString& value, QWidget* parent) : OutlinedBox(outlinedLook(6), parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        row->addWidget(topics::topicText(title, [] { return appColors().secondaryText; }, 12, 400, this));
        AppText* shown = topics::topicText(value, [] { return appColors().text; }, 12, 700, this);
        shown->setOverflow(TextOverflow::ellipsis);
        // Together with the ellipsis this cuts a long value short instead of letting one chip
        // stretch the summary.
        shown->setMaximumWidth(160);
        row->addWidget(shown);
    }
};

// Gives null for a missing key, but a pointer to the JSON null for a key stored as null, so
// callers still check the type. The pointer leads into the map and is void once setValues replaces
// it.
const Json* storedOption(const Json& map, const QString& key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(toStd(key));
    return it == map.end() ? nullptr : &*it;
}

// A row of chips that scrolls sideways.
QScrollArea* sidewaysRow(QWidget* parent, QHBoxLayout** row)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Callers add their chips after the strip is set on the area; a resizable widget lets the
    // strip grow with them.
    area->setWidgetResizable(true);
    area->setFixedHeight(36);
    auto* strip = new QWidget(area);
    strip->setAutoFillBackground(false);
    *row = new QHBoxLayout(strip);
    (*row)->setContentsMargins(0, 0, 0, 0);
    (*row)->setSpacing(8);
    area->setWidget(strip);
    // QScrollArea fills the widget it is given; the row lies on the form's own background.
    strip->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

CreationConfigForm::CreationConfigForm(CreationConfigFields fields, Json selectedOptions, Json selectedCategories,
                                       OptionMapCallback onOptionsChanged, OptionMapCallback onCategoriesChanged,
                                       std::optional<QColor> backgroundColor, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_options(std::move(selectedOptions)),
      m_categories(std::move(selectedCategories)), m_onOptionsChanged(std::move(onOptionsChanged)),
      m_onCategoriesChanged(std::move(onCategoriesChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_box = new CreationSectionBox(QStringLiteral("assets/icons/creation/config.svg"), QStringLiteral("创作配置"), [this] {
        // Flips the flag shared by the whole run. Only this form is rebuilt at once; another one
        // notices the change at its next refresh.
        bool& expanded = CreationSectionExpansion::instance().configFormExpanded;
        expanded = !expanded;
        rebuild();
    }, this);
    m_box->setBackgroundColor(backgroundColor);
    column->addWidget(m_box);
    rebuild();
}

// The fields are compared before the new ones are moved in. With equal fields the controls are
// kept, so a slider drag in progress is not cut off by an update; changed fields need a new body,
// because the controls were built from the old ones.
void CreationConfigForm::setValues(CreationConfigFields fields, Json selectedOptions, Json selectedCategories)
{
    const bool sameFields = fields == m_fields;
    m_fields = std::move(fields);
    m_options = std::move(selectedOptions);
    m_categories = std::move(selectedCategories);
    if (sameFields)
        refresh();
    else
        rebuild();
}

bool CreationConfigForm::isExpanded() const
{
    return CreationSectionExpansion::instance().configFormExpanded;
}

QWidget* CreationConfigForm::toggleButton() const
{
    return m_box->toggleButton();
}

// Clears the body and forgets all pointers into it before anything new is built. The refreshers
// capture those controls as plain pointers, so one left over from the old body would be called on
// controls that are no longer shown.
void CreationConfigForm::rebuild()
{
    m_box->clearBody();
    m_summaryArea = nullptr;
    m_summary.clear();
    m_valueChips.clear();
    m_categoryChips.clear();
    m_shownItems.clear();
    m_dropdowns.clear();
    m_switches.clear();
    m_sliders.clear();
    m_refreshers.clear();
    const bool expanded = isExpanded();
    // Records which state the body was built for; refresh compares it with the shared flag.
    m_shownExpanded = expanded;
    m_box->setExpanded(expanded);
    if (expanded) {
        for (const CreationConfigField& field : m_fields)
            if (QWidget* block = fieldBlock(field))
                m_box->body()->addWidget(block);
        return;
    }
    rebuildSummary();
}

// The expansion check has to come first: the refreshers fit only an expanded body and
// rebuildSummary only a collapsed one, and another screen may have flipped the shared flag since
// the last build.
void CreationConfigForm::refresh()
{
    if (isExpanded() != m_shownExpanded) {
        rebuild();
        return;
    }
    if (!isExpanded()) {
        rebuildSummary();
        return;
    }
    for (const std::function<void()>& follow : m_refreshers)
        follow();
}

void CreationConfigForm::rebuildSummary()
{
    std::vector<std::pair<QString, QString>> summary;
    // Goes by the fields, not by the stored map, so the chips follow form order and stored keys
    // without a field are not shown. Values that give an empty text, such as null, get no chip.
    for (const CreationConfigField& field : m_fields)
        if (const Json* value = storedOption(m_options, field.key))
            if (const QString shown = creationOptionText(*value, &field); !shown.isEmpty())
                summary.emplace_back(field.title, shown);
    // Unchanged chips are left alone, which spares a rebuild on each refresh. Right after rebuild
    // there is no area yet, so a summary with content is built even if its texts are the same.
    if (summary == m_summary && (m_summaryArea || summary.empty()))
        return;
    m_summary = std::move(summary);
    if (m_summaryArea) {
        m_box->body()->removeWidget(m_summaryArea);
        // deleteLater acts only once control returns to the event loop; hiding the area keeps the
        // old chips from showing beside the new ones until then.
        m_summaryArea->hide();
        m_summaryArea->deleteLater();
        m_summaryArea = nullptr;
    }
    if (m_summary.empty())
        return;
    auto* area = new TapArea([] {}, m_box);
    area->setOnTap([this] {
        CreationSectionExpansion::instance().configFormExpanded = true;
        rebuild();
    });
    auto* wrap = new WrapLayout(8, 8, area);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const auto& [title, value] : m_summary)
        wrap->addWidget(new ConfigSummaryChip(title, value, area));
    m_summaryArea = area;
    m_box->body()->addWidget(area);
}

// Builds the title and control for one field and stores a refresher that later brings the control
// in line with m_options. The lambdas capture the key or the field by value, because `field`
// refers to an element of m_fields, which setValues replaces.
QWidget* CreationConfigForm::fieldBlock(const CreationConfigField& field)
{
    const QString key = field.key;
    const Json* stored = storedOption(m_options, key);
    auto* block = new QWidget(m_box);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto title = [&](QWidget* parent) {
        return topics::topicText(field.title, [] { return appColors().text; }, 13, 700, parent);
    };
    const auto textOf = [](const Json* value) -> std::optional<QString> {
        if (value && value->is_string())
            return toQString(value->get<std::string>());
        return std::nullopt;
    };

    if (field.type == QLatin1String("dropdown")) {
        column->addWidget(title(block));
        OptionList options;
        for (const QString& option : field.options.value_or(QStringList {}))
            options.append({option, option});
        // An empty choice is not reported, so the stored option stays as it was.
        auto* select = new AppSelect(options, textOf(stored), [this, key](std::optional<QString> chosen) {
            if (chosen)
                reportOption(key, toStd(*chosen));
        }, AppSelectOptions {}, block);
        select->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_dropdowns[key] = select;
        column->addWidget(select);
        m_refreshers.push_back([this, key, select, textOf] {
            const std::optional<QString> value = textOf(storedOption(m_options, key));
            if (select->selectedValue() != value)
                select->setValue(value.value_or(QString()));
        });
    } else if (field.type == QLatin1String("slider")) {
        const double min = field.min.value_or(0);
        const double max = field.max.value_or(1);
        // A missing value, or one that is not a number, is shown as the minimum. Nothing is
        // reported for it, so the option stays unset until the user moves the handle.
        const auto shownOf = [min](const Json* value) { return value && value->is_number() ? value->get<double>() : min; };
        const double shown = shownOf(stored);
        auto* row = new QHBoxLayout;
        row->addWidget(title(block));
        row->addStretch(1);
        AppText* label = topics::topicText(QString::number(qint64(std::trunc(shown))), [] { return appColors().primary; }, 13, 700, block);
        row->addWidget(label);
        column->addLayout(row);
        auto* slider = new QSlider(Qt::Horizontal, block);
        // The slider counts in steps of (max - min) / divisions, or in whole units without them.
        const int steps = field.divisions && *field.divisions > 0 ? int(*field.divisions) : std::max(1, int(std::ceil(max - min)));
        // With min 500, max 3000 and 25 divisions, position 10 stands for 500 + 2500 * 10 / 25 =
        // 1500. The result is cut to a whole number, so the option is stored as an integer.
        const auto valueAt = [min, max, steps](int position) { return qint64(std::trunc(min + (max - min) * position / steps)); };
        // The reverse of valueAt, rounded to the nearest step: 1500 in the range 500 to 3000 with
        // 25 steps gives 0.4 * 25 = 10. An empty or reversed range gives 0, which avoids a
        // division by zero.
        const auto positionOf = [min, max, steps](double value) {
            return max > min ? int(std::lround((value - min) / (max - min) * steps)) : 0;
        };
        // The range comes before the value, since a slider clamps its value to the range it has at
        // that moment. Both come before the connect, so building the form reports no option.
        slider->setRange(0, steps);
        slider->setValue(positionOf(shown));
        connect(slider, &QSlider::valueChanged, this, [this, key, valueAt](int position) { reportOption(key, valueAt(position)); });
        m_sliders[key] = slider;
        column->addWidget(slider);
        m_refreshers.push_back([this, key, slider, label, shownOf, valueAt, positionOf] {
            const double value = shownOf(storedOption(m_options, key));
            label->setText(QString::number(qint64(std::trunc(value))));
            // The handle stays where the user holds it, and where it already stands for the value:
            // the stored whole number may map back to a neighbouring step.
            if (slider->isSliderDown() || double(valueAt(slider->value())) == value)
                return;
            // Without the blocker, moving the handle here would emit valueChanged and report the
            // option back to the owner as if the user had changed it.
            const QSignalBlocker quiet(slider);
            slider->setValue(positionOf(value));
        });
    } else if (field.type == QLatin1String("switch")) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(title(block));
        row->addStretch(1);
        // Only a stored true switches it on; a missing value, null or the text "true" shows as
        // off.
        const auto isOn = [](const Json* value) { return value && value->is_boolean() && value->get<bool>(); };
        auto* toggle = new ToggleSwitch(isOn(stored), [this, key](bool value) { reportOption(key, value); }, block);
        m_switches[key] = toggle;
        row->addWidget(toggle);
        column->addLayout(row);
        m_refreshers.push_back([this, key, toggle, isOn] {
            const bool on = isOn(storedOption(m_options, key));
            if (toggle->value() != on)
                toggle->setValue(on);
        });
    } else if (field.type == QLatin1String("tag")) {
        column->addWidget(title(block));
        auto* chips = new QWidget(block);
        auto* wrap = new WrapLayout(8, 8, chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& option : field.options.value_or(QStringList {})) {
            auto* chip = new AppChip(option, [this, key, option] { reportOption(key, toStd(option)); }, chips);
            chip->setSelected(textOf(stored) == option);
            m_valueChips[key].push_back(chip);
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
        // Chip i belongs to option i because both come from the same list in the same order; the
        // list is captured so that the pairing holds later. An unset value equals no option and
        // leaves all chips unselected.
        m_refreshers.push_back([this, key, options = field.options.value_or(QStringList {}), textOf] {
            const std::optional<QString> value = textOf(storedOption(m_options, key));
            const std::vector<AppChip*>& shown = m_valueChips[key];
            for (std::size_t i = 0; i < shown.size() && i < std::size_t(options.size()); ++i)
                shown[i]->setSelected(value == options[qsizetype(i)]);
        });
    } else if (field.type == QLatin1String("multi_tag")) {
        column->addWidget(title(block));
        QHBoxLayout* categoryRow = nullptr;
        column->addWidget(sidewaysRow(block, &categoryRow));
        for (const QString& category : field.categories()) {
            auto* chip = new AppChip(category, [this, field, category] { chooseCategory(field, category); });
            m_categoryChips[key].push_back(chip);
            categoryRow->addWidget(chip);
        }
        categoryRow->addStretch(1);
        QHBoxLayout* valueRow = nullptr;
        column->addWidget(sidewaysRow(block, &valueRow));
        // The stretch goes in before any value chip; fillCategoryValues inserts the chips in front
        // of it, which keeps them packed to the left.
        valueRow->addStretch(1);
        fillCategoryValues(field, valueRow);
        m_refreshers.push_back([this, field, valueRow] { fillCategoryValues(field, valueRow); });
    } else {
        // Deleting the block takes its layout along; the null tells rebuild to add nothing.
        delete block;
        return nullptr;
    }
    return block;
}

// Settles the current category, marks its chip, then brings the value chips in line with that
// category's items. Without a stored category the first one is shown as current but not reported.
// It serves both the first fill and each refresh.
void CreationConfigForm::fillCategoryValues(const CreationConfigField& field, QHBoxLayout* row)
{
    const QString key = field.key;
    const QStringList categories = field.categories();
    std::optional<QString> current;
    if (const Json* category = storedOption(m_categories, key); category && category->is_string())
        current = toQString(category->get<std::string>());
    else if (!categories.isEmpty())
        current = categories.front();
    const std::vector<AppChip*>& categoryChips = m_categoryChips[key];
    for (std::size_t i = 0; i < categoryChips.size() && i < std::size_t(categories.size()); ++i)
        categoryChips[i]->setSelected(current == categories[qsizetype(i)]);

    const std::vector<Json> items = current ? field.categoryItems(*current) : std::vector<Json> {};
    std::vector<AppChip*>& valueChips = m_valueChips[key];
    std::vector<Json>& shownItems = m_shownItems[key];
    // The chips are replaced only when the items differ, so picking another value in the same
    // category merely moves the selection mark.
    if (shownItems != items || valueChips.size() != items.size()) {
        for (AppChip* chip : valueChips) {
            row->removeWidget(chip);
            chip->hide();
            // Deletion is put off because this can run from within the tap of one of these chips,
            // when its report leads the owner to call setValues.
            chip->deleteLater();
        }
        valueChips.clear();
        for (const Json& item : items) {
            auto* chip = new AppChip(valueText(item), [this, key, item] { reportOption(key, item); }, row->parentWidget());
            // The number of chips placed so far is the next free index, just before the trailing
            // stretch.
            row->insertWidget(int(valueChips.size()), chip);
            valueChips.push_back(chip);
        }
        shownItems = items;
    }
    const Json* stored = storedOption(m_options, key);
    // Items are compared as whole JSON values, so the text "3" does not select an item that is the
    // number 3.
    for (std::size_t i = 0; i < valueChips.size(); ++i)
        valueChips[i]->setSelected(stored && *stored == items[i]);
}

// m_options is not assigned here; the new value shows in the form once the owner hands the map
// back through setValues.
void CreationConfigForm::reportOption(const QString& key, Json value)
{
    if (m_onOptionsChanged)
        m_onOptionsChanged(withOption(m_options, key, std::move(value)));
}

// Reports the category first and then its first item as the chosen option, so the option does not
// stay on a value of the category just left. The option map is read only at the second report and
// so includes what setValues may have brought during the first. A category without items leaves
// the option as it was.
void CreationConfigForm::chooseCategory(const CreationConfigField& field, const QString& category)
{
    if (m_onCategoriesChanged)
        m_onCategoriesChanged(withOption(m_categories, field.key, toStd(category)));
    const std::vector<Json> items = field.categoryItems(category);
    if (!items.empty())
        reportOption(field.key, items.front());
}

// Serves both "tag" and "multi_tag" fields. The list is a copy, but its pointers are void after
// the next rebuild; while the form is collapsed it is empty.
std::vector<AppChip*> CreationConfigForm::valueChips(const QString& key) const
{
    const auto it = m_valueChips.find(key);
    return it == m_valueChips.end() ? std::vector<AppChip*> {} : it->second;
}

std::vector<AppChip*> CreationConfigForm::categoryChips(const QString& key) const
{
    const auto it = m_categoryChips.find(key);
    return it == m_categoryChips.end() ? std::vector<AppChip*> {} : it->second;
}

// Null for an unknown key, for a field of another type and while the form is collapsed, as rebuild
// then leaves the map empty. The switch and slider getters work alike.
AppSelect* CreationConfigForm::dropdown(const QString& key) const
{
    const auto it = m_dropdowns.find(key);
    return it == m_dropdowns.end() ? nullptr : it->second;
}

ToggleSwitch* CreationConfigForm::switchControl(const QString& key) const
{
    const auto it = m_switches.find(key);
    return it == m_switches.end() ? nullptr : it->second;
}

QSlider* CreationConfigForm::slider(const QString& key) const
{
    const auto it = m_sliders.find(key);
    return it == m_sliders.end() ? nullptr : it->second;
}

} // namespace ltt::creation

#include "moc_creation_config_form.cpp"
