/*
 * Shows the onboarding guide as a modal panel: a sliding strip of pictures with dots, a caption,
 * buttons and a completion page. The strip follows one number, the offset, counted in pages. Taps
 * start an animation from the current offset and its values go to setOffset(), which shifts the
 * pictures, places the completion page and, past half way, changes the current page and with it
 * the texts, buttons and dots. Skipping and finishing both end in closeWith(), which runs the
 * caller's action once and then closes the panel.
 */
#include "studio/studios/ui/guide/studio_onboarding_guide.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/studios/ui/guide/guide_completion_page.h"
#include "studio/studios/ui/guide/guide_top_actions.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ltt::studio {

using M = GuideMetrics;

namespace {

// Slow at the start and at the end. The spline has to finish at (1, 1), or the move would not end
// on its target page.
QEasingCurve moveCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QColor guideText(bool dark)
{
    return dark ? QColor(0xE6, 0xE8, 0xEC) : QColor(0x1F, 0x29, 0x37);
}

// The lines of `text` at `width`, at most `maxLines`, the last one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line knows how many characters it holds only after its width is set, so its text is
        // read below this call.
        line.setLineWidth(width);
        // The last permitted line takes the whole rest of the text, not just its own piece, so the
        // ellipsis appears when something is left over. With maxLines 2 the second entry is all
        // that follows the first, cut to the width. This needs a maxLines of at least 1.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

namespace guide_detail {

// The frame of the pages: the pictures in cover fit, side by side, shifted by the guide's
// position; the completion page is a child placed in the same strip.
class GuidePageView : public QWidget {
public:
    explicit GuidePageView(StudioOnboardingGuide& guide, QWidget* parent) : QWidget(parent), m_guide(guide)
    {
        setObjectName(QStringLiteral("guidePageView"));
    }

    // Loads an asset once and keeps the result, a failed load included, so a missing file is
    // logged once and not tried again at every paint. The reference points into the hash and a
    // later insertion may move the entry: use it before the next call.
    const QPixmap& picture(const QString& asset) const
    {
        auto found = m_pictures.find(asset);
        if (found == m_pictures.end()) {
            QPixmap pixmap(assetResourcePath(asset));
            if (pixmap.isNull())
                logWarn(QStringLiteral("studio guide: picture %1 cannot be loaded").arg(asset));
            found = m_pictures.insert(asset, pixmap);
        }
        return *found;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), M::kFrameRadius, M::kFrameRadius);
        p.setClipPath(clip);
        const bool dark = m_guide.isDark();
        const double offset = m_guide.position();
        // At offset 2.3 the loop covers pages 2 and 3, drawn at -0.3 and 0.7 of the width; at a
        // whole offset it covers one page. The index after the last picture is the completion
        // page, a child widget that paints itself.
        for (int i = int(std::floor(offset)); i <= int(std::ceil(offset)); ++i) {
            if (i < 0 || i >= int(m_guide.m_pages.size()))
                continue;
            const QRectF target(QPointF((i - offset) * width(), 0), QSizeF(size()));
            const QPixmap& pixmap = picture(guidePageImage(m_guide.m_pages[std::size_t(i)], dark));
            if (pixmap.isNull()) {
                p.fillRect(target, dark ? QColor(0x25, 0x29, 0x32) : QColor(0xF3, 0xF5, 0xF9));
                const int icon = M::kMissingImageIcon;
                const QPixmap placeholder = renderSvgIcon(QStringLiteral("assets/icons/16x/image_placeholder.svg"), QSize(icon, icon),
                                                          withAlpha(guideText(dark), 0.35), IconBlendMode::srcIn, devicePixelRatioF());
                p.drawPixmap(target.center() - QPointF(icon / 2.0, icon / 2.0), placeholder);
                continue;
            }
            // Cover: fill the frame and crop what overflows, around the middle.
            const double scale = std::max(target.width() / pixmap.width(), target.height() / pixmap.height());
            // A 1000 x 1000 picture in a 1600 x 950 frame gets scale 1.6, so a part of 1000 x
            // 593.75 is shown, starting 203.125 below the picture's top.
            const QSizeF shown(target.width() / scale, target.height() / scale);
            const QRectF source(QPointF((pixmap.width() - shown.width()) / 2, (pixmap.height() - shown.height()) / 2), shown);
            p.drawPixmap(target, pixmap, source);
        }
    }

private:
    StudioOnboardingGuide& m_guide;
    mutable QHash<QString, QPixmap> m_pictures;
};

