/*
 * Shows one picture from the network, cropped to a rounded box. The first paint queues
 * startLoad(), whose coroutine fetches the file through the cache, decodes it on a worker thread
 * and hands the image to finishLoad(). That swaps the spinner for the picture, or for an error
 * image, and asks for a new layout. Each view loads once, guarded by m_started, while m_loading
 * controls the spinner and the play symbol.
 */
#include "creation/instant/ui/network_image_view.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "workspace/image_cache_manager.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::creation {

namespace {

// The product's accent blue of a selected tile, the same in both themes.
QColor selectionBlue()
{
    return QColor(0x25, 0x63, 0xEB);
}

// The parameters are taken by value because the coroutine outlives the call that starts it. A
// missing cache, a failed fetch and an unreadable file all reach done as a null image.
QCoro::Task<> loadNetworkPicture(QPointer<NetworkImageView> view, std::shared_ptr<workspace::ImageCacheManager> cache,
                                 QString url, workspace::RequestHeaders headers,
                                 std::function<void(NetworkImageView*, QImage)> done)
{
    QImage image;
    if (cache) {
        const Result<QString> file = co_await cache->getSingleFile(url, std::move(headers));
        // The view can be destroyed during either wait, so it is checked after each; leaving here
        // also spares the decoding.
        if (!view)
            co_return;
        if (file.ok()) {
            const QString path = file.value();
            // Decoding a large picture takes long enough to be felt on the UI thread.
            QFuture<QImage> decoding = QtConcurrent::run([path] { return QImageReader(path).read(); });
            image = co_await decoding;
        } else {
            logWarn(QStringLiteral("[Creation] a picture could not be loaded: ") + redactUrl(url));
        }
    }
    if (view)
        done(view, std::move(image));
}

} // namespace

NetworkImageView::NetworkImageView(QString url, std::shared_ptr<workspace::ImageCacheManager> cache,
                                   NetworkImageOptions options, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_cache(std::move(cache)), m_options(std::move(options))
{
    m_spinner = new Spinner(20, 2, std::nullopt, this);
    m_spinner->hide();
    if (m_options.fit == NetworkImageOptions::Fit::width) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

void NetworkImageView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void NetworkImageView::setZoom(double zoom)
{
    m_zoom = zoom;
    update();
}

double NetworkImageView::aspect() const
{
    // Until a picture is there the placeholder's ratio counts; after a failure it is that of the
    // error image.
    if (!m_picture.isNull() && m_picture.height() > 0)
        return double(m_picture.width()) / m_picture.height();
    return m_options.placeholderAspect;
}

QSize NetworkImageView::sizeHint() const
{
    const int width = 308;
    return {width, hasHeightForWidth() ? heightForWidth(width) : int(width / m_options.placeholderAspect)};
}

bool NetworkImageView::hasHeightForWidth() const
{
    return m_options.fit == NetworkImageOptions::Fit::width;
}

int NetworkImageView::heightForWidth(int width) const
{
    // The result is cut to a whole number: a 300 by 200 picture has the ratio 1.5, so a width of
    // 308 gives 205.
    return int(width / aspect());
}

void NetworkImageView::showEvent(QShowEvent*)
{
    m_spinner->setVisible(m_loading);
}

void NetworkImageView::startLoad()
{
    // The returned task is dropped on purpose, as the coroutine keeps running without it.
    m_loading = true;
    m_spinner->show();
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    (void)loadNetworkPicture(this, m_cache, m_url, m_options.headers,
                             [](NetworkImageView* view, QImage image) { view->finishLoad(std::move(image)); });
}

void NetworkImageView::finishLoad(QImage image)
{
    m_loading = false;
    m_spinner->hide();
    if (image.isNull()) {
        // The error image takes the place of the picture, so painting and layout need no separate
        // case for it.
        m_failed = true;
        m_picture = QPixmap(assetResourcePath(kErrorAsset));
    } else {
        m_picture = QPixmap::fromImage(std::move(image));
    }
    // The ratio may now differ from the placeholder's, and without this call the layout would keep
    // the old height.
    updateGeometry();
    update();
    Q_EMIT loaded();
}

void NetworkImageView::resizeEvent(QResizeEvent*)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void NetworkImageView::paintEvent(QPaintEvent*)
{
    // Only a view that comes into sight is painted: a long grid loads what is scrolled to.
    if (!m_started) {
        // Set before the call is queued, so that further paints do not start a second load.
        // Queuing keeps startLoad(), which shows and moves a child widget, out of the painting.
        m_started = true;
        QMetaObject::invokeMethod(this, &NetworkImageView::startLoad, Qt::QueuedConnection);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, m_options.radius, m_options.radius);
    p.setClipPath(clip);
    if (!m_picture.isNull()) {
        // The picture is scaled to cover the box and the clip cuts off the excess: at zoom 1, 400
        // by 200 in a box of 134 by 100 becomes 200 by 100 and loses 33 on each side.
        QSizeF drawn = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding) * m_zoom;
        const QRectF target(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        p.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
    }
    if (m_options.playSymbolSize && !m_loading) {
        const int size = *m_options.playSymbolSize;
        p.setOpacity(0.7);
        p.drawPixmap(int(box.center().x()) - size / 2, int(box.center().y()) - size / 2,
                     renderSvgIcon(QStringLiteral("assets/icons/creation/play.svg"), QSize(size, size), Qt::white,
                                   IconBlendMode::srcIn, devicePixelRatioF()));
        p.setOpacity(1.0);
    }
    if (m_selected) {
        p.setClipping(false);
        p.setPen(QPen(selectionBlue(), 3));
        p.setBrush(Qt::NoBrush);
        // A pen 3 wide reaches 1.5 to each side of its path, so this inset keeps the outline
        // inside the widget.
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), m_options.radius, m_options.radius);
    }
}

} // namespace ltt::creation

#include "moc_network_image_view.cpp"
