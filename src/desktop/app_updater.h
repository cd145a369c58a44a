#pragma once

// The application's own small updater for Linux: it reads the appcast feed of the back end (an
// RSS channel whose items carry a version and an enclosure with the download address) and tells
// whether a newer version exists. A foreground check shows the newest version with its download
// link; a background check only logs. Installing stays with the user's package tools.

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::desktop {

struct AppcastItem {
    QString version;
    QString title;
    QUrl downloadUrl;
    QString notes;

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

// The items of an appcast feed, in feed order; items without a version are skipped. Throws
// AppException on text that is not a well-formed feed.
std::vector<AppcastItem> parseAppcast(const QByteArray& xml);

// Dotted numeric versions compared part by part ("1.10" > "1.9", "1.2" == "1.2.0"); a part's
// leading digits count, a suffix such as "-beta" sorts before the plain number.
int compareVersions(const QString& left, const QString& right);

struct UpdateCheckOutcome {
    QString currentVersion;
    // The newest item when it is newer than the running version.
    std::optional<AppcastItem> newer;
    // Empty unless the feed could not be read.
    QString error;
};

class AppUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFeedPath = "/api/v1/auto-updater";
    // A feed is a few items of text: one that takes longer or is larger is no feed.
    static constexpr int kFeedDeadlineMs = 60'000;
    static constexpr qint64 kFeedMaxBytes = 4 * 1024 * 1024;

    explicit AppUpdater(QObject* parent = nullptr);

    void setFeedUrl(const QUrl& url);
    QUrl feedUrl() const { return m_feedUrl; }

    // Reads the feed. In the foreground the outcome is shown to the user (the presenter); in the
    // background it is only logged. Never throws.
    [[nodiscard]] QCoro::Task<UpdateCheckOutcome> checkForUpdates(bool inBackground);

    // What a foreground check shows; the default is a small message box with the link.
    using Presenter = std::function<void(const UpdateCheckOutcome&)>;
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    static void showOutcome(const UpdateCheckOutcome& outcome);

private:
    QUrl m_feedUrl;
    Presenter m_presenter;
};

// The foreground check of the upgrade page: the registered AppUpdater's checkForUpdates(false).
[[nodiscard]] QCoro::Task<UpdateCheckOutcome> autoUpdaterCheck();

} // namespace ltt::desktop
