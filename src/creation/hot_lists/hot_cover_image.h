#pragma once

// A hot item's cover picture from its web address, cropped to fill its box with rounded
// corners; a grey box while there is none (no address, not loaded yet, or failed). Pictures go
// through one image cache of the data folder and are decoded off the UI thread when the box
// is first shown.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <qcorotask.h>

#include <memory>
#include <optional>

class QPainter;

namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::hotlists {

// The cache of the covers ("hot_covers" in the data folder), made on first use.
std::shared_ptr<workspace::ImageCacheManager> hotCoverCache();
// The picture at `url` (http or https only) through that cache, decoded off the UI thread at no
// more than what covers `bound` (device pixels); a null picture when it cannot be had.
[[nodiscard]] QCoro::Task<QImage> loadHotCover(QString url, QSize bound);
// Draws `picture` cropped to fill `box`.
void drawCoverCropped(QPainter& painter, const QRectF& box, const QImage& picture);

class HotCoverImage : public QWidget {
    Q_OBJECT
public:
    HotCoverImage(QString url, double radius, QWidget* parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }
    // The grey of an empty box (#9E9E9E when none is set: the slides' colour).
    void setEmptyColor(std::optional<QColor> color) { m_emptyColor = color; update(); }

Q_SIGNALS:
    void pictureLoaded();

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_url;
    double m_radius;
    QImage m_picture;
    bool m_requested = false;
    std::optional<QColor> m_emptyColor;
};

} // namespace ltt::hotlists
