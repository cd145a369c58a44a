/*
 * Keeps the list of past creations and the one that is open, and changes them as events arrive.
 * onEvent either edits the state at once or starts a coroutine that posts to the server, waits,
 * and writes the answer into the state. The coroutines share m_loading, which admits one page load
 * at a time, and m_openSerial, which decides whether a late detail answer still counts. Each holds
 * a QPointer to the object, because the object may be destroyed during the wait.
 */
#include "creation/instant/ai_agent_bloc.h"

#include "core/logging.h"
#include "creation/instant/creation_client.h"

#include <QPointer>

#include <algorithm>

namespace ltt::creation {

namespace {

// Handlers end on a failure with one error line and the state as it was.
class HistoryFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TokenApiClient historyClient()
{
    Result<TokenApiClient> client = signedInClient();
    if (!client)
        throw HistoryFailure("no stored user or token");
    return *client;
}

// Turns the id into the number that the page request needs. An empty id, letters such as "12a" or
// a value beyond 64 bits throws, which ends the load before anything is sent.
qint64 beforeIdOf(const QString& id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    if (!ok)
        throw HistoryFailure("the id " + id.toStdString() + " is no decimal integer");
    return value;
}

void eraseById(std::vector<QdwIMAiRagCreation>& list, const QString& id)
{
    std::erase_if(list, [&](const QdwIMAiRagCreation& c) { return c.id == id; });
}

} // namespace

AIAgentBloc::AIAgentBloc(QObject* parent) : Bloc(AIAgentState {}, parent) {}

// The tasks that the handlers return are dropped here, so no caller would see an exception; that
// is why each handler catches and logs its own. The ids are passed by value, since the event need
// not outlive the first wait.
void AIAgentBloc::onEvent(const AIAgentEvent& event)
{
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ai_agent_event::LoadRagCreations>)
                loadRagCreations();
            else if constexpr (std::is_same_v<E, ai_agent_event::OpenRagCreation>)
                openRagCreation(e.id);
            else if constexpr (std::is_same_v<E, ai_agent_event::ClearOpenRagCreation>)
                update([](AIAgentState& s) { s.openRagCreation.reset(); });
            else if constexpr (std::is_same_v<E, ai_agent_event::FetchAndUpdateOpenRagCreation>)
                fetchAndUpdateOpenRagCreation(e.id);
            else if constexpr (std::is_same_v<E, ai_agent_event::ReplaceOpenRagCreation>)
                update([&](AIAgentState& s) {
                    // Matching is by id: a creation absent from the list adds no row, and another
                    // open creation stays open.
                    const QdwIMAiRagCreation& changed = e.ragCreation;
                    std::replace_if(
                        s.ragCreations.begin(), s.ragCreations.end(), [&](const QdwIMAiRagCreation& c) { return c.id == changed.id; },
                        changed);
                    if (s.openRagCreation && s.openRagCreation->id == changed.id)
                        s.openRagCreation = changed;
                });
            else if constexpr (std::is_same_v<E, ai_agent_event::InsertRagCreationAtStart>)
                update([&](AIAgentState& s) { s.ragCreations.insert(s.ragCreations.begin(), e.ragCreation); });
            else if constexpr (std::is_same_v<E, ai_agent_event::DeleteRagCreation>)
                deleteRagCreation(e.id);
        },
        event);
}

