/*
 * Shows one card's conversation: past and current records, the running generation and the input
 * form. Changes in the bloc's state and signals from the generation control lead to render(),
 * which lays the items out anew but keeps the widgets whose content is unchanged. Live text takes
 * a path of its own, from the stream handler through m_source into the streaming view. User
 * actions leave as bloc events or through the control. The constructor's order counts: the control
 * needs the scroll bar, and render() does nothing until the input form exists.
 */
#include "market/page/card_conversation_panel.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "market/ai_market_bloc.h"
#include "market/card_generation_control.h"
#include "market/generation_stream_handler.h"
#include "market/page/conversation_pieces.h"
#include "market/page/market_page_metrics.h"
#include "market/page/market_painting.h"
#include "market/result_edit/ai_response_view.h"
#include "studio/streaming/streaming_chunk_source.h"
#include "studio/streaming/ui/streaming_text_view.h"

#include <QDateTime>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using namespace ai_market_event;

constexpr const char* kLoadMoreIcon = "assets/icons/market/load_more_history.svg";
constexpr const char* kScrollToEndIcon = "assets/icons/market/scroll_to_end.svg";
constexpr const char* kRestoringToast = "正在恢复上次未完成的会话...";

// A box with a rounded fill and an optional outline, for the restoring and processing lines.
class ConversationBox : public QWidget {
public:
    // The colours are functions called at each paint, so the box follows the theme while it lives.
    // An empty outline function gives a transparent outline.
    ConversationBox(std::function<QColor()> fill, std::function<QColor()> outline, QWidget* parent)
        : QWidget(parent), m_fill(std::move(fill)), m_outline(std::move(outline))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMarketPanel(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                         {12, m_fill(), m_outline ? m_outline() : QColor(Qt::transparent)});
    }

private:
    std::function<QColor()> m_fill;
    std::function<QColor()> m_outline;
};

// Depends on the theme at the time of the call: the box's functions ask again at each paint, while
// a text style keeps the colour it was given.
QColor amber()
{
    return isDarkTheme() ? QColor(0xFB, 0xBF, 0x24) : QColor(0xD9, 0x77, 0x06);
}

// The colour of a failure line.
QColor failureRed()
{
    return isDarkTheme() ? QColor(0xF8, 0x71, 0x71) : QColor(0xDC, 0x26, 0x26);
}

// Takes over the child and returns a box without a parent, which the caller must put into a
// layout. The space lies outside the child, so a filled child does not paint over it.
QWidget* paddedItem(QWidget* child, int horizontal, int vertical)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    child->setParent(box);
    layout->addWidget(child);
    return box;
}

