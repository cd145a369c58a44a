/*
 * Builds the creation request, opens its stream and sorts the incoming blocks by prefix.
 * CreationStreamHandler keeps results in a shared record that the run reads once the stream has
 * ended, and changes what the page shows only while isCurrent() holds. A run that lost the view
 * therefore still collects its text. Decoding errors go up to the caller, which stops reading,
 * except those of a "RagCreation:" block, which are logged here.
 */
#include "creation/instant/creation_stream.h"

#include "core/logging.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/search_crawl.h"

namespace ltt::creation {

namespace {

// An absent text becomes JSON null, so the key is still sent.
Json textOrNullValue(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json();
}

// The text a JSON value stands for: a string's own text, else its JSON form.
QString jsonValueText(const Json& value)
{
    return value.is_string() ? toQString(value.get<std::string>()) : jsonText(value);
}

} // namespace

Json creationRequestBody(const QString& topic, const CreationRequest& request)
{
    Json body = Json::object();
    body["q"] = toStd(topic.trimmed());
    body["creation_mode"] = toStd(request.creationMode);
    body["enable_image_generation"] = request.enableImageGeneration;
    body["role_id"] = textOrNullValue(request.roleId);
    body["template_id"] = textOrNullValue(request.templateId);
    body["memories"] = textOrNullValue(request.memories);
    body["domain_and_sub_domain_and_track"] = textOrNullValue(request.domainAndSubDomainAndTrack);
    body["domain_id"] = textOrNullValue(request.domainId);
    body["sub_domain_id"] = textOrNullValue(request.subDomainId);
    body["track_id"] = textOrNullValue(request.trackId);
    // Copied last, so an option with the same key replaces a field set above: options {"q": "x"}
    // would override the topic. Options that are not an object are ignored.
    if (request.options && request.options->is_object())
        for (auto it = request.options->begin(); it != request.options->end(); ++it)
            body[it.key()] = it.value();
    return body;
}

StreamHandle openCreationStream(const TokenApiClient& client, const QString& topic, const CreationRequest& request,
                                std::function<void(const QString& message)> onMessage,
                                std::function<void(const StreamStatus&)> onDone)
{
    const Json body = creationRequestBody(topic, request);
    logInfo(QStringLiteral("postData: ") + jsonText(body));
    StreamListener listener;
    listener.onPiece = std::move(onMessage);
    listener.onDone = std::move(onDone);
    return client.postStream(QString::fromLatin1(kCreationStreamPath), body, std::move(listener));
}

// The record is shared so that a crawl started by handleRequestId can watch it through a weak
// pointer.
CreationStreamHandler::CreationStreamHandler(InstantCreationPageState* page, quint64 serial)
    : m_page(page), m_serial(serial), m_record(std::make_shared<CreationRunRecord>())
{
}

// False once the page is destroyed or no longer grants its view to this serial; checked before
// each change to what the page shows, as this can change between blocks.
bool CreationStreamHandler::isCurrent() const
{
    return m_page && m_page->ownsView(m_serial);
}

// Prefixes are matched exactly, case included, and a block with none of them is ignored.
// receivedKnownMessage is set before the payload is read, so a block that proves unreadable still
// counts as known.
void CreationStreamHandler::handleCreationStreamLine(const QString& raw)
{
    const QString message = raw.trimmed();
    // Cuts off the prefix only: "Err: no points" gives " no points", with the space kept.
    const auto payloadOf = [&](QStringView prefix) { return message.mid(prefix.size()); };

    if (message.startsWith(u"Err:")) {
        m_record->receivedKnownMessage = true;
        const QString payload = payloadOf(u"Err:");
        m_record->errorText = payload;
        if (isCurrent()) {
            Q_EMIT m_page->errorToast(payload);
            m_page->update([&](InstantCreationPageData& d) { d.errorText = payload; });
        }
    } else if (message.startsWith(u"Contexts:")) {
        m_record->receivedKnownMessage = true;
        std::optional<std::vector<SearchContext>> contexts = readContextsPayload(payloadOf(u"Contexts:"));
        // Unreadable contexts are skipped and those already recorded stay, without ending the
        // stream.
        if (!contexts)
            return;
        m_record->searchContexts = *contexts;
        if (isCurrent())
            m_page->showSearchContexts(std::move(*contexts));
    } else if (message.startsWith(u"RequestID:")) {
        m_record->receivedKnownMessage = true;
        handleRequestId(message, payloadOf(u"RequestID:"));
    } else if (message.startsWith(u"data:")) {
        m_record->receivedKnownMessage = true;
        handleData(payloadOf(u"data:"));
    } else if (message.startsWith(u"ImageData:")) {
        m_record->receivedKnownMessage = true;
        std::vector<ReferenceImage> pictures = readReferenceImages(payloadOf(u"ImageData:"));
        if (isCurrent())
            m_page->update([&](InstantCreationPageData& d) {
                // Picture blocks add up on the page, duplicates included, whereas a new
                // "Contexts:" block replaces the recorded contexts.
                d.referenceImages.insert(d.referenceImages.end(), pictures.begin(), pictures.end());
            });
    } else if (message.startsWith(u"RagCreation:")) {
        m_record->receivedKnownMessage = true;
        handleRagCreation(payloadOf(u"RagCreation:"));
    } else if (message.startsWith(u"CallRecord:")) {
        m_record->receivedKnownMessage = true;
        const Json json = parseCreationJson(payloadOf(u"CallRecord:").trimmed(), "the call record");
        QdwIMAiCardCallRecord callRecord = editor::ai::cardCallRecordFromJson(json);
        // Reached only after decoding succeeded, so a bad block leaves an earlier call record in
        // place. The record gets a copy because the page's update moves the original away.
        m_record->callRecord = callRecord;
        if (isCurrent())
            m_page->update([&](InstantCreationPageData& d) { d.callRecord = std::move(callRecord); });
    }
}

void CreationStreamHandler::handleRequestId(const QString& message, const QString& payload)
{
    const Json value = parseCreationJson(payload, "the crawl request");
    // Exactly two parts are needed: "8:abc" gives 8 and "abc", "x:abc" falls back to 5, and
    // "a:b:c" is logged and dropped without failing the run.
    const QStringList parts = jsonValueText(value).split(QLatin1Char(':'));
    if (parts.size() != 2) {
        logError(QString::fromUtf8("无效的后端数据格式: ") + message);
        return;
    }
    bool isNumber = false;
    qint64 n = parts[0].toLongLong(&isNumber);
    if (!isNumber)
        n = 5;
    QPointer<InstantCreationPageState> page = m_page;
    std::weak_ptr<CreationRunRecord> record = m_record;
    // Reads the contexts when called, so a "Contexts:" block that came later is still seen.
    // Holding page and record weakly means a crawl does not keep a finished run alive; it gets
    // nullopt once either is gone.
    SearchContextSource sources = [page, record]() -> std::optional<std::vector<SearchContext>> {
        const std::shared_ptr<CreationRunRecord> run = record.lock();
        if (!page || !run)
            return std::nullopt;
        return run->searchContexts;
    };
    crawlSearchContexts(std::move(sources), n, parts[1]);
}

void CreationStreamHandler::handleData(const QString& payload)
{
    const Json json = parseCreationJson(payload, "the workflow event");
    if (!json.is_object())
        throw CreationDecodeError("the workflow event is not an object");
    const editor::ai::WorkflowEvent event = editor::ai::parseWorkflowEvent(json);
    if (const auto* chunk = std::get_if<editor::ai::TextChunkEvent>(&event)) {
        // Recorded before the view check, because submitCreation builds the final text from these
        // chunks even when the page shows something else.
        m_record->textChunks.push_back(*chunk);
        if (!isCurrent())
            return;
        m_page->update([&](InstantCreationPageData& d) { d.textChunks.push_back(*chunk); });
        m_page->requestScrollToEnd();
        m_page->chunkFeed()->add(*chunk);
    } else if (const auto* finished = std::get_if<editor::ai::WorkflowFinishedEvent>(&event)) {
        // A run that reports its failure at its end is told as an "Err:" block is.
        if (const std::optional<QString> failure = editor::ai::workflowFailure(finished->data)) {
            m_record->errorText = *failure;
            if (isCurrent()) {
                Q_EMIT m_page->errorToast(*failure);
                m_page->update([&](InstantCreationPageData& d) { d.errorText = *failure; });
            }
        }
        // Closes the live view after a reported failure too; a stream that ends without this event
        // is closed by submitCreation.
        if (isCurrent())
            m_page->closeChunkStream();
    }
}

void CreationStreamHandler::handleRagCreation(const QString& payload)
{
    if (!m_page)
        return;
    // Errors stop here so that a bad creation block does not end the stream. If decoding fails,
    // createdId stays unset, and a run without a success callback then reports the missing record.
    try {
        const QdwIMAiRagCreation created = QdwIMAiRagCreation::fromJson(parseCreationJson(payload, "the creation"));
        m_record->createdId = created.id;
        // Noted before the agent is looked up, so the page learns the id even when it has no
        // agent.
        m_page->noteRunRecord(m_serial, created.id);
        AIAgentBloc* agent = m_page->agent();
        if (!agent)
            return;
        // The insert comes before the open event, which names the creation by its id alone.
        agent->add(ai_agent_event::InsertRagCreationAtStart {created});
        // The page may show another creation by now: this one then only joins the history.
        if (isCurrent())
            agent->add(ai_agent_event::OpenRagCreation {created.id});
    } catch (const std::exception& error) {
        logError(QStringLiteral("RagCreation: "), error);
    }
}

} // namespace ltt::creation
