/*
 * Counts an article's characters and pictures and shows them in a small line that follows the
 * theme. DocumentStatsBadge takes the counts from the editor state and passes them to
 * DocumentStatsLine, which formats and colours them. Counting starts with the badge's first show
 * event and then follows the state's transactions. HoverTapBuilder is independent of the counts:
 * it swaps its child widget whenever the hover state changes.
 */
#include "editor/document_statistics.h"

#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "kit/hover_tooltip.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ltt::editor {

namespace {

struct StatsMetrics {
    static constexpr int kRightSpace = 8;
    static constexpr int kCharacterFont = 11;
    static constexpr int kImageFont = 12;
    static constexpr int kDot = 2;
    static constexpr int kDotSpace = 4;
    static constexpr int kPhoto = 12;
    static constexpr int kPhotoGap = 3;
    static constexpr double kDimmed = 0.4;
};

const QString kPhotoIcon = QStringLiteral("assets/icons/toolbar/photo.svg");

QColor statsBaseColor()
{
    return isDarkTheme() ? withAlpha(Qt::white, 0.6) : withAlpha(Qt::black, 0.45);
}

QString colorCss(const QColor& color)
{
    return QStringLiteral("color: rgba(%1, %2, %3, %4);")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// Works out its colour while painting, so a theme change needs only an update() from restyle().
class StatsDot : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {StatsMetrics::kDot, StatsMetrics::kDot}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Dimming multiplies the alpha of the base colour: 0.6 becomes 0.24 in the dark theme and
        // 0.45 becomes 0.18 in the light one.
        painter.setBrush(withAlpha(statsBaseColor(), statsBaseColor().alphaF() * StatsMetrics::kDimmed));
        painter.drawEllipse(rect());
    }
};

} // namespace

QString formatCount(qint64 count)
{
    if (count < 10000)
        return QString::number(count);
    // Rounding happens after the division, so 10000 gives "1.0万" and 99999 gives "10.0万".
    return QString::number(double(count) / 10000.0, 'f', 1) + QStringLiteral("万");
}

// Reads only top-level blocks, so text in nested children is not counted. Trimming affects just
// the ends of the joined text: "ab " followed by "cd" counts 5, while "ab" followed by " " counts
// 2.
int documentCharacterCount(const Document& document)
{
    QString text;
    for (const NodePtr& block : document.topLevelBlocks())
        if (const Delta* delta = block->delta(); delta && !delta->isEmpty())
            text += delta->plainText();
    return codePointCount(text.trimmed());
}

int documentImageCount(const Document& document)
{
    int count = 0;
    for (const NodePtr& block : document.topLevelBlocks()) {
        const Json& url = block->attribute(attrs::kUrl);
        // The type check must precede get<std::string>(), which throws for a JSON value that is
        // not a string.
        if (block->type() == blocks::kImage && url.is_string() && !url.get<std::string>().empty())
            ++count;
    }
    return count;
}

DocumentStatsLine::DocumentStatsLine(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, StatsMetrics::kRightSpace, 0);
    row->setSpacing(0);
    m_characters = new QLabel(this);
    m_characters->setFont(uiFont(StatsMetrics::kCharacterFont));
    m_dot = new StatsDot(this);
    m_dot->setFixedSize(StatsMetrics::kDot, StatsMetrics::kDot);
    // The icon and number share one widget so that the cursor and tooltip cover both, including
    // the gap between them.
    m_imagePart = new QWidget(this);
    m_imagePart->setCursor(Qt::PointingHandCursor);
    auto* imageRow = new QHBoxLayout(m_imagePart);
    imageRow->setContentsMargins(0, 0, 0, 0);
    imageRow->setSpacing(StatsMetrics::kPhotoGap);
    m_photo = new QLabel(m_imagePart);
    m_photo->setFixedSize(StatsMetrics::kPhoto, StatsMetrics::kPhoto);
    m_images = new QLabel(m_imagePart);
    m_images->setFont(uiFont(StatsMetrics::kImageFont));
    imageRow->addWidget(m_photo);
    imageRow->addWidget(m_images);
    row->addWidget(m_characters, 0, Qt::AlignVCenter);
    row->addSpacing(StatsMetrics::kDotSpace);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addSpacing(StatsMetrics::kDotSpace);
    row->addWidget(m_imagePart, 0, Qt::AlignVCenter);
    HoverTooltip::attach(m_imagePart, imageTooltip());
    // Fills in the first texts and, through restyle(), the colours and icon, so the labels and the
    // dot must exist by now.
    setCounts(0, 0);
    connect(&ThemeController::instance(), &ThemeController::changed, this, &DocumentStatsLine::restyle);
}

