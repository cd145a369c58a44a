/*
 * Covers a window with a dimmed layer and a centred card that counts seconds down.
 * showGenerationOverlay builds the overlay; showOver then grabs the window's picture, inserts the
 * overlay and places the card. From construction on, the ticker's signal runs tick(), which lowers
 * m_remaining and recolours the text and the clock from it. Once the count stands at zero, the
 * next tick stops the ticker and calls onTimeout. Taking the overlay down is left to the owner,
 * through hideGenerationOverlay.
 */
#include "kit/generation_progress_overlay.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/rounded_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt {

namespace {

struct OverlayMetrics {
    static constexpr int kCardWidth = 250;
    static constexpr int kCardHeight = 160;
    static constexpr double kCardRadius = 20;
    static constexpr double kBlur = 20;
    static constexpr int kWarningBelow = 30;
};

// The part of the window grab that lies under the card, clipped to its rounded shape.
class BlurredBackdrop : public QWidget {
public:
    // Keeps a pointer, not a copy: the overlay builds this widget while its pixmap is still null
    // and fills the pixmap later in showOver.
    BlurredBackdrop(const QPixmap* source, QWidget* parent) : QWidget(parent), m_source(source) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_source->isNull())
            return;
        // The source rectangle is counted in the pixmap's device pixels, while widget positions
        // are logical, hence the ratio. At ratio 2, a 250 x 160 card whose corner is at (275, 220)
        // in the window reads 500 x 320 pixels from (550, 440).
        const QPoint origin = mapTo(window(), QPoint(0, 0));
        const double ratio = m_source->devicePixelRatio();
        p.drawPixmap(rect(), *m_source,
                     QRectF(origin.x() * ratio, origin.y() * ratio, width() * ratio, height() * ratio));
    }

private:
    const QPixmap* m_source;
};

} // namespace

SecondTicker::SecondTicker(QObject* parent) : CountdownTicker(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    // Signal to signal: each timeout is passed on as ticked, the first one a full second after
    // start().
    connect(m_timer, &QTimer::timeout, this, &CountdownTicker::ticked);
}

void SecondTicker::start()
{
    m_timer->start();
}

void SecondTicker::stop()
{
    m_timer->stop();
}

QString formatCountdown(int seconds)
{
    // A negative count shows as 00:00. Minutes are padded to two digits but not capped, so 6000
    // gives "100:00".
    const int shown = qMax(0, seconds);
    return QStringLiteral("%1:%2").arg(shown / 60, 2, 10, QLatin1Char('0')).arg(shown % 60, 2, 10, QLatin1Char('0'));
}

QColor countdownColor(int remainingSeconds, bool dark)
{
    if (remainingSeconds >= OverlayMetrics::kWarningBelow)
        return dark ? withAlpha(QColor(0xFF9500), 0.90) : QColor(0xFF9500);
    return dark ? QColor(0xE57373) : QColor(0xE53935);
}

