/*
 * Turns a stored call record into display strings and lays them out as wrapping chips below a
 * section header. The reading is a free function that runs once, in the view's member initialiser,
 * so the constructor body only chooses between an empty widget and header plus chips. The list is
 * not refreshed afterwards; another record needs another view.
 */
#include "creation/instant/ui/creation_parameters_view.h"

#include "creation/instant/ui/creation_view_parts.h"
#include "kit/app_text.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"

#include <QVBoxLayout>

#include <exception>

namespace ltt::creation {

namespace {

using ParameterMetrics = CreationParametersMetrics;

} // namespace

QStringList creationParameterValues(const std::optional<QdwIMAiCardCallRecord>& callRecord, const CreationParameterNames& names)
{
    if (!callRecord)
        return {};
    // Parsing and describing both sit inside the try, so a std::exception from either ends as an
    // empty list instead of escaping through the view's constructor.
    try {
        const CardRequest request = readCardRequest(callRecord->rawRequest);
        if (!request.inputs.is_object())
            return {};
        QStringList values;
        for (const CreationParameter& parameter : describeCreationParameters(request.inputs, names))
            values << parameter.text();
        return values;
    } catch (const std::exception&) {
        return {};
    }
}

CreationParametersView::CreationParametersView(const std::optional<QdwIMAiCardCallRecord>& callRecord,
                                               const CreationParameterNames& names, QWidget* parent)
    : QWidget(parent), m_values(creationParameterValues(callRecord, names))
{
    // Without values the widget is pinned to 0 by 0 and gets no layout or children, so it takes no
    // room of its own.
    if (m_values.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ParameterMetrics::kGap);
    column->addWidget(new CreationSectionHeader(QStringLiteral("assets/icons/24x/m_setting.svg"),
                                                QStringLiteral("创作参数"), this));
    auto* chips = new QWidget(this);
    auto* wrap = new WrapLayout(ParameterMetrics::kGap, ParameterMetrics::kGap, chips);
    for (const QString& value : m_values)
        wrap->addWidget(new CardChip(value, ParameterMetrics::kChipSize, chips));
    column->addWidget(chips);
}

} // namespace ltt::creation

#include "moc_creation_parameters_view.cpp"
