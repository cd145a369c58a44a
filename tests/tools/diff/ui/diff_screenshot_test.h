#pragma once

// The set-up the diff views' picture tests share: they run only when LTT_DIFF_COMPARE_SCREENSHOTS
// names a folder, draw in the application's style and leave the theme light for the next test.

#include "shell/kit/theme.h"
#include "shell/root_app.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace ltt::diff {

class DiffScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("LTT_DIFF_COMPARE_SCREENSHOTS");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "LTT_DIFF_COMPARE_SCREENSHOTS is not set";
        QDir().mkpath(m_folder);
        applyApplicationStyle();
    }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }

    // Where the picture `name` in the light or dark theme goes.
    QString shotPath(const QString& name, bool dark) const
    {
        return QDir(m_folder).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }

    QString m_folder;
};

} // namespace ltt::diff