// The row of dots, one for each page including the completion page. Every dot has its own width,
// and a change of page runs all widths from where they stand to their targets, 20 for the current
// dot and 8 for the others.
class GuideDots : public QWidget {
public:
    GuideDots(int count, QWidget* parent) : QWidget(parent), m_widths(std::size_t(count), M::kDotSize),
        m_from(m_widths), m_targets(m_widths), m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("guideDots"));
        m_animation->setDuration(M::kDotMs);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const double t = value.toDouble();
            for (std::size_t i = 0; i < m_widths.size(); ++i)
                m_widths[i] = m_from[i] + (m_targets[i] - m_from[i]) * t;
            update();
        });
        // Fifteen pages make 14 * 16 + 20 = 244. As one dot shrinks by what another grows, the sum
        // stays the same and the row fills this width during a change too.
        setFixedSize((count - 1) * (M::kDotSize + M::kDotSpacing) + M::kCurrentDotWidth, M::kDotSize);
    }

    void setCurrent(int index, bool animated)
    {
        // The target is checked as well because a new row already says page 0 while its targets
        // are all 8: otherwise the first setCurrent(0) would return here and no dot would be wide.
        // A repeated call for the same page leaves a running change alone.
        if (index == m_current && m_targets[std::size_t(index)] == M::kCurrentDotWidth)
            return;
        for (std::size_t i = 0; i < m_targets.size(); ++i)
            m_targets[i] = int(i) == index ? M::kCurrentDotWidth : M::kDotSize;
        m_current = index;
        m_animation->stop();
        if (!animated) {
            m_widths = m_targets;
            update();
            return;
        }
        // Starting from the widths on screen keeps a change that interrupts another one from
        // jumping. The animation's own ends stay 0 and 1, so there is no retargeting to guard
        // against as in moveTo().
        m_from = m_widths;
        m_animation->start();
    }

    const std::vector<double>& widths() const { return m_widths; }
    const std::vector<double>& targets() const { return m_targets; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const bool dark = isDarkTheme();
        double x = 0;
        for (std::size_t i = 0; i < m_widths.size(); ++i) {
            // Only the width is animated; the colour switches as soon as m_current changes.
            p.setBrush(int(i) == m_current ? guideAccent() : (dark ? withAlpha(Qt::white, 0.25) : QColor(199, 210, 254)));
            p.drawRoundedRect(QRectF(x, 0, m_widths[i], M::kDotSize), M::kDotSize / 2.0, M::kDotSize / 2.0);
            x += m_widths[i] + M::kDotSpacing;
        }
    }

private:
    // Declared before m_from and m_targets, whose first values are copied from it.
    std::vector<double> m_widths;
    std::vector<double> m_from;
    std::vector<double> m_targets;
    int m_current = 0;
    QVariantAnimation* m_animation;
};

