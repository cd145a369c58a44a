#pragma once

// Sends the unsent rows of the signed-in user's document database to the back end. A row's
// unsent mark is cleared only after the back end accepted it, and only when the row still is
// what was sent: an edit saved while its request was on the way stays unsent for the next push.
// One push runs at a time in the whole process, so requests for one view never overtake each
// other. A refused row is retried at every push, but logged and reported once per version; an
// outage of the back end is logged once, not at every push.

#include "models/api_result.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::workspace {

class UserDatabaseRegistry;

// What one push did.
struct DocumentPushReport {
    int sent = 0;      // accepted and marked sent
    int refused = 0;   // answered with an error envelope; still unsent
    int superseded = 0; // accepted, but saved again meanwhile; still unsent
};

class DocumentPush : public QObject {
    Q_OBJECT
public:
    static DocumentPush& instance();

    bool isRunning() const { return m_running; }

    // Waits for a push that is running, then pushes. Fails when the database cannot be opened
    // or the back end cannot be reached (the rows not yet sent stay unsent).
    [[nodiscard]] QCoro::Task<Result<DocumentPushReport>> pushOnce(std::shared_ptr<UserDatabaseRegistry> registry = {});

Q_SIGNALS:
    void released();
    // The back end refused a version of a document for the first time (its envelope's message).
    void pushRefused(const QString& documentName, const QString& message);

private:
    DocumentPush() = default;
    QCoro::Task<Result<DocumentPushReport>> push(std::shared_ptr<UserDatabaseRegistry> registry);

    bool m_running = false;
    // Database file, row id and version of every refusal already reported.
    QSet<QString> m_reportedRefusals;
    // The back end whose outage has been logged, until it answers again.
    QString m_unreachableBackend;
};

// One push of every unsent row; the registry of the service registry when none is given.
[[nodiscard]] QCoro::Task<Status> syncLocalDocumentsToServer(std::shared_ptr<UserDatabaseRegistry> registry = {});

} // namespace ltt::workspace
