#pragma once

// Publishing a workspace view without the user, for a planned task: wait until the publish state
// holder has the bound accounts and the view, choose the task's accounts, wait until their
// pending posts exist, create the job, run it and report one outcome.
//
// The publish page re-creates its side panel whenever the view changes, so a run is not owned
// by a widget: it lives until it has reported, and a view id is published at most once per
// process (AutoPublishRuns).

#include "publish/state/publish_event.h"
#include "publish/state/publish_state.h"
#include "workspace/view_entity.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace ltt::publish {

class PublishIIBloc;

using AutoPublishFinished = std::function<void(bool success, const QStringList& messages)>;

struct AutoPublishTimings {
    std::chrono::milliseconds accounts {30'000};  // for the bound accounts and the view
    std::chrono::milliseconds selection {30'000}; // for the chosen accounts' pending posts
    std::chrono::milliseconds outcome {120'000};  // for the run's end once the job was sent
};

struct AutoPublishReport {
    bool success = false;
    QStringList messages;
    friend bool operator==(const AutoPublishReport&, const AutoPublishReport&) = default;
};

// What a run that has ended reports: none while `runOutcome` is none. Failed accounts give one
// line per progress entry, in the map's order.
[[nodiscard]] std::optional<AutoPublishReport> reportOfRunOutcome(const PublishIIState& state);

// The accounts a run published to, one "平台 账号名" each, in the progress map's order.
[[nodiscard]] QStringList publishedPlacesOfRun(const PublishIIState& state);

// What the publishers have reported while the run has not ended: one line per progress entry,
// in the map's order, an unfinished one with its progress.
struct AutoPublishSoFar {
    bool anySucceeded = false;
    QStringList messages;
    friend bool operator==(const AutoPublishSoFar&, const AutoPublishSoFar&) = default;
};
[[nodiscard]] AutoPublishSoFar reportSoFar(const PublishIIState& state);

// Platform key -> the ids of `accountIds` that are bound accounts of that platform, in the ids'
// order; unknown ids are left out.
[[nodiscard]] AccountSelection selectionOfAccountIds(const std::vector<platforms::PlatformEntity>& platforms,
                                                     const QStringList& accountIds);

class AutoPublishRun : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<PublishIIBloc> bloc;
        workspace::ViewEntity view;
        QStringList accountIds;
        AutoPublishFinished onFinished; // may be empty: the run reports nothing
        AutoPublishTimings timings;
    };

    explicit AutoPublishRun(Options options);

    const Options& options() const { return m_options; }
    bool running() const { return m_running; }
    const std::optional<AutoPublishReport>& report() const { return m_report; }
    // Its report once it has one (every account succeeded when it says success), else what its
    // holder has heard from the publishers so far.
    [[nodiscard]] AutoPublishSoFar soFar() const;
    // The job has been asked for: from here on posts may reach the sites.
    bool hasSent() const { return m_sent; }
    // Ends the run before anything is sent (it then reports kStopped); answers whether nothing
    // was or will be sent. Once sending has begun the run goes on and reports what went out.
    bool stopUnlessSent();
    static inline const QString kStopped = QStringLiteral("自动发布已停止");

    // The three steps and the report. A second call while one runs, or after one has
    // reported, does nothing.
    static QCoro::Task<> runAutoPublish(std::shared_ptr<AutoPublishRun> run);

Q_SIGNALS:
    void runningChanged(bool running);
    void finished(bool success, const QStringList& messages);

private:
    QCoro::Task<> waitForPlatformAccounts();
    QCoro::Task<> autoSelectAccounts();
    [[nodiscard]] QCoro::Task<AutoPublishReport> autoCreateJobAndPublish();
    void setRunning(bool running);
    void finish(AutoPublishReport report);

    Options m_options;
    bool m_running = false;
    bool m_started = false;
    bool m_sent = false;
    bool m_stopped = false;
    std::optional<AutoPublishReport> m_report;
};

// The runs of the process by view id.
class AutoPublishRuns {
public:
    static AutoPublishRuns& instance();

    // Starts a run for the view unless one was started for its id before; answers the run of
    // that id while it lives (the earlier one when there was one).
    std::shared_ptr<AutoPublishRun> start(AutoPublishRun::Options options);
    std::shared_ptr<AutoPublishRun> find(const QString& viewId) const;
    bool wasStarted(const QString& viewId) const { return m_started.count(viewId) > 0; }

private:
    std::set<QString> m_started;
    std::map<QString, std::weak_ptr<AutoPublishRun>> m_runs;
};

} // namespace ltt::publish