QWidget* restoringLine()
{
    auto* box = new ConversationBox([] { return withAlpha(amber(), 0.06); }, [] { return amber(); }, nullptr);
    box->setObjectName(QStringLiteral("restoringView"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(new Spinner(16, 2, amber(), box), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    AppText::Options title;
    title.fontSize = 14;
    title.fontWeight = 500;
    title.color = amber();
    lines->addWidget(new AppText(QStringLiteral("恢复上次的生成内容..."), title, box));
    AppText::Options hint;
    hint.fontSize = 12;
    hint.color = appColors().hint;
    lines->addWidget(new AppText(QStringLiteral("正在查询上次的生成结果，稍等片刻"), hint, box));
    row->addLayout(lines, 1);
    return paddedItem(box, ConversationMetrics::kSideSpace, 8);
}

QWidget* processingLine(const AICard& card)
{
    auto* box = new ConversationBox([] { return appColors().card; }, {}, nullptr);
    box->setObjectName(QStringLiteral("processingView"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new Spinner(16, 2, std::nullopt, box), 0, Qt::AlignVCenter);
    AppText::Options style;
    style.fontSize = 14;
    style.maxLines = 2;
    style.color = appColors().hint;
    // A missing hint and an empty one are treated alike: both give the default text.
    const QString hint = card.processingHintText.value_or(QString());
    row->addWidget(new AppText(hint.isEmpty() ? QStringLiteral("处理中...") : hint, style, box), 1);
    return paddedItem(box, ConversationMetrics::kSideSpace, 8);
}

// A failure where the failed thing is shown, with the way to ask again.
QWidget* retryLine(const QString& objectName, const QString& title, const QString& hint, std::function<void()> retry)
{
    // Taken once and captured by value, so the line does not follow a theme change. render() makes
    // a new one then, because the theme is part of its key.
    const QColor error = failureRed();
    auto* box = new ConversationBox([error] { return withAlpha(error, 0.06); }, [error] { return withAlpha(error, 0.5); },
                                    nullptr);
    box->setObjectName(objectName);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    AppText::Options titleStyle;
    titleStyle.fontSize = 14;
    titleStyle.fontWeight = 500;
    titleStyle.color = error;
    titleStyle.maxLines = 3;
    auto* titleText = new AppText(title, titleStyle, box);
    // The given name is also the stem for the parts: "historyError" yields "historyErrorText" here
    // and "historyErrorRetry" for the button.
    titleText->setObjectName(objectName + QStringLiteral("Text"));
    lines->addWidget(titleText);
    if (!hint.isEmpty()) {
        AppText::Options hintStyle;
        hintStyle.fontSize = 12;
        hintStyle.color = appColors().hint;
        lines->addWidget(new AppText(hint, hintStyle, box));
    }
    row->addLayout(lines, 1);
    auto* again = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("重试"), {}, box);
    again->setObjectName(objectName + QStringLiteral("Retry"));
    again->setOnTap(std::move(retry));
    row->addWidget(again, 0, Qt::AlignVCenter);
    return paddedItem(box, ConversationMetrics::kSideSpace, 8);
}

QEasingCurve scrollButtonCurve()
{
    return QEasingCurve(QEasingCurve::InOutCubic);
}

} // namespace

CardConversationPanel::CardConversationPanel(MarketRenderMode variant, CardPanelInputs inputs, QWidget* parent)
    : QWidget(parent), m_variant(variant), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("cardConversationPanel"));
    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    const int pad = ConversationMetrics::kListPadding;
    contentLayout->setContentsMargins(pad, pad, pad, pad);
    contentLayout->setSpacing(0);
    // A layout of its own for the conversation items, so render() can empty it without touching
    // the space and the stretch that follow it.
    m_items = new QVBoxLayout;
    m_items->setSpacing(0);
    contentLayout->addLayout(m_items);
    // The input form lies over the bottom of the scroll frame. This space lets the last item be
    // scrolled up from under it.
    contentLayout->addSpacing(ConversationMetrics::kEndBlock);
    contentLayout->addStretch(1);
    m_frame = new ScrollFrame(m_content, std::nullopt, this);
    fillScrollFrameBackground(m_frame, [] { return appColors().surface; });
    m_scroll = static_cast<QScrollArea*>(m_frame->scrollArea());

    m_control = new CardGenerationControl(m_inputs.card, m_inputs.bloc, this, m_scroll->verticalScrollBar(),
                                          m_inputs.userBloc, this);
    connect(m_control, &CardGenerationControl::redrawRequested, this, &CardConversationPanel::render);
    connect(m_control, &CardGenerationControl::handlerChanged, this, &CardConversationPanel::attachHandler);

    // The destructor deletes the control before the form and the button, which go later as child
    // widgets, so their callbacks must be able to find it gone.
    const QPointer<CardGenerationControl> control(m_control);
    const bool generating = m_inputs.bloc && entryOf(m_inputs.bloc->state().isConversationLoading, m_inputs.card.id);
    m_input = new CardInputArea(
        m_inputs.card, generating,
        [control](const Json& inputs) {
            if (control)
                (void)control->submitCardForm(inputs);
        },
        [control] {
            if (control)
                (void)control->stopCardGeneration();
        },
        this);
    // The form's height can change while the panel's size does not. Watching its events is how
    // place() learns of that.
    m_input->installEventFilter(this);

    m_scrollButton = new AppIconButton(48, QString::fromLatin1(kScrollToEndIcon), [control] {
        if (control)
            control->scrollToBottom(false);
    }, AppIconButton::Options {.color = withAlpha(appColors().primary, 0.1), .iconSize = 24, .padding = 12}, this);
    m_scrollButton->setObjectName(QStringLiteral("scrollToEndButton"));
    m_scrollButtonOpacity = new QGraphicsOpacityEffect(m_scrollButton);
    m_scrollButton->setGraphicsEffect(m_scrollButtonOpacity);
    m_scrollButtonFade = new QPropertyAnimation(m_scrollButtonOpacity, "opacity", this);
    m_scrollButtonFade->setDuration(1000);
    m_scrollButtonFade->setStartValue(0.6);
    m_scrollButtonFade->setEndValue(1.0);
    m_scrollButtonFade->setEasingCurve(scrollButtonCurve());
    m_scrollButton->hide();

    // Both signals are needed: new content changes the distance to the end through the range, even
    // when the scroll value stays where it is.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &CardConversationPanel::onConversationScroll);
    connect(bar, &QScrollBar::rangeChanged, this, &CardConversationPanel::onConversationScroll);

    send(FetchHistory {m_inputs.card.id});
    if (entryOf(m_inputs.historyOpenedByCard, m_inputs.card.id)) {
        m_historyShown = true;
        m_control->scheduleScrollToBottom();
    }
    // A task left pending from before is marked as loading, so that render() sees a card both
    // running and pending and shows the restoring line.
    if (m_inputs.bloc && !entryOf(m_inputs.bloc->state().pendingTasks, m_inputs.card.id).isEmpty()) {
        send(SetConversationLoading {m_inputs.card.id, true});
        // Put off by one turn of the event loop, since the panel is not yet in its place in the
        // window while it is being constructed.
        QTimer::singleShot(0, this, [this] { showInfoToast(this, QString::fromUtf8(kRestoringToast)); });
    }
    if (m_inputs.bloc) {
        m_inputs.bloc->subscribe(this, [this](const AIMarketState&) { render(); });
        // The record stays in the list; the user may press its delete again.
        connect(m_inputs.bloc, &AIMarketBloc::deleteFailed, this,
                [this](const QString& cardId, const QString&, const QString& message) {
                    // The signal covers every card of the bloc, so failures of other cards are
                    // passed over.
                    if (cardId != m_inputs.card.id)
                        return;
                    const QString text = QStringLiteral("删除记录失败");
                    showErrorToast(this, message.isEmpty() ? text : text + QStringLiteral(": ") + message);
                });
    }
    // The control may have a handler already, and a signal sent during its construction would have
    // come before the connection above. Asking it directly covers that case.
    attachHandler(m_control->streamHandler());
}

