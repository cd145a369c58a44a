#pragma once

// The model of one instant-creation page: what the stream messages, the actions and the history
// change, and what the page's views rebuild from. Fields change only through update(), which
// announces every change with changed(). A view reset starts a new serial: a run remembers the
// serial of its own reset, and after a later one (another creation opened, a new submit) its
// messages no longer reach the page.

#include "core/stream.h"
#include "creation/instant/creation_record.h"
#include "editor/ai/workflow_events.h"
#include "studio/streaming/streaming_chunk_source.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt {
class UserBloc;
}

namespace ltt::creation {

class AIAgentBloc;
using editor::ai::TextChunkEvent;

// The live feed of the output view: the text-chunk events of the run on screen, until closed.
class ChunkFeed {
public:
    // Passes on only what comes after a listener subscribed.
    Stream<TextChunkEvent>& chunks() { return m_chunks; }
    // The same pieces for the live view, which is made only once the first piece is there: it
    // replays the run from its first piece, and ends when the feed closes.
    const std::shared_ptr<studio::StreamingChunkSource>& pieces() const { return m_pieces; }
    // Sent once, when the feed closes.
    Stream<bool>& closedStream() { return m_closed; }
    bool isClosed() const { return m_isClosed; }
    void add(const TextChunkEvent& event);
    void close();

private:
    Stream<TextChunkEvent> m_chunks;
    Stream<bool> m_closed;
    std::shared_ptr<studio::StreamingChunkSource> m_pieces = std::make_shared<studio::StreamingChunkSource>();
    bool m_isClosed = false;
};

struct InstantCreationPageData {
    bool isCreating = false;
    bool isProRunning = false;
    QString topic;
    QString initialTopic;
    std::vector<SearchContext> searchContexts;
    bool isFinished = false;
    std::vector<TextChunkEvent> textChunks;
    std::vector<ReferenceImage> referenceImages;
    std::vector<ReferenceImage> pixabayImages;
    std::vector<PixabayVideo> pixabayVideos;
    std::vector<ChartRecord> charts;
    std::vector<ChartRecord> scoreCharts;
    std::optional<QdwIMAiRagCreation> openCreation;
    std::optional<QdwIMAiCardCallRecord> callRecord;
    QString errorText;
};

// The two callbacks of a page embedded by the planned-task runner; an embedded run ends in
// exactly one of them.
struct EmbeddedRunCallbacks {
    // {"status": "success", "content": the final text} and the picture addresses, or none.
    std::function<void(const Json& result, const std::optional<QStringList>& pictureUrls)> onSuccess;
    std::function<void(const QString& errorText)> onError;
};

class InstantCreationPageState : public QObject {
    Q_OBJECT
public:
    // `agent` is the page's history holder (it outlives the state or is null for tests of
    // the stream alone).
    explicit InstantCreationPageState(AIAgentBloc* agent, QObject* parent = nullptr);
    ~InstantCreationPageState() override;

    const InstantCreationPageData& data() const { return m_data; }
    // One state update; changed() follows.
    void update(const std::function<void(InstantCreationPageData&)>& change);

    AIAgentBloc* agent() const { return m_agent; }

    // The embedded page of a planned task: its callbacks make a run report its outcome.
    void setEmbedded(EmbeddedRunCallbacks callbacks);
    bool isEmbedded() const { return bool(m_callbacks.onSuccess); }
    const EmbeddedRunCallbacks& callbacks() const { return m_callbacks; }

    // The holder of the points balance, refreshed after every run (none: nothing refreshed).
    void setUserBloc(UserBloc* bloc);
    UserBloc* userBloc() const;

    // The serial of the view on screen; resetCreationView answers the new one.
    quint64 viewSerial() const { return m_viewSerial; }

    // isCreating, the topic, the lists emptied, no call record, not finished, no initial
    // topic; then a new chunk feed. Answers the new view serial.
    quint64 resetCreationView(const QString& topic);
    void clearCreationError();
    void clearOpenCreationView();

    // The feed of the view on screen, and its renewal (the old one is closed first).
    std::shared_ptr<ChunkFeed> chunkFeed() const { return m_chunkFeed; }
    void renewChunkStream();
    void closeChunkStream();

    // A "Contexts:" payload: "null" and "" leave the page alone; otherwise the sources and the
    // pictures of the sources replace both lists. Throws for an unreadable payload.
    void applyContextsPayload(const QString& payload);
    // The sources and, rebuilt from them, the web pictures, in one update.
    void showSearchContexts(std::vector<SearchContext> contexts);

    // The output column should scroll to its end after the next frame.
    void requestScrollToEnd();

    // Ends the running stream when the page goes; set by the run.
    void setRunCanceller(std::function<void()> cancel) { m_cancelRun = std::move(cancel); }

Q_SIGNALS:
    void changed();
    // The view animates the output column to its end (200 ms, ease out) when it has one
    // scroll position and text.
    void scrollOutputToEnd();
    // A toast for the user.
    void errorToast(const QString& message);
    void successToast(const QString& message);

private:
    AIAgentBloc* m_agent;
    QPointer<QObject> m_userBloc;
    EmbeddedRunCallbacks m_callbacks;
    InstantCreationPageData m_data;
    std::shared_ptr<ChunkFeed> m_chunkFeed;
    quint64 m_viewSerial = 0;
    std::function<void()> m_cancelRun;
};

} // namespace ltt::creation
