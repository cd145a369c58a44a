/*
 * Lets the user drag a frame behind a fixed window and turns the part inside it into a JPEG cover.
 * m_layout is the shared state: painting uses it for the frame's position, rendering for the
 * source rectangle, and dragging replaces it. A new frame is rendered at once, while drags repaint
 * immediately and render when the timer runs out. The result goes to the onCropped callback; the
 * two phone previews change through setCroppedCover, which the owner calls.
 */
#include "publish/cover_crop_box.h"

#include "core/logging.h"
#include "kit/theme.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace ltt::publish {

namespace {

struct CropBoxMetrics {
    static constexpr int kPreviewGap = 16;
    static constexpr int kPreviewTitleHeight = 28;
    static constexpr double kPhoneRadius = 18;
    static constexpr double kWindowBorder = 2;
    static constexpr double kOutsideVeil = 0.5;
};

// On Qt's scale from 0, smallest file, to 100, least loss.
constexpr int kCoverJpegQuality = 92;

// A phone screen in the manner of each page: a status bar, then either a two-column feed of
// cards (discovery) or a profile head over a three-column grid (personal).
void paintPhoneScreen(QPainter& p, PlacementPreview preview, const QRectF& screen)
{
    const AppColors& colors = appColors();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x1F, 0x1F));
    p.drawRoundedRect(screen, CropBoxMetrics::kPhoneRadius, CropBoxMetrics::kPhoneRadius);
    // The inset of 5 leaves a dark rim around the screen, and the clip's smaller radius, 18 - 4 =
    // 14, follows the rim's inner corners.
    const QRectF inner = screen.adjusted(5, 5, -5, -5);
    QPainterPath clip;
    clip.addRoundedRect(inner, CropBoxMetrics::kPhoneRadius - 4, CropBoxMetrics::kPhoneRadius - 4);
    p.save();
    p.setClipPath(clip);
    p.fillRect(inner, QColor(0xF5, 0xF5, 0xF5));
    const QColor block(0xDD, 0xDD, 0xDD);
    p.fillRect(QRectF(inner.left(), inner.top(), inner.width(), 22), QColor(0xFF, 0x4A, 0x1F));
    if (preview == PlacementPreview::discovery) {
        // Three gaps of 6 surround two columns: an inner width of 200 gives (200 - 18) / 2 = 91,
        // so the second card runs from 103 to 194 and leaves 6 at the right.
        const double column = (inner.width() - 3 * 6) / 2;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 2; ++col) {
                // A row step of 118 is a card of 110 and a gap of 8; the clip cuts off rows that
                // run past the screen.
                const QRectF card(inner.left() + 6 + col * (column + 6), inner.top() + 30 + row * 118, column, 110);
                p.fillRect(card, block);
            }
    } else {
        p.setBrush(block);
        p.drawEllipse(QRectF(inner.center().x() - 22, inner.top() + 34, 44, 44));
        p.fillRect(QRectF(inner.left() + 40, inner.top() + 86, inner.width() - 80, 8), block);
        p.fillRect(QRectF(inner.left() + 55, inner.top() + 100, inner.width() - 110, 6), block);
        p.fillRect(QRectF(inner.left(), inner.top() + 122, inner.width(), 1), colors.divider);
        // Four gaps of 4 surround three cells in the ratio 3:4. An inner width of 196 gives cells
        // 60 wide and 80 high, with a row step of 84.
        const double cell = (inner.width() - 4 * 4) / 3;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col)
                p.fillRect(QRectF(inner.left() + 4 + col * (cell + 4), inner.top() + 170 + row * (cell * 4 / 3 + 4), cell,
                                  cell * 4 / 3),
                           block);
    }
    // Lifts the clip, so the caller can draw the cover without it.
    p.restore();
}

// Gives a null image for empty or unreadable bytes; callers test for that instead of an error.
QImage decodeFrameImage(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

} // namespace

CoverPlacementPreview::CoverPlacementPreview(PlacementPreview preview, QWidget* parent)
    : QWidget(parent), m_preview(preview), m_geometry(placementPreviewGeometry(preview))
{
    setFixedSize(sizeHint());
}

