/*
 * Shows a finished long-text result as one column: the reasoning if there is any, the text parts
 * with their pictures, and the action bar. The constructor derives the output and the picture map
 * from the inputs, has rebuild() make the widgets, and then starts polling if a picture is
 * unfinished. Poll updates replace m_images and go straight into the existing parts view; the end
 * of polling asks the user and agent holders for fresh data. Builds, picture updates, the Markdown
 * toggle and resizes all end in scheduleMeasure(), whose timer leads to reportHeight().
 */
#include "market/result_edit/long_text_output.h"

#include "core/user_bloc.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/image_status_poller.h"
#include "editor/image_hosting.h"
#include "kit/theme.h"
#include "market/result_edit/result_action_bar.h"
#include "market/result_edit/result_text_views.h"
#include "market/result_edit/result_view_metrics.h"
#include "workspace/cloud_storage_service.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using M = ResultViewMetrics;

// A function set in the services has the last word, even when it returns null; the cloud storage
// is asked only when none is set.
std::shared_ptr<workspace::ImageCacheManager> resultImageCache(const ResultViewServices& services)
{
    if (services.imageCache)
        return services.imageCache();
    const auto storage = editor::cloudStorage();
    return storage ? storage->getImageCacheManager() : nullptr;
}

} // namespace

