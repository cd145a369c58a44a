#pragma once

// One generation's streamed text: its pieces in order, the errors its stream reports and its end.
// A listener first gets everything sent before it came, in order, then what follows: a view made
// after the first pieces arrived still shows the text from its start, and each piece once.

#include "core/stream.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ltt::editor::ai {
struct MessageEvent;
struct TextChunkEvent;
} // namespace ltt::editor::ai

namespace ltt::studio {

struct StreamingChunkListener {
    std::function<void(const QString& piece)> onPiece;
    std::function<void(const QString& error)> onError;
    std::function<void()> onEnd;
};

class StreamingChunkSource {
public:
    // Empty pieces are passed on too: dropping them is the view's rule.
    void addPiece(const QString& piece);
    // The text of a "text_chunk" event.
    void add(const editor::ai::TextChunkEvent& event);
    // The answer of a "message" event.
    void add(const editor::ai::MessageEvent& event);
    void addError(const QString& error);
    // Nothing is sent after the end.
    void end();
    bool hasEnded() const { return m_ended; }

    // Replays what was sent so far to `listener`, then passes on what follows until cancelled.
    [[nodiscard]] Subscription listen(StreamingChunkListener listener);

private:
    enum class Kind { piece, error, end };
    struct Item {
        Kind kind;
        QString text;
    };
    void send(Item item);
    static void deliver(const StreamingChunkListener& listener, const Item& item);

    std::vector<Item> m_sent;
    Stream<Item> m_live;
    bool m_ended = false;
};

} // namespace ltt::studio
