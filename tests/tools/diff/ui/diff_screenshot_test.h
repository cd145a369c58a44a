#pragma once

// The set-up the diff views' picture tests share: they run only when LTT_DIFF_COMPARE_SCREENSHOTS
// names a folder, draw in the application's style and leave the theme light for the next test.

#include "kit/theme.h"
#include "shell/root_app.h"
#include "support/screenshots.h"

#include <QString>

#include <gtest/gtest.h>

namespace ltt::diff {

class DiffScreenshotTest : public ltt::test::NamedFolderScreenshots<::testing::Test> {
protected:
    DiffScreenshotTest()
        : NamedFolderScreenshots("LTT_DIFF_COMPARE_SCREENSHOTS")
    {
    }

    void SetUp() override
    {
        NamedFolderScreenshots::SetUp();
        if (IsSkipped())
            return;
        applyApplicationStyle();
    }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }

    // Where the picture `name` in the light or dark theme goes.
    QString shotPath(const QString& name, bool dark) const
    {
        return NamedFolderScreenshots::shotPath(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
};

} // namespace ltt::diff
