// Pictures of the AI assistant block in its input, running and result states, in the light and
// the dark theme (gallery/ai-assistant-<state>-<theme>.png in the build folder), for a person
// to look at.

#include "ai_block_fixture.h"

#include "support/test_paths.h"

#include <QDir>

namespace ltt::editor::ai {
namespace {

// Adds nothing to the fixture; the suite name of its own lets a test filter run the pictures or
// leave them out.
class AIBlockGallery : public AIBlockTest {};

TEST_F(AIBlockGallery, theBlockInEachStateInBothThemes)
{
    const Json text = paragraph("春天来了，城市里的花陆续开放，周末的公园里到处都是赏花的人。");
    // The details element is shown as reasoning and the text after it as the answer.
    const QString reasoned = QStringLiteral(
        "<details><summary>Thinking...</summary>先理解原文的意思，再让语句更通顺、更有画面感。</details>"
        "春回大地，城中繁花次第绽放。每逢周末，公园里游人如织，处处是驻足赏花的身影。");
    struct State {
        const char* name;
        Json data;
    };
    // The flags pick the view: neither flag gives the input, isProcessing the running view,
    // isCompleted the result, and hasError adds the error. The running text loses its last 12
    // characters and so breaks off after 游人如织, like an answer still being written. It has no
    // taskId, so there is no task whose polling could end the run before the picture is taken.
    const std::vector<State> states = {
        {"input", {{"nodeScenario", "documentWithoutSelection"}, {"title", "AI改文"}}},
        {"running",
         {{"nodeScenario", "selectedText"}, {"operationType", "contentPolish"}, {"isProcessing", true},
          {"resultText", toStd(reasoned.left(reasoned.size() - 12))}}},
        {"result",
         {{"nodeScenario", "selectedText"}, {"operationType", "contentPolish"}, {"isCompleted", true},
          {"resultText", toStd(reasoned)}, {"validGenerateChars", 38}, {"finalDeductionPower", 0.38}}},
        {"error",
         {{"nodeScenario", "emptyDocument"}, {"operationType", "writeArticle"}, {"inputText", "春天的公园"},
          {"isCompleted", true}, {"hasError", true}, {"errorMessage", "积分不足，请充值后再试"}}},
    };
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    // Saving a picture does not create folders, so the folder must exist first. mkpath() also
    // succeeds when it is already there.
    QDir().mkpath(folder);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const State& state : states) {
            // Each picture gets a new page, opened after the theme is set, with a paragraph above
            // and below to show the spacing of the block.
            open(Json::array({text, assistant(state.data), paragraph("下一段落。")}), QSize(760, 760));
            // The block is ready once its real height equals the height it computes for its
            // present width. A picture taken earlier could show it cut off or with a gap below.
            ASSERT_TRUE(test::spinUntil([&] {
                return block()->isVisible() && block()->height() == block()->blockHeight(block()->width());
            }));
            const QString file = folder + QStringLiteral("/ai-assistant-%1-%2.png").arg(QString::fromLatin1(state.name), theme);
            ASSERT_TRUE(m_page->grab().save(file)) << file.toStdString();
        }
    }
    // The theme outlives this test, so it is put back for tests that do not go through the
    // fixture. If an assertion leaves the test early, the SetUp() of the next fixture test does
    // the same.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

TEST_F(AIBlockGallery, aChosenSceneAndTheStyleMenuInBothThemes)
{
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        // The stored operationType, title and promptPrefix open the block with the scene already
        // chosen, without a click on its menu entry.
        open(Json::array({paragraph("春天来了，城市里的花陆续开放。"),
                          assistant({{"nodeScenario", "documentWithoutSelection"}, {"title", "写文章"},
                                     {"operationType", "writeArticle"}, {"promptPrefix", "写文章"}})}),
             QSize(760, 620));
        panel()->promptField()->lineEdit()->insert(QStringLiteral("写一篇赏花游记"));
        // Style is an entry with a submenu: the tap opens the menu and does not yet start a run.
        tap(panel()->itemFor(AIOperationType::switchStyle));
        AIOptionPanel* shown = block()->lastSubmenu()->panel();
        ASSERT_TRUE(test::spinUntil([&] { return block()->lastSubmenu()->isListening(); }));
        // Drawn whole once its entry animation has ended.
        ASSERT_TRUE(test::spinUntil([&] { return shown->property("entered").toBool(); }));
        const QString file = folder + QStringLiteral("/ai-assistant-menu-%1.png").arg(theme);
        ASSERT_TRUE(m_page->grab().save(file)) << file.toStdString();
        // Closed before the next round replaces the page under it.
        block()->lastSubmenu()->close();
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::editor::ai
