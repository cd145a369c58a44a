#pragma once

#include "core/logging.h"

#include <QFile>
#include <QTemporaryDir>

namespace ltt::test {

// Points the local log at a file of its own while it lives.
class LogCapture {
public:
    LogCapture() { LogSink::setLocalFile(m_dir.filePath(QStringLiteral("app.log"))); }
    ~LogCapture() { LogSink::setLocalFile(QString()); }

    QString text() const
    {
        LogSink::flush();
        QFile file(m_dir.filePath(QStringLiteral("app.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace ltt::test
