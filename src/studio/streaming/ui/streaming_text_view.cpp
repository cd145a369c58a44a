/*
 * Types out a stream with a loop of single-shot waits over a queue of pieces. The source's
 * callbacks queue a piece or mark the stream done, but do not advance the loop: step() takes one
 * piece, splits the text so far into reasoning and content, shows it and leaves the rest to
 * endPiece(), which calls step() again after the pause. With nothing queued, step() polls until
 * the stream is done; then the loop ends and the owner is told from one last wait. The waits share
 * m_wait, and nothing is subscribed before the first show.
 */
#include "studio/streaming/ui/streaming_text_view.h"

#include "core/logging.h"
#include "editor/ai/workflow_events.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/streaming/streaming_chunk_source.h"
#include "studio/streaming/ui/growing_text_view.h"
#include "studio/streaming/ui/streaming_text_metrics.h"
#include "studio/streaming/ui/streaming_timer_source.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace ltt::studio {

namespace {

using M = StreamingTextMetrics;

const QString kReasoningIcon = QStringLiteral("assets/icons/ai/reasoning.svg");

// The live text grows by a piece at a time for as long as the generation runs.
GrowingTextView* streamingText(QWidget* parent)
{
    auto* text = new GrowingTextView(parent);
    text->setFont(uiFont(M::kTextSize));
    return text;
}

// Starts from the widget's current palette, so its other roles stay. GrowingTextView paints in its
// foreground role, so a colour set here reaches it through the palette.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The reasoning stands beside a thin amber line.
class ReasoningLine : public QWidget {
public:
    explicit ReasoningLine(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The widget's layout holds the reasoning text, so its height, and the line with it,
        // follows the text. The text starts 10 px from the left edge, which leaves 8 px clear
        // beside the 2 px line.
        painter.fillRect(QRect(0, 0, M::kReasoningLineWidth, height()), withAlpha(M::amber(), M::kReasoningLineOpacity));
    }
};

} // namespace

int streamingDelayPerUnit(StreamingTextVariant variant)
{
    return variant == StreamingTextVariant::completion ? M::kCompletionDelayMs : M::kLongTextDelayMs;
}

StreamingTextView::StreamingTextView(std::shared_ptr<StreamingChunkSource> source, std::function<void()> markCompleted,
                                     StreamingTextVariant variant, std::shared_ptr<StreamingTimerSource> timers,
                                     QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_markCompleted(std::move(markCompleted)), m_variant(variant),
      m_timers(timers ? std::move(timers) : StreamingTimerSource::system())
{
    auto* column = new QVBoxLayout(this);
    // 4 + 16 = 20 px: the text starts 16 px inside the card that paintEvent() draws 4 px in from
    // the edge.
    const int inset = M::kCardMargin + M::kCardPadding;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);

    m_reasoningBox = new QWidget(this);
    auto* reasoningColumn = new QVBoxLayout(m_reasoningBox);
    reasoningColumn->setContentsMargins(0, 0, 0, M::kReasoningBottomGap);
    reasoningColumn->setSpacing(M::kReasoningHeaderGap);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    auto* icon = new SvgIcon(kReasoningIcon, M::kReasoningIconSize, M::amber(), IconBlendMode::srcIn, m_reasoningBox);
    icon->setFixedSize(M::kReasoningIconSize, M::kReasoningIconSize);
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("推理思考:"), m_reasoningBox);
    title->setFont(uiFont(M::kTextSize, 600));
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(title, M::amber());
    header->addWidget(title);
    header->addStretch();
    reasoningColumn->addLayout(header);
    auto* line = new ReasoningLine(m_reasoningBox);
    auto* lineColumn = new QVBoxLayout(line);
    lineColumn->setContentsMargins(M::kReasoningIndent, 0, 0, 0);
    m_reasoningView = streamingText(line);
    m_reasoningView->setLineHeight(M::kReasoningLineHeight);
    lineColumn->addWidget(m_reasoningView);
    reasoningColumn->addWidget(line);
    // Hidden until rebuild() finds reasoning to show, so the heading and its gaps take no room in
    // a text without any.
    m_reasoningBox->hide();
    column->addWidget(m_reasoningBox);

    m_contentView = streamingText(this);
    m_contentView->setObjectName(QStringLiteral("streamingContent"));
    column->addWidget(m_contentView);
    column->addStretch();

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

StreamingTextView::~StreamingTextView()
{
    // Set before the handles are cancelled, so a callback that still came in meanwhile would
    // return at its check.
    m_disposed = true;
    m_subscription.cancel();
    m_wait.cancel();
}

QString StreamingTextView::shownContent() const
{
    return m_contentView->text();
}

bool StreamingTextView::showsReasoning() const
{
    // isHidden() tells whether the box itself was hidden, so the answer holds even while the view
    // or its page is not on screen; isVisible() would be false there.
    return !m_reasoningBox->isHidden();
}

QString StreamingTextView::shownReasoning() const
{
    return showsReasoning() ? m_reasoningText : QString();
}

void StreamingTextView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A view hidden and shown again must not listen a second time; hiding does not pause the loop
    // either.
    if (!std::exchange(m_started, true))
        start();
}

// The variants differ when subscribing fails: a completion logs it and goes on to
// markStreamCompleted(), so its owner is told, while long text logs it and leaves the loop
// unstarted. In both, step() runs only after subscribe() has returned.
void StreamingTextView::start()
{
    if (m_variant == StreamingTextVariant::completion) {
        try {
            subscribe();
        } catch (const std::exception& error) {
            logError(QStringLiteral("Error setting up completion stream: ") + QString::fromUtf8(error.what()));
            markStreamCompleted();
            return;
        }
        step();
        return;
    }
    try {
        subscribe();
        step();
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error processing chunks: ") + QString::fromUtf8(error.what()));
    }
}

