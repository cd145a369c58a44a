#include "platforms/ui/platform_logo.h"

#include "kit/theme.h"
#include "platforms/platform_registry.h"
#include "platforms/ui/platform_tile_metrics.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace ltt::platforms {

namespace {

struct LogoColour {
    const char* key;
    const char* colour;
};

// The platforms' own brand colours: part of the drawn mark, like the pictures they stand in
// for, and therefore no theme roles.
constexpr std::array<LogoColour, 16> kLogoColours {{
    {"douyin", "#161823"},
    {"toutiao", "#F04142"},
    {"xiaohongshu", "#FF2442"},
    {"zhihu", "#1772F6"},
    {"shipinhao", "#FA9D3B"},
    {"kuaishou", "#FF4906"},
    {"baijiahao", "#3A66F5"},
    {"weixin", "#07C160"},
    {"bilibili", "#FB7299"},
    {"acfun", "#FD4C5D"},
    {"miaopai", "#FF9C00"},
    {"yidianhao", "#E6312A"},
    {"weibo", "#E6162D"},
    {"wangyi", "#C4161C"},
    {"pinduoduo", "#E02E24"},
    {"souhuhao", "#FFC300"},
}};

QColor logoColour(const QString& key)
{
    for (const LogoColour& row : kLogoColours) {
        if (key == QLatin1String(row.key))
            return QColor(QLatin1String(row.colour));
    }
    return appColors().hint;
}

QString logoInitial(const QString& key)
{
    const auto descriptor = platformDescriptorFor(key);
    const QString name = descriptor ? descriptor->displayName : platformDisplayName(key);
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

QPixmap drawnLogo(const QString& key, int size, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = logoColour(key);
    const qreal radius = size * PlatformTileMetrics::kLogoRadius / qreal(PlatformTileMetrics::kLogoSize);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    p.fillPath(shape, fill);
    // A brand colour close to the dark page (Douyin's near-black) would leave only the initial in
    // sight there: a hairline in the dark theme's border colour keeps the mark's shape. Decided by
    // the dark page whatever the theme now, since a mark drawn once (a tab, a dialog's row) stays
    // on screen through a change of theme.
    const QColor page = darkAppColors().surface;
    if (std::abs(fill.lightnessF() - page.lightnessF()) < 0.15) {
        p.setPen(QPen(darkAppColors().border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
    }
    // Dark ink on the light brand colours, white on the others.
    p.setPen(fill.lightnessF() > 0.7 ? QColor(0x1F, 0x23, 0x29) : QColor(Qt::white));
    p.setFont(uiFont(size * 0.46, 700));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, logoInitial(key));
    return pixmap;
}

} // namespace

QString platformLogoPath(const QString& key)
{
    return QStringLiteral("assets/images/platform_logos/") + key + QStringLiteral(".png");
}

QPixmap platformLogo(const QString& key, int size, qreal devicePixelRatio)
{
    const QString resource = QStringLiteral(":/") + platformLogoPath(key);
    if (QFile::exists(resource)) {
        QPixmap picture(resource);
        if (!picture.isNull()) {
            picture = picture.scaled(QSize(size, size) * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(devicePixelRatio);
            return picture;
        }
    }
    return drawnLogo(key, size, devicePixelRatio);
}

} // namespace ltt::platforms
