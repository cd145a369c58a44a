#pragma once

// The logo of a platform: the picture under its asset path when the build ships one, otherwise a
// stand-in of our own (the platform's colour with the first character of its name).

#include <QPixmap>
#include <QString>

namespace ltt::platforms {

// "assets/images/platform_logos/" + key + ".png".
QString platformLogoPath(const QString& key);

// A square picture of `size` device-independent pixels.
QPixmap platformLogo(const QString& key, int size, qreal devicePixelRatio = 1.0);

} // namespace ltt::platforms
