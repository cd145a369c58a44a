#pragma once

// Files of the source tree and of the build that a test reads or runs. The compiler is told only
// where they lie relative to the test program, so that the same tree built in another folder
// compiles to the same code (and a fresh clone is served from the compiler cache).

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace ltt::test {

// `relative` under the source root.
inline QString sourcePath(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" LTT_TEST_TO_SOURCE "/") + relative);
}

// `relative` under the build folder.
inline QString buildPath(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" LTT_TEST_TO_BUILD "/") + relative);
}

} // namespace ltt::test
