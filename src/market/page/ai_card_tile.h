#pragma once

// A card's tile in the market's grid and the grid that lays the tiles out: as many 260 px
// columns as fit, 12 px apart, each cell 1.1 times as wide as it is high.

#include "kit/pressable_widget.h"
#include "market/market_records.h"

#include <functional>
#include <vector>

class QVariantAnimation;

namespace ltt {
class AppText;
}

namespace ltt::market {

class AICardTile : public PressableWidget {
    Q_OBJECT
public:
    AICardTile(AICard card, std::function<void(const AICard&)> onTap, QWidget* parent = nullptr);

    const AICard& card() const { return m_card; }
    QString costText() const;
    // 0 at rest, 1 risen while hovered.
    double rise() const { return m_rise; }
    QWidget* icon() const { return m_icon; }

    QSize sizeHint() const override { return {260, 260}; }

protected:
    void onTap() override;
    void hoverChanged() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeBody();

    AICard m_card;
    std::function<void(const AICard&)> m_onTap;
    QWidget* m_body;
    QWidget* m_icon;
    AppText* m_cost;
    double m_rise = 0;
    QVariantAnimation* m_hover;
};

class CardGridLayout : public QWidget {
    Q_OBJECT
public:
    explicit CardGridLayout(QWidget* parent = nullptr);

    // Replaces the tiles (the old ones are deleted).
    void setTiles(std::vector<AICardTile*> tiles);
    const std::vector<AICardTile*>& tiles() const { return m_tiles; }
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    std::vector<AICardTile*> m_tiles;
};

} // namespace ltt::market
