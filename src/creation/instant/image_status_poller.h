#pragma once

// The polling of generated pictures that are still being made: every 3 s at most 20 times, the
// unfinished ones are asked for at "/api/v1/ai/check-image-status". Also used by the AI market.

#include "creation/instant/creation_output.h"

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <functional>

class QTimer;

namespace ltt::creation {

inline constexpr const char* kCheckImageStatusPath = "/api/v1/ai/check-image-status";

// Asks for the unfinished pictures of `images` (in map order) and calls `onChange` with a
// changed copy when an answer changed any of them. Answers whether a picture is still
// unfinished; a refused or failed poll counts as unfinished.
[[nodiscard]] QCoro::Task<bool> checkImageStatuses(GeneratedImageMap images, QString creationId,
                                                   std::function<void(const GeneratedImageMap&)> onChange);

class ImageStatusPoller : public QObject {
    Q_OBJECT
public:
    explicit ImageStatusPoller(QObject* parent = nullptr);
    ~ImageStatusPoller() override;

    // Restarts: ticks from 0, one poll per interval, done once nothing is unfinished or the
    // limit of polls is used up. A tick does not wait for the previous tick's answer.
    void startImageStatusPolling(GeneratedImageMap images, QString creationId,
                                 std::function<void(const GeneratedImageMap&)> onUpdate, std::function<void()> onDone);
    void stopImageStatusPolling();
    // Stops and reports done at once (the run that waits has lost its page).
    void finishNow();

    int ticks() const { return m_ticks; }
    bool isRunning() const;

private:
    QCoro::Task<> poll(quint64 generation);
    void finish();

    QTimer* m_timer = nullptr;
    int m_ticks = 0;
    quint64 m_generation = 0; // answers of an earlier start or after a stop are dropped
    GeneratedImageMap m_images;
    QString m_creationId;
    std::function<void(const GeneratedImageMap&)> m_onUpdate;
    std::function<void()> m_onDone;
};

// Polls with `poller` until it is done; `images` is updated in place.
QCoro::Task<> waitForGeneratedImages(ImageStatusPoller& poller, GeneratedImageMap& images, QString creationId);

} // namespace ltt::creation
