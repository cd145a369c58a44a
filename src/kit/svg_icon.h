#pragma once

// Icons drawn from the compiled-in SVG assets (the icon table in assets/images/).

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace ltt {

// An icon's name: a full asset path ("assets/icons/24x/search.svg") or a name relative to
// "assets/images/" ("emoji/smile").
using IconAsset = QString;

// Puts "assets/images/" in front of a name that does not start with "assets/" and ".svg" after
// one that does not end with it.
QString svgAssetPath(const IconAsset& icon);
// The Qt resource of an asset path.
QString assetResourcePath(const QString& assetPath);
bool iconAssetExists(const IconAsset& icon);

enum class IconBlendMode { none, srcIn };

// The picture at `size` (logical pixels, for `devicePixelRatio`); tinted with `color` only in
// the srcIn mode. A missing asset gives a null pixmap and one log line.
QPixmap renderSvgIcon(const IconAsset& icon, QSize size, QColor color = {},
                      IconBlendMode blend = IconBlendMode::none, double devicePixelRatio = 1.0);

class SvgIcon : public QWidget {
    Q_OBJECT
public:
    explicit SvgIcon(IconAsset icon, std::optional<double> size = std::nullopt, std::optional<QColor> color = std::nullopt,
                     IconBlendMode blend = IconBlendMode::none, QWidget* parent = nullptr);

    void setIcon(const IconAsset& icon);
    IconAsset icon() const { return m_icon; }
    void setColor(std::optional<QColor> color);
    void setBlendMode(IconBlendMode blend);
    // The colour it paints with now: its own, else a hover surface's, else the theme's icon colour.
    QColor effectiveColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconAsset m_icon;
    std::optional<double> m_size;
    std::optional<QColor> m_color;
    IconBlendMode m_blend;
};

// The icons of the item actions, drawn srcIn so they take the colour of their place.
enum class ItemAction { delete_, duplicate };
IconAsset itemActionIcon(ItemAction action);

} // namespace ltt
