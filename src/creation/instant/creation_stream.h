#pragma once

// The streamed creation protocol: one POST carries the topic and every choice of the input
// panel; the answer is a sequence of blocks, each beginning with one of "Err:", "Contexts:",
// "RequestID:", "data:", "ImageData:", "RagCreation:" or "CallRecord:". The handler applies each
// block to the page, while the page shows the run's own view, and keeps what the run needs for
// its completion whatever the page shows.

#include "core/api_client.h"
#include "creation/instant/creation_record.h"
#include "editor/ai/workflow_events.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt::creation {

class InstantCreationPageState;

inline constexpr const char* kCreationStreamPath = "/api/v1/rag/creation-with-virtual-human-v202";

// The choices sent with a topic; a missing value is sent as null.
struct CreationRequest {
    QString creationMode = QStringLiteral("normal"); // "pro" searches the web
    bool enableImageGeneration = false;
    std::optional<QString> roleId;
    std::optional<QString> templateId;
    std::optional<QString> memories; // the chosen fragments joined with "\n"
    std::optional<QString> domainAndSubDomainAndTrack; // names joined with "-"
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    // Option name to value, written after the ten keys in this order; a name equal to one of
    // them replaces that key's value in place.
    std::optional<Json> options;
};

// {"q", "creation_mode", "enable_image_generation", "role_id", "template_id", "memories",
//  "domain_and_sub_domain_and_track", "domain_id", "sub_domain_id", "track_id"} then the options.
[[nodiscard]] Json creationRequestBody(const QString& topic, const CreationRequest& request);

// Logs "postData: " with the body and starts the streamed POST; every block goes to `onMessage`.
StreamHandle openCreationStream(const TokenApiClient& client, const QString& topic, const CreationRequest& request,
                                std::function<void(const QString& message)> onMessage,
                                std::function<void(const StreamStatus&)> onDone = {});

// What one run received, kept apart from the page, which may show another creation by now.
struct CreationRunRecord {
    std::vector<editor::ai::TextChunkEvent> textChunks;
    std::vector<SearchContext> searchContexts;
    std::optional<QdwIMAiCardCallRecord> callRecord;
    std::optional<QString> createdId; // the id of the "RagCreation:" record
    std::optional<QString> errorText; // the last "Err:" payload, as received
    bool receivedKnownMessage = false;
};

class CreationStreamHandler {
public:
    // `serial` is the view serial of the run's own reset.
    CreationStreamHandler(InstantCreationPageState* page, quint64 serial);

    // Applies one block. Throws for a malformed "Contexts:", "RequestID:", "data:",
    // "ImageData:" or "CallRecord:" payload; a bad "RagCreation:" is only logged.
    void handleCreationStreamLine(const QString& message);

    // The page is there and its view is still this run's (its own record opened in it counts).
    bool isCurrent() const;
    bool isMounted() const { return !m_page.isNull(); }
    const CreationRunRecord& record() const { return *m_record; }

private:
    void handleRequestId(const QString& message, const QString& payload);
    void handleData(const QString& payload);
    void handleRagCreation(const QString& payload);

    QPointer<InstantCreationPageState> m_page;
    quint64 m_serial;
    std::shared_ptr<CreationRunRecord> m_record;
};

} // namespace ltt::creation
