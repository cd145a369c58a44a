/*
 * Plays an entrance in which two lines of text and a start button fade in and move into place one
 * after another, while the title stands still. One animation feeds setProgress with 0 to 1, and
 * lineShare and buttonShare cut that run into eased parts. The page paints the title and lines
 * itself, whereas the button is a child widget that gets its opacity and place from setProgress.
 * Both take their vertical measures from column(), which keeps them aligned.
 */
#include "studio/studios/ui/guide/guide_completion_page.h"

#include "kit/theme.h"
#include "studio/studios/ui/guide/guide_page.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ltt::studio {

namespace {

struct CompletionMetrics {
    static constexpr int kTitleSize = 64;
    static constexpr int kTitleWeight = 800;
    static constexpr int kLineSize = 24;
    static constexpr int kLineGap = 12;
    static constexpr int kGap = 32;
    static constexpr int kButtonPaddingX = 40;
    static constexpr int kButtonPaddingY = 16;
    static constexpr double kButtonRadius = 18;
    static constexpr int kButtonTextSize = 18;
};

// kTitleWords must stay the leading part of kTitle: its width tells paintEvent where the gradient
// ends.
const QString kTitleWords = QStringLiteral("AI Studio");
const QString kTitle = QStringLiteral("AI Studio 🎉");

// Starts fast and slows to a stop: 0.5 gives 1 - 0.125 = 0.875.
double easeOutCubic(double t)
{
    const double u = 1 - t;
    return 1 - u * u * u;
}

// The eased share of an interval [begin, end] of the run that `t` has reached.
double interval(double t, double begin, double end)
{
    // The clamp holds the share at 0 before begin and at 1 after end; the two must differ, as
    // their distance is the divisor.
    return easeOutCubic(std::clamp((t - begin) / (end - begin), 0.0, 1.0));
}

double lineShare(double t, int line)
{
    return interval(t, 0.18 * line, 0.52 + 0.18 * line);
}

double buttonShare(double t)
{
    return interval(t, 0.78, 1.0);
}

QColor textColour(bool dark)
{
    return dark ? QColor(0xE6, 0xE8, 0xEC) : QColor(0x1F, 0x29, 0x37);
}

} // namespace

GuideStartButton::GuideStartButton(std::function<void()> onTap, QWidget* parent) : KitButtonBase(parent)
{
    setObjectName(QStringLiteral("guideCompletionStart"));
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("开始使用"));
    resize(sizeHint());
}

void GuideStartButton::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

// The font must match the one in paintEvent, or the padding around the centred text is off. A text
// 72.3 px wide gives 73 + 80 = 153.
QSize GuideStartButton::sizeHint() const
{
    const QFontMetricsF metrics(uiFont(CompletionMetrics::kButtonTextSize, 600));
    return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("开始使用")))) + 2 * CompletionMetrics::kButtonPaddingX,
                 int(std::ceil(metrics.height())) + 2 * CompletionMetrics::kButtonPaddingY);
}

void GuideStartButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QColor fill = isHovered() ? guideAccent().darker(112) : guideAccent();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), CompletionMetrics::kButtonRadius, CompletionMetrics::kButtonRadius);
    p.setPen(Qt::white);
    p.setFont(uiFont(CompletionMetrics::kButtonTextSize, 600));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("开始使用"));
    if (hasKeyboardFocus())
        paintFocusRing(p, QRectF(rect()), CompletionMetrics::kButtonRadius);
}

// The button must exist before setProgress, which uses it, and setProgress(0) sets the starting
// state before the run begins. The run starts on construction and doesn't wait for the page to be
// shown.
GuideCompletionPage::GuideCompletionPage(bool dark, std::function<void()> onStart, int key, QWidget* parent)
    : QWidget(parent), m_dark(dark), m_key(key), m_run(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("guideCompletionPage"));
    m_start = new GuideStartButton(std::move(onStart), this);
    m_run->setDuration(kRunMs);
    m_run->setStartValue(0.0);
    m_run->setEndValue(1.0);
    connect(m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setProgress(value.toDouble()); });
    setProgress(0);
    m_run->start();
}

void GuideCompletionPage::setDark(bool dark)
{
    if (std::exchange(m_dark, dark) != dark)
        update();
}

QStringList GuideCompletionPage::lines() const
{
    // The second line ends with a blank, as it always has.
    return {QStringLiteral("这里是你的智能创作中枢"), QStringLiteral("让团队协作与灵感同步流动 ")};
}

double GuideCompletionPage::lineOpacity(int line) const
{
    return lineShare(m_progress, line);
}

double GuideCompletionPage::lineRise(int line) const
{
    return kLineRise * (1 - lineShare(m_progress, line));
}

double GuideCompletionPage::buttonOpacity() const
{
    return buttonShare(m_progress);
}

// m_progress is set first because buttonOpacity() and placeButton() read it; the lines pick it up
// in the next paintEvent.
void GuideCompletionPage::setProgress(double progress)
{
    m_progress = progress;
    m_start->setOpacity(buttonOpacity());
    placeButton();
    update();
}

