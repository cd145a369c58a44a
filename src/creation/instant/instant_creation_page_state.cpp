/*
 * Holds what one creation page shows and decides which run may change it. Changes to the data go
 * through update(), which signals once per call, while the text pieces also travel through a feed
 * that is replaced at each view reset. A reset hands out a new serial and makes it the owner; a
 * run compares its own serial with the owner before touching the page. Opening a run's own stored
 * record is the one reset that leaves the ownership with that run.
 */
#include "creation/instant/instant_creation_page_state.h"

#include "core/user_bloc.h"
#include "creation/instant/ai_agent_bloc.h"

#include <QTimer>

namespace ltt::creation {

void ChunkFeed::add(const TextChunkEvent& event)
{
    if (m_isClosed)
        return;
    m_chunks.send(event);
    m_pieces->add(event);
}

void ChunkFeed::close()
{
    // Several paths may close the same feed, so later calls do nothing. The pieces end before the
    // signal goes out, so a listener reacting to it finds them complete.
    if (std::exchange(m_isClosed, true))
        return;
    m_pieces->end();
    m_closed.send(true);
}

InstantCreationPageState::InstantCreationPageState(AIAgentBloc* agent, QObject* parent)
    : QObject(parent), m_agent(agent), m_chunkFeed(std::make_shared<ChunkFeed>())
{
}

InstantCreationPageState::~InstantCreationPageState()
{
    // The page going ends its run; the run sees the page gone and calls nobody back.
    if (auto cancel = std::exchange(m_cancelRun, nullptr))
        cancel();
    // Views may hold the feed beyond the page's life, so they are told that nothing more will
    // come.
    m_chunkFeed->close();
}

// Listeners run after `change` returns, so fields set in one call are seen together.
void InstantCreationPageState::update(const std::function<void(InstantCreationPageData&)>& change)
{
    change(m_data);
    Q_EMIT changed();
}

void InstantCreationPageState::setEmbedded(EmbeddedRunCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

void InstantCreationPageState::setUserBloc(UserBloc* bloc)
{
    m_userBloc = bloc;
}

UserBloc* InstantCreationPageState::userBloc() const
{
    // The pointer is kept as a QObject and filled only by setUserBloc(), which makes the cast back
    // valid; it turns null when the holder goes.
    return static_cast<UserBloc*>(m_userBloc.data());
}

quint64 InstantCreationPageState::resetCreationView(const QString& topic)
{
    update([&](InstantCreationPageData& d) {
        d.isCreating = true;
        d.topic = topic;
        d.isFinished = false;
        d.textChunks.clear();
        d.searchContexts.clear();
        d.callRecord.reset();
        d.referenceImages.clear();
        d.pixabayImages.clear();
        d.pixabayVideos.clear();
        d.charts.clear();
        d.scoreCharts.clear();
        d.initialTopic.clear();
        // A new view starts without the error or the pro run of the one before: a late "Err:"
        // of an earlier run, or a pro run whose view was taken, left them behind.
        d.errorText.clear();
        d.isProRunning = false;
    });
    renewChunkStream();
    // If the serial was 4, both numbers become 5, and a run still holding 4 no longer owns the
    // view.
    m_viewOwner = ++m_viewSerial;
    m_ownerRecordId.reset();
    return m_viewSerial;
}

void InstantCreationPageState::resetForSavedCreation(const QString& topic, const QString& creationId)
{
    // Owner, record and pro flag are read first because the reset below overwrites them.
    const bool runsOwnRecord = m_viewOwner != 0 && m_ownerRecordId == creationId;
    const quint64 owner = m_viewOwner;
    const bool pro = m_data.isProRunning;
    resetCreationView(topic);
    if (!runsOwnRecord)
        return;
    // If run 5 opens its own record, the reset moves serial and owner to 6; putting the owner back
    // to 5 lets that run go on writing while viewSerial() stays 6.
    m_viewOwner = owner;
    m_ownerRecordId = creationId;
    if (pro)
        update([](InstantCreationPageData& d) { d.isProRunning = true; });
}

void InstantCreationPageState::noteRunRecord(quint64 runSerial, const QString& creationId)
{
    // A run that has lost the view may not register its record, or it could win the view back
    // later.
    if (ownsView(runSerial))
        m_ownerRecordId = creationId;
}

void InstantCreationPageState::clearCreationError()
{
    // No run matches owner 0, so messages still arriving from the old run stay off the input
    // panel.
    m_viewOwner = 0;
    m_ownerRecordId.reset();
    update([](InstantCreationPageData& d) {
        d.errorText.clear();
        d.isCreating = false;
    });
}

void InstantCreationPageState::clearOpenCreationView()
{
    m_viewOwner = 0;
    m_ownerRecordId.reset();
    update([](InstantCreationPageData& d) {
        d.openCreation.reset();
        d.textChunks.clear();
        d.searchContexts.clear();
        d.topic.clear();
        d.isCreating = false;
    });
}

void InstantCreationPageState::renewChunkStream()
{
    m_chunkFeed->close();
    m_chunkFeed = std::make_shared<ChunkFeed>();
}

void InstantCreationPageState::closeChunkStream()
{
    m_chunkFeed->close();
}

void InstantCreationPageState::applyContextsPayload(const QString& payload)
{
    if (std::optional<std::vector<SearchContext>> contexts = readContextsPayload(payload))
        showSearchContexts(std::move(*contexts));
}

void InstantCreationPageState::showSearchContexts(std::vector<SearchContext> contexts)
{
    update([&](InstantCreationPageData& d) {
        // The pictures are derived before the move below empties `contexts`.
        d.referenceImages = contextReferenceImages(contexts);
        d.searchContexts = std::move(contexts);
    });
}

void InstantCreationPageState::requestScrollToEnd()
{
    // A zero timer fires after the current event is handled; with `this` as context, the call is
    // dropped if the page goes first.
    QTimer::singleShot(0, this, [this] { Q_EMIT scrollOutputToEnd(); });
}

} // namespace ltt::creation

#include "moc_instant_creation_page_state.cpp"
