#pragma once

// Four levels. Debug lines go only to the remote log collector; error lines go to the local log
// and to the collector; info and warn lines stay local. A collector line is wrapped in the ANSI
// colour of its level and sent UTF-8 encoded as one UDP datagram. None of these ever fails
// towards the caller or blocks the UI thread.
//
// Secrets never reach a line: callers pass addresses through redactUrl and texts that may hold
// a token, cookie or credential through redactSecrets.

#include <QByteArray>
#include <QString>

#include <exception>

class QUrl;

namespace ltt {

// "debug" -> ESC[34m + text + ESC[0m; info green, warn yellow, trace white, error red.
QString colorizeLogLine(const QString& text, const QString& levelName);

// Sends the UTF-8 bytes of one line, unchanged, as one datagram to the collector.
void sendLogLine(const QString& line);

void logDebug(const QString& text, bool flag = true);
void logInfo(const QString& text);
void logWarn(const QString& text);
void logError(const QString& message, const QString& error = {}, const QString& stack = {});
void logError(const QString& message, const std::exception& error);

// A diagnostic line for a developer watching the console: standard output only, never the log
// file or the collector (the texts name ids and payload shapes that have no place there).
void writeConsoleLine(const QString& line);

// An address without its query string and user info.
QString redactUrl(const QUrl& url);
QString redactUrl(const QString& url);
// Masks values of tokens, cookies, passwords, signatures and credentials in free text.
QString redactSecrets(const QString& text);

// Where the lines go. Configured at launch from the configuration and the data folder.
class LogSink {
public:
    static constexpr int kDefaultCollectorPort = 10000;
    // A datagram longer than this is cut with a marker rather than dropped.
    static constexpr qsizetype kMaxDatagramBytes = 60000;
    static constexpr qint64 kMaxLocalFileBytes = 5 * 1024 * 1024;

    // An empty host turns the collector off; a host that cannot be resolved makes sends no-ops.
    static void setCollector(const QString& host, int port = kDefaultCollectorPort);
    // The local log file ("logs/app.log" of the data folder); empty turns local lines off.
    static void setLocalFile(const QString& path);
    static QString localFile();
    // Blocks until queued local lines are on disk (tests, shutdown).
    static void flush();
};

} // namespace ltt