LongTextOutput::LongTextOutput(ResultInputs inputs, ResultViewServices services, int margin, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_services(std::move(services)), m_margin(margin),
      m_poller(new creation::ImageStatusPoller(this)), m_measure(new QTimer(this))
{
    setObjectName(QStringLiteral("longTextOutput"));
    m_output = creation::buildCreationOutput(m_inputs.textChunks, m_inputs.creation, m_inputs.callRecord);
    m_cache = resultImageCache(m_services);
    if (m_inputs.creation)
        m_images = creation::collectGenerationImages(*m_inputs.creation);
    // Single-shot, so one quiet period gives one report; scheduleMeasure() restarts it on every
    // change.
    m_measure->setSingleShot(true);
    m_measure->setInterval(M::kHeightQuietMs);
    connect(m_measure, &QTimer::timeout, this, [this] { reportHeight(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    column->setSpacing(0);
    m_body = new QWidget(this);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 8);
    m_bodyColumn->setSpacing(0);
    column->addWidget(m_body);
    // Needs m_output, m_cache, m_images and m_bodyColumn, so it can only run once all of them are
    // set.
    rebuild();
    startOutputPolling();
}

LongTextOutput::~LongTextOutput()
{
    // The timer and the poller are children, which QWidget's destructor deletes only after the
    // members of this class are gone. Stopping both here keeps them from working on past that
    // point.
    m_measure->stop();
    m_poller->stopImageStatusPolling();
}

bool LongTextOutput::isPolling() const
{
    return m_poller->isRunning();
}

void LongTextOutput::rebuild()
{
    // takeAt() hands over the layout item but not its widget, which still belongs to m_body. So
    // the item is deleted at once and the widget separately, through the event loop.
    while (QLayoutItem* item = m_bodyColumn->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old widgets are on their way out; null pointers keep the callbacks from reaching them
    // until the new ones are set below.
    m_parts = nullptr;
    m_bar = nullptr;
    // An empty reasoning string counts as none, so no blank block with padding appears.
    if (m_output.deepThinking && m_output.reasoning && !m_output.reasoning->isEmpty()) {
        auto* holder = new QWidget(m_body);
        auto* pad = new QVBoxLayout(holder);
        pad->setContentsMargins(M::kCardPadding, M::kCardPadding, M::kCardPadding, 0);
        pad->addWidget(new ReasoningBlock(*m_output.reasoning, m_reasoningExpanded, m_showMarkdown, [this] {
            m_reasoningExpanded = !m_reasoningExpanded;
            // The press comes from inside the ReasoningBlock that rebuild() throws away, so the
            // rebuild is queued until that handler has returned. With `this` as context, the call
            // is dropped if the view dies first.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        }, holder));
        m_bodyColumn->addWidget(holder);
    }
    auto* partsHolder = new QWidget(m_body);
    auto* pad = new QVBoxLayout(partsHolder);
    pad->setContentsMargins(M::kCardPadding, M::kCardPadding, M::kCardPadding, M::kCardPadding);
    m_parts = new CreationPartsView(m_output.parts, m_showMarkdown, m_cache, partsHolder);
    // Filled from m_images, not from the inputs, so a rebuild in the middle of polling keeps the
    // pictures that have already arrived.
    m_parts->setImages(m_images);
    pad->addWidget(m_parts);
    m_bodyColumn->addWidget(partsHolder);
    // The bar's text is made anew at every build: the inputs may have changed since the start.
    const QString barText =
        creation::buildCreationOutput(m_inputs.textChunks, m_inputs.creation, m_inputs.callRecord).text;
    m_bar = new ResultActionBar(m_inputs.callRecord, barText, [this] {
        m_showMarkdown = !m_showMarkdown;
        if (m_parts)
            m_parts->setMarkdown(m_showMarkdown);
        scheduleMeasure();
    }, m_inputs.creation, m_body);
    m_bodyColumn->addWidget(m_bar);
    scheduleMeasure();
}

void LongTextOutput::startOutputPolling()
{
    // The poller needs the creation's id, and with no unfinished picture there is nothing to wait
    // for.
    if (!m_inputs.creation || !m_images.hasUnfinished())
        return;
    // The callbacks hold a QPointer instead of `this`, so a late answer finds null once the view
    // is gone.
    QPointer<LongTextOutput> self(this);
    m_poller->startImageStatusPolling(
        m_images, m_inputs.creation->id,
        [self](const creation::GeneratedImageMap& images) {
            if (self)
                self->onPicturesUpdated(images);
        },
        [self] {
            if (self)
                self->onPollingDone();
        });
}

void LongTextOutput::onPicturesUpdated(const creation::GeneratedImageMap& images)
{
    m_images = images;
    if (m_parts)
        m_parts->setImages(m_images);
    scheduleMeasure();
    // The flag gathers the whole map first: three pictures that succeeded without an address still
    // cause one user refresh per update, not three.
    bool succeededWithoutAddress = false;
    for (const creation::GeneratedImageInfo& info : images)
        if (info.status == creation::GeneratedImageStatus::success && (!info.url || info.url->isEmpty()))
            succeededWithoutAddress = true;
    if (succeededWithoutAddress && m_services.user)
        m_services.user->add(UserEvent::refresh());
}

void LongTextOutput::onPollingDone()
{
    if (m_services.user)
        m_services.user->add(UserEvent::refresh());
    if (m_services.agent && m_inputs.creation)
        m_services.agent->add(creation::ai_agent_event::FetchAndUpdateOpenRagCreation {m_inputs.creation->id});
}

void LongTextOutput::scheduleMeasure()
{
    // start() on a running timer begins the wait again. With 100 ms of quiet, changes at 0 and 60
    // ms give a single report at about 160 ms.
    m_measure->start();
}

void LongTextOutput::reportHeight()
{
    // Read when the timer fires, so it is the height after the layout has settled. It isn't
    // compared with the last one, so the same value can be reported twice.
    const int h = height();
    qDebug().noquote() << QStringLiteral("LongTextOutput高度变化: ") + QString::number(h);
    Q_EMIT heightReported(h);
}

void LongTextOutput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleMeasure();
}

void LongTextOutput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors().card);
    // Inset by the same margin as the column, so the card lies exactly behind the content: a 200 x
    // 100 view with margin 10 paints 180 x 80 from (10, 10).
    painter.drawRoundedRect(QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin), M::kCardRadius,
                            M::kCardRadius);
}

} // namespace ltt::market

#include "moc_long_text_output.cpp"