void CoverPlacementPreview::setCover(const QByteArray& jpeg)
{
    m_cover = decodeFrameImage(jpeg);
    update();
}

QSize CoverPlacementPreview::sizeHint() const
{
    // Rounded up so that a fractional width keeps its last pixel column: 200.4 becomes 201.
    return QSize(int(std::ceil(m_geometry.width)), CropBoxMetrics::kPreviewTitleHeight + int(CoverMetrics::kAreaHeight));
}

void CoverPlacementPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(appColors().text);
    p.drawText(QRectF(0, 0, width(), CropBoxMetrics::kPreviewTitleHeight), Qt::AlignCenter, placementPreviewTitle(m_preview));
    const QPointF origin(0, CropBoxMetrics::kPreviewTitleHeight);
    paintPhoneScreen(p, m_preview, QRectF(origin, QSizeF(m_geometry.width, CoverMetrics::kAreaHeight)));
    // Drawn after the phone screen, so the cover lies over the grey blocks. Its box is measured
    // from the screen's corner and is moved down by the title height, as the screen is.
    if (!m_cover.isNull())
        p.drawImage(m_geometry.coverBox.translated(origin), m_cover);
}

CoverCropBox::CoverCropBox(OnCropped onCropped, QWidget* parent)
    : QWidget(parent), m_onCropped(std::move(onCropped)), m_renderTimer(new QTimer(this))
{
    // Single shot and restarted by each drag step, the timer delays rendering until the drag
    // pauses.
    m_renderTimer->setSingleShot(true);
    m_renderTimer->setInterval(CoverMetrics::kCropRenderDebounceMs);
    connect(m_renderTimer, &QTimer::timeout, this, [this] { renderCroppedCover(); });

    auto* row = new QHBoxLayout(this);
    // The crop area is painted by this widget and is no child in the layout, so the left margin
    // keeps its place free.
    row->setContentsMargins(int(CoverMetrics::kCropAreaWidth) + CropBoxMetrics::kPreviewGap, 0, 0, 0);
    row->setSpacing(CropBoxMetrics::kPreviewGap);
    m_discovery = new CoverPlacementPreview(PlacementPreview::discovery, this);
    m_personal = new CoverPlacementPreview(PlacementPreview::personal, this);
    row->addWidget(m_discovery, 0, Qt::AlignTop);
    row->addWidget(m_personal, 0, Qt::AlignTop);
    m_discovery->hide();
    m_personal->hide();
    setMinimumHeight(m_discovery->sizeHint().height());
    setCursor(Qt::OpenHandCursor);
}

// Centres the area vertically: a widget 100 higher than the area puts it at y = 50. Painting and
// the press test share this rectangle, so they agree on where the frame is.
QRect CoverCropBox::cropAreaRect() const
{
    return QRect(0, (height() - int(CoverMetrics::kAreaHeight)) / 2, int(CoverMetrics::kCropAreaWidth),
                 int(CoverMetrics::kAreaHeight));
}

void CoverCropBox::setFrame(const QByteArray& jpeg)
{
    const QImage frame = decodeFrameImage(jpeg);
    // Bytes that decode to nothing leave the earlier frame and its crop as they were, and no cover
    // is reported.
    if (frame.isNull()) {
        logWarn(QStringLiteral("[cover] the chosen frame is no picture (%1 bytes)").arg(jpeg.size()));
        return;
    }
    // A frame of the same size keeps the layout, so the crop position the user dragged to carries
    // over; another size is laid out anew.
    const bool sameSize = !m_frame.isNull() && frame.size() == m_frame.size();
    m_frame = frame;
    if (!sameSize) {
        m_layout = layoutCropFrame(m_frame.size(), CoverMetrics::kCropAreaWidth);
        logDebug(m_layout.portrait ? QStringLiteral("图片是竖屏") : QStringLiteral("图片是横屏"));
    }
    update();
    renderCroppedCover();
}