CardConversationPanel::~CardConversationPanel()
{
    // The control closes its handler as it goes, which must not reach this half-destroyed panel.
    for (const QMetaObject::Connection& connection : m_handlerConnections)
        disconnect(connection);
    m_handlerConnections.clear();
    // The control is deleted here and not left to ~QWidget, which would run after this class's
    // members are gone.
    disconnect(m_control, nullptr, this, nullptr);
    delete m_control;
}

void CardConversationPanel::send(const AIMarketEvent& event)
{
    if (m_inputs.bloc)
        m_inputs.bloc->add(event);
}

// Ties the panel to one generation. Each call drops the connections to the former handler and
// starts a new source, so text of two generations cannot mix. A null handler leaves the panel with
// an empty source and no connections.
void CardConversationPanel::attachHandler(GenerationStreamHandler* handler)
{
    for (const QMetaObject::Connection& connection : m_handlerConnections)
        disconnect(connection);
    m_handlerConnections.clear();
    m_source = std::make_shared<studio::StreamingChunkSource>();
    m_streamCompleted = false;
    // Only the streaming view reads a source; the restoring and processing lines can stay. It is
    // hidden at once because deleteLater() takes effect only when control is back in the event
    // loop.
    if (m_generatingKind == GeneratingView::streaming) {
        // The view of the previous generation must not type into this one.
        m_generating->hide();
        m_generating->deleteLater();
        m_generating = nullptr;
        m_generatingKind = GeneratingView::none;
    }
    if (!handler)
        return;
    // Held weakly, so the handler's connections do not keep a replaced source alive.
    const std::weak_ptr<studio::StreamingChunkSource> source = m_source;
    auto feed = [source](const MarketOutputEvent& event) {
        if (const auto target = source.lock())
            std::visit([&](const auto& e) { target->add(e); }, event);
    };
    // Replays what the handler gathered before the panel was attached. The connection follows with
    // no return to the event loop in between, so on this thread no event is lost or fed twice.
    for (const MarketOutputEvent& event : handler->events())
        feed(event);
    m_handlerConnections.push_back(connect(handler, &GenerationStreamHandler::eventAdded, this, feed));
    m_handlerConnections.push_back(connect(handler, &GenerationStreamHandler::streamClosed, this, [source] {
        if (const auto target = source.lock())
            target->end();
    }));
    // A closed handler has its streamClosed signal behind it, so the source must be ended here or
    // the view would wait for more text.
    if (handler->isClosed())
        m_source->end();
    render();
}

