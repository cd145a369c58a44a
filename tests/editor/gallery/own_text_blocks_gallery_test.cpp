// Pictures of the code block (highlighted by the hidden page where a browser engine can start),
// callouts and the find-and-replace panel, in both themes (gallery/own-text-blocks-*.png in the
// build folder), for a person to look at.

#include "own_text_blocks_fixture.h"

#include "editor/code_block_view.h"
#include "editor/editor_registrations.h"
#include "editor/find_and_replace_panel.h"

#include <QDir>
#include <QLineEdit>

namespace ltt::editor::testing {
namespace {

// Lays out two callouts, two code blocks and a paragraph, opens the find panel over them and saves
// one picture per theme. The base fixture sets a highlighter that gives no result; the test swaps
// in the browser one where it is available and then waits for both code blocks, so elsewhere the
// code is pictured without highlighting. Within a pass the caret is placed before the shortcut is
// sent, and the panel is closed before the next article opens.
class OwnTextBlocksGallery : public OwnTextBlocksTest {};

TEST_F(OwnTextBlocksGallery, codeCalloutAndFindPanelInBothThemes)
{
    installArticleEditorRegistrations();
    if (codeHighlighterAvailable())
        setCodeHighlighter(makeBrowserCodeHighlighter());
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    const Json blocks = Json::array({
        {{"type", "callout"}, {"text", "默认颜色的提示块，图标可以点击更换。"}, {"data", {{"icon", "💡"}}}},
        {{"type", "callout"}, {"text", "居中、浅色底的提示块"}, {"data", {{"icon", "📌"}, {"align", "center"}, {"bgColor", "them_color_tint5"}}}},
        {{"type", "code"}, {"text", fixtureText(QStringLiteral("highlight_cpp.txt")).toStdString()}, {"data", {{"language", "cpp"}}}},
        {{"type", "code"}, {"text", "def greet(name):\n    return f\"hello {name}\"  # 自动识别"}, {"data", {{"language", nullptr}}}},
        {{"type", "paragraph"}, {"text", "查找 cat 与 cat 的替换。"}},
    });
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        openArticle(blocks);
        page->resize(900, 900);
        // Paths 2 and 3 are the code blocks: one names its language, the other stores null for it.
        for (int index : {2, 3}) {
            auto* view = dynamic_cast<CodeBlock*>(viewAt(Path{index}));
            ASSERT_NE(view, nullptr);
            if (codeHighlighterAvailable())
                EXPECT_TRUE(test::spinUntil([&] { return view->isHighlighted(); }, 60'000)) << index;
        }
        select(Selection::collapsed(Path{4}, 0));
        // Waits until the caret has a place on the page, so the shortcut reaches an editor that is
        // laid out.
        test::spinUntil([&] { return editor().caretRect().has_value(); });
        key(Qt::Key_H, Qt::ControlModifier);
        FindPanelSurface* surface = openFindPanel();
        ASSERT_NE(surface, nullptr);
        auto* panel = surface->findChild<FindAndReplacePanel*>();
        // The paragraph at path 4 holds this word twice, so the panel has matches to show.
        QTest::keyClicks(panel->findRow()->input(), QStringLiteral("cat"));
        QTest::mouseClick(panel->findRow()->replaceToggle(), Qt::LeftButton);
        settle();
        const QString file = folder + (brightness == Brightness::light ? QStringLiteral("/own-text-blocks-light.png")
                                                                       : QStringLiteral("/own-text-blocks-dark.png"));
        ASSERT_TRUE(page->window()->grab().save(file)) << file.toStdString();
        closeFindPanel();
    }
}

} // namespace
} // namespace ltt::editor::testing