void StreamingTextView::subscribe()
{
    // Thrown rather than returned, so a null source takes the same path in start() as a listen()
    // that throws.
    if (!m_source)
        throw std::invalid_argument("the view was given no stream");
    StreamingChunkListener listener;
    listener.onPiece = [this](const QString& piece) { onPiece(piece); };
    listener.onError = [this](const QString& error) { onError(error); };
    listener.onEnd = [this] { onEnd(); };
    m_subscription = m_source->listen(std::move(listener));
}

void StreamingTextView::onPiece(const QString& piece)
{
    // An empty piece must not reach the queue: an empty m_currentChunk means that no piece is on
    // display. A queued piece does not wake the loop; it is taken when the running pause or idle
    // poll ends.
    if (piece.isEmpty() || m_disposed)
        return;
    m_pendingChunks.push_back(piece);
}

void StreamingTextView::onError(const QString& error)
{
    if (m_variant != StreamingTextVariant::completion)
        return;
    logError(QStringLiteral("Error in completion stream: ") + error);
    if (m_disposed)
        return;
    // Pieces already queued are still typed out, since step() looks at the queue before this flag.
    m_streamDone = true;
    rebuild();
}

void StreamingTextView::onEnd()
{
    if (m_disposed)
        return;
    m_streamDone = true;
    rebuild();
}

// One turn of the loop. It either shows a piece and waits out its pause, waits for the next poll,
// or ends the loop; m_wait is set once on each of these ways, so two turns never run side by side.
void StreamingTextView::step()
{
    if (m_disposed || m_loopEnded)
        return;
    if (!m_pendingChunks.empty()) {
        QString piece = std::move(m_pendingChunks.front());
        m_pendingChunks.pop_front();
        m_accumulated += piece;
        // The text is split as a whole again for each piece, because a border between reasoning
        // and content may fall across two pieces.
        const editor::ai::ThinkingSplit split = editor::ai::splitStreamingThinkingText(m_accumulated);
        // Taken before `piece` is moved away below. A piece of 12 units pauses for 60 ms as long
        // text and for 240 ms as a completion.
        const int pause = int(piece.size()) * streamingDelayPerUnit(m_variant);
        m_currentChunk = std::move(piece);
        m_contentText = split.visible;
        m_reasoningText = split.reasoning.value_or(QString());
        rebuild();
        m_wait = m_timers->singleShot(pause, [this] { endPiece(); });
        return;
    }
    // Neither onPiece() nor onEnd() calls step(), so without this poll the loop would stop at the
    // first gap in the stream.
    if (!m_streamDone) {
        m_wait = m_timers->singleShot(M::kIdlePollMs, [this] { step(); });
        return;
    }
    markStreamCompleted();
}

void StreamingTextView::endPiece()
{
    if (m_disposed)
        return;
    // Takes the "..." away. If another piece is queued, step() puts it back before control returns
    // to the event loop, so the dots go only when the stream lags or is over.
    m_currentChunk.clear();
    rebuild();
    step();
}

void StreamingTextView::markStreamCompleted()
{
    // m_loopEnded lets the owner be told once at most, and also stops any later step().
    if (m_disposed || std::exchange(m_loopEnded, true))
        return;
    // The owner may replace, and so delete, the view when told: it is told from a wait of its
    // own, never from inside the show that started it (a stream over before the view came).
    m_wait = m_timers->singleShot(0, [this] { setCompletionFlag(); });
}

void StreamingTextView::setCompletionFlag()
{
    if (m_disposed)
        return;
    // Nothing of the view is read after the flag is set.
    const std::function<void()> mark = m_markCompleted;
    // The local copy keeps the function alive while it runs, even if it deletes the view and
    // m_markCompleted with it. A missing function ends in the same log entry as one that throws;
    // neither is tried again.
    try {
        if (!mark)
            throw std::logic_error("the view was given no completion flag");
        mark();
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error updating isCompletedNotifier: ") + QString::fromUtf8(error.what()));
    }
}

// Brings the widgets in line with the stored texts; setText() returns at once for an unchanged
// one. The signal comes last, so its listeners find the new state.
void StreamingTextView::rebuild()
{
    m_reasoningBox->setVisible(!m_reasoningText.isEmpty());
    m_reasoningView->setText(m_reasoningText);
    // The dots are added for display only and never enter m_contentText. "Hello..." and then
    // "Hello world..." first differ at unit 5, so GrowingTextView can keep the lines well before
    // that.
    m_contentView->setText(m_currentChunk.isEmpty() ? m_contentText : m_contentText + QStringLiteral("..."));
    Q_EMIT rebuilt();
}

// The heading, icon and line keep their amber in both themes, so only the two texts are
// recoloured; update() repaints the card in the new surface colour.
void StreamingTextView::applyTheme()
{
    const bool dark = isDarkTheme();
    setTextColor(m_reasoningView, M::reasoningText(dark));
    setTextColor(m_contentView, appColors().text);
    update();
}

void StreamingTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors().surface);
    const QRectF card = QRectF(rect()).adjusted(M::kCardMargin, M::kCardMargin, -M::kCardMargin, -M::kCardMargin);
    painter.drawRoundedRect(card, M::kCardRadius, M::kCardRadius);
}

} // namespace ltt::studio

#include "moc_streaming_text_view.cpp"