studio::StreamingTextView* CardConversationPanel::streamingView() const
{
    return m_streamView.data();
}

// Returns the widgets in the order shown. The spacers render() puts between current records carry
// no widget and are left out.
std::vector<QWidget*> CardConversationPanel::items() const
{
    std::vector<QWidget*> shown;
    for (int i = 0; i < m_items->count(); ++i)
        if (QWidget* widget = m_items->itemAt(i)->widget())
            shown.push_back(widget);
    return shown;
}

// Opening is one-way and a second call does nothing. The flag is set before render(), which reads
// it, and the page is told so that the next panel for this card starts opened. Scrolling is
// scheduled, as the new items have yet to get their heights.
void CardConversationPanel::openHistory()
{
    if (m_historyShown)
        return;
    m_historyShown = true;
    render();
    if (m_inputs.setHistoryOpened)
        m_inputs.setHistoryOpened(m_inputs.card.id, true);
    m_control->scheduleScrollToBottom();
}

// Finds the view for a record by its id, or makes one. A reused view moves from m_records to kept,
// so whatever is left in m_records at the end of the pass is no longer shown and render() removes
// it.
QWidget* CardConversationPanel::recordItem(const QdwIMAiCardCallRecord& record, std::map<QString, AIResponseView*>& kept)
{
    const QString key = record.id;
    AIResponseView* view = nullptr;
    if (auto it = m_records.find(key); it != m_records.end()) {
        view = it->second;
        m_records.erase(it);
        if (!(view->record() == record))
            view->setRecord(record);
    } else {
        // The callback holds ids and a guarded bloc pointer, not the panel or the record, so it
        // stays valid when the view is later given a newer version of the same record.
        const QPointer<AIMarketBloc> bloc = m_inputs.bloc;
        const QString cardId = m_inputs.card.id;
        const QString recordId = record.id;
        view = new AIResponseView(record, m_inputs.card, [bloc, cardId, recordId] {
            if (bloc)
                bloc->add(DeleteHistoryRecord {cardId, recordId});
        }, m_inputs.services);
        view->setContentsMargins(ConversationMetrics::kRecordSide, 8, ConversationMetrics::kRecordSide, 8);
    }
    kept[key] = view;
    return view;
}

QWidget* CardConversationPanel::generatingItem(GeneratingView kind)
{
    // Repeated renders during one generation get the same widget back; building a new one would
    // start the live text over.
    if (kind == m_generatingKind && m_generating)
        return m_generating;
    if (m_generating) {
        m_generating->hide();
        m_generating->deleteLater();
    }
    m_generating = nullptr;
    m_generatingKind = kind;
    switch (kind) {
    case GeneratingView::none: return nullptr;
    case GeneratingView::restoring: m_generating = restoringLine(); break;
    case GeneratingView::processing: m_generating = processingLine(m_inputs.card); break;
    case GeneratingView::streaming: {
        const QPointer<CardConversationPanel> self(this);
        // The captured source marks the generation this view belongs to. attachHandler() replaces
        // m_source, and the comparison below then fails for an older view.
        const std::shared_ptr<studio::StreamingChunkSource> source = m_source;
        auto markCompleted = [self, source] {
            // A view of an earlier generation finishing late leaves the current one alone.
            if (!self || self->m_source != source)
                return;
            self->m_streamCompleted = true;
            // render() removes the streaming view once m_streamCompleted is set, and that view is
            // the caller here, so the removal waits until its callback has returned.
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    self->render();
            });
        };
        // The workflow variant does not get here, since render() chooses the processing line for
        // it.
        const auto textVariant = m_variant == MarketRenderMode::completion ? studio::StreamingTextVariant::completion
                                                                           : studio::StreamingTextVariant::longText;
        auto* view = new studio::StreamingTextView(m_source, std::move(markCompleted), textVariant, m_inputs.timers);
        view->setObjectName(QStringLiteral("liveOutput"));
        m_streamView = view;
        m_generating = paddedItem(view, ConversationMetrics::kRecordSide + ConversationMetrics::kListPadding, 8);
        break;
    }
    }
    return m_generating;
}