// The page's title and, 14 below, its description in at most two lines.
class GuideCaption : public QWidget {
public:
    explicit GuideCaption(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("guideCaption"));
        setMaximumWidth(M::kCaptionMaximumWidth);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // On the completion page the middle column stays empty but keeps its share.
        policy.setRetainSizeWhenHidden(true);
        setSizePolicy(policy);
    }

    void setPage(const QString& title, const QString& description)
    {
        m_title = title;
        m_description = description;
        update();
    }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    // Wrapped anew at each call, since the lines depend on the caption's current width.
    QStringList descriptionLines() const { return wrappedLines(m_description, descriptionFont(), width(), 2); }

    static QFont titleFont() { return uiFont(M::kTitleSize, 700); }
    static QFont descriptionFont() { return uiFont(M::kDescriptionSize, 500); }
    static double descriptionLineHeight() { return M::kDescriptionSize * M::kDescriptionLineHeight; }
    // Reserves two description lines whatever the text: a title 45 high gives 45 + 14 + 2 * 25.5 =
    // 110. layOut() takes this as the bar's height, so the picture frame keeps its size from page
    // to page.
    static int captionHeight()
    {
        const double title = QFontMetricsF(titleFont()).height();
        return std::max(M::kCaptionMinimumHeight, int(std::ceil(title + M::kCaptionGap + 2 * descriptionLineHeight())));
    }

    QSize sizeHint() const override { return {M::kCaptionMaximumWidth, captionHeight()}; }
    // A minimum width of 0 lets the row squeeze the caption in a narrow window, where its texts
    // wrap or are cut; the height does not give way.
    QSize minimumSizeHint() const override { return {0, captionHeight()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor ink = guideText(isDarkTheme());
        const QFont title = titleFont();
        const QFontMetricsF titleMetrics(title);
        p.setFont(title);
        p.setPen(ink);
        p.drawText(QRectF(0, 0, width(), titleMetrics.height()), Qt::AlignCenter,
                   titleMetrics.elidedText(m_title, Qt::ElideRight, width()));
        p.setFont(descriptionFont());
        p.setPen(withAlpha(ink, 0.72));
        double y = titleMetrics.height() + M::kCaptionGap;
        for (const QString& line : descriptionLines()) {
            p.drawText(QRectF(0, y, width(), descriptionLineHeight()), Qt::AlignCenter, line);
            y += descriptionLineHeight();
        }
    }

private:
    QString m_title;
    QString m_description;
};

} // namespace guide_detail

using guide_detail::GuideCaption;
using guide_detail::GuideDots;
using guide_detail::GuidePageView;

// With empty actions, skipping and finishing only close the panel.
StudioOnboardingGuide::StudioOnboardingGuide(QWidget* parent) : StudioOnboardingGuide(studioGuidePages(), {}, {}, parent)
{
}

StudioOnboardingGuide::StudioOnboardingGuide(std::vector<GuidePage> pages, std::function<void()> onSkip,
                                             std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)), m_onSkip(std::move(onSkip)), m_onFinish(std::move(onFinish)),
      m_move(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("studioOnboardingGuide"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_move->setDuration(M::kMoveMs);
    m_move->setEasingCurve(moveCurve());
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_retargeting)
            setOffset(value.toDouble());
    });

    m_view = new GuidePageView(*this, this);
    m_dots = new GuideDots(pageCount(), this);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("guideBottomBar"));
    m_bar->setMaximumWidth(M::kBarMaximumWidth);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    AppTextOptions indicator;
    indicator.fontSize = 16;
    indicator.fontWeight = 600;
    m_indicator = new AppText(QString(), indicator, m_bar);
    m_indicator->setObjectName(QStringLiteral("guideIndicator"));
    // Stretch factors of 2, 3 and 2 give the counter and the buttons equal shares, which keeps the
    // caption between them in the middle of the bar.
    bar->addWidget(m_indicator, 2, Qt::AlignLeft | Qt::AlignVCenter);
    m_caption = new GuideCaption(m_bar);
    bar->addWidget(m_caption, 3, Qt::AlignVCenter);
    auto* actions = new QWidget(m_bar);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(M::kButtonGap);
    // The stretch takes the free room on the left, so the forward button stays at the right edge
    // when the back button is hidden.
    actionRow->addStretch(1);
    AppButtonOptions back;
    back.text = QStringLiteral("上一步");
    back.height = 44;
    back.radius = 12;
    m_previous = new AppButton(ButtonSize::large, ButtonType::outline, back, actions);
    m_previous->setObjectName(QStringLiteral("guidePrevious"));
    m_previous->setOnTap([this] { previous(); });
    AppButtonOptions forward;
    forward.text = QStringLiteral("下一步");
    forward.height = 44;
    forward.radius = 12;
    forward.backgroundColor = guideAccent();
    m_next = new AppButton(ButtonSize::large, ButtonType::primary, forward, actions);
    m_next->setObjectName(QStringLiteral("guideNext"));
    m_next->setOnTap([this] { next(); });
    actionRow->addWidget(m_previous);
    actionRow->addWidget(m_next);
    bar->addWidget(actions, 2, Qt::AlignVCenter);

    m_topActions = new GuideTopActions([this] { previous(); }, [this] { skip(); }, this);

    // The completion page keeps its own copy of the theme and has to be told. refresh() recolours
    // the counter; the guide, the pictures, the dots and the caption choose their colours while
    // painting and need a repaint.
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        if (m_completion)
            m_completion->setDark(isDark());
        refresh();
        update();
        m_view->update();
        m_dots->update();
        m_caption->update();
    });
    // Widens the first dot without a run, so the refresh() after it finds nothing to change in the
    // dots. refresh() comes last because it writes to all the parts made above and lays them out.
    m_dots->setCurrent(0, false);
    refresh();
}

