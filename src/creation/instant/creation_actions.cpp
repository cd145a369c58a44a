/*
 * Fills the creation page from a saved record and runs the actions a user can take on it. A new
 * open record in the history holder reaches onAgentStateChanged, which copies it into the page
 * data and has showSavedCreation unpack its stored texts. Chart and Pixabay actions write their
 * result into the page's record first and then hand that record back to the holder, while
 * attachment changes make the holder fetch the record again. The coroutines that take a page hold
 * it by QPointer and test it after each wait. The detection functions prepare text and a script
 * for a web editor and store the resulting score.
 */
#include "creation/instant/creation_actions.h"

#include "core/logging.h"
#include "core/user_bloc.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/creation_client.h"
#include "creation/instant/instant_creation_page_state.h"

#include <QPointer>

namespace ltt::creation {

const QString kUnreadableCreationText = QStringLiteral("无法解析数据，创作数据不完整");
const QString kNoOpenCreationText = QStringLiteral("没有指定数据");

namespace {

const QString kCreateFailedText = QStringLiteral("创建失败");
const QString kChartRenderFailedText = QStringLiteral("图表渲染失败");
const QString kPixabayFailedText = QStringLiteral("无法获取 Pixabay 数据");

// The texts of the record's media and charts, each decoded into its list in its own update; a
// text that cannot be read is logged and its list stays empty.
template <typename T>
void showStoredList(InstantCreationPageState& page, const std::optional<QString>& text, const char* what,
                    std::vector<T> (*read)(const QString&), std::vector<T> InstantCreationPageData::*list)
{
    // A record without this text is normal, so nothing is logged.
    if (!text || text->isEmpty())
        return;
    try {
        std::vector<T> values = read(*text);
        page.update([&](InstantCreationPageData& d) { d.*list = std::move(values); });
    } catch (const std::exception& error) {
        logError(QStringLiteral("无法解析 ") + QLatin1String(what), error);
    }
}

// Turns a missing sign-in into an exception, so that the actions need only their one catch block
// for it.
TokenApiClient requiredClient()
{
    Result<TokenApiClient> client = signedInClient();
    if (!client)
        throw std::runtime_error("no stored user or token");
    return *client;
}

// The attachments belong to the creation on the page.
QString pageCreationId(const InstantCreationPageState& page)
{
    if (!page.data().openCreation)
        throw std::runtime_error("no creation is open on the page");
    return page.data().openCreation->id;
}

// Reads the history holder, not the page's copy; none when the page has no holder or nothing is
// open there.
std::optional<QString> openHistoryCreationId(InstantCreationPageState& page)
{
    AIAgentBloc* agent = page.agent();
    if (!agent || !agent->state().openRagCreation)
        return std::nullopt;
    return agent->state().openRagCreation->id;
}

// The answer's data when the answer is a success with a text that is not empty.
std::optional<QString> answerText(const Result<ApiResponse>& answer)
{
    if (!answer.ok() || !answer->success || !answer->data.is_string())
        return std::nullopt;
    QString text = toQString(answer->data.get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// For an answer that arrived this is the server's message, otherwise the transport error. A
// missing or empty message gives the fallback, so a toast built from it has a text whenever the
// fallback has one.
QString answerMessageOr(const Result<ApiResponse>& answer, const QString& fallback)
{
    const QString message = answer.ok() ? answer->msg.value_or(QString()) : answer.error().message;
    return message.isEmpty() ? fallback : message;
}

// The member pointer selects the counter. A counter without a value counts as 0, so it becomes 1,
// and 4 becomes 5.
void raiseCount(std::optional<qint64> QdwIMAiRagCreation::*count, InstantCreationPageData& d)
{
    if (d.openCreation)
        (*d.openCreation).*count = ((*d.openCreation).*count).value_or(0) + 1;
}

// Ties an endpoint to the page list it fills and to the text and counter of the record it changes,
// so that runChartAction can serve both kinds of charts. The four must belong together: a wrong
// member of the same type would compile and store the result in the other kind's place.
struct ChartAction {
    const char* path;
    std::vector<ChartRecord> InstantCreationPageData::*list;
    std::optional<QString> QdwIMAiRagCreation::*text;
    std::optional<qint64> QdwIMAiRagCreation::*count;
};

// The record on the page after an action: the history holder keeps the same copy, else its next
// state (a page of the list loaded, another row deleted) brings the old one back and the paid
// results vanish.
void keepHistoryInStep(InstantCreationPageState& page)
{
    // The ids must match, or a creation opened in the holder during the wait would be overwritten.
    // Once the holder has taken the copy, both records compare equal and onAgentStateChanged does
    // not rebuild the page.
    AIAgentBloc* agent = page.agent();
    const std::optional<QdwIMAiRagCreation>& shown = page.data().openCreation;
    if (agent && shown && agent->state().openRagCreation && agent->state().openRagCreation->id == shown->id)
        agent->add(ai_agent_event::ReplaceOpenRagCreation {*shown});
}

// The action's result in the page's copy of the record: its count raised and, when it was read,
// its text as the back end answered it.
void keepActionResult(InstantCreationPageData& d, std::optional<QString> QdwIMAiRagCreation::*text,
                      std::optional<qint64> QdwIMAiRagCreation::*count, const std::optional<QString>& answered)
{
    raiseCount(count, d);
    if (d.openCreation && answered)
        (*d.openCreation).*text = *answered;
}

// The common start of the four actions: the creation open in the history holder is asked about;
// none when there is none (after the toast) or the page has gone meanwhile.
QCoro::Task<std::optional<Result<ApiResponse>>> askAboutOpenCreation(QPointer<InstantCreationPageState> page, const char* path)
{
    if (!page || !checkOpenCreation(*page))
        co_return std::nullopt;
    // Without a sign-in this throws through the caller's co_await into the caller's catch block.
    const TokenApiClient client = requiredClient();
    // The dereference relies on checkOpenCreation having just found an id, with no wait in
    // between.
    const Json body = {{"id", toStd(*openHistoryCreationId(*page))}};
    auto posting = client.post(QString::fromLatin1(path), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!page)
        co_return std::nullopt;
    // The outer optional says whether the caller should go on at all; the Result inside says how
    // the request went, and the caller has to judge that itself.
    co_return std::optional<Result<ApiResponse>>(answer);
}

// Asks the server for charts, decodes them and stores list, text and count. A refused or empty
// answer changes nothing and shows a toast; an answer with text counts as a use even when its
// charts cannot be decoded.
QCoro::Task<> runChartAction(InstantCreationPageState* target, ChartAction action)
{
    QPointer<InstantCreationPageState> page(target);
    try {
        const std::optional<Result<ApiResponse>> asked = co_await askAboutOpenCreation(page, action.path);
        // The page is tested again because it can disappear before this coroutine resumes; `page`
        // is then null.
        if (!asked || !page)
            co_return;
        const Result<ApiResponse>& answer = *asked;
        const std::optional<QString> data = answerText(answer);
        if (!data) {
            Q_EMIT page->errorToast(answerMessageOr(answer, kCreateFailedText));
            co_return;
        }
        // A separate try, because by now the server has done its work: unreadable charts must
        // still raise the count, which the outer catch would not do.
        try {
            std::vector<ChartRecord> charts = readCharts(*data);
            // Decoding has succeeded by this point, so the old list is replaced only by a complete
            // new one.
            page->update([&](InstantCreationPageData& d) {
                d.*action.list = std::move(charts);
                keepActionResult(d, action.text, action.count, data);
            });
            keepHistoryInStep(*page);
        } catch (const std::exception& error) {
            logError(QStringLiteral("图表数据无法解析"), error);
            // Passing no text keeps the record's former charts text, so an unreadable one is not
            // stored and met again at the next opening.
            page->update([&](InstantCreationPageData& d) { keepActionResult(d, action.text, action.count, std::nullopt); });
            keepHistoryInStep(*page);
            Q_EMIT page->errorToast(answerMessageOr(answer, kChartRenderFailedText));
        }
        // Reached with readable and unreadable charts alike, but not after a refused request.
        if (UserBloc* points = page->userBloc())
            points->add(UserEvent::refresh());
    } catch (const std::exception& error) {
        logError(QStringLiteral("创建图表失败"), error);
    }
}

// The same course as runChartAction for a media search, with T, the reader and the list fitting
// one another. The differences are in the failures: a refused search shows a fixed text instead of
// the server's message, and an unreadable answer is logged without a toast.
template <typename T>
QCoro::Task<> runPixabaySearch(InstantCreationPageState* target, const char* path, std::vector<T> (*read)(const QString&),
                               std::vector<T> InstantCreationPageData::*list, std::optional<QString> QdwIMAiRagCreation::*text,
                               std::optional<qint64> QdwIMAiRagCreation::*count)
{
    QPointer<InstantCreationPageState> page(target);
    try {
        const std::optional<Result<ApiResponse>> asked = co_await askAboutOpenCreation(page, path);
        if (!asked || !page)
            co_return;
        const Result<ApiResponse>& answer = *asked;
        const std::optional<QString> data = answerText(answer);
        if (!data) {
            Q_EMIT page->errorToast(kPixabayFailedText);
            co_return;
        }
        try {
            std::vector<T> found = read(*data);
            page->update([&](InstantCreationPageData& d) {
                d.*list = std::move(found);
                keepActionResult(d, text, count, data);
            });
        } catch (const std::exception& error) {
            logError(QStringLiteral("Pixabay 数据无法解析"), error);
            // As with charts, the search counts but the stored text stays as it was.
            page->update([&](InstantCreationPageData& d) { keepActionResult(d, text, count, std::nullopt); });
        }
        // Stands after both outcomes, since each has changed the page's record.
        keepHistoryInStep(*page);
    } catch (const std::exception& error) {
        logError(QStringLiteral("获取 Pixabay 数据失败"), error);
    }
}

} // namespace

// Rebuilds the page from one record. The reset comes first because the later steps only fill in
// what the record holds; a list whose text is missing is not touched again. Sources, media, charts
// and text each fail on their own, so one damaged part does not hide the others.
void showSavedCreation(InstantCreationPageState& page, const QdwIMAiRagCreation& creation)
{
    page.resetForSavedCreation(creation.originalTheme.value_or(QString()), creation.id);
    if (creation.optimizeContexts) {
        try {
            page.applyContextsPayload(*creation.optimizeContexts);
        } catch (const std::exception& error) {
            logError(QStringLiteral("无法解析来源"), error);
        }
    }
    showStoredList(page, creation.pixabayImages, "pixabay_images", &readPixabayImages, &InstantCreationPageData::pixabayImages);
    showStoredList(page, creation.pixabayVideos, "pixabay_videos", &readPixabayVideos, &InstantCreationPageData::pixabayVideos);
    showStoredList(page, creation.charts, "charts", &readCharts, &InstantCreationPageData::charts);
    showStoredList(page, creation.scoreCharts, "score_charts", &readCharts, &InstantCreationPageData::scoreCharts);

    // Declared outside the try so that chunks read before a failure are still shown: if the third
    // text_chunk is unreadable, the first two reach the page along with the error toast.
    std::vector<TextChunkEvent> chunks;
    try {
        if (!creation.callRecord)
            throw CreationDecodeError("the creation has no call record");
        const Json events = parseCreationJson(creation.callRecord->rawResponse, "raw_response");
        if (!events.is_array())
            throw CreationDecodeError("raw_response is not a list");
        for (const Json& element : events) {
            // The stored list also holds other kinds of events; they carry no text for the page
            // and are passed over.
            if (!element.is_object() || jsonString(element, "event") != QLatin1String("text_chunk"))
                continue;
            const editor::ai::WorkflowEvent event = editor::ai::parseWorkflowEvent(element);
            // The parser returns a variant, so an event named text_chunk can still come back as
            // another alternative. That counts as damaged data and ends the reading.
            const auto* chunk = std::get_if<TextChunkEvent>(&event);
            if (!chunk)
                throw CreationDecodeError("a text_chunk event cannot be read");
            chunks.push_back(*chunk);
        }
    } catch (const std::exception& error) {
        Q_EMIT page.errorToast(kUnreadableCreationText);
        logError(kUnreadableCreationText, error);
    }
    // Runs after a failure too, so the page is marked finished even with no text at all.
    page.update([&](InstantCreationPageData& d) {
        d.textChunks = std::move(chunks);
        d.isFinished = true;
        d.callRecord = creation.callRecord;
    });
}

// Brings the page in line with the holder. The whole records are compared, not just the ids, so a
// refreshed record with the same id also rebuilds the page, while an unrelated change such as
// another list page does not.
void onAgentStateChanged(InstantCreationPageState& page, const AIAgentState& state)
{
    if (state.openRagCreation && state.openRagCreation != page.data().openCreation) {
        // A copy of its own, so the updates below do not depend on the state reference staying
        // unchanged.
        const QdwIMAiRagCreation opened = *state.openRagCreation;
        // Stored before the page is filled, so that a further notice carrying the same record
        // finds no difference and does not start a second rebuild.
        page.update([&](InstantCreationPageData& d) { d.openCreation = opened; });
        showSavedCreation(page, opened);
    } else if (!state.openRagCreation && page.data().openCreation) {
        page.clearOpenCreationView();
    }
}

// Tells whether an action has a creation to work on and shows the toast itself when not, so
// callers just stop on false.
bool checkOpenCreation(InstantCreationPageState& page)
{
    if (openHistoryCreationId(page))
        return true;
    Q_EMIT page.errorToast(kNoOpenCreationText);
    return false;
}

// Not a coroutine itself: it hands on the task of runChartAction, which keeps its own copy of the
// ChartAction during the wait.
QCoro::Task<> createCharts(InstantCreationPageState* page)
{
    return runChartAction(page, {kCreateChartsPath, &InstantCreationPageData::charts, &QdwIMAiRagCreation::charts,
                                 &QdwIMAiRagCreation::chartsCreateCount});
}

QCoro::Task<> createScoreCharts(InstantCreationPageState* page)
{
    return runChartAction(page, {kCreateScoreChartsPath, &InstantCreationPageData::scoreCharts, &QdwIMAiRagCreation::scoreCharts,
                                 &QdwIMAiRagCreation::scoreChartsCreateCount});
}

QCoro::Task<> searchPixabayImages(InstantCreationPageState* page)
{
    return runPixabaySearch(page, kPixabayImagesPath, &readPixabayImages, &InstantCreationPageData::pixabayImages,
                            &QdwIMAiRagCreation::pixabayImages, &QdwIMAiRagCreation::pixabaySearchCount);
}

// Videos have their own counter, apart from the one for images.
QCoro::Task<> searchPixabayVideos(InstantCreationPageState* page)
{
    return runPixabaySearch(page, kPixabayVideosPath, &readPixabayVideos, &InstantCreationPageData::pixabayVideos,
                            &QdwIMAiRagCreation::pixabayVideos, &QdwIMAiRagCreation::pixabaySearchVideoCount);
}

// Links an already uploaded picture, given by its URL, to the creation on the page. An empty URL
// ends it silently; having no open creation ends in the log, without a toast.
QCoro::Task<> addCreationAttachment(InstantCreationPageState* target, ReferenceImage picture)
{
    QPointer<InstantCreationPageState> page(target);
    if (!page || picture.url.isEmpty())
        co_return;
    try {
        // Taken before the wait, so the refresh below concerns the creation that received the
        // picture, even if the page shows another one by then.
        const QString id = pageCreationId(*page);
        const TokenApiClient client = requiredClient();
        const Json body = {{"rag_creation_id", toStd(id)}, {"resource_type", "image"}, {"resource_url", toStd(picture.url)}};
        auto posting = client.post(QString::fromLatin1(kAddAttachmentPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!page)
            co_return;
        if (!answer.ok() || !answer->success) {
            Q_EMIT page->errorToast(QStringLiteral("添加失败"));
            co_return;
        }
        Q_EMIT page->successToast(QStringLiteral("添加成功"));
        // The page's record is not edited here. The holder fetches the creation, and the changed
        // record comes back through onAgentStateChanged.
        if (AIAgentBloc* agent = page->agent())
            agent->add(ai_agent_event::FetchAndUpdateOpenRagCreation {id});
        page->requestScrollToEnd();
    } catch (const std::exception& error) {
        logError(QStringLiteral("添加引用图片失败"), error);
    }
}

QCoro::Task<> deleteCreationAttachment(InstantCreationPageState* target, QdwIMAiRagCreationAttachment attachment)
{
    QPointer<InstantCreationPageState> page(target);
    if (!page)
        co_return;
    try {
        const QString id = pageCreationId(*page);
        const TokenApiClient client = requiredClient();
        // Two ids travel here: rag_creation_id names the creation, id the attachment to remove
        // from it.
        const Json body = {{"rag_creation_id", toStd(id)}, {"id", toStd(attachment.id)}};
        auto posting = client.post(QString::fromLatin1(kDeleteAttachmentPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!page || !answer.ok() || !answer->success)
            co_return;
        if (AIAgentBloc* agent = page->agent())
            agent->add(ai_agent_event::FetchAndUpdateOpenRagCreation {id});
    } catch (const std::exception& error) {
        logError(QStringLiteral("删除引用图片失败"), error);
    }
}

// Builds the HTML that detectionScript puts into the editor, one <p> for each paragraph that is
// not blank.
QString detectionText(const std::vector<editor::ai::TextChunkEvent>& chunks)
{
    // Joined before splitting, because a blank line can straddle two chunks: "a\n" and "\nb" must
    // give <p>a</p><p>b</p>, which splitting chunk by chunk would miss.
    QString joined;
    for (const editor::ai::TextChunkEvent& chunk : chunks)
        joined += chunk.text;
    QString html;
    for (const QString& paragraph : joined.split(QStringLiteral("\n\n"))) {
        if (paragraph.trimmed().isEmpty())
            continue;
        // Escaping keeps characters of the text from acting as markup: "a<b" becomes "a&lt;b".
        html += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
    }
    return html;
}

// Builds a script that waits for the editor, fills it, clicks the scan button and polls for a
// percentage. Its outcome is left in window.gptZeroResult; the promise gives 'COMPLETED' on
// success and failure alike, so the caller has to read that object.
QString detectionScript(const QString& html)
{
    // The text goes in as a JSON string, which is also a correct JavaScript string literal.
    const QString literal = toQString(Json(toStd(html)).dump());
    // The editor is looked for 15 times at 200 ms, about 3 seconds, and the result for about 10.
    // "87%" yields the score 87; a text without a leading number yields success with a null score.
    // %1 is the only marker for arg(): the other percent signs are followed by a quote and stay.
    // The single arg() call does not rescan the inserted text, so a "%1" in the creation is
    // harmless.
    return QStringLiteral(R"JS((async function () {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  window.gptZeroResult = null;
  try {
    let editor = null;
    for (let i = 0; i < 15 && !editor; ++i) {
      editor = document.querySelector('.ql-editor');
      if (!editor) await sleep(200);
    }
    if (!editor) throw new Error('Editor not found');
    editor.innerHTML = '';
    await sleep(100);
    editor.innerHTML = %1;
    await sleep(1000);
    const scan = document.querySelector('.mt-1');
    if (!scan) throw new Error('Scan button not found');
    scan.click();
    await sleep(3000);
    let result = null;
    for (let waited = 0; waited <= 10000 && !result; waited += 200) {
      const found = document.querySelector('.mr-1');
      if (found && found.textContent.includes('%')) result = found;
      else await sleep(200);
    }
    if (!result) throw new Error('Result element not found');
    const score = parseInt(result.textContent.replace('%', '').trim(), 10);
    window.gptZeroResult = { success: true, score: Number.isNaN(score) ? null : score };
  } catch (error) {
    window.gptZeroResult = { success: false, error: error.message };
  }
  return 'COMPLETED';
})())JS")
        .arg(literal);
}

// Puts the score into the page's record and the holder's copy, then asks for the server's record.
// That fetch replaces the whole open record, score included, with what the server holds.
void applyDetectedScore(InstantCreationPageState& page, qint64 score)
{
    if (!page.data().openCreation)
        return;
    page.update([&](InstantCreationPageData& d) { d.openCreation->aiScore = score; });
    keepHistoryInStep(page);
    if (AIAgentBloc* agent = page.agent())
        agent->add(ai_agent_event::FetchAndUpdateOpenRagCreation {page.data().openCreation->id});
}

// Sends the score on its own, without a page, so it can finish after the page has closed. The
// score travels as decimal text, 87 as "87".
QCoro::Task<> postAIScore(QString creationId, qint64 score)
{
    try {
        const TokenApiClient client = requiredClient();
        const Json body = {{"id", toStd(creationId)}, {"score", std::to_string(score)}};
        auto posting = client.post(QString::fromLatin1(kCreateAIScorePath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!answer.ok())
            logError(QStringLiteral("更新 AI 评分失败: ") + answer.error().message);
    } catch (const std::exception& error) {
        logError(QStringLiteral("更新 AI 评分失败: "), error);
    }
}

} // namespace ltt::creation
