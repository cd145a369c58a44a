#pragma once

// The scrollable grid of resource tiles: tiles at most 180 px wide, 8 px apart, 11 high to 9
// wide, in the holder's order. Tiles are kept per record, so a page appended or a selection
// changed does not fetch the pictures again.

#include "workspace/user_resource.h"

#include <QWidget>

#include <map>
#include <memory>

class QScrollBar;

namespace ltt {
class ScrollFrame;
}

namespace ltt::workspace {

class ImageCacheManager;
class ResourceTile;

class ResourceGridContent : public QWidget {
    Q_OBJECT
public:
    explicit ResourceGridContent(QWidget* parent = nullptr) : QWidget(parent) {}
    void relayout();
    // The number of columns and the tile width for a content width.
    static std::pair<int, int> columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class ResourceGrid;
    std::vector<ResourceTile*> m_order;
};

class ResourceGrid : public QWidget {
    Q_OBJECT
public:
    ResourceGrid(std::shared_ptr<ImageCacheManager> manager, QWidget* parent = nullptr);

    void setResources(const UserResourceList& resources, const UserResourceList& selected);
    const std::vector<ResourceTile*>& tiles() const { return m_content->m_order; }
    ResourceTile* tileOf(const UserResourcePtr& resource) const;
    QScrollBar* scrollBar() const;
    // Scrolls to the end over 300 ms, easing out.
    void scrollToEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void tileTapped(const UserResourcePtr& resource, bool multiple);
    void tileDoubleTapped(const UserResourcePtr& resource);

private:
    std::shared_ptr<ImageCacheManager> m_manager;
    ScrollFrame* m_frame;
    ResourceGridContent* m_content;
    // Keyed by the record itself (held), so a new record never takes the tile of a freed one.
    std::map<UserResourcePtr, ResourceTile*> m_tiles;
};

} // namespace ltt::workspace
