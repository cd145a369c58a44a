#pragma once

// A picture of the cloud space fetched by its object key: a spinner while it loads, the picture
// clipped to rounded corners, and a broken-picture glyph when it cannot be had.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt {
class Spinner;
}

namespace ltt::workspace {

class ImageCacheManager;

enum class PictureFit {
    cover,  // fills the box, cut where needed
    contain // fits inside the box, centred
};

struct ResourcePictureOptions {
    PictureFit fit = PictureFit::cover;
    double radius = 0;
    int brokenIconSize = 50;
    int spinnerSize = 20;
};

class ResourcePicture : public QWidget {
    Q_OBJECT
public:
    using Options = ResourcePictureOptions;
    enum class Status { loading, loaded, failed };

    ResourcePicture(std::shared_ptr<ImageCacheManager> manager, QString ossKey, Options options = {}, QWidget* parent = nullptr);

    Status status() const { return m_status; }
    const QImage& image() const { return m_image; }
    void setRadius(double radius);

Q_SIGNALS:
    void loaded();
    void failed(const QString& error);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void startLoading();
    void placeSpinner();

    std::shared_ptr<ImageCacheManager> m_manager;
    QString m_ossKey;
    Options m_options;
    Status m_status = Status::loading;
    QImage m_image;
    QSize m_requested;
    bool m_started = false;
    Spinner* m_spinner = nullptr;
};

} // namespace ltt::workspace
