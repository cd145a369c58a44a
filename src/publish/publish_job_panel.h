#pragma once

// The publish history's side panel of one job: the view's cover and title with a close button
// over one PublishResultRow per account, in the job's order.

#include "publish/publish_result_row.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ltt {
class AppIconButton;
class AppText;
} // namespace ltt

namespace ltt::publish {

// A job as the history page prepared it.
struct PublishJobPanelJob {
    QString coverUrl; // the workspace view's cover; empty without one
    QString title;
    std::vector<PublishResultEntry> entries;
    friend bool operator==(const PublishJobPanelJob&, const PublishJobPanelJob&) = default;
};

// The cover's box: a spinner while the picture is fetched, then the picture covering the box,
// or the empty-state picture when there is no address or nothing could be fetched.
class PublishJobCover : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, loaded, placeholder };
    // The cached picture of an address; none when it cannot be fetched.
    using Loader = std::function<QCoro::Task<std::optional<QImage>>(QString address)>;
    // Through the run's cloud storage: the remote image cache.
    static Loader cachedImageLoader();

    PublishJobCover(const QString& address, Loader loader, QWidget* parent = nullptr);
    Phase phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> load(QString address, Loader loader);

    Phase m_phase = Phase::placeholder;
    QImage m_image;
    QWidget* m_spinner = nullptr;
};

class PublishJobPanel : public QWidget {
    Q_OBJECT
public:
    PublishJobPanel(std::optional<PublishJobPanelJob> job, std::function<void()> onClose,
                    PublishJobCover::Loader coverLoader = PublishJobCover::cachedImageLoader(), QWidget* parent = nullptr);

    PublishJobCover* cover() const { return m_cover; }
    AppText* titleText() const { return m_title; }
    AppIconButton* closeButton() const { return m_close; }
    std::vector<PublishResultRow*> rows() const { return m_rows; }

private:
    PublishJobCover* m_cover = nullptr;
    AppText* m_title = nullptr;
    AppIconButton* m_close = nullptr;
    std::vector<PublishResultRow*> m_rows;
};

} // namespace ltt::publish
