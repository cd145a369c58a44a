#include "kit/painting.h"

#include <QCache>
#include <QConicalGradient>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <cmath>
#include <cstring>

namespace ltt {

namespace {

// One pass of a running-sum box blur over the alpha channel, horizontally or vertically.
void boxBlurAlpha(QImage& image, int radius, bool horizontal)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> source(static_cast<std::size_t>(length));
    const int window = radius * 2 + 1;
    // scanLine() checks for a shared copy at every call; the blur reads every pixel six times.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> uchar* {
            const int x = horizontal ? i : line, y = horizontal ? line : i;
            return bits + y * stride + x * 4 + 3; // alpha of ARGB32 premultiplied, little-endian
        };
        for (int i = 0; i < length; ++i)
            source[std::size_t(i)] = *at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            *at(i) = uchar(sum / window);
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0)
                sum -= source[std::size_t(out)];
            if (in < length)
                sum += source[std::size_t(in)];
        }
    }
}

// Three box passes approximate a gaussian whose extent is the blur radius.
int blurPass(double blur)
{
    return qMax(1, int(blur / 3.0));
}

// Copies the rows (or columns) of `core` into an image `extra` rows (columns) longer: those
// before and after the middle one as they are, the middle one repeated in between.
QImage stretchMiddle(const QImage& core, int extra, bool rows)
{
    if (extra <= 0)
        return core;
    const QSize size = rows ? QSize(core.width(), core.height() + extra) : QSize(core.width() + extra, core.height());
    QImage image(size, core.format());
    const int middle = (rows ? core.height() : core.width()) / 2;
    const auto source = [&](int i) { return i <= middle ? i : (i - extra <= middle ? middle : i - extra); };
    if (rows) {
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), core.constScanLine(source(y)), std::size_t(core.bytesPerLine()));
    } else {
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const quint32*>(core.constScanLine(y));
            auto* to = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                to[x] = from[source(x)];
        }
    }
    return image;
}

} // namespace

QImage blurredBoxShadow(QSize size, double radius, double blur, QColor color)
{
    const int margin = int(std::ceil(blur));
    QImage image(size.width() + 2 * margin, size.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, size.width(), size.height()), radius, radius);
    }
    const int pass = blurPass(blur);
    for (int i = 0; i < 3; ++i) {
        boxBlurAlpha(image, pass, true);
        boxBlurAlpha(image, pass, false);
    }
    // Colour the blurred alpha.
    QImage colored(image.size(), QImage::Format_ARGB32_Premultiplied);
    colored.fill(Qt::transparent);
    QPainter p(&colored);
    p.drawImage(0, 0, image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(colored.rect(), color);
    p.end();
    return colored;
}

QImage boxShadow(QSize size, double radius, double blur, QColor color)
{
    // A row of the shadow depends on the rows of the box within three passes of it. Those of the
    // box past its rounded corners are alike, so are the shadow's rows three passes further in.
    const int corner = int(std::ceil(radius)) + 3 * blurPass(blur);
    const int core = 2 * corner + 1;
    const QSize coreSize(qMin(size.width(), core), qMin(size.height(), core));
    QImage image = blurredBoxShadow(coreSize, radius, blur, color);
    image = stretchMiddle(image, size.height() - coreSize.height(), true);
    return stretchMiddle(image, size.width() - coreSize.width(), false);
}

BoxDecoration shadowBoxDecoration(QColor fill, QColor shadow)
{
    BoxDecoration d;
    d.fill = fill;
    d.radius = 6;
    d.shadow = shadow;
    d.blur = 20;
    return d;
}

int shadowMargin(const BoxDecoration& decoration)
{
    if (!decoration.shadow.isValid() || decoration.shadow.alpha() == 0)
        return 0;
    return int(std::ceil(decoration.blur));
}

