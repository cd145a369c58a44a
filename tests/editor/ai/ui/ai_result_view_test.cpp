// The result view: counts and points, the error and reasoning sections, which actions a result
// offers, what the content menu passes on, copy, and the floating toolbar's entries.

#include "ai_block_fixture.h"

#include "editor/toolbar_controls.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ltt::editor::ai {
namespace {

using A = AIResultAction;

// Needs no page or back end, because the offered actions depend only on the three arguments.
TEST(AIResultActionsTest, theOfferedActionsFollowTheResultTheRunAndTheScenario)
{
    struct Case {
        const char* name;
        ThinkingSplit texts;
        bool processing;
        AINodeScenario scenario;
        std::vector<A> actions;
    };
    const QString reasoning = QStringLiteral("想");
    // ThinkingSplit takes the answer first and the reasoning second. Without output only retry and
    // discard remain; during a run only copy and discard; replace needs a selection to put the
    // text in place of. The text is not trimmed for this decision, so two line breaks already
    // count as output.
    const std::vector<Case> cases = {
        {"a failed run without output", {}, false, AINodeScenario::selectedText, {A::retry, A::discard}},
        {"a result of a selection", {QStringLiteral("B"), {}}, false, AINodeScenario::selectedText,
         {A::retry, A::append, A::replace, A::copy, A::discard}},
        {"a result without a selection", {QStringLiteral("B"), reasoning}, false, AINodeScenario::documentWithoutSelection,
         {A::retry, A::append, A::copy, A::discard}},
        {"a result of an empty document", {QStringLiteral("B"), {}}, false, AINodeScenario::emptyDocument,
         {A::retry, A::append, A::copy, A::discard}},
        {"still processing", {QStringLiteral("B"), {}}, true, AINodeScenario::selectedText, {A::copy, A::discard}},
        {"blank lines are a result", {QStringLiteral("\n\n"), {}}, false, AINodeScenario::emptyDocument,
         {A::retry, A::append, A::copy, A::discard}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resultActionsFor(c.texts, c.processing, c.scenario), c.actions) << c.name;
}

// Keeping the buttons matters because a button exchanged during a press would lose the click and
// the focus.
TEST(AIResultActionsTest, theBarMakesItsButtonsAgainOnlyWhenTheActionsOrTheirArrowsChange)
{
    const ThinkingSplit withReasoning {QStringLiteral("B"), QStringLiteral("想")};
    const ThinkingSplit contentOnly {QStringLiteral("B"), {}};
    AIResultActionBar bar({});
    bar.setState(withReasoning, false, AINodeScenario::selectedText);
    // A guarded pointer, so a button deleted by a later setState() would show as null instead of
    // being compared by a stale address.
    const QPointer<QWidget> appendWithArrow = bar.button(A::append);
    ASSERT_TRUE(appendWithArrow);

    bar.setState(withReasoning, false, AINodeScenario::selectedText);
    EXPECT_EQ(bar.button(A::append), appendWithArrow.data()) << "the same state keeps the buttons shown";

    bar.setState(contentOnly, false, AINodeScenario::selectedText);
    // A bar that never saw reasoning gives the width to expect, so no pixel value has to be
    // written into the test.
    AIResultActionBar fresh({});
    fresh.setState(contentOnly, false, AINodeScenario::selectedText);
    ASSERT_TRUE(bar.button(A::append));
    EXPECT_EQ(bar.button(A::append)->width(), fresh.button(A::append)->width()) << "the arrow goes with the reasoning";
    // Reads the width of the earlier button, which therefore must still exist here. No events are
    // processed between the change and this line.
    EXPECT_LT(bar.button(A::append)->width(), appendWithArrow->width());
}

TEST(AIResultActionsTest, theContentMenuOffersTheReasoningOnlyWhenThereIsOne)
{
    const auto labels = [](const std::vector<AIOption>& options) {
        QStringList out;
        for (const AIOption& option : options)
            out << option.label;
        return out;
    };
    EXPECT_EQ(labels(contentMenuOptions(A::append, false)), QStringList {QStringLiteral("仅内容")});
    EXPECT_EQ(labels(contentMenuOptions(A::replace, true)), (QStringList {QStringLiteral("仅内容"), QStringLiteral("包含推理")}));
    const ThinkingSplit texts {QStringLiteral("B"), QStringLiteral("A")};
    // With reasoning included, it comes before the answer and an empty line parts the two.
    EXPECT_EQ(chosenContent(texts, true), QStringLiteral("A\n\nB"));
    EXPECT_EQ(chosenContent(texts, false), QStringLiteral("B"));
}

// The title joins the name of the operation and the prompt with " - ". An operation name that is
// not known gives the general title AI助手 and is not shown itself.
TEST(AIResultActionsTest, theTitleAndTheCountsFollowTheirRules)
{
    AIAssistantNodeData data;
    data.operationType = QStringLiteral("writeArticle");
    data.inputText = QStringLiteral("春天");
    EXPECT_EQ(aiAssistantTitle(data), QStringLiteral("写文章 - 春天"));
    data.operationType = QStringLiteral("noSuchOperation");
    data.inputText.clear();
    EXPECT_EQ(aiAssistantTitle(data), QStringLiteral("AI助手"));
    // Points are rounded to the nearest whole number, with halves going up. 2.5 becomes 3, where
    // rounding halves to the even number would give 2; 2.49 becomes 2.
    EXPECT_EQ(deductedPointsText(2.5), QStringLiteral("3积分"));
    EXPECT_EQ(deductedPointsText(2.49), QStringLiteral("2积分"));
    // Zero characters give an empty text, not 0字, so the header has nothing to show.
    EXPECT_EQ(generatedCharsText(0), QString());
    EXPECT_EQ(generatedCharsText(120), QStringLiteral("120字"));
}

TEST(AIResultActionsTest, aStoredSelectionWithoutOffsetStandsAtCharacterZero)
{
    // The start has a path but no offset and is read as offset 0. The path has no such default:
    // without it the whole selection is refused.
    const std::optional<Selection> selection = Selection::fromJson(
        Json {{"start", {{"path", {0}}}}, {"end", {{"path", {1}}, {"offset", 2}}}});
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(selection->start, (Position {Path {0}, 0}));
    EXPECT_EQ(selection->end, (Position {Path {1}, 2}));
    EXPECT_FALSE(Selection::fromJson(Json {{"start", {{"offset", 1}}}, {"end", {{"path", {0}}}}}).has_value())
        << "a position without a path cannot be read";
}

// The nodes are stored as completed, so the result view opens at once and no run has to be
// scripted.
class AIResultViewTest : public AIBlockTest {};

TEST_F(AIResultViewTest, countsAndPointsShowOnlyForCountedCharacters)
{
    struct Case {
        qint64 chars;
        double points;
        QString charsText;
        QString pointsText;
    };
    // The second case has 5 points but no characters, and both texts stay empty: the points depend
    // on the character count, not on their own value.
    for (const Case& c : {Case {120, 2.5, QStringLiteral("120字"), QStringLiteral("3积分")}, Case {0, 5, {}, {}}}) {
        open(Json::array({assistant({{"nodeScenario", "emptyDocument"}, {"isCompleted", true}, {"resultText", "结果"},
                                     {"validGenerateChars", c.chars}, {"finalDeductionPower", c.points}})}));
        ASSERT_NE(block()->resultView(), nullptr);
        EXPECT_EQ(block()->resultView()->header()->charsText(), c.charsText);
        EXPECT_EQ(block()->resultView()->header()->pointsText(), c.pointsText);
    }
}

TEST_F(AIResultViewTest, aFailedRunShowsItsErrorAndOffersRetryAndDiscard)
{
    // An error without resultText: even in the selection scenario there is nothing to append,
    // replace or copy.
    open(Json::array({paragraph("abc"), assistant({{"nodeScenario", "selectedText"}, {"isCompleted", true},
                                                   {"hasError", true}, {"errorMessage", "quota"}})}));
    AIAssistantResultView* result = block()->resultView();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->showsError());
    EXPECT_EQ(result->actionBar()->offered(), (std::vector<A> {A::retry, A::discard}));
    tap(result->actionBar()->button(A::discard));
    ASSERT_TRUE(test::spinUntil([&] { return assistantNode() == nullptr; }));
    // Discard removes the assistant node alone; the paragraph above it stays.
    EXPECT_EQ(m_state->document().topLevelBlocks().size(), 1u);
}

TEST_F(AIResultViewTest, aResultWithReasoningShowsItApartAndCopiesTheTextAlone)
{
    // The node stores reasoning and answer as one string, and the view splits it. The empty line
    // after the closing tag belongs to neither part, so the answer reads 正文 without leading line
    // breaks.
    open(Json::array({assistant({{"nodeScenario", "emptyDocument"}, {"isCompleted", true},
                                 {"resultText", "<details><summary>Thinking...</summary>推理</details>\n\n正文"}})}));
    AIAssistantResultView* result = block()->resultView();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->texts().reasoning, QStringLiteral("推理"));
    EXPECT_EQ(result->shownContent(), QStringLiteral("正文"));
    EXPECT_EQ(result->actionBar()->offered(), (std::vector<A> {A::retry, A::append, A::copy, A::discard}));
    // Copy takes the answer without the reasoning and leaves the block where it is, which is why
    // append can still follow.
    tap(result->actionBar()->button(A::copy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("正文"));
    EXPECT_EQ(toasts(), QStringList {QStringLiteral("已复制到剪贴板")});

    // True takes the reasoning along. It stands before the answer, and the empty line between them
    // makes two blocks.
    result->actionBar()->choose(A::append, true);
    ASSERT_TRUE(test::spinUntil([&] { return assistantNode() == nullptr; }));
    EXPECT_EQ(topLevelTexts(), (QStringList {QStringLiteral("推理"), QStringLiteral("正文")}));
}

TEST_F(AIResultViewTest, theFloatingToolbarInsertsTheBlocksMadeFromTheSelection)
{
    open(Json::array({paragraph("选中的文字"), assistant({{"nodeScenario", "emptyDocument"}})}));
    // Offsets 0 to 2 cover the first two characters, 选中, which the image block later gets as its
    // prompt.
    m_state->updateSelection(Selection {{Path {0}, 0}, {Path {0}, 2}});
    aiToolbarActions().rewrite(editor());
    // The new block goes right below the selected paragraph and pushes the existing assistant
    // down. Both are assistant nodes, so the scenario tells them apart: the old one has
    // emptyDocument.
    const Node* made = m_state->document().nodeAtPath(Path {1});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type(), blocks::kAiAssistant);
    EXPECT_EQ(jsonString(made->attributes(), "nodeScenario"), QStringLiteral("selectedText"));

    // Set again because the first action may have changed the selection. The image block then
    // takes the same place, path 1, ahead of the one just made.
    m_state->updateSelection(Selection {{Path {0}, 0}, {Path {0}, 2}});
    aiToolbarActions().image(editor());
    const Node* image = m_state->document().nodeAtPath(Path {1});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), blocks::kAiImageGenerator);
    EXPECT_EQ(jsonString(image->attributes(), "prompt"), QStringLiteral("选中"));
    EXPECT_EQ(jsonString(image->attributes(), "resolution"), QStringLiteral("square_512"));
    EXPECT_TRUE(toasts().isEmpty());
}

} // namespace
} // namespace ltt::editor::ai
