/*
 * Fetches cover pictures through a cache, decodes them on a worker thread and paints them cropped
 * to a box. loadHotCover() does the fetching and decoding for a caller that awaits it, and
 * drawCoverCropped() does the painting. HotCoverImage joins the two: its first show starts the
 * load, and its paint event fills the box with a plain colour until a picture is there.
 */
#include "creation/hot_lists/hot_cover_image.h"

#include "core/logging.h"
#include "workspace/image_cache_downloader.h"
#include "workspace/image_cache_manager.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::hotlists {

namespace {

// Decoded at most at twice the box, which is all the box ever shows.
QImage decodeCover(const QString& path, QSize bound)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && !bound.isEmpty()) {
        // The larger ratio makes the result cover the bound on both sides, and only shrinking is
        // done. For 2000 × 1000 in 800 × 600, the ratios are 0.4 and 0.6, so it is decoded at 1200
        // × 600.
        const double scale = std::max(double(bound.width()) / original.width(), double(bound.height()) / original.height());
        if (scale < 1.0)
            reader.setScaledSize((QSizeF(original) * scale).toSize().expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

} // namespace

QCoro::Task<QImage> loadHotCover(QString url, QSize bound)
{
    // Only web addresses are fetched; anything else stays without a picture.
    if (!workspace::ImageCacheDownloader::isWebAddress(url))
        co_return QImage();
    const Result<QString> file = co_await hotCoverCache()->getSingleFile(url);
    if (!file.ok()) {
        logDebug(QStringLiteral("【热榜】封面加载失败：%1").arg(file.error().message));
        co_return QImage();
    }
    // The function gets its own copies of the path and the size, so the worker thread shares no
    // data with the widget.
    QFuture<QImage> decoding = QtConcurrent::run(&decodeCover, file.value(), bound);
    co_return co_await decoding;
}

// Works out which centred part of the picture fills the box. For 1200 × 600 in a 400 × 400 box,
// the scale is 2/3 and the part shown is 600 × 600, starting at x = 300. The picture must not be
// null, since its size is a divisor.
void drawCoverCropped(QPainter& painter, const QRectF& box, const QImage& picture)
{
    const QSizeF size = picture.size();
    const double scale = std::max(box.width() / size.width(), box.height() / size.height());
    const QSizeF shown = box.size() / scale;
    painter.drawImage(box, picture,
                      QRectF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2, shown.width(), shown.height()));
}

std::shared_ptr<workspace::ImageCacheManager> hotCoverCache()
{
    return workspace::webImageCache(QStringLiteral("hot_covers"));
}

HotCoverImage::HotCoverImage(QString url, double radius, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_radius(radius)
{
}

void HotCoverImage::showEvent(QShowEvent*)
{
    if (m_requested)
        return;
    // Set once and not reset, so hiding and showing again neither reloads a picture nor retries a
    // failed one. The bound comes from the size at this first show.
    m_requested = true;
    const auto load = [](QPointer<HotCoverImage> self, QString url, QSize bound) -> QCoro::Task<> {
        QImage picture = co_await loadHotCover(std::move(url), bound);
        if (!self || picture.isNull())
            co_return;
        self->m_picture = std::move(picture);
        self->update();
        // Sent only on success, after the picture is stored, so hasPicture() is already true for a
        // slot.
        Q_EMIT self->pictureLoaded();
    };
    (void)load(QPointer<HotCoverImage>(this), m_url, size() * 2 * devicePixelRatioF());
}

void HotCoverImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), m_emptyColor.value_or(QColor(0x9E, 0x9E, 0x9E)));
        return;
    }
    drawCoverCropped(painter, QRectF(rect()), m_picture);
}

} // namespace ltt::hotlists

#include "moc_hot_cover_image.cpp"
