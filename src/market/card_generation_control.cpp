/*
 * Takes one generation from the press of the send button to its end. `submitCardForm` checks the
 * balance, stops a generation still running for the card, swaps in a fresh stream handler and
 * feeds it the streamed pieces; `stopCardGeneration` asks the back end to end the task. The
 * running flag and the task id live in the bloc and are changed only by events sent to it.
 * Control, panel or bloc may vanish during any `co_await`, so the coroutines check `self`, the
 * panel and the submit serial before going on.
 */
#include "market/card_generation_control.h"

#include "core/user_bloc.h"
#include "core/user_session.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "market/ai_market_bloc.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace ltt::market {

namespace {

using namespace ai_market_event;

// A null becomes an empty text, which `requestTextOf` then leaves out, instead of the word "null".
QString inputValueText(const Json& value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return {};
    return jsonText(value);
}

// The ease-out of the list's scroll: cubic 0, 0, 0.58, 1.
QEasingCurve scrollEasing()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

void showNoPointsDialog(const QWidget* context)
{
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppText::Options heading;
    heading.fontSize = 18;
    heading.fontWeight = 600;
    column->addWidget(new AppText(QStringLiteral("积分不足~"), heading, body));
    column->addSpacing(16);
    AppText::Options lines;
    lines.fontSize = 14;
    column->addWidget(new AppText(QStringLiteral("抱歉~你需要补充积分了~"), lines, body));
    column->addSpacing(24);
    auto* row = new QHBoxLayout;
    // The stretch takes the free width, so the button sits at the far end of the row.
    row->addStretch(1);
    auto* ok = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"), {}, body);
    ok->setObjectName(QStringLiteral("noPointsOk"));
    ok->setOnTap([ok] { closeModalPanel(ok); });
    row->addWidget(ok);
    column->addLayout(row);
    openModalPanel(new DialogPanel(body), context);
}

// The handler is built from the member `m_card`, as the parameter has been moved from by then.
// This relies on `m_card`, declared first in the class, being initialised first.
CardGenerationControl::CardGenerationControl(AICard card, AIMarketBloc* bloc, QWidget* panel, QScrollBar* scrollBar,
                                             UserBloc* userBloc, QObject* parent)
    : QObject(parent), m_card(std::move(card)), m_bloc(bloc), m_panel(panel), m_scrollBar(scrollBar),
      m_userBloc(userBloc), m_handler(makeStreamHandler(m_card, bloc, panel))
{
}

CardGenerationControl::~CardGenerationControl()
{
    // The reading is cancelled before the handler closes, so the stream is not left feeding a
    // handler that is going away.
    m_reading.cancel();
    if (m_handler)
        m_handler->close();
}

void CardGenerationControl::send(const auto& event)
{
    // The bloc is held weakly; once it is gone, events are dropped silently and callers need no
    // check of their own.
    if (m_bloc)
        m_bloc->add(event);
}

void CardGenerationControl::refreshPoints()
{
    if (m_userBloc)
        m_userBloc->add(UserEvent::refresh());
}

void CardGenerationControl::replaceHandler()
{
    if (m_handler) {
        m_handler->close();
        // A view may still hold the old handler until it hears of the new one.
        m_handler.release()->deleteLater();
    }
    // `release()` has already emptied the pointer, so this assignment deletes nothing. The old
    // handler goes when the event loop runs again, after the receivers of `handlerChanged` have
    // switched over.
    m_handler = makeStreamHandler(m_card, m_bloc, m_panel);
    Q_EMIT handlerChanged(m_handler.get());
}

QString CardGenerationControl::requestTextOf(const Json& inputs)
{
    QStringList kept;
    // The inputs "cat", "" and "200" give "cat，200". Anything but an object gives an empty text.
    if (inputs.is_object())
        for (const auto& [key, value] : inputs.items())
            if (QString text = inputValueText(value); !text.isEmpty())
                kept << text;
    // A single value keeps its outer spaces; only a joined text is trimmed.
    if (kept.size() == 1)
        return kept.front();
    return kept.join(QStringLiteral("，")).trimmed();
}

QCoro::Task<> CardGenerationControl::submitCardForm(Json inputs)
{
    // Lives in the coroutine's frame and turns null when the control is destroyed. After each
    // `co_await` it has to be tested before any member is touched.
    const QPointer<CardGenerationControl> self(this);
    const bool mayRun = co_await checkAiPower();
    if (!self || !mayRun)
        co_return;
    // The whole user, not only a client: the request names the user.
    const std::optional<UserProfile> user = loadStoredUser();
    if (!user || user->token.isEmpty())
        co_return;
    const TokenApiClient client(user->token);
    // Only the control's survival is checked after the stop, not its success: the new request goes
    // out even if the old task could not be stopped.
    if (m_bloc && entryOf(m_bloc->state().isConversationLoading, m_card.id)) {
        co_await stopCardGeneration();
        if (!self)
            co_return;
    }

    // Raised before the cancel, so an older submit that resumes finds a foreign serial and leaves
    // without touching the flag or the prompt. If submit 1 is still waiting when submit 2 sets the
    // serial to 2, then 1 no longer matches and it returns.
    const quint64 serial = ++m_submitSerial;
    m_reading.cancel();
    // The poll of a generation left running earlier would end this one with its own record.
    if (m_bloc && (m_bloc->state().pendingTasks.contains(m_card.id) || m_bloc->state().unfetchedTasks.contains(m_card.id)))
        send(RemovePendingTask {m_card.id});
    replaceHandler();
    const QString requestText = requestTextOf(inputs);
    // Set before the redraw signal, because the panel reads the prompt from here when it redraws.
    m_pendingRequestText = requestText;
    Q_EMIT redrawRequested();
    send(SetConversationLoading {m_card.id, true});
    scheduleScrollToBottom();

    const Json body = Json {{"card_id", toStd(m_card.id)},
                            {"inputs", inputs},
                            {"response_mode", "streaming"},
                            {"user", toStd(user->uuid.value_or(QString()))},
                            {"raw_text", toStd(requestText)}};
    // Shared between the listener, which sets it once the panel is gone, and this coroutine, which
    // reads it after the stream has finished.
    auto abandoned = std::make_shared<bool>(false);
    StreamListener listener;
    listener.onPiece = [this, self, serial, abandoned](const QString& piece) {
        // `self` must be tested first: the serial is a member, and reading it through a destroyed
        // control would be invalid.
        if (!self || serial != m_submitSerial || *abandoned)
            return;
        if (!isMounted()) {
            *abandoned = true;
            m_reading.cancel();
            return;
        }
        m_handler->handleStreamLine(piece.trimmed(), true);
        // Deferred to the next pass of the event loop, so the handler's changes are in place
        // before the jump. With `this` as context the timer is dropped if the control dies.
        QTimer::singleShot(0, this, [this] { scrollToBottom(true); });
    };
    // The back end ends the last block, often the call record, without a blank line.
    listener.onTail = listener.onPiece;
    const StreamHandle reading = client.postStream(QString::fromLatin1(kGenerationPath), body, std::move(listener));
    // The member lets a later submit or the destructor cancel the stream, while the local handle
    // stays the one awaited here even after the member is replaced.
    m_reading = reading;
    const StreamStatus status = co_await reading.finished();
    // A newer submit took over the panel, or the panel went away: the card stays as it is.
    if (!self || serial != m_submitSerial || *abandoned || !isMounted())
        co_return;

    const bool failed = status.outcome == StreamOutcome::failed;
    if (failed) {
        send(SetConversationLoading {m_card.id, false});
        marketConsole(status.error.message);
    }
    if (m_bloc && !entryOf(m_bloc->state().conversationTaskIds, m_card.id).isEmpty())
        send(RemovePendingTask {m_card.id});
    send(SetConversationLoading {m_card.id, false});
    refreshPoints();
    scheduleScrollToBottom();
    // The redraw scheduled just above runs only once control is back in the event loop, so it
    // already sees the empty prompt.
    m_pendingRequestText.clear();
    // A refused or broken request yields no block: without this the generation would just stop.
    // An expired login has its own message, and an "Err:" block was shown already.
    if (failed && !status.error.isUnauthorized() && !m_handler->hasShownError()) {
        const QString text = QStringLiteral("处理请求失败");
        showErrorToast(m_panel.data(),
                       status.error.message.isEmpty() ? text : text + QStringLiteral(": ") + status.error.message);
    }
}

QCoro::Task<> CardGenerationControl::stopCardGeneration()
{
    const QPointer<CardGenerationControl> self(this);
    if (!isMounted())
        co_return;
    const QString taskId = m_bloc ? entryOf(m_bloc->state().conversationTaskIds, m_card.id) : QString();
    marketConsole(QStringLiteral("停止生成内容: ") + taskId);
    // Without a task id there is nothing to name to the back end, so the running flag is left as
    // it is.
    if (taskId.isEmpty()) {
        showErrorToast(m_panel.data(), QStringLiteral("无法停止任务，未发现任务 ID"));
        co_return;
    }
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        // The flag is lowered although no stop request was sent, so the card does not stay marked
        // as running for a user who is no longer signed in.
        send(SetConversationLoading {m_card.id, false});
        showErrorToast(m_panel.data(), QStringLiteral("无法停止任务，用户信息丢失"));
        co_return;
    }
    const QString path = QString::fromLatin1(renderModeOf(m_card) == MarketRenderMode::completion ? kStopCompletionPath
                                                                                                 : kStopWorkflowPath);
    const Json body = Json {{"card_id", toStd(m_card.id)}, {"task_id", toStd(taskId)}};
    const Result<ApiResponse> answer = co_await client->post(path, body);
    if (!self || !isMounted())
        co_return;
    // Only an accepted stop lowers the flag; after a refusal the card still counts as running. The
    // stream is not cancelled here, so its `submitCardForm` goes on until the stream itself ends.
    if (answer.ok()) {
        // A stopped task leaves no record to poll for.
        if (m_bloc && m_bloc->state().pendingTasks.contains(m_card.id))
            send(RemovePendingTask {m_card.id});
        send(SetConversationLoading {m_card.id, false});
        refreshPoints();
        scheduleScrollToBottom();
    }
    m_pendingRequestText.clear();
    Q_EMIT redrawRequested();
}

