/*
 * Shows one resource as a picture or file icon above its name and date, and turns mouse presses
 * into signals. An image gets a ResourcePicture child, while for other files m_picture stays null
 * and paintEvent() draws the icon itself. pictureRect() divides the tile between picture and text,
 * and both place() and paintEvent() build on it, so children and painted frames line up. The tile
 * keeps its selected state but leaves changing it to its owner.
 */
#include "workspace/ui/resource_tile.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/resource_formatting.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/resource_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ltt::workspace {

using M = FilesPageMetrics;

namespace {
// Used for the space reserved in pictureRect() and for the label heights in place(); the two must
// agree or the date runs out of the tile.
int lineHeight()
{
    return QFontMetrics(uiFont(M::kTileFontSize)).height();
}
} // namespace

ResourceTile::ResourceTile(UserResourcePtr resource, std::shared_ptr<ImageCacheManager> manager, QWidget* parent)
    : QWidget(parent), m_resource(std::move(resource))
{
    setClickCursor(this);
    if (m_resource->isImage()) {
        ResourcePicture::Options options;
        options.radius = M::kTileRadius;
        options.brokenIconSize = M::kTileBrokenIcon;
        m_picture = new ResourcePicture(std::move(manager), m_resource->oss_key, options, this);
    }
    AppText::Options nameStyle;
    nameStyle.fontSize = M::kTileFontSize;
    nameStyle.overflow = TextOverflow::ellipsis;
    m_name = new AppText(m_resource->file_name, nameStyle, this);
    // Both labels let the mouse through, so a press on the text counts as a press on the tile.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppText::Options dateStyle = nameStyle;
    m_date = new AppText(formatResourceDate(m_resource->created_at), dateStyle, this);
    m_date->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(m_resource->file_name);
    auto applyTheme = [this] {
        m_name->setColor(appColors().text);
        m_date->setColor(appColors().hint);
        update();
    };
    applyTheme();
    onThemeChanged(this, applyTheme);
}

// The fraction is cut off: at 11 to 9, a width of 169 gives 206.
int ResourceTile::heightForTileWidth(int width)
{
    return width * M::kTileAspectHeight / M::kTileAspectWidth;
}

QRect ResourceTile::pictureRect() const
{
    // With lines of 16 px and a gap of 4, the text takes 40 px, leaving 166 of a height of 206. A
    // tile lower than its text gets an empty picture area instead of a negative one.
    const int text = 2 * lineHeight() + 2 * M::kTileTextGap;
    return QRect(0, 0, width(), std::max(0, height() - text));
}

void ResourceTile::setSelected(bool selected)
{
    // The grid calls this for each tile on every update, so an unchanged state costs no layout or
    // repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    place();
    update();
}

void ResourceTile::resizeEvent(QResizeEvent*)
{
    place();
}

void ResourceTile::place()
{
    const QRect area = pictureRect();
    if (m_picture) {
        // A child is painted over its parent, so without the inset the picture would cover the
        // selection border.
        const int inset = m_selected ? M::kSelectedBorder : 0;
        m_picture->setGeometry(area.adjusted(inset, inset, -inset, -inset));
        m_picture->setRadius(m_selected ? M::kSelectedInnerRadius : M::kTileRadius);
    }
    const int line = lineHeight();
    // QRect::bottom() is the last row inside, hence the + 1. For an area 166 high, with a gap of 4
    // and lines of 16, the name starts at 170 and the date at 190, ending at 206.
    m_name->setGeometry(0, area.bottom() + 1 + M::kTileTextGap, width(), line);
    m_date->setGeometry(0, area.bottom() + 1 + 2 * M::kTileTextGap + line, width(), line);
}

void ResourceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = pictureRect();
    if (!m_picture) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fileGroundColor());
        painter.drawRoundedRect(area, M::kTileRadius, M::kTileRadius);
        // Keeps at least 8 px free on each side: an area 40 px high allows an icon of 24 at most,
        // and one of 16 or less gets none.
        const int side = std::min<int>(kDefaultFileIconSize, int(std::min(area.width(), area.height())) - 16);
        if (side > 0) {
            const QPixmap icon = renderSvgIcon(fileTypeIcon(m_resource->file_type), QSize(side, side), {}, IconBlendMode::none,
                                               devicePixelRatioF());
            painter.drawPixmap(QPointF(area.center().x() - side / 2.0, area.center().y() - side / 2.0), icon);
        }
    } else if (m_picture->status() != ResourcePicture::Status::loaded) {
        // Ground for a picture that is still loading or has failed; the child draws its spinner or
        // glyph on top.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fileGroundColor());
        painter.drawRoundedRect(area, M::kTileRadius, M::kTileRadius);
    }
    if (m_hovered && !m_selected) {
        // A 1 px line is centred on its path, so moving the path in by 0.5 keeps the whole line
        // inside the area.
        painter.setPen(QPen(withAlpha(appColors().text, 0.12), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), M::kTileRadius, M::kTileRadius);
    }
    if (m_selected) {
        // The pen reaches half its width to each side of the path. With a border of 2 the path
        // lies 1 px in and the line fills 0 to 2, just the strip place() leaves free. The smaller
        // radius keeps the outer edge at kTileRadius.
        const double half = M::kSelectedBorder / 2.0;
        painter.setPen(QPen(selectionMarkColor(), M::kSelectedBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(half, half, -half, -half), M::kTileRadius - half, M::kTileRadius - half);
    }
}

void ResourceTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Reported on the press, without waiting for the release.
    const bool multiple = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    Q_EMIT tapped(multiple);
}

// Replaces the QWidget handler, which would call mousePressEvent(). A double click therefore gives
// one tapped, from its first press, and then doubleTapped.
void ResourceTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleTapped();
}

void ResourceTile::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void ResourceTile::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace ltt::workspace

#include "moc_resource_tile.cpp"
