#include "creation/input/ui/creation_config_form.h"

#include "creation/input/creation_parameter_text.h"
#include "creation/input/creation_section_expansion.h"
#include "creation/input/ui/creation_section_box.h"
#include "creation/input/ui/option_view_parts.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "shell/kit/wrap_layout.h"
#include "models/value_record.h"
#include "shell/kit/app_chip.h"
#include "shell/kit/app_text.h"
#include "shell/kit/buttons.h"
#include "shell/kit/choice_controls.h"
#include "shell/kit/theme.h"
#include "shell/settings/toggle_switch.h"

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
        shown->setMaximumWidth(160);
        row->addWidget(shown);
    }
};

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
        bool& expanded = CreationSectionExpansion::instance().configFormExpanded;
        expanded = !expanded;
        rebuild();
    }, this);
    m_box->setBackgroundColor(backgroundColor);
    column->addWidget(m_box);
    rebuild();
}

void CreationConfigForm::setValues(CreationConfigFields fields, Json selectedOptions, Json selectedCategories)
{
    m_fields = std::move(fields);
    m_options = std::move(selectedOptions);
    m_categories = std::move(selectedCategories);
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

void CreationConfigForm::rebuild()
{
    m_box->clearBody();
    m_summaryArea = nullptr;
    m_summary.clear();
    m_valueChips.clear();
    m_categoryChips.clear();
    m_dropdowns.clear();
    m_switches.clear();
    m_sliders.clear();
    const bool expanded = isExpanded();
    m_box->setExpanded(expanded);
    if (expanded) {
        for (const CreationConfigField& field : m_fields)
            if (QWidget* block = fieldBlock(field))
                m_box->body()->addWidget(block);
        return;
    }
    for (const CreationConfigField& field : m_fields)
        if (const Json* value = storedOption(m_options, field.key))
            if (const QString shown = creationOptionText(*value, &field); !shown.isEmpty())
                m_summary.emplace_back(field.title, shown);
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

    if (field.type == QLatin1String("dropdown")) {
        column->addWidget(title(block));
        OptionList options;
        for (const QString& option : field.options.value_or(QStringList {}))
            options.append({option, option});
        std::optional<QString> value;
        if (stored && stored->is_string())
            value = toQString(stored->get<std::string>());
        auto* select = new AppSelect(options, value, [this, key](std::optional<QString> chosen) {
            if (chosen)
                reportOption(key, toStd(*chosen));
        }, AppSelectOptions {}, block);
        select->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_dropdowns[key] = select;
        column->addWidget(select);
    } else if (field.type == QLatin1String("slider")) {
        const double min = field.min.value_or(0);
        const double max = field.max.value_or(1);
        const double shown = stored && stored->is_number() ? stored->get<double>() : min;
        auto* row = new QHBoxLayout;
        row->addWidget(title(block));
        row->addStretch(1);
        row->addWidget(topics::topicText(QString::number(qint64(std::trunc(shown))), [] { return appColors().primary; },
                                         13, 700, block));
        column->addLayout(row);
        auto* slider = new QSlider(Qt::Horizontal, block);
        // The slider counts in steps of (max - min) / divisions, or in whole units without them.
        const int steps = field.divisions && *field.divisions > 0 ? int(*field.divisions) : std::max(1, int(std::ceil(max - min)));
        slider->setRange(0, steps);
        slider->setValue(max > min ? int(std::lround((shown - min) / (max - min) * steps)) : 0);
        connect(slider, &QSlider::valueChanged, this, [this, key, min, max, steps](int position) {
            reportOption(key, qint64(std::trunc(min + (max - min) * position / steps)));
        });
        m_sliders[key] = slider;
        column->addWidget(slider);
    } else if (field.type == QLatin1String("switch")) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(title(block));
        row->addStretch(1);
        auto* toggle = new settings::ToggleSwitch(stored && stored->is_boolean() && stored->get<bool>(),
                                                  [this, key](bool value) { reportOption(key, value); }, block);
        m_switches[key] = toggle;
        row->addWidget(toggle);
        column->addLayout(row);
    } else if (field.type == QLatin1String("tag")) {
        column->addWidget(title(block));
        auto* chips = new QWidget(block);
        auto* wrap = new WrapLayout(8, 8, chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& option : field.options.value_or(QStringList {})) {
            auto* chip = new AppChip(option, [this, key, option] { reportOption(key, toStd(option)); }, chips);
            chip->setSelected(stored && stored->is_string() && toQString(stored->get<std::string>()) == option);
            m_valueChips[key].push_back(chip);
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
    } else if (field.type == QLatin1String("multi_tag")) {
        column->addWidget(title(block));
        const QStringList categories = field.categories();
        std::optional<QString> current;
        if (const Json* category = storedOption(m_categories, key); category && category->is_string())
            current = toQString(category->get<std::string>());
        else if (!categories.isEmpty())
            current = categories.front();
        QHBoxLayout* categoryRow = nullptr;
        column->addWidget(sidewaysRow(block, &categoryRow));
        for (const QString& category : categories) {
            auto* chip = new AppChip(category, [this, field, category] { chooseCategory(field, category); });
            chip->setSelected(current == category);
            m_categoryChips[key].push_back(chip);
            categoryRow->addWidget(chip);
        }
        categoryRow->addStretch(1);
        QHBoxLayout* valueRow = nullptr;
        column->addWidget(sidewaysRow(block, &valueRow));
        if (current) {
            for (const Json& item : field.categoryItems(*current)) {
                auto* chip = new AppChip(valueText(item), [this, key, item] { reportOption(key, item); });
                chip->setSelected(stored && *stored == item);
                m_valueChips[key].push_back(chip);
                valueRow->addWidget(chip);
            }
        }
        valueRow->addStretch(1);
    } else {
        delete block;
        return nullptr;
    }
    return block;
}

void CreationConfigForm::reportOption(const QString& key, Json value)
{
    if (m_onOptionsChanged)
        m_onOptionsChanged(withOption(m_options, key, std::move(value)));
}

void CreationConfigForm::chooseCategory(const CreationConfigField& field, const QString& category)
{
    if (m_onCategoriesChanged)
        m_onCategoriesChanged(withOption(m_categories, field.key, toStd(category)));
    const std::vector<Json> items = field.categoryItems(category);
    if (!items.empty())
        reportOption(field.key, items.front());
}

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

AppSelect* CreationConfigForm::dropdown(const QString& key) const
{
    const auto it = m_dropdowns.find(key);
    return it == m_dropdowns.end() ? nullptr : it->second;
}

settings::ToggleSwitch* CreationConfigForm::switchControl(const QString& key) const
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
