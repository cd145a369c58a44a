/*
 * Turns an icon's name into a pixmap, tinted if asked, and shows it in a widget. The name is
 * completed to a resource path, a parsed renderer comes from a shared cache, and the picture is
 * drawn at device size. SvgIcon renders anew at each paint, so size, colour and pixel ratio are
 * those of the moment, and the cache spares only the parsing. The cache has no lock, so calls must
 * stay on one thread.
 */
#include "kit/svg_icon.h"

#include "core/logging.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace ltt {

QString svgAssetPath(const IconAsset& icon)
{
    QString path = icon;
    if (!path.startsWith(QLatin1String("assets/")))
        path.prepend(QLatin1String("assets/images/"));
    if (!path.endsWith(QLatin1String(".svg")))
        path.append(QLatin1String(".svg"));
    return path;
}

QString assetResourcePath(const QString& assetPath)
{
    return QStringLiteral(":/") + assetPath;
}

bool iconAssetExists(const IconAsset& icon)
{
    return QFile::exists(assetResourcePath(svgAssetPath(icon)));
}

QPixmap renderSvgIcon(const IconAsset& icon, QSize size, QColor color, IconBlendMode blend, double devicePixelRatio)
{
    const QString path = assetResourcePath(svgAssetPath(icon));
    static QCache<QString, QSvgRenderer> renderers(128);
    static QSet<QString> reportedMissing;
    QSvgRenderer* renderer = renderers.object(path);
    if (!renderer) {
        auto owned = std::make_unique<QSvgRenderer>(path);
        // A failed load is not cached, so each call tries again; only the warning is held to one
        // per path.
        if (!owned->isValid()) {
            if (!reportedMissing.contains(path)) {
                reportedMissing.insert(path);
                logWarn(QStringLiteral("[Kit] icon not found or unreadable: %1").arg(path));
            }
            return {};
        }
        // The cache owns the renderer from here on. An entry costs 1 of 128, so the new one is not
        // dropped at once and the pointer holds for the rest of the call.
        renderer = owned.release();
        renderers.insert(path, renderer);
    }
    if (size.isEmpty())
        size = renderer->defaultSize();
    const QSize device = (QSizeF(size) * devicePixelRatio).toSize();
    QPixmap pixmap(device);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
        if (blend == IconBlendMode::srcIn && color.isValid()) {
            // SourceIn keeps the coverage already drawn and replaces its colour, so soft edges
            // stay soft in the tint.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pixmap.rect(), color);
        }
    }
    // Set only after painting: 24 px at a ratio of 1.5 is drawn as 36 device pixels, and with the
    // ratio already set the painter would scale those 36 up again.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

SvgIcon::SvgIcon(IconAsset icon, std::optional<double> size, std::optional<QColor> color, IconBlendMode blend,
                 QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_size(size), m_color(color), m_blend(blend)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_size)
        setFixedSize(qRound(*m_size), qRound(*m_size));
}

void SvgIcon::setIcon(const IconAsset& icon)
{
    m_icon = icon;
    // Without a fixed size the hint depends on the icon, so the layout has to ask again.
    updateGeometry();
    update();
}

void SvgIcon::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void SvgIcon::setBlendMode(IconBlendMode blend)
{
    m_blend = blend;
    update();
}

QColor SvgIcon::effectiveColor() const
{
    if (m_color)
        return *m_color;
    if (auto inherited = inheritedForeground(this))
        return *inherited;
    return applicationTheme().iconColor;
}

QSize SvgIcon::sizeHint() const
{
    if (m_size)
        return QSize(qRound(*m_size), qRound(*m_size));
    // At the default ratio of 1 the pixmap's size is also the logical size.
    const QPixmap natural = renderSvgIcon(m_icon, {}, {}, IconBlendMode::none);
    return natural.isNull() ? QSize(24, 24) : natural.size();
}

void SvgIcon::paintEvent(QPaintEvent*)
{
    const QSize logical = m_size ? QSize(qRound(*m_size), qRound(*m_size)) : size();
    const QPixmap pixmap = renderSvgIcon(m_icon, logical, effectiveColor(), m_blend, devicePixelRatioF());
    if (pixmap.isNull())
        return;
    QPainter p(this);
    // Centres the picture if the widget has another size than the icon; without a set size it
    // fills the widget.
    const QRect target((width() - logical.width()) / 2, (height() - logical.height()) / 2, logical.width(),
                       logical.height());
    p.drawPixmap(target, pixmap);
}

IconAsset itemActionIcon(ItemAction action)
{
    return action == ItemAction::delete_ ? QStringLiteral("assets/icons/16x/delete.svg")
                                         : QStringLiteral("assets/icons/16x/copy.svg");
}

} // namespace ltt

#include "moc_svg_icon.cpp"
