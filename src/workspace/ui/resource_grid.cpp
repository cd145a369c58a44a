/*
 * Lays out one tile per record in a scrollable grid and reports taps together with the record they
 * belong to. ResourceGrid::setResources() matches the wanted records against the tiles it has,
 * drops and creates the difference, and writes the new order into the content widget, whose
 * relayout() places the tiles. The content lays itself out again on a resize, so the column count
 * follows the width.
 */
#include "workspace/ui/resource_grid.h"

#include "kit/scroll_frame.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/resource_tile.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace ltt::workspace {

using M = FilesPageMetrics;

// Rounds the column count up so that a tile does not exceed the maximum width. With a maximum of
// 180, a spacing of 8 and 700 px usable, 708 / 188 = 3.77 gives 4 columns of (700 - 24) / 4 = 169
// px; 3 columns would be 228 px wide. The added spacing makes up for the last column having none
// after it. Both results are at least 1, so relayout() can divide by the columns.
std::pair<int, int> ResourceGridContent::columnsFor(int width)
{
    const int usable = std::max(1, width - 2 * M::kGridPadding);
    const int columns = std::max(1, int(std::ceil(double(usable + M::kTileSpacing) / (M::kTileMaxWidth + M::kTileSpacing))));
    const int tile = (usable - (columns - 1) * M::kTileSpacing) / columns;
    return {columns, std::max(1, tile)};
}

void ResourceGridContent::resizeEvent(QResizeEvent*)
{
    relayout();
}

void ResourceGridContent::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

void ResourceGridContent::relayout()
{
    const auto [columns, tile] = columnsFor(width());
    const int tileHeight = ResourceTile::heightForTileWidth(tile);
    int index = 0;
    for (ResourceTile* t : m_order) {
        const int row = index / columns;
        const int column = index % columns;
        t->setGeometry(M::kGridPadding + column * (tile + M::kTileSpacing), M::kGridPadding + row * (tileHeight + M::kTileSpacing),
                       tile, tileHeight);
        // A child added to a parent that is already visible stays hidden until it is shown.
        t->show();
        ++index;
    }
    // Rounds up to count a part-filled last row: 9 tiles in 4 columns give (9 + 3) / 4 = 3 rows.
    const int rows = (int(m_order.size()) + columns - 1) / columns;
    const int height = rows == 0 ? 0 : 2 * M::kGridPadding + rows * tileHeight + (rows - 1) * M::kTileSpacing;
    // The minimum height is what gives the scroll area its range. It is set only on a change
    // because this also runs from resizeEvent().
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

ResourceGrid::ResourceGrid(std::shared_ptr<ImageCacheManager> manager, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_content = new ResourceGridContent();
    m_frame = new ScrollFrame(m_content, std::nullopt, this);
    column->addWidget(m_frame);
    // The scroll view and the frame's holder are see-through; behind the tiles goes the page's
    // surface, painted here so that the grid looks the same on screen and in a grab.
    m_frame->scrollArea()->viewport()->installEventFilter(this);
    if (QWidget* holder = static_cast<QScrollArea*>(m_frame->scrollArea())->widget())
        holder->installEventFilter(this);
    onThemeChanged(this, [this] {
        m_frame->scrollArea()->viewport()->update();
        m_content->update();
    });
}

bool ResourceGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the widget's own painting, and the base call lets the event go on, so
    // this fill lies underneath. The cast holds because the filter is installed on widgets only.
    if (event->type() == QEvent::Paint) {
        auto* widget = static_cast<QWidget*>(watched);
        QPainter(widget).fillRect(widget->rect(), appColors().surface);
    }
    return QWidget::eventFilter(watched, event);
}

QScrollBar* ResourceGrid::scrollBar() const
{
    return m_frame->scrollArea()->verticalScrollBar();
}

ResourceTile* ResourceGrid::tileOf(const UserResourcePtr& resource) const
{
    const auto it = m_tiles.find(resource);
    return it == m_tiles.end() ? nullptr : it->second;
}

void ResourceGrid::setResources(const UserResourceList& resources, const UserResourceList& selected)
{
    const std::set<UserResourcePtr> wanted(resources.begin(), resources.end());
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!wanted.count(it->first)) {
            // Deletion waits for the event loop, as the tile may still be handling the event that
            // led here; hiding takes it off the screen at once.
            it->second->deleteLater();
            it->second->hide();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    m_content->m_order.clear();
    for (const auto& resource : resources) {
        ResourceTile* tile = tileOf(resource);
        if (!tile) {
            tile = new ResourceTile(resource, m_manager, m_content);
            // Connected only when the tile is created, so a tile that is kept does not report a
            // tap twice. The lambda holds its own copy of the record pointer.
            connect(tile, &ResourceTile::tapped, this, [this, resource](bool multiple) { Q_EMIT tileTapped(resource, multiple); });
            connect(tile, &ResourceTile::doubleTapped, this, [this, resource] { Q_EMIT tileDoubleTapped(resource); });
            m_tiles[resource] = tile;
        }
        tile->setSelected(std::find(selected.begin(), selected.end(), resource) != selected.end());
        m_content->m_order.push_back(tile);
    }
    // Needed even at an unchanged width, when no resize event would place the new order.
    m_content->relayout();
}

void ResourceGrid::scrollToEnd()
{
    // The end is read on every frame: the range grows only once the new rows have been laid out.
    QScrollBar* bar = scrollBar();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(M::kScrollToEndMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const int from = bar->value();
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant& t) {
        // From 200 with a maximum of 1000, half way gives 600; if the maximum has grown to 1400 by
        // then, the same moment gives 800. At 1.0 the value is the current maximum.
        bar->setValue(from + int(std::lround((bar->maximum() - from) * t.toDouble())));
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ltt::workspace

#include "moc_resource_grid.cpp"
