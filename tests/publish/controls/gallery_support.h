#pragma once

// Shared ground of the publish galleries: the PNG file in the build's gallery folder, a page in
// the theme's surface colour, and a fixture run once per theme.

#include "kit/theme.h"
#include "support/screenshots.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace ltt::publish::test {

using ltt::test::galleryFile;

class GalleryPage : public QWidget {
public:
    GalleryPage()
    {
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, applicationTheme().colorScheme.surface);
        setPalette(palette);
        // The page keeps the focus, so that the first box is not opened by being first.
        setFocusPolicy(Qt::StrongFocus);
        setFocus();
    }
};

struct ThemedGallery : testing::TestWithParam<Brightness> {
    void SetUp() override { ThemeController::instance().setBrightness(GetParam(), false); }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }
    QString suffix() const { return GetParam() == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"); }
};

} // namespace ltt::publish::test