StudioOnboardingGuide::~StudioOnboardingGuide() = default;

bool StudioOnboardingGuide::isMoving() const
{
    return m_move->state() == QAbstractAnimation::Running;
}

bool StudioOnboardingGuide::isDark() const
{
    return isDarkTheme();
}

QWidget* StudioOnboardingGuide::caption() const
{
    return m_caption;
}

QRect StudioOnboardingGuide::frameGeometry() const
{
    return m_view->geometry();
}

QString StudioOnboardingGuide::indicatorText() const
{
    return guidePageIndicator(m_index, pageCount());
}

QString StudioOnboardingGuide::mainButtonText() const
{
    return m_index == lastIndex() ? QStringLiteral("开始使用") : QStringLiteral("下一步");
}

std::vector<double> StudioOnboardingGuide::dotTargetWidths() const
{
    return m_dots->targets();
}

std::vector<double> StudioOnboardingGuide::dotWidths() const
{
    return m_dots->widths();
}

// Goes through the view's cache, so asking about a page not yet painted loads its picture. The
// completion page has none and gives false.
bool StudioOnboardingGuide::showsPicture(int index) const
{
    if (index < 0 || index >= int(m_pages.size()))
        return false;
    return !m_view->picture(guidePageImage(m_pages[std::size_t(index)], isDark())).isNull();
}

// Serves the bar's button and the completion page's button alike. It counts from m_index, which
// changes half way through a move: on the way from page 2 to 3, a tap at offset 2.3 still aims at
// 3, while one at 2.7 aims at 4.
void StudioOnboardingGuide::next()
{
    if (m_index == lastIndex()) {
        closeWith(m_onFinish);
        return;
    }
    moveTo(m_index + 1);
}

void StudioOnboardingGuide::previous()
{
    if (m_index > 0)
        moveTo(m_index - 1);
}

void StudioOnboardingGuide::skip()
{
    closeWith(m_onSkip);
}

void StudioOnboardingGuide::closeWith(const std::function<void()>& action)
{
    // A second tap while the panel fades out must not store or close twice.
    if (std::exchange(m_closed, true))
        return;
    // The action has returned before the panel is told to close, so whatever it stores does not
    // depend on the closing.
    if (action)
        action();
    closeModalPanel(this);
}

// Starts at the offset now on screen, so a tap during a move redirects it without a jump; the new
// run again takes the full 360 ms. A page out of range becomes the first or the last one.
void StudioOnboardingGuide::moveTo(int page)
{
    // A stopped animation reports its new end value at once when it is changed: that would jump
    // to the page before the move.
    m_retargeting = true;
    m_move->stop();
    m_move->setStartValue(m_offset);
    m_move->setEndValue(double(std::clamp(page, 0, lastIndex())));
    m_retargeting = false;
    m_move->start();
}

