/*
 * Sketches where generated pictures will stand in an article. PlacementMock paints a vertical list
 * of items, pictures with captions and bars for text lines, and its three subclasses just supply
 * different lists. ImagePlacementPreview picks one of them by mode, derives the picture height
 * from the preset's proportions and puts the sketch into a scroll area below a title row with the
 * delivered size. Nothing is updated afterwards: another mode or size needs a new preview.
 */
#include "creation/input/ui/image_placement_preview.h"

#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {
constexpr int kMockGap = 12;
constexpr int kPictureIcon = 32;
} // namespace

// The fixed vertical policy makes sizeHint the height to keep. In the resizable scroll area a long
// sketch then scrolls instead of being squeezed.
PlacementMock::PlacementMock(QColor accent, int pictureHeight, std::vector<Item> items, int lineHeight, QWidget* parent)
    : QWidget(parent), m_accent(accent), m_pictureHeight(pictureHeight), m_items(std::move(items)), m_lineHeight(lineHeight)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    topics::followTheme(this, [this] { update(); });
}

QStringList PlacementMock::captions() const
{
    QStringList captions;
    for (const Item& item : m_items)
        if (item.kind == Item::picture)
            captions.push_back(item.caption);
    return captions;
}

// Adds up the item heights with a gap after each and takes the last gap off again. With pictures
// 100 high, the main image sketch has one picture and six lines of 8: 112 + 6 * 20 - 12 = 220. An
// empty list would give -12, which is raised to 0. The steps have to match those of paintEvent, or
// the end of the sketch would be cut off.
QSize PlacementMock::sizeHint() const
{
    int height = 0;
    for (const Item& item : m_items)
        height += (item.kind == Item::picture ? m_pictureHeight : m_lineHeight) + kMockGap;
    return {kPictureWidth, std::max(0, height - kMockGap)};
}

void PlacementMock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double y = 0;
    // Centres a column as wide as a picture. In a narrower widget it starts at the left edge and
    // not at a negative position.
    const double left = std::max(0, (width() - kPictureWidth) / 2);
    for (const Item& item : m_items) {
        if (item.kind == Item::picture) {
            const QRectF box(left, y, kPictureWidth, m_pictureHeight);
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, withAlpha(m_accent, 0.18));
            gradient.setColorAt(1, withAlpha(m_accent, 0.06));
            painter.setPen(QPen(withAlpha(m_accent, 0.35), 1));
            painter.setBrush(gradient);
            painter.drawRoundedRect(box, 12, 12);
            // Rendered for the screen's pixel ratio, so that the icon stays sharp on scaled
            // displays.
            const QPixmap icon = renderSvgIcon(QStringLiteral("assets/icons/creation/image.svg"), {kPictureIcon, kPictureIcon},
                                               m_accent, IconBlendMode::srcIn, devicePixelRatioF());
            const QPointF centre = box.center();
            // Icon and caption are centred as a pair: the icon reaches from 28 px above the centre
            // to 4 px below it, and the caption from 8 to 26 px below.
            painter.drawPixmap(QPointF(centre.x() - kPictureIcon / 2.0, centre.y() - kPictureIcon + 4), icon);
            QFont font = this->font();
            font.setPixelSize(12);
            painter.setFont(font);
            painter.setPen(m_accent);
            painter.drawText(QRectF(box.left(), centre.y() + 8, box.width(), 18), Qt::AlignCenter, item.caption);
            y += m_pictureHeight;
        } else {
            // Short lines share the left edge of the full ones, like the last line of a paragraph.
            // The radius of half the line height gives the bars round ends.
            const double width = item.kind == Item::shortText ? kShortLine : kPictureWidth;
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(m_accent, 0.10));
            painter.drawRoundedRect(QRectF(left, y, width, m_lineHeight), m_lineHeight / 2.0, m_lineHeight / 2.0);
            y += m_lineHeight;
        }
        y += kMockGap;
    }
}

using MockItem = PlacementMock::Item;