// Answers false silently without a signed-in client, and true when the request fails. A balance of
// 0.5 allows the run, 0 opens the dialog, and a "power" sent as a string is logged and refused.
QCoro::Task<bool> CardGenerationControl::checkAiPower()
{
    const QPointer<CardGenerationControl> self(this);
    const Result<TokenApiClient> client = signedInClient();
    if (!client)
        co_return false;
    const QString path = QString::fromLatin1(kPowerPath);
    const Result<ApiResponse> answer = co_await client->get(path);
    if (!self)
        co_return false;
    // The back end decides when the balance cannot be read.
    if (!answer.ok())
        co_return true;
    const Json& power = jsonMember(answer.value().data, "power");
    if (!power.is_number()) {
        marketConsole(QStringLiteral("读取积分失败: \"power\" is not a number"));
        co_return false;
    }
    if (power.get<double>() > 0)
        co_return true;
    if (isMounted())
        showNoPointsDialog(m_panel.data());
    co_return false;
}

void CardGenerationControl::scrollToBottom(bool immediate)
{
    if (!isMounted() || !m_scrollBar)
        return;
    // A running animation would keep writing the bar's value and pull against the new jump or
    // animation.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (immediate) {
        m_scrollBar->setValue(m_scrollBar->maximum());
        return;
    }
    auto* animation = new QPropertyAnimation(m_scrollBar.data(), "value", this);
    animation->setDuration(kScrollAnimationMs);
    animation->setEasingCurve(scrollEasing());
    // The end is fixed at the current maximum; if the list grows meanwhile, the later calls from
    // `scheduleScrollToBottom` aim again.
    animation->setEndValue(m_scrollBar->maximum());
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CardGenerationControl::scheduleScrollToBottom()
{
    QTimer::singleShot(0, this, [this] {
        if (!isMounted())
            return;
        Q_EMIT redrawRequested();
        scrollToBottom(true);
    });
    QTimer::singleShot(100, this, [this] { scrollToBottom(true); });
    // Each animation lasts 300 ms, so the one started at 300 is about done when the next starts at
    // 600; `scrollToBottom` stops any remainder.
    for (const int ms : {300, 600, 1000})
        QTimer::singleShot(ms, this, [this] { scrollToBottom(false); });
}

} // namespace ltt::market

#include "moc_card_generation_control.cpp"