void CardConversationPanel::render()
{
    // Without the flag, a call arriving in the middle of a pass would empty the layout that is
    // being filled. Such a nested call is dropped, not queued.
    if (m_rendering || !m_inputs.bloc || !m_input)
        return;
    m_rendering = true;
    const AIMarketState& state = m_inputs.bloc->state();
    const QString& id = m_inputs.card.id;
    // The record lists are copied and the flags read up front, so the whole pass works on one set
    // of values.
    const std::vector<QdwIMAiCardCallRecord> history = entryOf(state.historyCache, id);
    const std::vector<QdwIMAiCardCallRecord> current = entryOf(state.currentConversation, id);
    const bool hasMore = entryOf(state.hasMoreHistory, id);
    const bool running = entryOf(state.isConversationLoading, id);
    const bool pending = state.pendingTasks.contains(id);
    const bool loadingHistory = state.isLoadingHistory;
    const QString historyError = entryOf(state.historyErrors, id);
    const bool unfetched = state.unfetchedTasks.contains(id);
    m_input->setGenerating(running);

    // Deleting a layout item frees the item and not its widget. The widgets stay children of the
    // content and are added again below, while spacers are made anew.
    while (QLayoutItem* item = m_items->takeAt(0))
        delete item;
    // Holds the widgets of the last pass. Those still wanted move back into m_transient, and the
    // rest are deleted at the end. The two shortcuts are cleared because their widgets may be
    // among the latter.
    std::map<QString, QWidget*> before;
    before.swap(m_transient);
    m_welcome = nullptr;
    m_loadMore = nullptr;
    std::map<QString, AIResponseView*> kept;
    // Items are kept by what they show. Their colours are taken when they are made, so the
    // theme is part of the key.
    const QString theme = isDarkTheme() ? QStringLiteral("dark\n") : QStringLiteral("light\n");
    // make runs at once or not at all, so it may capture locals of this pass by reference. The
    // button callbacks created inside it outlive the pass and therefore hold a guarded pointer to
    // the panel.
    auto addTransient = [&](const QString& what, const std::function<QWidget*()>& make) {
        QString key = theme + what;
        // Equal items in one pass need different keys: the first keeps the plain key, the second
        // gets "#2" and the third "#3". As the order of passes is stable, each finds its own
        // widget again.
        for (int copy = 2; m_transient.contains(key); ++copy)
            key = theme + what + QStringLiteral("\n#") + QString::number(copy);
        QWidget* widget = nullptr;
        if (auto it = before.find(key); it != before.end()) {
            widget = it->second;
            before.erase(it);
        } else {
            widget = make();
        }
        m_transient[key] = widget;
        m_items->addWidget(widget);
        return widget;
    };
    // The chip and bubble keys contain the text shown besides the record's id, so a changed text
    // makes a new widget while the record's view is updated in place.
    auto addExchange = [&](const QdwIMAiCardCallRecord& record) {
        addTransient(QStringLiteral("chip\n") + record.id + QStringLiteral("\n") + record.createdAt,
                     [&] { return new ConversationTimeChip(record.createdAt); });
        addTransient(QStringLiteral("bubble\n") + record.id + QStringLiteral("\n") + record.theme,
                     [&] { return new RequestBubble(record.theme); });
        m_items->addWidget(recordItem(record, kept));
    };
    auto welcome = [&] {
        const bool opened = entryOf(m_inputs.historyOpenedByCard, id);
        // The ids of all cached records are part of the key, so the welcome panel is remade when
        // the history it was given gains or loses a record, and kept otherwise.
        QStringList what {QStringLiteral("welcome"), opened ? QStringLiteral("opened") : QStringLiteral("unopened")};
        for (const QdwIMAiCardCallRecord& record : history)
            what << record.id;
        m_welcome = static_cast<CardWelcomePanel*>(addTransient(what.join(u'\n'), [&] {
            const QPointer<CardConversationPanel> self(this);
            return new CardWelcomePanel(m_inputs.card, history, opened, [self] {
                if (self)
                    self->openHistory();
            });
        }));
    };

    // A retry under way hides the old error until it ends.
    const bool showsHistoryError = !historyError.isEmpty() && !loadingHistory;
    if (showsHistoryError) {
        addTransient(QStringLiteral("historyError\n") + historyError, [&] {
            const QPointer<CardConversationPanel> self(this);
            return retryLine(QStringLiteral("historyError"), historyError, {}, [self] {
                if (!self || !self->m_inputs.bloc)
                    return;
                const QString& card = self->m_inputs.card.id;
                // The first page again when none came, else the page that failed.
                if (entryOf(self->m_inputs.bloc->state().historyCache, card).empty())
                    self->send(FetchHistory {card});
                else
                    self->send(LoadMoreHistory {card});
            });
        });
    }
    // Paging is offered only under an opened history with at least one record. A failed page shows
    // the error line with its own retry instead, and the loading flag is a single one for the
    // whole state, not one per card.
    if (m_historyShown && !history.empty() && !loadingHistory && historyError.isEmpty()) {
        if (hasMore) {
            QWidget* row = addTransient(QStringLiteral("loadMore"), [this] {
                AppButton::Options options;
                options.text = QStringLiteral("加载更多历史");
                options.icon = new SvgIcon(QString::fromLatin1(kLoadMoreIcon), 18, std::nullopt, IconBlendMode::srcIn);
                auto* button = new AppButton(ButtonSize::medium, ButtonType::outline, options);
                button->setObjectName(QStringLiteral("loadMoreHistory"));
                const QPointer<CardConversationPanel> self(this);
                button->setOnTap([self] {
                    if (!self || !self->m_inputs.bloc)
                        return;
                    // The row is reused between passes, so the state is read at the tap; a value
                    // captured when the button was made could be out of date.
                    const AIMarketState& now = self->m_inputs.bloc->state();
                    // Paging while a generation runs would shift the list under the live output.
                    if (entryOf(now.isConversationLoading, self->m_inputs.card.id))
                        return;
                    self->send(LoadMoreHistory {self->m_inputs.card.id});
                });
                auto* line = new QWidget;
                auto* rowLayout = new QHBoxLayout(line);
                rowLayout->setContentsMargins(32, 16, 32, 16);
                rowLayout->addStretch(1);
                button->setParent(line);
                rowLayout->addWidget(button);
                rowLayout->addStretch(1);
                return line;
            });
            // Looked up by name because a reused row skips the function that creates the button.
            m_loadMore = row->findChild<AppButton*>(QStringLiteral("loadMoreHistory"));
        } else {
            addTransient(QStringLiteral("noMoreHistory"), [] {
                AppText::Options style;
                style.fontSize = 13;
                style.textAlign = Qt::AlignCenter;
                style.color = appColors().hint;
                auto* end = new AppText(QStringLiteral("没有更多历史记录"), style);
                end->setObjectName(QStringLiteral("noMoreHistory"));
                return paddedItem(end, 0, 12);
            });
        }
    }
    if (!m_historyShown && !history.empty() && !loadingHistory)
        welcome();
    // Walks the cache backwards, so its first entry stands lowest, next to the current
    // conversation: entries C, B, A are shown as A, B, C.
    if (m_historyShown)
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            addExchange(*it);
    // The divider needs something on both sides, so it is left out when either list is empty.
    if (m_historyShown && !history.empty() && !current.empty())
        addTransient(QStringLiteral("currentChip"), [] { return new ConversationTimeChip(QString(), QStringLiteral("当前会话")); });
    for (const QdwIMAiCardCallRecord& record : current) {
        addExchange(record);
        m_items->addSpacing(4);
    }
    // The request as the control reports it, shown until that text becomes empty. The chip's key
    // holds the text and not the time: with the time in it, each pass would make a new chip
    // showing a later moment.
    const QString pendingText = m_control->pendingRequestText();
    if (!pendingText.isEmpty()) {
        // The time it was sent, kept while it waits.
        addTransient(QStringLiteral("pendingChip\n") + pendingText,
                     [] { return new ConversationTimeChip(QDateTime::currentDateTime().toString(Qt::ISODate)); });
        addTransient(QStringLiteral("pendingBubble\n") + pendingText, [&] { return new RequestBubble(pendingText); });
    }
    // A pending task comes before the variant, as its result is being fetched and not streamed.
    // Otherwise a workflow shows the processing line for as long as it runs, and the other
    // variants show the live text. Once that text is complete they show nothing, even if the card
    // still counts as running.
    GeneratingView kind = GeneratingView::none;
    if (running) {
        if (pending)
            kind = GeneratingView::restoring;
        else if (m_variant != MarketRenderMode::workflow)
            kind = m_streamCompleted ? GeneratingView::none : GeneratingView::streaming;
        else
            kind = GeneratingView::processing;
    }
    if (QWidget* generating = generatingItem(kind))
        m_items->addWidget(generating);
    // The card still introduces itself under a failed history.
    if (m_items->count() == int(showsHistoryError)) {
        // Reached when nothing but the error line, if there is one, has been added: a count of 1
        // with it and 0 without. An error is not shown during loading, so the spinner stands
        // alone.
        if (loadingHistory) {
            addTransient(QStringLiteral("historySpinner"), [] {
                auto* spinner = new QWidget;
                spinner->setObjectName(QStringLiteral("historySpinner"));
                auto* layout = new QVBoxLayout(spinner);
                layout->setContentsMargins(0, 80, 0, 0);
                layout->addWidget(new Spinner(28, 3, std::nullopt, spinner), 0, Qt::AlignCenter);
                return spinner;
            });
        } else {
            welcome();
        }
    }
    // Comes after the test for an empty list, so this line does not count as content and the
    // welcome panel can still appear above it.
    const bool showsUnfetched = unfetched && !running;
    if (showsUnfetched) {
        addTransient(QStringLiteral("unfetchedResult"), [this] {
            const QPointer<CardConversationPanel> self(this);
            return retryLine(QStringLiteral("unfetchedResult"), QStringLiteral("未能获取上次的生成结果"),
                             QStringLiteral("它可能仍在生成中，稍后可重试，或在历史记录中查看"), [self] {
                                 if (self)
                                     self->send(RetryPendingTask {self->m_inputs.card.id});
                             });
        });
    }
    // What is left here and in before was not claimed in this pass. It is hidden at once, or it
    // would stay on screen until its deletion. That has to be deferred, because the pass may have
    // been started by a tap inside one of these widgets, as when the welcome panel opens the
    // history.
    for (auto& [key, view] : m_records) {
        view->hide();
        view->deleteLater();
    }
    for (auto& [key, widget] : before) {
        widget->hide();
        widget->deleteLater();
    }
    // Only now can the map be replaced, as the loop above still needed the unclaimed views in it.
    m_records = std::move(kept);
    for (int i = 0; i < m_items->count(); ++i)
        if (QWidget* widget = m_items->itemAt(i)->widget())
            widget->show();
    m_rendering = false;
}

