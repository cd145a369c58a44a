#pragma once

// Where pictures drawn for a person to look at go.
//
// Galleries that draw in every run write under the build folder, never into a fixed folder of the
// shared temporary one: two trees built on one machine do not overwrite each other's pictures, and a
// run leaves nothing behind outside its build.
//
// Screenshot suites too slow for every run draw only when a variable names the folder to write to;
// NamedFolderScreenshots is the one set-up they share.

#include "support/test_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace ltt::test {

// The folder `name` in the build's gallery folder, made if missing.
inline QString galleryFolder(const QString& name)
{
    const QString folder = buildPath(QStringLiteral("gallery/") + name);
    QDir().mkpath(folder);
    return folder;
}

// The file `name` (which may start with sub-folders) in the build's gallery folder, whose folder is
// made if missing.
inline QString galleryFile(const QString& name)
{
    const QString path = buildPath(QStringLiteral("gallery/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

// The fixture `Base` for cases that draw only when the variable given to the constructor names a
// folder. Otherwise each case is skipped before Base sets anything up, and Base's tear-down, which
// would undo a set-up that never ran, is left out too. A derived SetUp calls this one first and
// returns when IsSkipped().
template <typename Base>
class NamedFolderScreenshots : public Base {
protected:
    explicit NamedFolderScreenshots(const char* variable)
        : m_variable(variable)
    {
    }

    void SetUp() override
    {
        m_folder = qEnvironmentVariable(m_variable);
        if (m_folder.isEmpty())
            GTEST_SKIP() << m_variable << " is not set";
        QDir().mkpath(m_folder);
        Base::SetUp();
    }

    void TearDown() override
    {
        if (!m_folder.isEmpty())
            Base::TearDown();
    }

    // Where the picture `name` goes.
    QString shotPath(const QString& name) const { return QDir(m_folder).filePath(name + QStringLiteral(".png")); }

private:
    const char* m_variable;
    QString m_folder;
};

} // namespace ltt::test