void paintCornerBox(QPainter& painter, const QRectF& rect, double cornerExtent, double spill, const QString& key,
                    const std::function<void(QPainter&, const QRectF&)>& paint)
{
    // Past its corners the middle row and column of the small box's pixels stand for every row and
    // column of the large one, when both lie on the pixel grid alike: the same fraction of a pixel
    // from it, through a painter that only moves.
    const QTransform transform = painter.combinedTransform();
    const QPointF origin = transform.map(rect.topLeft());
    const int corner = int(std::ceil(cornerExtent)) + 2;
    const int small = 2 * corner + 1;
    const bool whole = std::abs(rect.width() - std::round(rect.width())) < 1e-9
                       && std::abs(rect.height() - std::round(rect.height())) < 1e-9;
    const int width = int(std::round(rect.width())), height = int(std::round(rect.height()));
    const bool worth = width >= small + 8 && height >= small + 8 && (width > small * 2 || height > small * 2);
    if (!whole || !worth || transform.type() > QTransform::TxTranslate || painter.opacity() < 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || !painter.device()
        || painter.device()->devicePixelRatio() != 1.0 || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        paint(painter, rect);
        return;
    }
    const double originX = std::floor(origin.x()), originY = std::floor(origin.y());
    const double fractionX = origin.x() - originX, fractionY = origin.y() - originY;
    // Room for what is drawn past the rect, and for what antialiasing spills past its pixels.
    const int margin = int(std::ceil(spill)) + 1;
    static QCache<QString, QImage> cache(64);
    const QString fullKey = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                .arg(key)
                                .arg(cornerExtent)
                                .arg(spill)
                                .arg(fractionX)
                                .arg(fractionY)
                                .arg(int(painter.renderHints()));
    QImage* image = cache.object(fullKey);
    if (!image) {
        const int side = small + 2 * margin + 1;
        image = new QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter inner(image);
        inner.setRenderHints(painter.renderHints());
        paint(inner, QRectF(margin + fractionX, margin + fractionY, small, small));
        inner.end();
        cache.insert(fullKey, image);
    }
    // Pixel columns (and rows) of the image: [0, middle) the near side, middle repeated, the rest
    // the far side.
    const int middle = margin + corner;
    const int far = image->width() - middle - 1;
    const int stretchX = width - small + 1, stretchY = height - small + 1;
    const double left = originX - margin, top = originY - margin;
    const double xs[] = {left, left + middle, left + middle + stretchX};
    const double ys[] = {top, top + middle, top + middle + stretchY};
    const int widths[] = {middle, stretchX, far}, heights[] = {middle, stretchY, far};
    const int sourceXs[] = {0, middle, middle + 1}, sourceWidths[] = {middle, 1, far};

    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(xs[column], ys[row], widths[column], heights[row]);
            const QRect source(sourceXs[column], sourceXs[row], sourceWidths[column], sourceWidths[row]);
            if (row != 1 || column != 1) {
                painter.drawImage(target, *image, source);
                continue;
            }
            // The inside is one colour: filled as a colour when opaque (a stretched image costs
            // several times as much), as the image's pixel when translucent, not at all when empty.
            const QRgb inside = image->pixel(middle, middle);
            if (qAlpha(inside) == 255)
                painter.fillRect(target, QColor(inside));
            else if (qAlpha(inside) > 0)
                painter.drawImage(target, *image, source);
        }
    }
    painter.restore();
}

void drawRoundedBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border,
                    double borderWidth)
{
    const bool stroked = borderWidth > 0 && border.isValid() && border.alpha() > 0;
    const bool filled = fill.isValid() && fill.alpha() > 0;
    if (!stroked && !filled)
        return;
    const QPen pen = stroked ? QPen(border, borderWidth) : QPen(Qt::NoPen);
    const QBrush brush = filled ? QBrush(fill) : QBrush(Qt::NoBrush);
    const auto draw = [&](QPainter& p, const QRectF& box) {
        p.setPen(pen);
        p.setBrush(brush);
        p.drawRoundedRect(box, radius, radius);
    };
    const QString key = QStringLiteral("rounded/%1/%2/%3/%4")
                            .arg(radius)
                            .arg(filled ? fill.rgba() : 0u)
                            .arg(stroked ? border.rgba() : 0u)
                            .arg(stroked ? borderWidth : 0.0);
    const double halfPen = stroked ? borderWidth / 2 : 0.0;
    painter.save();
    paintCornerBox(painter, rect, radius + halfPen, halfPen, key, draw);
    painter.restore();
}

