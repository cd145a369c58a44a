// A completion result: its reasoning apart, the answer as Markdown or raw, and the bar.

#include "result_views_fixture.h"

#include "market/result_edit/completion_result_card.h"
#include "market/result_edit/result_action_bar.h"
#include "market/result_edit/result_text_views.h"

#include <QApplication>
#include <QTest>

namespace ltt::market::test {
namespace {

// Checks a completion answer from its Markdown rendering and text selection up to the whole card.
// The card joins the answers of its message events, splits off the reasoning held in a details
// element and gives the remaining answer to its action bar. Toggling the bar changes the display
// mode at once, while the child widgets are swapped through the event loop, so tests read the mode
// directly but wait for the widgets.
editor::ai::MessageEvent message(const char* answer)
{
    editor::ai::MessageEvent event;
    event.answer = QString::fromUtf8(answer);
    return event;
}

TEST(ResultMarkdown, rendersTheMarkdownButLeavesRawHtmlOut)
{
    // Blank lines separate the script, the bold text and the table, so each is parsed as a block
    // of its own and dropping the first cannot hide the other two.
    const QString html = resultMarkdownHtml(QStringLiteral("<script>alert(1)</script>\n\n**粗**\n\n| a |\n|---|\n| b |"));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("<strong>粗</strong>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<table>")));
}

// The whole content of a result card can be selected with the pointer, the rendered answer too.
TEST(ResultMarkdown, theRenderedAnswerIsSelectedByDraggingThePointer)
{
    MarkdownResultText view(QStringLiteral("一段可以选中的**结果**文字，拖动即可选中。"));
    // The view needs a size and a processed show event before the drag, so that its text is laid
    // out under the pointer positions used below.
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    // A scroll area receives its mouse events on the viewport. The drag stays at height 8, inside
    // the first line, and runs from x 2 to x 200 to cross several characters.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(2, 8));
    QTest::mouseMove(view.viewport(), QPoint(200, 8));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(200, 8));
    EXPECT_TRUE(view.textCursor().hasSelection());
}

class CompletionResultCardTest : public ResultViewsTest {};

TEST_F(CompletionResultCardTest, theReasoningStandsApartAndFoldsAndTheToggleSwitchesTheAnswerBetweenMarkdownAndRaw)
{
    // The details element opens in the first event and closes in the second, so the split only
    // works on the joined text. The summary "Thinking..." ends up in neither the reasoning nor the
    // answer.
    auto* card = place(new CompletionResultCard(
        {message("<details><summary>Thinking...</summary>想一想"), message("</details>**答案**")}, record()));
    EXPECT_EQ(card->answerText(), QStringLiteral("**答案**"));
    EXPECT_EQ(card->reasoningText(), QString::fromUtf8("想一想"));
    EXPECT_EQ(card->actionBar()->text(), QStringLiteral("**答案**"));
    ASSERT_NE(card->findChild<ReasoningBlock*>(), nullptr);

    auto* toggle = card->findChild<QWidget*>(QStringLiteral("reasoningToggle"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The folded block is a different widget, found by name once the event loop has put it in
    // place.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return card->findChild<QWidget*>(QStringLiteral("reasoningFolded")) != nullptr; }));

    card->actionBar()->toggleDisplay();
    EXPECT_FALSE(card->showMarkdown());
    EXPECT_TRUE(ltt::test::spinUntil([&] { return card->findChild<RawResultText*>() != nullptr; }));
    card->actionBar()->toggleDisplay();
    EXPECT_TRUE(card->showMarkdown());
    EXPECT_TRUE(card->actionBar()->showMarkdown());
}

TEST_F(CompletionResultCardTest, anAnswerWithoutReasoningShowsNoReasoningBlock)
{
    auto* card = place(new CompletionResultCard({message("只有答案")}, record()));
    // The reasoning is absent rather than an empty string, and the card then builds no block for
    // it.
    EXPECT_FALSE(card->reasoningText());
    EXPECT_EQ(card->findChild<ReasoningBlock*>(), nullptr);
}

} // namespace
} // namespace ltt::market::test