void DocumentStatsLine::setCounts(int characters, int images)
{
    // Stored first because imageTooltip() and restyle() below both read it.
    m_imageCount = images;
    m_characters->setText(formatCount(characters) + QStringLiteral("字"));
    m_images->setText(formatCount(images));
    if (HoverTooltip* tooltip = HoverTooltip::of(m_imagePart))
        tooltip->setMessage(imageTooltip());
    // The picture count may have moved to or from zero, which changes the colour of its number.
    restyle();
}

QString DocumentStatsLine::characterText() const
{
    return m_characters->text();
}

QString DocumentStatsLine::imageText() const
{
    return m_images->text();
}

QString DocumentStatsLine::imageTooltip() const
{
    if (m_imageCount < 1)
        return QStringLiteral("文档暂无图片");
    return QStringLiteral("文档包含 ") + QString::number(m_imageCount) + QStringLiteral(" 张图片");
}

// Style sheets and the pixmap have the colour fixed in them, so both are made anew for each theme
// or count change. Without pictures only the number is dimmed; the icon keeps the base colour.
void DocumentStatsLine::restyle()
{
    const QColor base = statsBaseColor();
    const QColor images = m_imageCount > 0 ? base : withAlpha(base, base.alphaF() * StatsMetrics::kDimmed);
    m_characters->setStyleSheet(colorCss(base));
    m_images->setStyleSheet(colorCss(images));
    m_photo->setPixmap(renderSvgIcon(kPhotoIcon, QSize(StatsMetrics::kPhoto, StatsMetrics::kPhoto), base,
                                     IconBlendMode::srcIn, devicePixelRatioF()));
    m_dot->update();
}

DocumentStatsBadge::DocumentStatsBadge(EditorState& state, QWidget* parent)
    : QWidget(parent), m_state(&state), m_line(new DocumentStatsLine(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    // Transactions before the first show are ignored, since the first recount reads the whole
    // document anyway. After that, recounting continues even while the badge is hidden.
    connect(&state, &EditorState::transactionApplied, this, [this] {
        if (m_counted)
            recount();
    });
}

void DocumentStatsBadge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_counted)
        recount();
}

void DocumentStatsBadge::recount()
{
    // Once the state is gone, the last counts stay on display.
    if (!m_state)
        return;
    m_counted = true;
    m_characters = documentCharacterCount(m_state->document());
    m_images = documentImageCount(m_state->document());
    m_line->setCounts(m_characters, m_images);
}

HoverTapBuilder::HoverTapBuilder(Builder builder, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_builder(std::move(builder)), m_onTap(std::move(onTap))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // rebuild() adds to layout(), so the layout has to be installed before this call.
    rebuild();
}

void HoverTapBuilder::hoverChanged()
{
    rebuild();
}

void HoverTapBuilder::onTap()
{
    // The callback is optional; without one a tap does nothing.
    if (m_onTap)
        m_onTap();
}

// Replaces the content with what the builder returns for the current hover state. An empty builder
// or a null result leaves the widget without content.
void HoverTapBuilder::rebuild()
{
    // Deleting a child widget also takes it out of the layout. A pointer obtained from content()
    // is therefore valid only until the next hover change.
    delete m_content;
    m_content = m_builder ? m_builder(isHovered(), this) : nullptr;
    if (m_content) {
        // The content never takes the pointer, so transparent parts of it tap and hover too.
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(m_content);
    }
    update();
}

} // namespace ltt::editor

#include "moc_document_statistics.cpp"