// m_settings is declared before m_remaining, so the moved-in settings are already in place when
// expectedSeconds is read.
GenerationProgressOverlay::GenerationProgressOverlay(GenerationProgressSettings settings, CountdownTicker* ticker,
                                                     QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_ticker(ticker ? ticker : new SecondTicker()),
      m_remaining(m_settings.expectedSeconds)
{
    // Makes the overlay the owner of the ticker, whether it was passed in or created here.
    m_ticker->setParent(this);
    // Created before m_card, so the blur lies beneath the card in the stacking order.
    m_blur = new BlurredBackdrop(&m_backdrop, this);
    auto* blur = new QGraphicsBlurEffect(m_blur);
    blur->setBlurRadius(OverlayMetrics::kBlur);
    m_blur->setGraphicsEffect(blur);
    // The look is a callback that asks for the theme on each call, so the colours are not frozen
    // at construction.
    m_card = new RoundedPanel([] {
        const bool dark = isDarkTheme();
        return RoundedLook {dark ? withAlpha(Qt::black, 0.15) : withAlpha(Qt::white, 0.60),
                            withAlpha(Qt::white, dark ? 0.2 : 0.8), 0.8, OverlayMetrics::kCardRadius};
    }, this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(12, 14, 12, 14);
    column->setSpacing(0);
    auto* spinnerBox = new QWidget(m_card);
    spinnerBox->setFixedSize(40, 40);
    auto* spinner = new Spinner(26, 2.5, applicationTheme().primaryColor, spinnerBox);
    // Centres the 26 px spinner in its 40 px box: (40 - 26) / 2 = 7.
    spinner->move(7, 7);
    column->addWidget(spinnerBox, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    AppText::Options titleOptions;
    titleOptions.fontSize = 15;
    titleOptions.fontWeight = 500;
    titleOptions.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(m_settings.title, titleOptions, m_card), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    AppText::Options subtitleOptions;
    subtitleOptions.fontSize = 12;
    subtitleOptions.color = appColors().secondaryText;
    subtitleOptions.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(m_settings.subtitle, subtitleOptions, m_card), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // Reads m_remaining through currentCountdownColor, so the pill turns red with the text and
    // needs no setter in tick().
    auto* pill = new RoundedPanel([this] {
        const QColor color = currentCountdownColor();
        return RoundedLook {withAlpha(color, 0.08), withAlpha(color, 0.30), 0.5, 10};
    }, m_card);
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(12, 4, 12, 4);
    pillRow->setSpacing(4);
    m_clock = new SvgIcon(QStringLiteral("assets/icons/kit/clock.svg"), 12, currentCountdownColor(),
                          IconBlendMode::srcIn, pill);
    pillRow->addWidget(m_clock);
    AppText::Options countdownOptions;
    countdownOptions.fontSize = 12;
    countdownOptions.fontWeight = 500;
    countdownOptions.color = currentCountdownColor();
    // tick() writes the same prefix again; change both together.
    m_countdown = new AppText(QStringLiteral("预计还需要 ") + formatCountdown(m_remaining), countdownOptions, pill);
    pillRow->addWidget(m_countdown);
    column->addWidget(pill, 0, Qt::AlignHCenter);
    column->addStretch();
    // Connected and started last, because tick() uses m_countdown and m_clock. The countdown
    // therefore runs from creation, not from the moment the overlay is shown.
    connect(m_ticker, &CountdownTicker::ticked, this, &GenerationProgressOverlay::tick);
    m_ticker->start();
}

GenerationProgressOverlay::~GenerationProgressOverlay()
{
    // The ticker is a child, and children are deleted by the base destructor after this body, so
    // it can still be reached here.
    m_ticker->stop();
}

QString GenerationProgressOverlay::countdownText() const
{
    return m_countdown->text();
}

QColor GenerationProgressOverlay::currentCountdownColor() const
{
    return countdownColor(m_remaining, isDarkTheme());
}

QRect GenerationProgressOverlay::cardRect() const
{
    return m_card->geometry();
}

void GenerationProgressOverlay::showOver(QWidget* window)
{
    // Must come before the insert, or the overlay itself would be in the picture. The grab is made
    // once: after a resize the card shows another part of the same still image.
    m_backdrop = window->grab();
    Overlay::of(window)->insert(this, true);
    placeCard();
}

// Any widget inside the window will do as `context`, since its window() is what gets covered. The
// subtitle and the 120 s keep the defaults of the settings. The returned entry turns null by
// itself if the overlay is destroyed some other way.
GenerationOverlayEntry showGenerationOverlay(QWidget* context, const QString& title, std::function<void()> onTimeout,
                                             CountdownTicker* ticker)
{
    GenerationProgressSettings settings;
    settings.title = title;
    settings.onTimeout = std::move(onTimeout);
    auto* overlay = new GenerationProgressOverlay(std::move(settings), ticker);
    overlay->showOver(context->window());
    return overlay;
}

void hideGenerationOverlay(GenerationOverlayEntry& owner)
{
    // The owner is emptied first, so a second call with the same owner, even one made during the
    // removal, finds null and returns.
    GenerationProgressOverlay* entry = std::exchange(owner, nullptr);
    if (!entry)
        return;
    if (Overlay* overlay = Overlay::of(entry->window()))
        overlay->remove(entry);
    delete entry;
}

void GenerationProgressOverlay::tick()
{
    // Tested before the decrement, so 00:00 stays on screen for one full tick. With
    // expectedSeconds 1, the first tick shows 00:00 and the second one times out.
    if (m_remaining <= 0) {
        m_ticker->stop();
        if (m_settings.onTimeout)
            m_settings.onTimeout();
        return;
    }
    --m_remaining;
    const QColor color = currentCountdownColor();
    m_countdown->setText(QStringLiteral("预计还需要 ") + formatCountdown(m_remaining));
    m_countdown->setColor(color);
    m_clock->setColor(color);
    // The pill has no colour set here; this repaint covers its area, and its look callback then
    // picks up the new count.
    update();
}

void GenerationProgressOverlay::placeCard()
{
    // Centres by halving the spare room. In a window narrower than the card the offset is negative
    // and the card overhangs both sides alike: at width 200, x is (200 - 250) / 2 = -25.
    const QRect card(QPoint((width() - OverlayMetrics::kCardWidth) / 2, (height() - OverlayMetrics::kCardHeight) / 2),
                     QSize(OverlayMetrics::kCardWidth, OverlayMetrics::kCardHeight));
    m_card->setGeometry(card);
    m_blur->setGeometry(card);
    // The mask is in the widget's own coordinates, so the shape starts at (0, 0) and not at the
    // card's position. Without it the square corners of the blur would stick out past the rounded
    // card.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(card.size())), OverlayMetrics::kCardRadius,
                         OverlayMetrics::kCardRadius);
    m_blur->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void GenerationProgressOverlay::resizeEvent(QResizeEvent*)
{
    placeCard();
}

void GenerationProgressOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), withAlpha(Qt::black, isDarkTheme() ? 0.30 : 0.20));
    // A soft shadow around the card.
    const QRectF card = QRectF(m_card->geometry());
    // Eight outlines, each one pixel further out and all moved down by 2, so the shadow reaches
    // further below than above: the last extends 6 px over the top edge and 10 px under the bottom
    // one. The card is a child and paints over whatever falls inside it.
    for (int i = 1; i <= 8; ++i) {
        p.setPen(QPen(withAlpha(Qt::black, 0.025), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), OverlayMetrics::kCardRadius + i,
                          OverlayMetrics::kCardRadius + i);
    }
}

// The page beneath must not be used while the job runs.
void GenerationProgressOverlay::mousePressEvent(QMouseEvent* event)
{
    // QWidget's default handler ignores the event, which would send it on to the parent widget;
    // accepting it ends its way here.
    event->accept();
}

void GenerationProgressOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace ltt

#include "moc_generation_progress_overlay.cpp"
