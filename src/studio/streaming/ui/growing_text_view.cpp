#include "studio/streaming/ui/growing_text_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ltt::studio {

namespace {

// The run at the end of a paragraph that still grows holds at most this many lines; past them,
// all but the last two are split off, and a text that only grows never lays them out again.
constexpr int kOpenRunLines = 8;
constexpr int kLinesLeftOpen = 2;
// How far past its last line a change must lie for a run's line breaks to stay: whether a line
// may end before a unit depends on the units just after it (no line starts with a closing
// comma, a mark stays with its letter).
constexpr qsizetype kBreakLookAhead = 16;

} // namespace

struct GrowingTextView::Run {
    qsizetype end = 0;          // after its last line: a line feed, the next run, or the text's end
    bool endsParagraph = false; // a line feed lies at `end`
    std::unique_ptr<QTextLayout> layout; // none for an empty paragraph
    int lines = 0;              // the layout's first lines that are the run's; one split off leaves the rest unpainted
    qreal top = 0;
    qreal height = 0;
};

GrowingTextView::GrowingTextView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

GrowingTextView::~GrowingTextView() = default;

void GrowingTextView::setText(const QString& text)
{
    if (text == m_text)
        return;
    const qsizetype common = std::mismatch(m_text.cbegin(), m_text.cend(), text.cbegin(), text.cend()).first - m_text.cbegin();
    const qreal heightBefore = contentHeight();
    const bool wasEmpty = m_text.isEmpty();
    m_text = text;
    if (m_width <= 0) {
        updateGeometry();
        update();
        return;
    }
    // The lines above the first run laid out again look as they did.
    const qreal changedTop = layOutFrom(common);
    const qreal heightAfter = contentHeight();
    // Most pieces end on a line already there: the layouts around need not hear of them.
    if (std::ceil(heightAfter) != std::ceil(heightBefore) || wasEmpty != m_text.isEmpty())
        updateGeometry();
    const qreal bottom = std::max(heightBefore, heightAfter);
    update(QRect(0, int(std::floor(changedTop)), width(), int(std::ceil(bottom - changedTop)) + 1));
}

void GrowingTextView::setLineHeight(double share)
{
    m_lineHeight = share;
    if (m_width > 0)
        layOutAt(m_width);
    updateGeometry();
    update();
}

qreal GrowingTextView::contentHeight() const
{
    return m_runs.empty() ? 0 : m_runs.back().top + m_runs.back().height;
}

void GrowingTextView::layOutAt(int width) const
{
    m_width = width;
    m_runs.clear();
    layOutFrom(0);
}

qreal GrowingTextView::layOutFrom(qsizetype changed) const
{
    std::size_t kept = 0;
    while (kept < m_runs.size()) {
        const Run& run = m_runs[kept];
        const qsizetype reach = run.endsParagraph ? run.end + 1 : run.end + kBreakLookAhead;
        if (reach > changed)
            break;
        ++kept;
    }
    m_runs.erase(m_runs.begin() + qsizetype(kept), m_runs.end());

    qsizetype from = 0;
    qreal top = 0;
    bool atParagraphStart = true;
    if (!m_runs.empty()) {
        const Run& last = m_runs.back();
        from = last.endsParagraph ? last.end + 1 : last.end;
        top = last.top + last.height;
        atParagraphStart = last.endsParagraph;
    }
    const qreal firstTop = top;
    const QFontMetricsF metrics(font());
    const qreal leading = std::max<qreal>(0, metrics.leading());
    const auto distance = [&](qreal lineHeight) { return m_lineHeight > 0 ? lineHeight * m_lineHeight : lineHeight + leading; };
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qsizetype size = m_text.size();
    // A text that ends in a line feed shows the empty line after it.
    while (from < size || (from == size && atParagraphStart && size > 0)) {
        const qsizetype feed = m_text.indexOf(QLatin1Char('\n'), from);
        const qsizetype paragraphEnd = feed < 0 ? size : feed;
        Run run;
        run.end = paragraphEnd;
        run.endsParagraph = feed >= 0;
        run.top = top;
        if (paragraphEnd == from) {
            run.height = distance(metrics.height());
        } else {
            auto layout = std::make_unique<QTextLayout>(m_text.mid(from, paragraphEnd - from), font(), this);
            m_laidOutUnits += paragraphEnd - from;
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            qreal y = 0;
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(m_width);
                line.setPosition(QPointF(0, y));
                y += distance(line.height());
            }
            layout->endLayout();
            run.lines = layout->lineCount();
            run.height = y;
            if (feed < 0 && run.lines > kOpenRunLines) {
                const QTextLine firstOpen = layout->lineAt(run.lines - kLinesLeftOpen);
                run.lines -= kLinesLeftOpen;
                run.end = from + firstOpen.textStart();
                run.height = firstOpen.y();
            }
            run.layout = std::move(layout);
        }
        from = run.endsParagraph ? run.end + 1 : run.end;
        atParagraphStart = run.endsParagraph;
        top += run.height;
        m_runs.push_back(std::move(run));
    }
    return firstTop;
}

int GrowingTextView::heightForWidth(int width) const
{
    if (width <= 0)
        return 0;
    if (width != m_width)
        layOutAt(width);
    return int(std::ceil(contentHeight()));
}

QSize GrowingTextView::sizeHint() const
{
    // As a word-wrapped label: about 80 characters wide until the view has a width of its own.
    const int width = m_width > 0 ? m_width : QFontMetrics(font()).averageCharWidth() * 80;
    return {width, heightForWidth(width)};
}

QSize GrowingTextView::minimumSizeHint() const
{
    return {0, m_text.isEmpty() ? 0 : QFontMetrics(font()).height()};
}

void GrowingTextView::resizeEvent(QResizeEvent* event)
{
    if (width() > 0 && width() != m_width)
        layOutAt(width());
    QWidget::resizeEvent(event);
}

void GrowingTextView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        if (m_width > 0)
            layOutAt(m_width);
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void GrowingTextView::paintEvent(QPaintEvent* event)
{
    if (width() > 0 && width() != m_width)
        layOutAt(width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRectF exposed = event->rect();
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), exposed.top(),
                                [](qreal y, const Run& r) { return y < r.top + r.height; });
    for (; run != m_runs.end() && run->top <= exposed.bottom(); ++run) {
        if (!run->layout)
            continue;
        for (int i = 0; i < run->lines; ++i) {
            const QTextLine line = run->layout->lineAt(i);
            const qreal y = run->top + line.y();
            if (y > exposed.bottom())
                break;
            if (y + line.height() >= exposed.top())
                line.draw(&painter, QPointF(0, run->top));
        }
    }
}

} // namespace ltt::studio

#include "moc_growing_text_view.cpp"
