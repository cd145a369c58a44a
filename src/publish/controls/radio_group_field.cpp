/*
 * Builds the caption and a horizontally scrollable row of radios, and translates between the row's
 * text values and option indexes. The typed subclass template turns an index back into its value,
 * so this part needs no knowledge of the value type.
 */
#include "publish/controls/radio_group_field.h"

#include "kit/app_text.h"
#include "kit/choice_controls.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::publish {

RadioGroupFieldBase::RadioGroupFieldBase(RadioFieldLayout layout, const std::vector<QString>& labels,
                                         std::optional<int> initial, std::function<void(int)> onChosen, QWidget* parent)
    : QWidget(parent), m_identityKey(layout.identityKey), m_current(initial)
{
    setFixedWidth(layout.width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeFieldCaption(layout.label, layout.labelWidth, this), 0, Qt::AlignLeft);
    // The kit's radio row speaks text values: an option is its index.
    std::vector<RadioItem> items;
    // The index travels as text and back: the third option gets the value "2", and a click on it
    // yields 2 through toInt().
    for (std::size_t i = 0; i < labels.size(); ++i)
        items.push_back({QString::number(i), labels[i]});
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(ControlMetrics::kBoxHeight);
    // Without an initial index the group value is an empty string, which equals no item's value.
    m_group = new RadioGroup(std::move(items), initial ? QString::number(*initial) : QString(),
                             [this, onChosen = std::move(onChosen)](const QString& value) {
                                 // The state and the row are updated before the owner is told, so
                                 // currentIndex() already answers with the new choice inside
                                 // onChosen.
                                 const int index = value.toInt();
                                 m_current = index;
                                 m_group->setGroupValue(value);
                                 if (onChosen)
                                     onChosen(index);
                             });
    scroll->setWidget(m_group);
    column->addWidget(scroll);
}

QWidget* RadioGroupFieldBase::optionWidget(int index) const
{
    return m_group->itemWidget(index);
}

} // namespace ltt::publish

#include "moc_radio_group_field.cpp"
