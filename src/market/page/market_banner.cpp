/*
 * Types out a slogan, fades the whole banner in and floats a drawing at its right. replay()
 * restarts the fade and m_clock; the m_typing timer then calls tick(), which works out both the
 * slogan and the drawing's offset from the elapsed time instead of counting ticks, so a late tick
 * changes nothing in what is shown next. The drawing reads its offset through a pointer to
 * m_float, which is why tick() has to ask for its repaint. Hiding the banner stops the timer but
 * not the clock.
 */
#include "market/page/market_banner.h"

#include "kit/app_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/page/market_home_model.h"
#include "market/page/market_page_metrics.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::market {

namespace {

// A fifth of a typing step of 150 ms, so a new character appears about one tick late at most.
constexpr int kTypingTickMs = 30;
constexpr const char* kDrawing = "assets/images/market/banner_creation.svg";

// Slow at the start, with no easing at the end. The last point has to be (1, 1), or the fade would
// not finish at its end value.
QEasingCurve bannerFadeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

// "让 AI 做你的 " and the quoted "牛马", its quotation marks at reduced opacity.
class BannerAccentLine : public QWidget {
public:
    explicit BannerAccentLine(QWidget* parent) : QWidget(parent) { setMinimumHeight(30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const AppColors& colors = appColors();
        const QFont plain = uiFont(18, 500);
        const QFont strong = uiFont(20, 700);
        double x = 0;
        const double baseline = height() * 0.72;
        // Draws one piece and moves x on by its width, so the pieces join in the order of the
        // calls though their fonts differ.
        auto draw = [&](const QString& text, const QFont& font, QColor color) {
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QPointF(x, baseline), text);
            x += QFontMetricsF(font).horizontalAdvance(text);
        };
        draw(QStringLiteral("让 AI 做你的 "), plain, colors.text);
        draw(QStringLiteral("“"), strong, withAlpha(colors.primary, 0.45));
        draw(QStringLiteral("牛马"), strong, colors.primary);
        draw(QStringLiteral("”"), strong, withAlpha(colors.primary, 0.45));
    }
};

// The drawing at the right, moving up and down by a few pixels.
class BannerDrawing : public QWidget {
public:
    // `offset` is read at each paint, not copied: the owner changes the value and then calls
    // update(), and the value has to stay valid as long as the drawing can paint.
    explicit BannerDrawing(const double* offset, QWidget* parent) : QWidget(parent), m_offset(offset)
    {
        setFixedSize(MarketHomeMetrics::kBannerDrawing, MarketHomeMetrics::kBannerDrawing);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A picture of 138 px in a square of 150: the margin of 6 px takes up the swing of 4 px,
        // so the top edge stays between 2 and 10 and nothing is cut off.
        const int side = MarketHomeMetrics::kBannerDrawing - 12;
        const QPixmap picture = renderSvgIcon(QString::fromLatin1(kDrawing), QSize(side, side), {}, IconBlendMode::none,
                                              devicePixelRatioF());
        painter.drawPixmap(QPointF(6, 6 + *m_offset), picture);
    }

private:
    const double* m_offset;
};

} // namespace

const QString MarketBanner::kSlogan = QStringLiteral("AI x 自媒体 x 创作 = 生产力 Max");

MarketBanner::MarketBanner(int tileCount, QWidget* parent)
    : QWidget(parent), m_tileCount(tileCount), m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QPropertyAnimation(m_opacity, "opacity", this)), m_typing(new QTimer(this))
{
    setObjectName(QStringLiteral("marketBanner"));
    // MarketCardGrid reads this height back when it places the banner.
    setFixedHeight(MarketHomeMetrics::kBannerDrawing);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(32, 8, 24, 8);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addStretch(1);
    AppText::Options sloganStyle;
    sloganStyle.fontSize = 28;
    sloganStyle.fontWeight = 700;
    m_slogan = new AppText(QString(), sloganStyle, this);
    m_slogan->setObjectName(QStringLiteral("bannerSlogan"));
    m_slogan->setMinimumHeight(40);
    column->addWidget(m_slogan);
    AppText::Options countStyle;
    countStyle.fontSize = 14;
    m_count = new AppText(countLine(), countStyle, this);
    m_count->setObjectName(QStringLiteral("bannerCount"));
    column->addWidget(m_count);
    m_accent = new BannerAccentLine(this);
    column->addWidget(m_accent);
    column->addStretch(1);
    row->addLayout(column, 2);
    m_drawing = new BannerDrawing(&m_float, this);
    row->addStretch(1);
    row->addWidget(m_drawing, 0, Qt::AlignVCenter);

    // Transparent until the fade raises it. The effect covers the children as well, so the texts
    // and the drawing fade in together with the background.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(MarketHomeMetrics::kBannerFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(bannerFadeCurve());
    m_typing->setInterval(kTypingTickMs);
    connect(m_typing, &QTimer::timeout, this, &MarketBanner::tick);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    replay();
}

// stop() comes first because start() does nothing on a running animation. The direct tick() shows
// the first frame at once instead of leaving the old slogan up until the timer fires.
void MarketBanner::replay()
{
    m_fade->stop();
    m_fade->start();
    m_clock.start();
    m_typing->start();
    tick();
}

void MarketBanner::setTileCount(int count)
{
    // MarketCardGrid calls this for each content state, changed or not; an equal count leaves the
    // label alone.
    if (count == m_tileCount)
        return;
    m_tileCount = count;
    m_count->setText(countLine());
}

QString MarketBanner::countLine() const
{
    return QStringLiteral("✍️写文章、找灵感、脚本创作等、发现 ") + QString::number(m_tileCount) + QStringLiteral(" 个创作场景");
}

// The same words that BannerAccentLine paints in four pieces, here as one string; the two have to
// be changed together.
QString MarketBanner::accentLine() const
{
    return QStringLiteral("让 AI 做你的 “牛马”");
}

QString MarketBanner::shownSlogan() const
{
    return m_slogan->text();
}

void MarketBanner::tick()
{
    // After a time hidden, the slogan and the drawing stand where the elapsed time puts them, not
    // where they stopped.
    const qint64 elapsed = m_clock.elapsed();
    const TypewriterFrame frame = typewriterFrame(kSlogan, elapsed);
    m_slogan->setText(frame.cursorVisible ? frame.shown + QStringLiteral("|") : frame.shown);
    // The drawing keeps floating after the slogan stands; a slow tick is enough for it.
    m_float = 4 * std::sin(double(elapsed) / 700.0);
    // m_float swings between -4 and 4 px, one full cycle in about 4.4 s (2π x 700 ms).
    m_drawing->update();
    // The slogan's 23 characters and 8 extra steps of 150 ms each make 4650 ms.
    if (elapsed >= typewriterRunMs(kSlogan))
        m_typing->setInterval(80);
}

// The drawing floats only while it can be seen.
void MarketBanner::showEvent(QShowEvent*)
{
    m_typing->start();
}

void MarketBanner::hideEvent(QHideEvent*)
{
    m_typing->stop();
}

void MarketBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    // Both ends are translucent, so the parent's background stays visible behind the texts.
    QLinearGradient fill(rect().topLeft(), rect().topRight());
    fill.setColorAt(0, withAlpha(colors.primary, isDarkTheme() ? 0.22 : 0.14));
    fill.setColorAt(1, withAlpha(colors.tint(RovezTint::tint5), isDarkTheme() ? 0.18 : 0.12));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    painter.fillPath(shape, fill);
}

} // namespace ltt::market

#include "moc_market_banner.cpp"
