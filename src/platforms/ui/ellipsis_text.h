#pragma once

// One line of text as the accounts screens set it: a size, a weight, an alignment and an optional
// colour, cut with an ellipsis.

#include "kit/app_text.h"

#include <optional>

namespace ltt::platforms {

inline AppText* ellipsisText(const QString& text, double size, QWidget* parent, int weight = 400,
                             std::optional<QColor> color = std::nullopt,
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.textAlign = align;
    options.overflow = TextOverflow::ellipsis;
    options.color = color;
    return new AppText(text, options, parent);
}

} // namespace ltt::platforms