void StudioOnboardingGuide::setOffset(double offset)
{
    // Stored first, because the page change and the placing of the completion page below both read
    // it.
    m_offset = offset;
    // Like a page view, the current page changes once the move has passed half way.
    const int page = std::clamp(int(std::lround(offset)), 0, lastIndex());
    if (page != m_index)
        setCurrentPage(page);
    placeCompletionPage();
    m_view->update();
}

// Every arrival at the end raises the count and makes a new completion page, so its entrance plays
// from the start. The signal goes out last, when texts, buttons and dot targets already match the
// new page.
void StudioOnboardingGuide::setCurrentPage(int page)
{
    m_index = page;
    if (page == lastIndex()) {
        ++m_arrivals;
        makeCompletionPage();
    }
    refresh();
    Q_EMIT pageChanged(page);
}

// Replaces the completion page if there is one, such as the one made early when it came into
// sight. m_completion is set before the placing call, so placeCompletionPage() does not call back
// into this method.
void StudioOnboardingGuide::makeCompletionPage()
{
    delete m_completion;
    m_completion = new GuideCompletionPage(isDark(), [this] { next(); }, m_arrivals, m_view);
    placeCompletionPage();
}

void StudioOnboardingGuide::placeCompletionPage()
{
    // With a last index of 14, offset 13.4 gives a distance of 0.6, and the page's left edge
    // stands at 0.6 of the frame's width. From a whole page away it is out of sight; it is then
    // hidden, not deleted.
    const double distance = lastIndex() - m_offset;
    if (std::abs(distance) >= 1) {
        if (m_completion)
            m_completion->hide();
        return;
    }
    // Coming into sight before the move reaches it, as a page view builds its next page.
    if (!m_completion)
        makeCompletionPage();
    m_completion->setGeometry(QRect(QPoint(int(std::lround(distance * m_view->width())), 0), m_view->size()));
    m_completion->show();
    m_completion->update();
}

// Brings the parts in line with m_index and the theme. It may run again for the same page, as on a
// change of theme: the dots then keep the run they are in.
void StudioOnboardingGuide::refresh()
{
    const bool first = m_index == 0;
    const bool last = m_index == lastIndex();
    m_indicator->setText(indicatorText());
    m_indicator->setColor(withAlpha(guideText(isDark()), 0.6));
    if (last) {
        m_caption->setPage(QString(), QString());
    } else {
        // m_pages holds the pictures only, so the completion page's index must not reach this
        // lookup.
        const GuidePage& page = m_pages[std::size_t(m_index)];
        m_caption->setPage(page.title, page.description);
    }
    m_caption->setVisible(!last);
    m_previous->setVisible(!first);
    m_next->setText(mainButtonText());
    m_topActions->setShowsBack(!first);
    m_dots->setCurrent(m_index, true);
    // Has to follow setShowsBack(): the top actions are aligned by their right edge, and hiding
    // the back button changes their width.
    layOut();
}

QSize StudioOnboardingGuide::sizeHint() const
{
    // A guide that is its own window would otherwise derive its hint from its own size; 1280 x 800
    // takes that place and gives 1152 x 720.
    return guideDialogSize(window() == this ? QSize(1280, 800) : window()->size());
}

QSize StudioOnboardingGuide::minimumSizeHint() const
{
    return sizeHint();
}

void StudioOnboardingGuide::resizeEvent(QResizeEvent*)
{
    layOut();
}