void CardConversationPanel::onConversationScroll()
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const int distance = bar->maximum() - bar->value();
    // Measured against the window's height and not the panel's. If the share were 0.5, a window
    // 800 px high would show the button once more than 400 px lie below the visible part.
    const bool show = distance > ConversationMetrics::kScrollButtonShare * window()->height();
    // Goes on only when the threshold is crossed; otherwise each scroll step would start the fade
    // again.
    if (show == m_showScrollButton)
        return;
    m_showScrollButton = show;
    m_scrollButton->setVisible(show);
    if (show) {
        m_scrollButtonFade->stop();
        m_scrollButtonFade->start();
    }
    place();
}

void CardConversationPanel::resizeEvent(QResizeEvent*)
{
    place();
}

bool CardConversationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The form has not handled the event yet when the filter sees it, so placing waits for the
    // next turn. place() resizes the form itself, but setting an unchanged geometry sends no
    // further resize event, so this comes to rest.
    if (watched == m_input && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, &CardConversationPanel::place);
    return QWidget::eventFilter(watched, event);
}

// The frame fills the whole panel and the form lies over its lower end, with the button centred 8
// px above the form. In a panel 600 high, a form of 120 and a button of 48 put the button's top at
// 600 - 120 - 48 - 8 = 424.
void CardConversationPanel::place()
{
    m_frame->setGeometry(rect());
    // Where the form's height depends on its width, the panel's present width decides it, so a
    // narrower panel can get a taller form.
    const int inputHeight = m_input->hasHeightForWidth() ? m_input->heightForWidth(width()) : m_input->sizeHint().height();
    m_input->setGeometry(0, height() - inputHeight, width(), inputHeight);
    const QSize button = m_scrollButton->sizeHint();
    m_scrollButton->setGeometry((width() - button.width()) / 2, height() - inputHeight - button.height() - 8, button.width(),
                                button.height());
    // The order of the calls sets the stacking: the form above the frame, then the button above
    // both.
    m_input->raise();
    m_scrollButton->raise();
}

} // namespace ltt::market

#include "moc_card_conversation_panel.cpp"
