#pragma once

// The model of one instant-creation page: what the stream messages, the actions and the history
// change, and what the page's views rebuild from. Fields change only through update(), which
// announces every change with changed(). A view reset starts a new serial, and the view belongs
// to the run whose submit reset it: its messages reach the page while it owns the view, also
// once its own record has opened in it. Another creation opened, a new submit, or a return to
// the input panel ("再次创作", "返回创作", the history letting the creation go) takes the view
// from it: the run then only fills the history.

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
    // Whether the run whose reset answered `runSerial` owns the view on screen.
    bool ownsView(quint64 runSerial) const { return runSerial != 0 && runSerial == m_viewOwner; }
    // The run's own record has come: opening it keeps the view the run's.
    void noteRunRecord(quint64 runSerial, const QString& creationId);

    // isCreating, the topic, the lists emptied, no call record, no error, not finished, no pro
    // run, no initial topic; then a new chunk feed. Answers the new view serial, which owns the
    // view.
    quint64 resetCreationView(const QString& topic);
    // The same for a stored creation opened on the page: the run whose own record it is keeps
    // the view (and its pro flag); any other creation takes it from the run.
    void resetForSavedCreation(const QString& topic, const QString& creationId);
    // Both go back to the input panel, which belongs to no run.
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
    quint64 m_viewOwner = 0; // the serial of the run that owns the view; 0 for none
    std::optional<QString> m_ownerRecordId;
    std::function<void()> m_cancelRun;
};

} // namespace ltt::creation