void paintBoxDecoration(QPainter& painter, const QRectF& box, const BoxDecoration& decoration)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const int margin = shadowMargin(decoration); margin > 0 && box.width() >= 1 && box.height() >= 1) {
        static QCache<QString, QImage> cache(64);
        const QSize size = box.size().toSize();
        // A shadow fading in or out changes only its alpha: the blur is kept for the opaque
        // colour and painted at the shadow's opacity.
        const QColor opaque = QColor(decoration.shadow.rgb());
        const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(decoration.radius)
                                .arg(decoration.blur)
                                .arg(opaque.rgba());
        QImage* image = cache.object(key);
        if (!image) {
            image = new QImage(boxShadow(size, decoration.radius, decoration.blur, opaque));
            cache.insert(key, image);
        }
        const qreal opacity = painter.opacity();
        painter.setOpacity(opacity * decoration.shadow.alphaF());
        painter.drawImage(QPointF(box.left() - margin, box.top() - margin), *image);
        painter.setOpacity(opacity);
    }
    const bool filled = decoration.fill.isValid() && decoration.fill.alpha() > 0;
    const bool bordered = decoration.borderWidth > 0 && decoration.borderColor.alpha() > 0;
    if (filled || bordered) {
        const auto draw = [&](QPainter& p, const QRectF& rect) {
            if (filled) {
                p.setPen(Qt::NoPen);
                p.setBrush(decoration.fill);
                p.drawRoundedRect(rect, decoration.radius, decoration.radius);
            }
            if (bordered) {
                const double half = decoration.borderWidth / 2;
                p.setPen(QPen(decoration.borderColor, decoration.borderWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(rect.adjusted(half, half, -half, -half), qMax(0.0, decoration.radius - half),
                                  qMax(0.0, decoration.radius - half));
            }
        };
        const QString key = QStringLiteral("decoration/%1/%2/%3/%4")
                                .arg(decoration.radius)
                                .arg(filled ? decoration.fill.rgba() : 0u)
                                .arg(bordered ? decoration.borderColor.rgba() : 0u)
                                .arg(bordered ? decoration.borderWidth : 0.0);
        paintCornerBox(painter, box, std::max(decoration.radius, bordered ? decoration.borderWidth : 0.0), 0, key, draw);
    }
    painter.restore();
}

void RotatingGradientPainter::paint(QPainter& painter, const QRectF& rect, double value, bool dark, double inset)
{
    static const QColor light[] = {QColor(0xFFB6C1), QColor(0xFFD700), QColor(0x98FB98), QColor(0xAFEEEE),
                                   QColor(0xADD8E6), QColor(0xFFEFD5), QColor(0xF0E68C), QColor(0xFFB6C1)};
    static const QColor darkColors[] = {QColor(0x8A2BE2), QColor(0x9370DB), QColor(0x7B68EE), QColor(0x6A5ACD),
                                        QColor(0x483D8B), QColor(0x4682B4), QColor(0x5F9EA0), QColor(0x8A2BE2)};
    static const double stops[] = {0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0};
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    // A sweep gradient runs clockwise from the right; the conical one counter-clockwise, so the
    // turn goes the other way round.
    QConicalGradient gradient(r.center(), -value * 360.0);
    for (int i = 0; i < 8; ++i)
        gradient.setColorAt(1.0 - stops[i], dark ? darkColors[i] : light[i]);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(gradient), kStrokeWidth));
    painter.drawRoundedRect(r, kRadius, kRadius);
    painter.restore();
}

QBrush sheenBrush(const QRectF& area, const SheenColors& colors, double phase)
{
    // From the top-left corner to the middle of the right edge, slid across by the phase.
    const double shift = (phase * 2.0 - 1.0) * area.width();
    QLinearGradient gradient(area.topLeft() + QPointF(shift, 0),
                             QPointF(area.right(), area.center().y()) + QPointF(shift, 0));
    gradient.setColorAt(0, colors.base);
    gradient.setColorAt(0.35, colors.base);
    gradient.setColorAt(0.5, colors.sheen);
    gradient.setColorAt(0.65, colors.base);
    gradient.setColorAt(1, colors.base);
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

} // namespace ltt
