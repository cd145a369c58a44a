#pragma once

// The rules of the market's home view that need no window: which cards are listed, how a tile
// writes its cost, how many grid columns fit, and what the typed-out slogan shows at a moment.

#include "market/ai_market_state.h"

#include <QString>

#include <vector>

namespace ltt::market {

// While searching the search hits, otherwise every card of the shown categories in order.
[[nodiscard]] std::vector<AICard> marketTileCards(const AIMarketState& state);
// Every card of the shown categories (the card list of card mode ignores the search).
[[nodiscard]] std::vector<AICard> categoryCards(const AIMarketState& state);

// "P 积分" for a fixed price, else "U 字 / P 积分"; P is the nearest whole number, halves up.
[[nodiscard]] QString cardCostText(const AICard& card);

// As many 260 px columns as fit, at least one.
[[nodiscard]] int cardGridColumns(int width);

struct TypewriterFrame {
    QString shown;
    bool cursorVisible = false;
    friend bool operator==(const TypewriterFrame&, const TypewriterFrame&) = default;
};
// One character per 150 ms step over an ease-in-out run of (characters + 8) steps: the first k
// characters with the cursor, then the whole text with the cursor blinking for 8 steps, then
// the whole text alone.
[[nodiscard]] qint64 typewriterRunMs(const QString& text);
[[nodiscard]] TypewriterFrame typewriterFrame(const QString& text, qint64 elapsedMs);

} // namespace ltt::market
