#pragma once

// One resource of the grid: its picture (or its file type's icon on a grey ground) with 12 px
// corners, a 3 px blue mark while selected, then its name and its date.

#include "workspace/user_resource.h"

#include <QWidget>

#include <memory>

namespace ltt {
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::workspace {

class ImageCacheManager;
class ResourcePicture;

class ResourceTile : public QWidget {
    Q_OBJECT
public:
    ResourceTile(UserResourcePtr resource, std::shared_ptr<ImageCacheManager> manager, QWidget* parent = nullptr);

    const UserResourcePtr& resource() const { return m_resource; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The box of the picture area inside the tile.
    QRect pictureRect() const;
    ResourcePicture* picture() const { return m_picture; }

    // Tile height for a width: 11 to 9.
    static int heightForTileWidth(int width);

Q_SIGNALS:
    // A single tap; `multiple` when control or meta was held.
    void tapped(bool multiple);
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void place();

    UserResourcePtr m_resource;
    ResourcePicture* m_picture = nullptr;
    AppText* m_name;
    AppText* m_date;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace ltt::workspace
