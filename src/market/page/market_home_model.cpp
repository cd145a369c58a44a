/*
 * Works out what the home view shows from a state, a card, a width or an elapsed time. The
 * functions keep nothing between calls, so MarketCardGrid and MarketBanner can ask again at each
 * state or tick.
 */
#include "market/page/market_home_model.h"

#include "market/page/market_page_metrics.h"

#include <QEasingCurve>

#include <cmath>

namespace ltt::market {

std::vector<AICard> categoryCards(const AIMarketState& state)
{
    std::vector<AICard> cards;
    for (const AICategory& category : state.categories)
        cards.insert(cards.end(), category.aiCards.begin(), category.aiCards.end());
    return cards;
}

std::vector<AICard> marketTileCards(const AIMarketState& state)
{
    return state.isSearching ? state.searchedResultCards : categoryCards(state);
}

QString cardCostText(const AICard& card)
{
    // Missing values count as 0. A payPower of 2.5 with 1000 unitChars gives "1000 字 / 3 积分".
    const QString points = QString::number(qint64(std::floor(card.payPower.value_or(0.0) + 0.5))) + QStringLiteral(" 积分");
    if (card.payMode == QStringLiteral("fixed"))
        return points;
    return QString::number(card.unitChars.value_or(0)) + QStringLiteral(" 字 / ") + points;
}

int cardGridColumns(int width)
{
    // A width of 800 gives 3 columns; below 260 the division gives 0, which the minimum turns into
    // 1.
    return std::max(1, width / CardTileMetrics::kCellWidth);
}

qint64 typewriterRunMs(const QString& text)
{
    return qint64(TypewriterMetrics::kStepMs) * (text.size() + TypewriterMetrics::kExtraSteps);
}

TypewriterFrame typewriterFrame(const QString& text, qint64 elapsedMs)
{
    const qint64 run = typewriterRunMs(text);
    if (elapsedMs >= run)
        return {text, false};
    if (elapsedMs <= 0)
        return {};
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    const qsizetype characters = text.size();
    const qint64 steps = characters + TypewriterMetrics::kExtraSteps;
    const auto k = qint64(std::floor(curve.valueForProgress(double(elapsedMs) / double(run)) * double(steps)));
    if (k <= 0)
        return {};
    if (k <= characters)
        return {text.left(k), true};
    // Past the last character the parity of the step blinks the cursor: with 4 characters k = 5
    // hides it and k = 6 shows it again.
    return {text, (k - characters) % 2 == 0};
}

} // namespace ltt::market
