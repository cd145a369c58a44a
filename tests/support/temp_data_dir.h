#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ltt::test {

// A fresh data folder for one test; the previous one is restored afterwards.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace ltt::test
