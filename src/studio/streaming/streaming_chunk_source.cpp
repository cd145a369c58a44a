/*
 * Keeps a log of the items sent and forwards each one to a live stream. The add functions and
 * end() all go through send(), while listen() replays the log before it subscribes.
 */
#include "studio/streaming/streaming_chunk_source.h"

#include "editor/ai/workflow_events.h"

namespace ltt::studio {

void StreamingChunkSource::addPiece(const QString& piece)
{
    send({Kind::piece, piece});
}

void StreamingChunkSource::add(const editor::ai::TextChunkEvent& event)
{
    addPiece(event.text);
}

void StreamingChunkSource::add(const editor::ai::MessageEvent& event)
{
    addPiece(event.answer);
}

void StreamingChunkSource::addError(const QString& error)
{
    send({Kind::error, error});
}

void StreamingChunkSource::end()
{
    send({Kind::end, QString()});
}

void StreamingChunkSource::send(Item item)
{
    if (m_ended)
        return;
    // Set before delivery, so anything a listener sends in response to the end is already dropped.
    m_ended = item.kind == Kind::end;
    m_sent.push_back(item);
    m_live.send(item);
}

void StreamingChunkSource::deliver(const StreamingChunkListener& listener, const Item& item)
{
    switch (item.kind) {
    case Kind::piece:
        if (listener.onPiece)
            listener.onPiece(item.text);
        break;
    case Kind::error:
        if (listener.onError)
            listener.onError(item.text);
        break;
    case Kind::end:
        if (listener.onEnd)
            listener.onEnd();
        break;
    }
}

Subscription StreamingChunkSource::listen(StreamingChunkListener listener)
{
    // By index: a listener that sends while being replayed to appends to what it is replayed.
    for (std::size_t i = 0; i < m_sent.size(); ++i) {
        // A copy, because an append during delivery may reallocate the vector and would leave a
        // reference dangling.
        const Item item = m_sent[i];
        deliver(listener, item);
    }
    // Subscribing after the replay keeps items sent during it from arriving twice.
    return m_live.subscribe([listener = std::move(listener)](const Item& item) { deliver(listener, item); });
}

} // namespace ltt::studio
