#include "tools/diff/ui/text_layout_pacer.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace ltt::diff {

namespace {

// How often the view hears the size while the layout runs: each report sets its scroll bar's
// range and repaints the bar, which costs more than a stretch of layout when done every turn.
constexpr int kSizeReportMs = 50;

bool isLaidOut(const QTextBlock& block)
{
    return block.layout()->lineCount() > 0;
}

} // namespace

TextLayoutPacer::TextLayoutPacer(QTextDocument* document)
    : QObject(document), m_document(document), m_layout(document->documentLayout())
{
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &TextLayoutPacer::step);
    // The engine's own timers are its lazy steps and its size reports; this pacer does both while
    // it runs. A filter is the only hold on them the engine's public face offers.
    m_layout->installEventFilter(this);
    start();
}

bool TextLayoutPacer::isDone() const
{
    return isLaidOut(m_document->lastBlock());
}

bool TextLayoutPacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_layout || event->type() != QEvent::Timer || m_handedBack)
        return false;
    // A new page width (the view resized) has the engine lay the document out anew, from its own
    // timer: its first turn starts the pacer again.
    if (!m_steps.isActive() && !isDone())
        start();
    return m_steps.isActive();
}

void TextLayoutPacer::start()
{
    m_sinceReport.start();
    m_steps.start();
}

// The engine lays a document out from the top down and keeps where it stopped; asking for the
// first block not laid out has it lay out one stretch from there, since it never stops before a
// stretch is done.
void TextLayoutPacer::step()
{
    const QTextBlock next = firstBlockNotLaidOut();
    if (next.isValid()) {
        (void)m_layout->blockBoundingRect(next);
        if (!isLaidOut(next)) {
            m_handedBack = true;
            m_steps.stop();
            return;
        }
    }
    if (isDone()) {
        m_steps.stop();
        reportSize();
        return;
    }
    if (m_sinceReport.elapsed() >= kSizeReportMs)
        reportSize();
}

// Blocks are laid out as a run from the first one, so the first one without lines is found by
// halving: those before `from` have lines, those from `to` on have none.
QTextBlock TextLayoutPacer::firstBlockNotLaidOut() const
{
    int from = 0;
    int to = m_document->blockCount();
    while (from < to) {
        const int middle = from + (to - from) / 2;
        if (isLaidOut(m_document->findBlockByNumber(middle)))
            from = middle + 1;
        else
            to = middle;
    }
    return m_document->findBlockByNumber(from);
}

// The view reads the engine's own figures (the height laid out so far and how much of the text
// that is, from which it reckons the whole height): the signal only tells it to look.
void TextLayoutPacer::reportSize()
{
    m_sinceReport.restart();
    const QTextBlock next = firstBlockNotLaidOut();
    QSizeF size = m_document->pageSize();
    if (next.isValid()) {
        const QTextBlock last = next.previous();
        size.setHeight(last.isValid() ? m_layout->blockBoundingRect(last).bottom() : 0);
    } else {
        size = m_layout->documentSize();
    }
    Q_EMIT m_layout->documentSizeChanged(size);
}

} // namespace ltt::diff

#include "moc_text_layout_pacer.cpp"
