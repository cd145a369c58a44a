#pragma once

// "Nice" axis ends and tick spacings for line, bar and scatter charts: the usual rule of nice
// numbers for graph labels (steps of 1, 2 or 5 times a power of ten).

#include "models/value_record.h"

#include <QString>

namespace ltt::creation {

// 1, 2, 5 or 10 times the power of ten of x: with `nearest` the closest of them, else the
// smallest that is not below x.
[[nodiscard]] double niceNumber(double x, bool nearest);

struct NiceAxisScale {
    double minPoint = 0;
    double maxPoint = 0;
    int maxTicks = 0;
    double range = 0;
    double tickSpacing = 0;
    double niceMin = 0;
    double niceMax = 0;

    // Throws std::invalid_argument for maxTicks < 1 or a NaN end. Ends in the wrong order are
    // swapped, equal ends widened.
    NiceAxisScale(double minPoint, double maxPoint, int maxTicks);

    LTT_FIELDS(NiceAxisScale, minPoint, maxPoint, maxTicks, range, tickSpacing, niceMin, niceMax)
    friend bool operator==(const NiceAxisScale&, const NiceAxisScale&) = default;
};

// The width a value axis reserves for its labels: 9 per character of the longer text.
[[nodiscard]] double labelWidthForLongest(const QString& first, const QString& second);

} // namespace ltt::creation
