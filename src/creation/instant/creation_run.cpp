/*
 * Drives one streamed creation from the page's reset to its last callback. submitCreation opens
 * the stream, passes each piece to a CreationStreamHandler and judges the run afterwards by the
 * handler's record. With a success callback set it goes on: it waits for the opened creation,
 * polls unfinished pictures and hands over the composed text. Failures travel as exceptions,
 * RunFailure with a text for the user and PageGone for a silent end. The page may vanish at a
 * co_await, so a QPointer holds it and is tested again after each one in submitCreation.
 */
#include "creation/instant/creation_run.h"

#include "core/logging.h"
#include "core/user_bloc.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/creation_client.h"
#include "creation/instant/creation_output.h"
#include "creation/instant/creation_timings.h"
#include "creation/instant/image_status_poller.h"
#include "creation/instant/instant_creation_page_state.h"

#include <QDebug>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <exception>
#include <memory>

namespace ltt::creation {

const QString kRunFailedPrefix = QString::fromUtf8("处理请求失败: ");
const QString kNoCallRecordCause = QString::fromUtf8("未收到创作记录");
const QString kNoKnownMessageCause = QString::fromUtf8("未收到有效的创作数据");

namespace {

// noquote() prints the line as it is; qDebug() would otherwise put a QString in quotes and escape
// characters in it.
void runConsole(const QString& line)
{
    qDebug().noquote() << line;
}

// A failure of the run with the text its callback and the page get.
class RunFailure : public std::runtime_error {
public:
    // The base is initialised before m_text, so toStdString() reads the text while it is still
    // whole and the move comes after.
    explicit RunFailure(QString text) : std::runtime_error(text.toStdString()), m_text(std::move(text)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The page gone: the run ends without a word.
struct PageGone {};

// The first open creation of the holder from now on, or at once the one this run created when
// the holder has opened it already; none after `timeoutMs`.
QCoro::Task<std::optional<QdwIMAiRagCreation>> waitForOpenedCreation(QPointer<AIAgentBloc> agent, QObject* page,
                                                                      std::optional<QString> createdId, int timeoutMs)
{
    if (!agent)
        co_return std::nullopt;
    // A reference into the agent's state: it may be used only up to the first suspension, and
    // co_return copies the value out.
    const std::optional<QdwIMAiRagCreation>& already = agent->state().openRagCreation;
    if (already && createdId && already->id == *createdId)
        co_return already;
    auto taken = std::make_shared<std::optional<QdwIMAiRagCreation>>();
    QTimer wake;
    wake.setSingleShot(true);
    const QMetaObject::Connection listening = agent->subscribe(&wake, [taken, &wake](const AIAgentState& state) {
        // The first open creation wins; later state changes do not replace it.
        if (!*taken && state.openRagCreation) {
            *taken = state.openRagCreation;
            // Restarting the timer with 0 drops the remaining timeout and resumes the coroutine
            // from the event loop, not from inside the state notification.
            wake.start(0);
        }
    });
    // Losing the agent or the page ends the wait early; the result is then whatever was taken so
    // far, usually none.
    QObject::connect(agent.data(), &QObject::destroyed, &wake, [&wake] { wake.start(0); });
    QObject::connect(page, &QObject::destroyed, &wake, [&wake] { wake.start(0); });
    wake.start(timeoutMs);
    co_await wake;
    QObject::disconnect(listening);
    if (!*taken)
        runConsole(QString::fromUtf8("等待 openRagCreation 超时: ") + QString::fromUtf8("no creation opened within %1 ms").arg(timeoutMs));
    co_return *taken;
}

} // namespace

// Topic and request are taken by value so that they live in the coroutine frame across
// suspensions; the raw page pointer is used only to fill the QPointer.
QCoro::Task<> submitCreation(InstantCreationPageState* pagePointer, QString topic, CreationRequest request)
{
    QPointer<InstantCreationPageState> page(pagePointer);
    if (!page)
        co_return;
    topic = topic.trimmed();
    // The serial ties this run to the page's view: the handler's isCurrent() checks it, so a run
    // that lost the view stops writing there.
    const quint64 serial = page->resetCreationView(topic);
    const bool pro = request.creationMode == u"pro";
    page->update([&](InstantCreationPageData& d) {
        // Cleared so that the fallback to the page's open creation further down cannot pick up one
        // left from before this run.
        d.openCreation.reset();
        // Lets sideColumnEntries show the "pro" panels while no open creation carries the mode
        // yet.
        if (pro)
            d.isProRunning = true;
    });
    // A copy: callbacks changed on the page later do not affect this run.
    const EmbeddedRunCallbacks callbacks = page->callbacks();
    const QPointer<AIAgentBloc> agent(page->agent());
    auto handler = std::make_shared<CreationStreamHandler>(page.data(), serial);

    const auto failPage = [&](const QString& text) {
        if (page && handler->isCurrent()) {
            Q_EMIT page->errorToast(text);
            page->update([&](InstantCreationPageData& d) { d.errorText = text; });
        }
    };

    // Keeps what a callback throws until the balance refresh is done. Catching it right at
    // onSuccess also keeps it from the outer handler, which would call onError as well.
    std::exception_ptr callbackFailure;
    try {
        const Result<TokenApiClient> client = signedInClient();
        if (!client)
            throw RunFailure(kNoStoredTokenText);

        auto cause = std::make_shared<std::optional<QString>>();
        StreamHandle stream;
        // The listener is built before the stream's handle exists, so it gets this shared slot,
        // filled once openCreationStream has returned.
        auto streamRef = std::make_shared<StreamHandle>();
        stream = openCreationStream(*client, topic, request, [handler, cause, streamRef](const QString& message) {
            // After the first unreadable block, pieces that still arrive before the cancel are
            // dropped.
            if (*cause)
                return;
            try {
                handler->handleCreationStreamLine(message);
            } catch (const std::exception& error) {
                // An unreadable block ends the reading: what follows cannot be trusted.
                *cause = QString::fromUtf8(error.what());
                // Cancelling waits for the next turn of the event loop, so the stream is not
                // cancelled from within its own piece callback, and the slot is filled by then.
                QTimer::singleShot(0, [streamRef] { streamRef->cancel(); });
            }
        });
        *streamRef = stream;
        page->setRunCanceller([streamRef] { streamRef->cancel(); });
        const StreamStatus status = co_await stream.finished();
        // The listener holds this handle to cancel from a piece: the run lets go of it here, so
        // the call and the run's text do not keep each other alive.
        *streamRef = StreamHandle {};
        if (!page)
            throw PageGone {};
        page->setRunCanceller({});

        const CreationRunRecord& run = handler->record();
        // Tested before the status: an unreadable block cancels the stream, and its own message
        // should win over the status that follows from the cancel.
        if (*cause)
            throw RunFailure(kRunFailedPrefix + **cause);
        if (!status.ok())
            throw RunFailure(kRunFailedPrefix + status.error.message);
        // A stream can end normally without one recognised prefix, for instance when it was empty;
        // that counts as a failure too.
        if (!run.receivedKnownMessage)
            throw RunFailure(kRunFailedPrefix + kNoKnownMessageCause);
        // A stream that ended without "workflow_finished" leaves the live view typing: it ends
        // with the stream.
        if (handler->isCurrent())
            page->closeChunkStream();
        // Handled without a throw, because the catch block would set the page's error text through
        // failPage.
        if (!callbacks.onSuccess && !run.createdId && !run.errorText) {
            // The text stays on screen, finished; the user learns that no record of it was kept.
            const QString text = kRunFailedPrefix + kNoCallRecordCause;
            logError(QString::fromUtf8("submitCreation failed: ") + text);
            if (handler->isCurrent())
                Q_EMIT page->errorToast(text);
        }
        if (callbacks.onSuccess) {
            // An "Err:" block fails a planned task even when a call record came along.
            if (run.errorText)
                throw RunFailure(*run.errorText);
            if (!run.callRecord)
                throw RunFailure(kRunFailedPrefix + kNoCallRecordCause);
            std::optional<QdwIMAiRagCreation> creation =
                co_await waitForOpenedCreation(agent, page.data(), run.createdId, creationTimings().openCreationWaitMs);
            if (!page)
                throw PageGone {};
            if (creation && handler->isCurrent())
                page->update([&](InstantCreationPageData& d) { d.openCreation = creation; });
            // After a timeout the page may still have an open creation, set since the reset at the
            // start.
            if (!creation && handler->isCurrent())
                creation = page->data().openCreation;
            // The stored output text wins over the streamed chunks once the record is there.
            const CreationOutput finalOutput = buildCreationOutput(run.textChunks, creation, *run.callRecord);

            // Without a creation the map stays empty, so the branch without polling runs.
            GeneratedImageMap images = creation ? collectGenerationImages(*creation) : GeneratedImageMap();
            if (creation && creation->enableImageGeneration.value_or(false) && images.hasUnfinished()) {
                runConsole(QString::fromUtf8("检测到有图片正在生成，开始轮询 imageInfoMap: ") + images.toString());
                ImageStatusPoller poller;
                // Ends the polling when the page goes, so the wait returns and the check after it
                // can throw PageGone.
                QObject::connect(page.data(), &QObject::destroyed, &poller, [&poller] { poller.finishNow(); });
                co_await waitForGeneratedImages(poller, images, creation->id);
                if (!page)
                    throw PageGone {};
                runConsole(QString::fromUtf8("检测到有图片正在生成，轮询完成 imageInfoMap: ") + images.toString());
                QStringList urls;
                for (const GeneratedImageInfo& info : images) {
                    runConsole(QString::fromUtf8("检测到有图片正在生成，轮询完成 imageInfoMap: ") + textForm(info));
                    if (info.status == GeneratedImageStatus::success && info.url)
                        urls.append(*info.url);
                }
                runConsole(QString::fromUtf8("检测到有图片正在生成，轮询完成 imageInfos: ") + urls.join(QString::fromUtf8(", ")));
                const QString content = co_await composeFinalCreationText(creation, finalOutput.text, images);
                if (!page)
                    throw PageGone {};
                try {
                    // This branch passes a list of urls, empty when no picture succeeded; the
                    // other passes nullopt, so the callback can tell the two cases apart.
                    callbacks.onSuccess(Json {{"status", "success"}, {"content", toStd(content)}}, urls);
                } catch (...) {
                    callbackFailure = std::current_exception();
                }
            } else {
                const QString content = co_await composeFinalCreationText(creation, finalOutput.text);
                if (!page)
                    throw PageGone {};
                try {
                    callbacks.onSuccess(Json {{"status", "success"}, {"content", toStd(content)}}, std::nullopt);
                } catch (...) {
                    callbackFailure = std::current_exception();
                }
            }
        }
    } catch (const PageGone&) {
        // Leaves before the balance refresh and the rethrow, which are for runs whose page still
        // exists.
        co_return;
    } catch (const std::exception& error) {
        if (!page)
            co_return;
        // An exception may have skipped the reset after the stream, so the canceller is cleared
        // here again.
        page->setRunCanceller({});
        const CreationRunRecord& run = handler->record();
        // A RunFailure brings its finished text; another exception gets the prefix, so what()
        // "bad" becomes "处理请求失败: bad".
        const RunFailure* failure = dynamic_cast<const RunFailure*>(&error);
        QString text = failure ? failure->text() : kRunFailedPrefix + QString::fromUtf8(error.what());
        // After an "Err:" block its text is the error the user already sees.
        if (run.errorText)
            text = *run.errorText;
        else
            failPage(text);
        logError(QString::fromUtf8("submitCreation failed: ") + text);
        if (callbacks.onError) {
            try {
                callbacks.onError(text);
            } catch (...) {
                callbackFailure = std::current_exception();
            }
        }
    }

    if (page) {
        if (UserBloc* user = page->userBloc())
            user->add(UserEvent::refresh());
        // When another run owns the view, the flag may be that run's and must stay.
        if (handler->isCurrent())
            page->update([](InstantCreationPageData& d) { d.isProRunning = false; });
    }
    if (callbackFailure)
        std::rethrow_exception(callbackFailure);
}

} // namespace ltt::creation