// Centres the whole stack. With a title of 76, lines of 28 and a button of 54 the total is 76 + 32
// + 56 + 12 + 32 + 54 = 262, so a page 600 high gives a top of 169. Two lines are assumed here and
// in placeButton, so both must change if lines() does.
GuideCompletionPage::Column GuideCompletionPage::column() const
{
    using M = CompletionMetrics;
    const double title = QFontMetricsF(uiFont(M::kTitleSize, M::kTitleWeight)).height();
    const double line = QFontMetricsF(uiFont(M::kLineSize, 500)).height();
    const double total = title + M::kGap + 2 * line + M::kLineGap + M::kGap + m_start->sizeHint().height();
    return {(height() - total) / 2, title, line};
}

void GuideCompletionPage::placeButton()
{
    using M = CompletionMetrics;
    const Column c = column();
    const QSize size = m_start->sizeHint();
    // The button's resting top, 377 in column()'s example. The rise is added on top of it and
    // shrinks to 0 with the run.
    const double top = c.top + c.titleHeight + M::kGap + 2 * c.lineHeight + M::kLineGap + M::kGap;
    m_start->setGeometry(QRect(QPoint((width() - size.width()) / 2, int(std::lround(top + kButtonRise * (1 - buttonShare(m_progress))))), size));
}

void GuideCompletionPage::resizeEvent(QResizeEvent*)
{
    placeButton();
}

void GuideCompletionPage::paintEvent(QPaintEvent*)
{
    using M = CompletionMetrics;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient card(0, 0, width(), height());
    if (m_dark) {
        card.setColorAt(0, withAlpha(QColor(16, 21, 34), 0.92));
        card.setColorAt(1, withAlpha(QColor(27, 37, 53), 0.86));
    } else {
        card.setColorAt(0, withAlpha(QColor(Qt::white), 0.94));
        card.setColorAt(1, withAlpha(QColor(230, 238, 255), 0.92));
    }
    // The page is a plain rectangle in the guide's rounded frame; while it slides in, only the
    // frame's corners round it.
    const QRectF frame = parentWidget() ? QRectF(QPointF(-pos()), QSizeF(parentWidget()->size())) : QRectF(rect());
    QPainterPath clip;
    // The frame is the parent's rectangle in page coordinates: with the page at x = 300 during a
    // slide it starts at -300.
    clip.addRoundedRect(frame, GuideMetrics::kFrameRadius, GuideMetrics::kFrameRadius);
    p.setClipPath(clip);
    p.fillRect(rect(), card);

    const Column c = column();
    // The title's letters take the gradient; the emoji after them keeps its own colours.
    const QFont titleFont = uiFont(M::kTitleSize, M::kTitleWeight);
    const QFontMetricsF titleMetrics(titleFont);
    const double titleWidth = titleMetrics.horizontalAdvance(kTitle);
    const double wordsWidth = titleMetrics.horizontalAdvance(kTitleWords);
    const qreal ratio = devicePixelRatioF();
    // The title is drawn on its own transparent image because SourceIn keeps the alpha already
    // there; on the page itself the card behind the letters would be recoloured too. The size is
    // in device pixels, so a height of 76 becomes 152 at ratio 2.
    QImage title(QSize(int(std::ceil(titleWidth + 4)), int(std::ceil(c.titleHeight))) * ratio, QImage::Format_ARGB32_Premultiplied);
    title.setDevicePixelRatio(ratio);
    title.fill(Qt::transparent);
    {
        QPainter t(&title);
        t.setRenderHint(QPainter::TextAntialiasing);
        t.setFont(titleFont);
        t.setPen(textColour(m_dark));
        t.drawText(QPointF(0, titleMetrics.ascent()), kTitle);
        // From here a fill replaces the colour but keeps the letters' shape, and pixels outside
        // the filled rectangle stay untouched.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient letters(0, 0, wordsWidth, 0);
        letters.setColorAt(0, m_dark ? QColor(96, 165, 250) : guideAccent());
        letters.setColorAt(1, m_dark ? QColor(192, 132, 252) : QColor(124, 58, 237));
        t.fillRect(QRectF(0, 0, wordsWidth + 1, c.titleHeight), letters);
    }
    p.drawImage(QPointF((width() - titleWidth) / 2, c.top), title);

    p.setFont(uiFont(M::kLineSize, 500));
    const QColor ink = withAlpha(textColour(m_dark), m_dark ? 0.82 : 0.78);
    double y = c.top + c.titleHeight + M::kGap;
    const QStringList texts = lines();
    for (int i = 0; i < texts.size(); ++i) {
        p.setOpacity(lineOpacity(i));
        p.setPen(ink);
        // The rise shifts only this drawing and not y, so a line still on its way doesn't move the
        // next one.
        p.drawText(QRectF(0, y + lineRise(i), width(), c.lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, texts[i]);
        y += c.lineHeight + M::kLineGap;
    }
}

} // namespace ltt::studio

#include "moc_guide_completion_page.cpp"