// One picture on top, then the text. The unnamed int, here and in the two classes below, is
// ignored, because the base class draws pictures at kPictureWidth.
MainImageMock::MainImageMock(QColor accent, int, int pictureHeight, QWidget* parent)
    : PlacementMock(accent, pictureHeight,
                    {{MockItem::picture, QStringLiteral("主题图片")}, {MockItem::text, {}}, {MockItem::text, {}},
                     {MockItem::text, {}}, {MockItem::text, {}}, {MockItem::text, {}}, {MockItem::shortText, {}}},
                    8, parent)
{
}

// The pictures stand between text lines, one after the first two lines and one after the next. Two
// pictures and four lines of 6 with pictures 100 high make 200 + 24 + 5 * 12 = 284.
ParagraphImagesMock::ParagraphImagesMock(QColor accent, int, int pictureHeight, QWidget* parent)
    : PlacementMock(accent, pictureHeight,
                    {{MockItem::text, {}}, {MockItem::text, {}}, {MockItem::picture, QStringLiteral("段落图片 1")},
                     {MockItem::text, {}}, {MockItem::picture, QStringLiteral("段落图片 2")}, {MockItem::shortText, {}}},
                    6, parent)
{
}

// Three pictures in a row stand for any chosen count, since the count isn't passed to the preview.
CustomCountMock::CustomCountMock(QColor accent, int, int pictureHeight, QWidget* parent)
    : PlacementMock(accent, pictureHeight,
                    {{MockItem::text, {}}, {MockItem::text, {}}, {MockItem::text, {}},
                     {MockItem::picture, QStringLiteral("图片 1")}, {MockItem::picture, QStringLiteral("图片 2")},
                     {MockItem::picture, QStringLiteral("图片 3")}, {MockItem::shortText, {}}},
                    6, parent)
{
}

// The member values have to be set before the body runs, because sizeText reads them for the title
// row. Pictures get the preset's proportions at a fixed width: a preset of 1024 by 1536 makes them
// 1.5 times as high as they are wide. A preset without a positive width gives squares, which
// avoids a division by zero.
ImagePlacementPreview::ImagePlacementPreview(QString mode, QColor accent, ImageGenerationSizePreset preset,
                                             bool useSuperResolution, ImageEngine engine, QWidget* parent)
    : QWidget(parent), m_preset(std::move(preset)), m_useSuperResolution(useSuperResolution), m_engine(engine)
{
    setFixedHeight(kHeight);
    // The mock draws its pictures at their own width: the column may not squeeze it below that.
    setMinimumWidth(PlacementMock::kPictureWidth + 2 * 16);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/24x/show.svg"), 18, accent, IconBlendMode::srcIn, this);
    top->addWidget(icon);
    top->addWidget(topics::topicText(QStringLiteral("预览效果"), [accent] { return accent; }, 14, 700, this));
    top->addStretch(1);
    top->addWidget(topics::topicText(sizeText(), [accent] { return accent; }, 13, 600, this));
    column->addLayout(top);

    // The preset's own proportions, never the doubled size.
    const int pictureHeight = m_preset.width > 0
        ? qRound(double(PlacementMock::kPictureWidth) * m_preset.height / m_preset.width) : PlacementMock::kPictureWidth;
    constexpr int w = PlacementMock::kPictureWidth;
    // A mode other than these three creates no sketch. The sketch is made without a parent;
    // setWidget below passes it to the scroll area, which then owns it.
    if (mode == kMainImageMode)
        m_mock = new MainImageMock(accent, w, pictureHeight);
    else if (mode == kPerParagraphMode)
        m_mock = new ParagraphImagesMock(accent, w, pictureHeight);
    else if (mode == kCustomCountMode)
        m_mock = new CustomCountMock(accent, w, pictureHeight);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // No horizontal bar is needed, as the minimum width set above leaves room for a full picture
    // between the margins.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (m_mock) {
        m_mock->setAutoFillBackground(false);
        scroll->setWidget(m_mock);
    }
    column->addWidget(scroll, 1);
}

// Takes the size from deliveredImageSize, which is given the engine and the super-resolution flag
// too, so the text can differ from the preset's own size. The form is width, x, height, as in
// 1024x1536.
QString ImagePlacementPreview::sizeText() const
{
    const QSize size = deliveredImageSize(m_preset, m_engine, m_useSuperResolution);
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace ltt::creation

#include "moc_image_placement_preview.cpp"
