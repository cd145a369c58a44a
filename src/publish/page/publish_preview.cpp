/*
 * Sizes and paints the preview of a video view. PublishPreviewBox holds either a player frame or
 * an upload box; when it is resized it works out one factor with previewScale, hands it to
 * setScale of that child and then centres the child by the size it has just taken. Both children
 * fix their own size from the factor, so a layout can't stretch them, and keep the factor for
 * painting.
 */
#include "publish/page/publish_preview.h"

#include "core/translator.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "publish/page/publish_page_metrics.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ltt::publish {

namespace {

using PreviewMetrics = PublishPageMetrics;

const QString kPlayerBackground = QStringLiteral(":/assets/images/publish/video_player_bg.png");
const IconAsset kUploadIcon = QStringLiteral("assets/icons/24x/share-2.svg");

// Rounds to whole pixels and holds each side at 1 or more, so a box without room, where the factor
// is 0, still gives a usable size.
QSize scaled(QSizeF size, double scale)
{
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

} // namespace

// The smaller ratio wins, so the content overflows neither side. With a video, a 430 × 560 box
// gives min(1.575, 1.176) × 0.85 = 1, the frame's natural size; without one it gives min(2, 1.231)
// × 0.85, about 1.05.
double previewScale(QSizeF box, bool hasVideo)
{
    const QSizeF natural = hasVideo ? PreviewMetrics::kPlayerFrame : PreviewMetrics::kUploadBox;
    return PreviewMetrics::kPreviewShare * std::min(box.width() / natural.width(), box.height() / natural.height());
}

VideoPlayerFrame::VideoPlayerFrame(const QString& videoPath, PublishVideoField::OnVideoInfo onChanged,
                                   PublishVideoField::Options field, QWidget* parent)
    : QWidget(parent), m_background(kPlayerBackground)
{
    setObjectName(QStringLiteral("videoPlayerFrame"));
    m_field = new PublishVideoField(videoPath, std::move(onChanged), std::move(field), this);
    // Has to come after m_field is made, since setScale sizes and moves it.
    setScale(1);
}

void VideoPlayerFrame::setScale(double scale)
{
    m_scale = scale;
    setFixedSize(scaled(PreviewMetrics::kPlayerFrame, scale));
    // The screen keeps the video's 210 × 373 shape, scaled down to fit the frame if need be.
    QSize screen = scaled(PreviewMetrics::kVideoBox, scale);
    screen = screen.boundedTo(size());
    m_field->setFixedSize(screen); // the field asks for its own 373 px height otherwise
    // At scale 1 the screen lands at x = (273 − 210) / 2 = 31 and y = (476 − 373) / 2 = 51, halves
    // cut off.
    m_field->move((width() - screen.width()) / 2, (height() - screen.height()) / 2);
    update();
}

void VideoPlayerFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_background.isNull()) {
        // The picture covers the frame without distortion and the overhang is cut evenly on both
        // sides: a 300 × 600 picture in a 273 × 476 frame grows to 273 × 546, and 35 px go at the
        // top and at the bottom.
        const QSize cover = m_background.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect source((cover.width() - width()) / 2, (cover.height() - height()) / 2, width(), height());
        p.drawPixmap(rect(), m_background.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), source);
        return;
    }
    // Without the picture the phone is drawn: a dark body with a rounded screen opening.
    const double radius = 36 * m_scale;
    p.setPen(QPen(appColors().border, 2 * m_scale));
    p.setBrush(QColor(0x1F, 0x23, 0x29));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x3F, 0x47));
    const double notch = 60 * m_scale;
    p.drawRoundedRect(QRectF((width() - notch) / 2, 14 * m_scale, notch, 8 * m_scale), 4 * m_scale, 4 * m_scale);
}

VideoUploadBox::VideoUploadBox(std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), m_label(translate(QStringLiteral("platform.publish.general.video")))
{
    setObjectName(QStringLiteral("videoUploadBox"));
    AppIconButtonOptions options;
    options.iconSize = 24;
    options.hoverColor = appColors().hover;
    m_button = new AppIconButton(40, kUploadIcon, std::move(onPick), options, this);
    m_button->setObjectName(QStringLiteral("videoUploadButton"));
    setScale(1);
}

void VideoUploadBox::setScale(double scale)
{
    m_scale = scale;
    setFixedSize(scaled(PreviewMetrics::kUploadBox, scale));
    update();
}

void VideoUploadBox::resizeEvent(QResizeEvent*)
{
    // The button keeps its own size at every scale. Its lower edge sits on the middle line, and
    // paintEvent starts the label 8 px below that line, so the two don't overlap.
    const QSize button = m_button->sizeHint();
    m_button->setGeometry(QRect(QPoint((width() - button.width()) / 2, height() / 2 - button.height()), button));
}

void VideoUploadBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen dashed(appColors().border, 1.5);
    dashed.setDashPattern({5, 3});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    QFont text = font();
    // The label grows with the box only between 10 and 17 px: scale 0.5 would give 7 and is raised
    // to 10, and from 1.3 on it stays at 17.
    text.setPixelSize(std::max(10, qRound(13 * std::min(m_scale, 1.3))));
    p.setFont(text);
    p.setPen(appColors().secondaryText);
    const QRect line(8, height() / 2 + 8, width() - 16, p.fontMetrics().height() + 4);
    p.setClipRect(line);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, m_label);
}

// The box becomes the player's parent and so its owner. Just one of m_player and m_upload is set,
// and resizeEvent relies on that when it picks the child to scale.
PublishPreviewBox::PublishPreviewBox(VideoPlayerFrame* player, QWidget* parent)
    : QWidget(parent), m_player(player), m_content(player)
{
    setObjectName(QStringLiteral("publishPreviewBox"));
    player->setParent(this);
}

PublishPreviewBox::PublishPreviewBox(VideoUploadBox* upload, QWidget* parent)
    : QWidget(parent), m_upload(upload), m_content(upload)
{
    setObjectName(QStringLiteral("publishPreviewBox"));
    upload->setParent(this);
}

void PublishPreviewBox::resizeEvent(QResizeEvent*)
{
    m_scale = previewScale(QSizeF(size()), m_player != nullptr);
    if (m_player)
        m_player->setScale(m_scale);
    else
        m_upload->setScale(m_scale);
    // Must follow setScale, which changes the content's size; centring first would use the old
    // one.
    m_content->move((width() - m_content->width()) / 2, (height() - m_content->height()) / 2);
}

} // namespace ltt::publish

#include "moc_publish_preview.cpp"