// The bar gets its height first; the frame is then the largest 32:19 box that leaves room for the
// dots, and both are centred in the space above the bar. At 1152 x 720 with a bar 110 high, inner
// is 1088 x 628, pagesHeight 494 and frameRoom 474. The frame becomes 798 x 474 with its top at
// 64, the dots start at 550 and the bar at 582.
void StudioOnboardingGuide::layOut()
{
    const QRect inner = rect().adjusted(M::kContentSide, M::kContentTop, -M::kContentSide, -M::kContentBottom);
    const int barHeight = GuideCaption::captionHeight();
    const int barWidth = std::min(inner.width(), M::kBarMaximumWidth);
    // QRect::bottom() is top + height - 1, hence the + 1 that puts the bar on the true lower edge.
    m_bar->setGeometry(inner.left() + (inner.width() - barWidth) / 2, inner.bottom() + 1 - barHeight, barWidth, barHeight);

    const int pagesHeight = std::max(0, inner.height() - barHeight - M::kBarGap);
    // In a very low window this would turn negative; 0 makes the frame vanish instead of giving it
    // a negative size.
    const int frameRoom = std::max(0, pagesHeight - M::kDotsGap - M::kDotSize);
    int frameWidth = std::min(double(inner.width()), frameRoom * M::kFrameAspect);
    int frameHeight = int(std::lround(frameWidth / M::kFrameAspect));
    const int groupTop = inner.top() + (pagesHeight - frameHeight - M::kDotsGap - M::kDotSize) / 2;
    m_view->setGeometry(inner.left() + (inner.width() - frameWidth) / 2, groupTop, frameWidth, frameHeight);
    m_dots->move(inner.left() + (inner.width() - m_dots->width()) / 2, groupTop + frameHeight + M::kDotsGap);
    // The completion page takes its place and size from the view, so it is placed after the view
    // has its new geometry.
    placeCompletionPage();

    m_topActions->adjustSize();
    m_topActions->move(width() - M::kTopActionsRight - m_topActions->width(), M::kTopActionsTop);
    m_topActions->raise();
}

void StudioOnboardingGuide::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, width(), height());
    if (isDark()) {
        background.setColorAt(0, withAlpha(QColor(15, 23, 42), 0.96));
        background.setColorAt(1, withAlpha(QColor(30, 41, 72), 0.96));
    } else {
        background.setColorAt(0, withAlpha(QColor(Qt::white), 0.96));
        background.setColorAt(1, withAlpha(QColor(232, 240, 255), 0.94));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(rect()), M::kDialogRadius, M::kDialogRadius);

    // The guide paints the frame's shadow itself, because the view, a child widget, cannot draw
    // outside its own rectangle.
    BoxDecoration frame;
    frame.fill = isDark() ? QColor(0x1F, 0x22, 0x29) : QColor(Qt::white);
    frame.radius = M::kFrameRadius;
    frame.shadow = withAlpha(QColor(15, 23, 42), isDark() ? 0.45 : 0.14);
    frame.blur = 24;
    paintBoxDecoration(p, QRectF(m_view->geometry()), frame);
}

// One action serves skipping and finishing, so the guide counts as seen either way. The key is
// only written here, not read: whether the guide should appear is left to the caller.
QCoro::Task<> showStudioOnboardingGuide(QWidget* host)
{
    const auto markSeen = [] {
        auto& registry = ServiceRegistry::instance();
        const auto store = registry.isRegistered<KeyValueStorage>() ? registry.get<KeyValueStorage>()
                                                                    : std::make_shared<KeyValueStorage>();
        // A failed write is logged and nothing more; the guide closes all the same.
        const Status stored = store->set(QString::fromLatin1(kStudioTutorialShownKey), QStringLiteral("true"));
        if (!stored.ok())
            logWarn(QStringLiteral("studio guide: cannot store that the guide was seen: ") + stored.error().message);
    };
    auto* guide = new StudioOnboardingGuide(studioGuidePages(), markSeen, markSeen);
    ModalPanelSettings settings;
    settings.barrierDismissible = false;
    // Only "跳过引导" and finishing close it, so that closing always stores that it was seen.
    settings.escapeDismissible = false;
    co_await showModalPanel(guide, host, settings);
}

} // namespace ltt::studio

#include "moc_studio_onboarding_guide.cpp"
