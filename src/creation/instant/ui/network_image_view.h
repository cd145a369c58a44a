#pragma once

// A network picture of the side column: fetched through the image cache (with the request's own
// headers, a thumbnail's "Referer"), a spinner while it loads and the error picture
// ("assets/images/error/21.png") when it cannot be had. It is drawn cropped to fill its box, or
// at its box's width with the height that keeps its shape; rounded, with an optional play
// symbol and an optional selection outline. The load starts when the view is first painted, so
// a long grid loads only what comes into view.

#include "workspace/image_cache_downloader.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace ltt {
class Spinner;
}
namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::creation {

struct NetworkImageOptions {
    enum class Fit { cover, width };
    Fit fit = Fit::cover;
    double radius = 8;
    workspace::RequestHeaders headers;
    std::optional<int> playSymbolSize; // a white play symbol at 70 % over the centre
    // Before the picture is known, a picture drawn at its width takes this shape.
    double placeholderAspect = 16.0 / 9.0;
};

class NetworkImageView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kErrorAsset = QStringLiteral("assets/images/error/21.png");

    NetworkImageView(QString url, std::shared_ptr<workspace::ImageCacheManager> cache, NetworkImageOptions options = {},
                     QWidget* parent = nullptr);

    const QString& url() const { return m_url; }
    bool isLoading() const { return m_loading; }
    bool showsError() const { return m_failed; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The scale the picture is drawn at around its centre (the hover effect).
    void setZoom(double zoom);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void startLoad();
    void finishLoad(QImage image);
    double aspect() const;

    QString m_url;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;
    NetworkImageOptions m_options;
    QPixmap m_picture;
    Spinner* m_spinner;
    bool m_started = false;
    bool m_loading = false;
    bool m_failed = false;
    bool m_selected = false;
    double m_zoom = 1.0;
};

} // namespace ltt::creation
