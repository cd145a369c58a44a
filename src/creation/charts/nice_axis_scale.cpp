/*
 * Rounds axis ends and tick spacings to 1, 2, 5 or 10 times a power of ten. The NiceAxisScale
 * constructor orders the ends, widens an empty range, derives the spacing and then moves the ends
 * outwards to multiples of it.
 */
#include "creation/charts/nice_axis_scale.h"

#include <cmath>
#include <stdexcept>

namespace ltt::creation {

// Rounds to the nearest step or, without nearest, upwards: 12 gives 10 or 20. The sign is dropped.
double niceNumber(double x, bool nearest)
{
    // The logarithm of 0 is not finite.
    if (x == 0)
        return 0;
    const double exponent = std::floor(std::log10(std::abs(x)));
    const double power = std::pow(10.0, exponent);
    const double fraction = std::abs(x) / power;
    double digit = 10;
    if (nearest) {
        if (fraction < 1.5)
            digit = 1;
        else if (fraction < 3)
            digit = 2;
        else if (fraction < 7)
            digit = 5;
    } else {
        if (fraction <= 1)
            digit = 1;
        else if (fraction <= 2)
            digit = 2;
        else if (fraction <= 5)
            digit = 5;
    }
    return digit * power;
}

NiceAxisScale::NiceAxisScale(double minValue, double maxValue, int ticks)
    : minPoint(minValue), maxPoint(maxValue), maxTicks(ticks)
{
    if (maxTicks < 1)
        throw std::invalid_argument("maxTicks must be greater than zero.");
    if (std::isnan(minPoint) || std::isnan(maxPoint))
        throw std::invalid_argument("minPoint and maxPoint must be valid numbers.");
    if (minPoint > maxPoint)
        std::swap(minPoint, maxPoint);
    range = niceNumber(maxPoint - minPoint, false);
    if (range == 0) {
        // Equal ends get 5% on either side, so 40 becomes 38 to 42.
        if (minPoint != 0) {
            const double widening = 0.05 * std::abs(minPoint);
            minPoint -= widening;
            maxPoint += widening;
            range = maxPoint - minPoint;
        } else {
            minPoint = -0.5;
            maxPoint = 0.5;
            range = 1;
        }
    }
    // One tick wanted divides by zero; the spacing then falls back to 1.
    tickSpacing = niceNumber(range / double(maxTicks - 1), true);
    if (tickSpacing == 0 || !std::isfinite(tickSpacing))
        tickSpacing = 1;
    // For 3 to 97 and 5 ticks the range is 100 and the spacing 20, so the axis runs from 0 to 100.
    niceMin = std::floor(minPoint / tickSpacing) * tickSpacing;
    niceMax = std::ceil(maxPoint / tickSpacing) * tickSpacing;
    if (niceMin == niceMax)
        niceMax = niceMin + tickSpacing;
}

// Allows 9 per character of the longer text: "120" beside "5" gives 27.
double labelWidthForLongest(const QString& first, const QString& second)
{
    return 9.0 * double(std::max(first.size(), second.size()));
}

} // namespace ltt::creation
