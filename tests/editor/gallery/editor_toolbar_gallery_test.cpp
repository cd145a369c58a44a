// Pictures of the fixed toolbar in both themes (gallery/editor-toolbar-*.png in the build
// folder): wide with a bold selection, and narrow with its second row open.

#include "editor/core/editor_state.h"
#include "editor/editor_toolbar.h"
#include "kit/theme.h"
#include "support/test_paths.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::editor::testing {
namespace {

// Saves four pictures of the toolbar, one for each pairing of theme and width. The document opens
// with a bold run that the test selects, so the toolbar is drawn for bold text. State and toolbar
// are made afresh for each picture, after the theme is set, and the theme controller, which is
// shared, goes back to light at the end.
Document toolbarGalleryDocument()
{
    const Json stored = {
        {"document",
         {{"type", "page"},
          {"children",
           Json::array({{{"type", "paragraph"},
                         {"data", {{"delta", Json::array({{{"insert", "加粗的开头"}, {"attributes", {{"bold", true}}}},
                                                          {{"insert", "，然后是正文。"}}})}}}},
                        {{"type", "image"}, {"data", {{"url", "https://cdn.test/a.png"}}}}})}}}};
    return *Document::fromJson(stored);
}

TEST(EditorToolbarGallery, wideAndNarrowInBothThemes)
{
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const int width : {1200, 700}) {
            EditorState state(toolbarGalleryDocument());
            // The bold run is five characters long, so 0 to 5 covers it and stops before the
            // comma.
            state.updateSelection(Selection::single(Path {0}, 0, 5));
            EditorToolbar toolbar(state, QStringLiteral("图库"));
            toolbar.resize(width, 84);
            if (width < 1092)
                toolbar.setExpanded(true);
            toolbar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
            // The hint is read once the toolbar is shown and, at 700, expanded, so the height fits
            // the rows in use; 84 was just a start. The events run next let the new size take
            // effect before the grab.
            toolbar.resize(width, toolbar.sizeHint().height());
            QApplication::processEvents();
            const QString file = folder + QStringLiteral("/editor-toolbar-%1-%2.png").arg(theme).arg(width);
            ASSERT_TRUE(toolbar.grab().save(file)) << file.toStdString();
        }
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::editor::testing
