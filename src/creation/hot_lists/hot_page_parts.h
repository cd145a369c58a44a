#pragma once

// Pieces every hot-list screen shares: the store of the window, favouriting, and the centred
// states (progress, a message) that stand in for a screen's content.

#include "creation/hot_lists/hot_records.h"

#include <QWidget>

#include <memory>

namespace ltt {
class AppButton;
struct AppIconButtonOptions;
}

namespace ltt::hotlists {

class IndexBloc;

// The window's store, found from a view inside it; none outside a root view.
std::shared_ptr<IndexBloc> indexBlocOf(const QWidget* context);

// Adds the favourite of `item` under `source` to the window's store; "收藏失败" when there is
// no store to add it to. The store tells the outcome.
void favouriteHotItem(const QWidget* context, const HotItem& item, const QString& source);

// The options of the pages' back button (20 px arrow, "返回") and of the pager's arrows.
AppIconButtonOptions backButtonOptions();
AppIconButtonOptions pagerArrowOptions();

// A centred progress indicator.
QWidget* makeCenteredProgress(QWidget* parent = nullptr);
// A centred message in the secondary text colour.
QWidget* makeCenteredMessage(const QString& text, QWidget* parent = nullptr);

// The small outlined "收藏" button with the star icon; `iconColor` none: the theme's icon colour.
AppButton* makeFavouriteButton(std::function<void()> onTap, std::optional<QColor> iconColor = std::nullopt,
                               QWidget* parent = nullptr);

struct HotPalette {
    static constexpr QRgb kRed = 0xF44336;
    static constexpr QRgb kOrange = 0xFF9800;
    static constexpr QRgb kYellow = 0xFFEB3B;
    static constexpr QRgb kGrey = 0x9E9E9E;
};
// The rank colour of a position counted from 1: red, orange, yellow, then grey.
QColor rankColor(int rank);

// A round badge with a rank in white bold.
class RankBadge : public QWidget {
    Q_OBJECT
public:
    RankBadge(int rank, int diameter, QWidget* parent = nullptr);
    int rank() const { return m_rank; }
    QColor color() const { return rankColor(m_rank); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_rank;
};

} // namespace ltt::hotlists
