/*
 * Loads a picture when its widget is first shown and paints it cropped or fitted into the box.
 * showEvent() and resizeEvent() lead to startLoading(), which asks the image loader for a size
 * fitting the box; the result sets the status, and paintEvent() draws by that status. m_started
 * lets one request through until a resize clears it, and m_requested remembers the size asked for.
 */
#include "workspace/ui/resource_picture.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/resource_image_loader.h"

#include <QPainter>
#include <QPainterPath>

#include <qcoro/qcorotask.h>

namespace ltt::workspace {

namespace {

// The widget can be deleted while the load is waiting, so it is held by a QPointer and checked
// before delivery. The manager and the key are taken by value to outlive the caller's frame.
QCoro::Task<> loadInto(QPointer<ResourcePicture> picture, std::shared_ptr<ImageCacheManager> manager, QString key, QSize bound,
                       std::function<void(ResourcePicture*, Result<QImage>)> deliver)
{
    Result<QImage> image = co_await ResourceImageLoader::load(std::move(manager), key, bound);
    if (picture)
        deliver(picture.data(), std::move(image));
}

} // namespace

QColor fileGroundColor()
{
    return isDarkTheme() ? withAlpha(appColors().text, 0.07) : QColor::fromRgba(0xFFF3F4F6);
}

QColor usageTrackColor()
{
    return isDarkTheme() ? withAlpha(appColors().text, 0.14) : QColor::fromRgba(0xFFE5E7EB);
}

ResourcePicture::ResourcePicture(std::shared_ptr<ImageCacheManager> manager, QString ossKey, Options options, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)), m_ossKey(std::move(ossKey)), m_options(options)
{
    m_spinner = new Spinner(m_options.spinnerSize, 2, std::nullopt, this);
    // Lets clicks on the picture reach the widget below it, such as a tile.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ResourcePicture::setRadius(double radius)
{
    // Rounding happens while painting, so a new radius needs no new decoding.
    m_options.radius = radius;
    update();
}

void ResourcePicture::showEvent(QShowEvent*)
{
    startLoading();
}

void ResourcePicture::resizeEvent(QResizeEvent*)
{
    placeSpinner();
    // A picture decoded for a much smaller box is decoded again for the new one.
    if (m_status == Status::loaded && m_requested.isValid()) {
        const QSize needed = size() * devicePixelRatioF();
        // With 200 px requested, a box of 300 px still uses the picture and one of 301 px loads
        // again. The status stays loaded meanwhile, so the old picture remains visible. If the
        // widget is hidden, startLoading() returns and the next showEvent() makes the request.
        if (needed.width() > m_requested.width() * 1.5 || needed.height() > m_requested.height() * 1.5) {
            m_started = false;
            startLoading();
        }
    }
}

void ResourcePicture::placeSpinner()
{
    m_spinner->adjustSize();
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ResourcePicture::startLoading()
{
    if (m_started || !isVisible())
        return;
    m_started = true;
    placeSpinner();
    m_spinner->setVisible(m_status == Status::loading);
    // The box counts as at least 64 x 64 before scaling to device pixels: 20 x 30 at a ratio of 2
    // asks for 128 x 128.
    m_requested = size().expandedTo(QSize(64, 64)) * devicePixelRatioF();
    // The lambda captures nothing and gets the widget from loadInto() after its check. The signals
    // go out last, so listeners find the status and image already set. After a failure m_started
    // stays true, so showing the widget again does not repeat the request.
    loadInto(this, m_manager, m_ossKey, m_requested, [](ResourcePicture* self, Result<QImage> image) {
        if (image.ok()) {
            self->m_image = image.value();
            self->m_status = Status::loaded;
            self->m_spinner->hide();
            self->update();
            Q_EMIT self->loaded();
        } else {
            logDebug(QStringLiteral("云空间图片加载失败: ") + image.error().message);
            self->m_status = Status::failed;
            self->m_spinner->hide();
            self->update();
            Q_EMIT self->failed(image.error().message);
        }
    });
}

void ResourcePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_status == Status::failed) {
        const int side = m_options.brokenIconSize;
        const QPixmap glyph = renderSvgIcon(QStringLiteral("assets/icons/cloud/image-off.svg"), QSize(side, side),
                                            brokenPictureColor(), IconBlendMode::srcIn, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), glyph);
        return;
    }
    // Nothing is drawn while loading, so the parent's ground shows around the spinner.
    if (m_status != Status::loaded || m_image.isNull())
        return;
    const QSizeF imageSize = m_image.size();
    QRectF target;
    QRectF source(QPointF(0, 0), imageSize);
    if (m_options.fit == PictureFit::cover) {
        target = box;
        // A 400 x 400 picture in a 200 x 100 box gets scale 0.5, so 400 x 200 of it is visible,
        // starting at (0, 100).
        const double scale = std::max(box.width() / imageSize.width(), box.height() / imageSize.height());
        const QSizeF visible(box.width() / scale, box.height() / scale);
        source = QRectF(QPointF((imageSize.width() - visible.width()) / 2, (imageSize.height() - visible.height()) / 2), visible);
    } else {
        // The same picture gets scale 0.25 here and is drawn 100 x 100 at (50, 0).
        const double scale = std::min(box.width() / imageSize.width(), box.height() / imageSize.height());
        const QSizeF shown = imageSize * scale;
        target = QRectF(QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), shown);
    }
    if (m_options.radius > 0) {
        QPainterPath clip;
        // Follows the target and not the box, so a picture that leaves margins still has its own
        // corners rounded.
        clip.addRoundedRect(target, m_options.radius, m_options.radius);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, m_image, source);
}

} // namespace ltt::workspace

#include "moc_resource_picture.cpp"