// An empty array clears the cover and hides both previews.
void CoverCropBox::setCroppedCover(const QByteArray& jpeg)
{
    m_discovery->setCover(jpeg);
    m_personal->setCover(jpeg);
    m_discovery->setVisible(!jpeg.isEmpty());
    m_personal->setVisible(!jpeg.isEmpty());
}

void CoverCropBox::renderCroppedCover()
{
    if (m_frame.isNull())
        return;
    logDebug(QStringLiteral("cropX: %1, cropY: %2, rate: %3").arg(m_layout.cropX).arg(m_layout.cropY).arg(m_layout.rate));
    // The cover is uploaded and sent as a JPEG, which holds no transparency: the bands a frame
    // too wide or too narrow leaves are white, as the sites show an empty cover.
    QImage cover(int(CoverMetrics::kFrameWidth), int(CoverMetrics::kAreaHeight), QImage::Format_RGB32);
    cover.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded, so all drawing is finished
        // by then.
        QPainter p(&cover);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, CoverMetrics::kFrameWidth, CoverMetrics::kAreaHeight), m_frame, cropSourceRect(m_layout));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG", kCoverJpegQuality);
    if (m_onCropped)
        m_onCropped(jpeg);
}

// Drops the waiting render but keeps the dragged layout, so the frame on screen can differ from
// the last reported cover until the next render.
void CoverCropBox::cancelRender()
{
    m_renderTimer->stop();
}

bool CoverCropBox::isRenderPending() const
{
    return m_renderTimer->isActive();
}

void CoverCropBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = cropAreaRect();
    p.fillRect(area, Qt::black);
    p.save();
    // The clip is given in widget coordinates and so must be set before the translation;
    // everything after it is measured from the area's corner.
    p.setClipRect(area);
    p.translate(area.topLeft());
    if (!m_frame.isNull())
        p.drawImage(QRectF(m_layout.imagePosition, m_layout.shown), m_frame);
    // Outside the window the frame is veiled, so the part that becomes the cover stands out.
    const QRectF window((area.width() - CoverMetrics::kFrameWidth) / 2, 0, CoverMetrics::kFrameWidth, CoverMetrics::kAreaHeight);
    // A painter path fills by the odd-even rule by default, so the window lying inside the outer
    // rectangle becomes a hole in the veil.
    QPainterPath veil;
    veil.addRect(QRectF(0, 0, area.width(), area.height()));
    veil.addRect(window);
    p.fillPath(veil, QColor(0, 0, 0, int(255 * CropBoxMetrics::kOutsideVeil)));
    p.setPen(QPen(QColor(0xF4, 0x43, 0x36), CropBoxMetrics::kWindowBorder));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its line; moving the line in by 1 keeps the whole border
    // inside the window, where the clip does not cut it at the top and bottom.
    p.drawRect(window.adjusted(1, 1, -1, -1));
    p.restore();
}

// A drag needs the left button, a frame and a press inside the crop area; a press on the previews'
// side starts none.
void CoverCropBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !cropAreaRect().contains(event->position().toPoint()) || m_frame.isNull())
        return;
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void CoverCropBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPointF delta = event->position() - m_dragFrom;
    // The start point moves along with each event, so every delta is one step: a press at 100
    // followed by moves to 110 and 115 gives 10 and 5.
    m_dragFrom = event->position();
    const std::optional<CropLayout> moved = dragCropFrame(m_layout, CoverMetrics::kCropAreaWidth, delta);
    if (m_layout.portrait)
        logDebug(QStringLiteral("offsetY: %1").arg(m_layout.imagePosition.y() + delta.y()));
    else
        logDebug(QStringLiteral("offsetX: %1").arg(m_layout.imagePosition.x() + delta.x()));
    // Without a new layout the old one stays and nothing is repainted; the refused step is not
    // added to the next one.
    if (moved) {
        m_layout = *moved;
        update();
    }
    // Restarting a running timer begins its interval again, so a steady drag encodes no JPEG for
    // each step. This happens for refused steps too.
    m_renderTimer->start();
}

// Ends the drag without rendering; the timer started by the last move still delivers the cover.
void CoverCropBox::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

} // namespace ltt::publish
