/*
 * Asks the back end repeatedly about pictures that are still being made and folds the answers into
 * a copy of the picture map. Each timer tick starts one check as a coroutine; a changed map comes
 * back through a callback and is stored, so the next tick asks only for what is still unfinished.
 * The generation number ties answers to their start: starting and stopping both raise it, and an
 * answer carrying an older number is dropped. The function at the end turns the done callback into
 * something a coroutine can await.
 */
#include "creation/instant/image_status_poller.h"

#include "creation/instant/creation_client.h"
#include "creation/instant/creation_timings.h"

#include <QDebug>
#include <QTimer>

#include <memory>

namespace ltt::creation {

namespace {

void pollerConsole(const QString& line)
{
    qDebug().noquote() << line;
}

} // namespace

// The arguments are taken by value because the coroutine suspends at the post, when references to
// the caller's objects might no longer hold.
QCoro::Task<bool> checkImageStatuses(GeneratedImageMap images, QString creationId,
                                     std::function<void(const GeneratedImageMap&)> onChange)
{
    Json ids = Json::array();
    for (const GeneratedImageInfo& info : images)
        if (info.isUnfinished())
            ids.push_back(toStd(info.imageId));
    if (ids.empty())
        co_return false;
    try {
        const Result<TokenApiClient> client = signedInClient();
        // A missing sign-in is thrown to reach the catch below: it is logged and counts as
        // unfinished, so polling goes on until its limit.
        if (!client)
            throw std::runtime_error("no stored user or token");
        const Json body = {{"image_ids", ids}, {"rag_creation_id", toStd(creationId)}};
        auto posting = client->post(QString::fromLatin1(kCheckImageStatusPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!answer.ok() || !answer->success)
            co_return true;
        const Json& list = jsonMember(answer->data, "status_list");
        if (!list.is_array())
            throw std::runtime_error("the answer holds no status_list");
        GeneratedImageMap copy = images;
        bool replaced = false;
        for (const Json& entry : list) {
            if (!entry.is_object())
                continue;
            // Looked up in `copy` rather than `images`, so a second entry for the same picture
            // builds on the first. Ids the map does not hold are skipped.
            const GeneratedImageInfo* old = copy.find(jsonString(entry, "image_id"));
            if (!old)
                continue;
            GeneratedImageInfo fresh = *old;
            fresh.status = generatedImageStatusFrom(jsonString(entry, "status"));
            // An answer with a status alone keeps the earlier address and error text.
            if (const std::optional<QString> url = jsonOptString(entry, "image_url"))
                fresh.url = url;
            if (const std::optional<QString> error = jsonOptString(entry, "error_message"))
                fresh.errorMessage = error;
            if (fresh != *old) {
                copy.put(fresh);
                replaced = true;
            }
        }
        if (replaced && onChange)
            onChange(copy);
        // Judged on the updated copy: if the answer finishes one of two unfinished pictures, the
        // result is still true.
        co_return copy.hasUnfinished();
    } catch (const std::exception& error) {
        pollerConsole(QString::fromUtf8("Poll image status error: ") + QString::fromUtf8(error.what()));
        co_return true;
    }
}

ImageStatusPoller::ImageStatusPoller(QObject* parent) : QObject(parent) {}

ImageStatusPoller::~ImageStatusPoller() = default;

bool ImageStatusPoller::isRunning() const
{
    return m_timer && m_timer->isActive();
}

void ImageStatusPoller::startImageStatusPolling(GeneratedImageMap images, QString creationId,
                                                std::function<void(const GeneratedImageMap&)> onUpdate,
                                                std::function<void()> onDone)
{
    // Comes first so that an answer to the previous start can neither overwrite the new map nor
    // end the new polling.
    stopImageStatusPolling();
    m_ticks = 0;
    m_images = std::move(images);
    m_creationId = std::move(creationId);
    m_onUpdate = std::move(onUpdate);
    m_onDone = std::move(onDone);
    // The timer is made and connected once and then reused; a second connection would send two
    // polls per tick.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // With a limit of 20 and an interval of 3000 ms, polls go out from 3 s to 60 s, and
            // the tick at 63 s finishes. The last poll thus has one more interval to answer.
            if (m_ticks < creationTimings().imagePollLimit) {
                ++m_ticks;
                poll(m_generation);
            } else {
                finish();
            }
        });
    }
    m_timer->start(creationTimings().imagePollIntervalMs);
}

// Stopping does not report done; only finish() does.
void ImageStatusPoller::stopImageStatusPolling()
{
    ++m_generation;
    if (m_timer)
        m_timer->stop();
}

void ImageStatusPoller::finishNow()
{
    finish();
}

void ImageStatusPoller::finish()
{
    stopImageStatusPolling();
    // The callback is taken out before it is called, so done is reported once per start, and a
    // callback that starts polling again does not lose its new one.
    if (auto done = std::exchange(m_onDone, nullptr))
        done();
}

QCoro::Task<> ImageStatusPoller::poll(quint64 generation)
{
    QPointer<ImageStatusPoller> self(this);
    std::function<void(const GeneratedImageMap&)> onChange = [self, generation](const GeneratedImageMap& fresh) {
        if (!self || generation != self->m_generation)
            return;
        self->m_images = fresh;
        if (self->m_onUpdate)
            self->m_onUpdate(fresh);
    };
    QCoro::Task<bool> check = checkImageStatuses(m_images, m_creationId, std::move(onChange));
    const bool more = co_await check;
    // The poller may have been destroyed during the wait, so `self` is tested before any member is
    // read.
    if (!self || generation != m_generation)
        co_return;
    if (!more)
        finish();
}

// `poller` and `images` are references: the map must outlive the wait, since each update is
// written straight into it.
QCoro::Task<> waitForGeneratedImages(ImageStatusPoller& poller, GeneratedImageMap& images, QString creationId)
{
    QPointer<ImageStatusPoller> guard(&poller);
    auto done = std::make_shared<bool>(false);
    QTimer wake;
    // A poller that goes away ends the wait too.
    QObject::connect(&poller, &QObject::destroyed, &wake, [&wake] { wake.start(0); });
    poller.startImageStatusPolling(
        images, std::move(creationId), [&images](const GeneratedImageMap& fresh) { images = fresh; },
        [done, &wake] {
            *done = true;
            wake.start(0);
        });
    // The timer wakes the loop when polling is done or the poller goes away. The 60 s start only
    // makes the loop look at both conditions again; it does not end the wait.
    while (!*done && guard) {
        wake.setSingleShot(true);
        wake.start(60'000);
        co_await wake;
    }
    if (guard)
        poller.stopImageStatusPolling();
}

} // namespace ltt::creation

#include "moc_image_status_poller.cpp"