QCoro::Task<> AIAgentBloc::loadRagCreations()
{
    if (m_loading)
        co_return;
    QPointer<AIAgentBloc> self(this);
    m_loading = true;
    try {
        // The last row is the cursor: an empty list asks with 0, a list ending in id "41" asks
        // with before_id 41. Rows must therefore stay in server order at the end of the list.
        const qint64 beforeId = state().ragCreations.empty() ? 0 : beforeIdOf(state().ragCreations.back().id);
        const TokenApiClient client = historyClient();
        const Json body = {{"before_id", beforeId}};
        auto posting = client.post(QString::fromLatin1(kHistoryPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        // Must come before any member is touched, since `this` may be gone after the wait.
        if (!self)
            co_return;
        // Released before the answer is judged, so a refused request does not block the next load.
        m_loading = false;
        if (!answer.ok() || !answer->success)
            co_return;
        const Json& list = jsonMember(answer->data, "data");
        if (!list.is_array())
            throw HistoryFailure("the history page holds no list");
        // The page is decoded completely before the state changes; an element that throws leaves
        // the list and hasMore as they were.
        std::vector<QdwIMAiRagCreation> page;
        for (const Json& element : list)
            page.push_back(QdwIMAiRagCreation::fromJson(element));
        const bool hasMore = jsonBool(answer->data, "has_more");
        update([&](AIAgentState& s) {
            s.ragCreations.insert(s.ragCreations.end(), page.begin(), page.end());
            s.hasMore = hasMore;
        });
    } catch (const std::exception& error) {
        if (self)
            m_loading = false;
        logError(QString::fromUtf8("loadRagCreations failed"), error);
    }
}

QCoro::Task<> AIAgentBloc::openRagCreation(QString id)
{
    if (state().openRagCreation && state().openRagCreation->id == id)
        co_return;
    QPointer<AIAgentBloc> self(this);
    // Opening A takes serial 1 and opening B takes 2; if A's answer comes last, 1 no longer equals
    // 2 and it is dropped. The check below tests self first because m_openSerial belongs to the
    // object.
    const quint64 serial = ++m_openSerial;
    try {
        const TokenApiClient client = historyClient();
        const Json body = {{"id", toStd(id)}};
        auto posting = client.post(QString::fromLatin1(kDetailPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!self || serial != m_openSerial || !answer.ok() || !answer->success)
            co_return;
        QdwIMAiRagCreation opened = QdwIMAiRagCreation::fromJson(answer->data);
        update([&](AIAgentState& s) { s.openRagCreation = std::move(opened); });
    } catch (const std::exception& error) {
        logError(QString::fromUtf8("openRagCreation failed"), error);
    }
}

QCoro::Task<> AIAgentBloc::fetchAndUpdateOpenRagCreation(QString id)
{
    QPointer<AIAgentBloc> self(this);
    try {
        const TokenApiClient client = historyClient();
        const Json body = {{"id", toStd(id)}};
        auto posting = client.post(QString::fromLatin1(kDetailPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!self)
            co_return;
        if (!answer.ok() || !answer->success) {
            logError(QString::fromUtf8("Failed to fetch updated RagCreation: ")
                     + (answer.ok() ? answer->msg.value_or(QString()) : answer.error().message));
            co_return;
        }
        const QdwIMAiRagCreation fresh = QdwIMAiRagCreation::fromJson(answer->data);
        // Makes an openRagCreation still waiting for its answer stale, so it cannot replace the
        // record fetched here.
        ++m_openSerial;
        update([&](AIAgentState& s) { s.openRagCreation = fresh; });
        // The row is found by the requested id; when the list has no such row, only the open
        // creation changes.
        update([&](AIAgentState& s) {
            std::replace_if(
                s.ragCreations.begin(), s.ragCreations.end(), [&](const QdwIMAiRagCreation& c) { return c.id == id; },
                fresh);
            s.openRagCreation = fresh;
        });
    } catch (const std::exception& error) {
        logError(QString::fromUtf8("fetchAndUpdateOpenRagCreation failed"), error);
    }
}

QCoro::Task<> AIAgentBloc::deleteRagCreation(QString id)
{
    QPointer<AIAgentBloc> self(this);
    try {
        const TokenApiClient client = historyClient();
        const Json body = {{"id", toStd(id)}};
        auto posting = client.post(QString::fromLatin1(kDeletePath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!self || !answer.ok() || !answer->success)
            co_return;
        // Rows go only after the server has confirmed the deletion.
        update([&](AIAgentState& s) { eraseById(s.ragCreations, id); });
        // Compared with the state after the wait, so a different creation opened in the meantime
        // stays open.
        if (state().openRagCreation && state().openRagCreation->id == id)
            update([](AIAgentState& s) { s.openRagCreation.reset(); });
    } catch (const std::exception& error) {
        logError(QString::fromUtf8("deleteRagCreation failed"), error);
    }
}

} // namespace ltt::creation

#include "moc_ai_agent_bloc.cpp"
