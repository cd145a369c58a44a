#pragma once

// The live text of one running generation, typed out piece by piece at a reading pace: each
// piece is shown at once, followed by "..." for as long as the piece takes to read, so the text
// grows smoothly however the pieces arrive. The model's reasoning stands apart under
// "推理思考:". Once the stream has ended and the last piece has been shown, the view tells its
// owner through the completion flag it was given.

#include "core/stream.h"

#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace ltt::studio {

class GrowingTextView;
class StreamingChunkSource;
class StreamingTimerSource;

// Long text (instant creation, the market's "longtext" cards) types 5 ms per UTF-16 unit and
// ignores stream errors; completion (message answers) types 20 ms per unit and ends at an error.
enum class StreamingTextVariant { longText, completion };

[[nodiscard]] int streamingDelayPerUnit(StreamingTextVariant variant);

class StreamingTextView : public QWidget {
    Q_OBJECT
public:
    // `markCompleted` sets the owner's completion flag; it may delete the view. Without
    // `timers` the view waits on the system's.
    StreamingTextView(std::shared_ptr<StreamingChunkSource> source, std::function<void()> markCompleted,
                      StreamingTextVariant variant = StreamingTextVariant::longText,
                      std::shared_ptr<StreamingTimerSource> timers = nullptr, QWidget* parent = nullptr);
    ~StreamingTextView() override;

    StreamingTextVariant variant() const { return m_variant; }
    // The accumulated text without its reasoning, and the reasoning ("" when there is none).
    const QString& contentText() const { return m_contentText; }
    const QString& reasoningText() const { return m_reasoningText; }
    // The piece on display; not empty while its pause runs.
    const QString& currentChunk() const { return m_currentChunk; }
    bool isStreamDone() const { return m_streamDone; }
    qsizetype pendingCount() const { return qsizetype(m_pendingChunks.size()); }

    // What the card shows: the content, with "..." while a piece is on display.
    QString shownContent() const;
    bool showsReasoning() const;
    QString shownReasoning() const;

Q_SIGNALS:
    // Once per change of what the view shows.
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void subscribe();
    void onPiece(const QString& piece);
    void onError(const QString& error);
    void onEnd();
    void step();
    void endPiece();
    void markStreamCompleted();
    void setCompletionFlag();
    void rebuild();
    void applyTheme();

    std::shared_ptr<StreamingChunkSource> m_source;
    std::function<void()> m_markCompleted;
    StreamingTextVariant m_variant;
    std::shared_ptr<StreamingTimerSource> m_timers;

    QString m_contentText;
    QString m_reasoningText;
    QString m_currentChunk;
    bool m_streamDone = false;
    bool m_disposed = false;
    std::deque<QString> m_pendingChunks;
    Subscription m_subscription;

    bool m_started = false;
    bool m_loopEnded = false;
    QString m_accumulated;
    Subscription m_wait;

    QWidget* m_reasoningBox;
    GrowingTextView* m_reasoningView;
    GrowingTextView* m_contentView;
};

} // namespace ltt::studio
