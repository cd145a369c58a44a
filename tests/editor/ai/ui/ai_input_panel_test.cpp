// The input stage of the AI assistant block: hints, scene menus per scenario, the prompt's
// limit, choosing and resetting a writing scene, and a prompt run to its result.

#include "ai_block_fixture.h"

namespace ltt::editor::ai {
namespace {

// The tests act as a user does, with keys and clicks on the panel, and then check the panel, the
// attributes of the node and the recorded requests against each other.
class AIInputPanelTest : public AIBlockTest {};

TEST_F(AIInputPanelTest, theScenarioDecidesTheHintAndTheSceneMenus)
{
    struct Case {
        const char* scenario;
        Json blocks;
        QString hint;
        std::vector<std::pair<QString, bool>> groups; // title, starts expanded
    };
    // Order matters in the expected groups, since the whole list is compared. The last case holds
    // a scenario name that is not known and expects the same hint and menus as emptyDocument.
    const std::vector<Case> cases = {
        {"emptyDocument", Json::array({assistant({{"nodeScenario", "emptyDocument"}})}), QStringLiteral("AI帮我写什么"),
         {{QStringLiteral("常用写作"), true}, {QStringLiteral("办公写作"), false}, {QStringLiteral("更多场景"), false}}},
        {"documentWithoutSelection",
         Json::array({paragraph("正文"), assistant({{"nodeScenario", "documentWithoutSelection"}})}),
         QStringLiteral("基于全文告诉AI如何处理"),
         {{QStringLiteral("按页面内容写作"), true}, {QStringLiteral("编辑页面内容"), true}, {QStringLiteral("AI写作场景"), false}}},
        {"selectedText",
         Json::array({paragraph("正文"), assistant({{"nodeScenario", "selectedText"}, {"selectedText", "正文"}})}),
         QStringLiteral("选择下列场景或告诉AI如何编辑"),
         {{QStringLiteral("编辑所选内容"), true}, {QStringLiteral("按所选内容写作"), true}}},
        {"a name of no scenario", Json::array({assistant({{"nodeScenario", "elsewhere"}})}), QStringLiteral("AI帮我写什么"),
         {{QStringLiteral("常用写作"), true}, {QStringLiteral("办公写作"), false}, {QStringLiteral("更多场景"), false}}},
    };
    for (const Case& c : cases) {
        // A new page for each case, so the expanded groups seen are the starting ones.
        open(c.blocks);
        ASSERT_NE(panel(), nullptr) << c.scenario;
        EXPECT_EQ(panel()->hintText(), c.hint) << c.scenario;
        std::vector<std::pair<QString, bool>> groups;
        for (AISceneGroupView* group : panel()->groups())
            groups.emplace_back(group->title(), group->isExpanded());
        EXPECT_EQ(groups, c.groups) << c.scenario;
        // In this table the block count stands for the scenario: the two cases with a paragraph
        // have 2 blocks and offer translate, the others have 1 and do not. A new case that breaks
        // this pairing needs a field of its own.
        const bool submenus = c.blocks.size() > 1;
        EXPECT_EQ(panel()->itemFor(AIOperationType::translate) != nullptr, submenus) << c.scenario;
        EXPECT_EQ(panel()->itemFor(AIOperationType::customEdit), nullptr) << "request types are in no menu";
    }
}

TEST_F(AIInputPanelTest, aWritingSceneShowsItsChipUntilBackspaceOrDeleteInTheEmptyPromptResetsIt)
{
    // Both keys must reset the scene, and each gets a fresh document because the first reset
    // changes the node.
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        open(Json::array({paragraph("正文"), assistant({{"nodeScenario", "documentWithoutSelection"}})}));
        QLineEdit* prompt = panel()->promptField()->lineEdit();
        prompt->setFocus();
        // Text has to be there beforehand, or the check that choosing a scene clears the prompt
        // would prove nothing.
        QTest::keyClicks(prompt, QStringLiteral("typed before"));
        // The last group of this scenario, AI写作场景, starts collapsed. Its entry can be clicked only
        // after the group is expanded and the entry has become visible.
        AISceneGroupView* scenes = panel()->groups().back();
        scenes->setExpanded(true);
        ASSERT_TRUE(test::spinUntil([&] { return panel()->itemFor(AIOperationType::writeArticle)->isVisible(); }));
        tap(panel()->itemFor(AIOperationType::writeArticle));

        ASSERT_TRUE(test::spinUntil([&] { return panel()->chipText() == QStringLiteral("写文章"); }));
        // With a writing scene chosen the hint changes from the one about the whole text to the
        // one an empty document has.
        EXPECT_EQ(panel()->hintText(), QStringLiteral("AI帮我写什么"));
        EXPECT_TRUE(prompt->text().isEmpty()) << "choosing a scene clears the prompt";
        EXPECT_TRUE(prompt->hasFocus());
        EXPECT_EQ(data().title, QStringLiteral("写文章"));
        EXPECT_EQ(data().promptPrefix, QStringLiteral("写文章"));
        EXPECT_TRUE(workflowRequests().empty()) << "a writing scene waits for the prompt";

        // The prompt is empty and still has the focus, so the key has no text to delete and takes
        // the scene away instead. The same line edit is used before and after the choice, so the
        // panel must keep its field while the node changes.
        QTest::keyClick(prompt, key);
        ASSERT_TRUE(test::spinUntil([&] { return panel()->chipText().isEmpty(); }));
        EXPECT_EQ(data().title, QStringLiteral("AI改文"));
        // The reset removes the attributes; an empty string left in their place would still count
        // as a value.
        EXPECT_FALSE(data().operationType.has_value());
        EXPECT_FALSE(data().promptPrefix.has_value());
        EXPECT_EQ(panel()->hintText(), QStringLiteral("基于全文告诉AI如何处理"));
    }
}

TEST_F(AIInputPanelTest, thePromptTakesAtMostAThousandCharactersAndAnEmptyOneSendsNothing)
{
    open(Json::array({assistant({{"nodeScenario", "emptyDocument"}})}));
    QLineEdit* prompt = panel()->promptField()->lineEdit();
    prompt->setFocus();
    // Return and the send button are two ways to send, and both are tried while the prompt is
    // empty.
    QTest::keyClick(prompt, Qt::Key_Return);
    tap(panel()->sendButton());
    // One key more than the limit: the first 1000 characters stay, the last is refused, and the
    // counter stands at 1000/1000.
    QTest::keyClicks(prompt, QString(1001, QLatin1Char('a')));
    EXPECT_EQ(prompt->text().size(), 1000);
    EXPECT_EQ(panel()->counterText(), QStringLiteral("1000/1000"));
    EXPECT_TRUE(workflowRequests().empty());
    EXPECT_FALSE(data().isProcessing);
}

TEST_F(AIInputPanelTest, aPromptRunsToItsResultWhichAppendTakesIntoTheDocument)
{
    open(Json::array({assistant({{"nodeScenario", "emptyDocument"}, {"title", "AI改文"}})}));
    // Has to be scripted before Return is pressed, as the request takes the answer waiting for it.
    // After the stream's own events comes a CallRecord line with the character count 6 and the
    // points 0.06.
    AIWritingRoutes::scriptNextAnswer(m_backend, {started("t1"), chunk("第一段"), chunk("\n\n第二段"), finished(),
                                                  "CallRecord: " + AIWritingRoutes::taskRecord("t1", "succeeded", Json::array(), 6, 0.06).dump()});
    QLineEdit* prompt = panel()->promptField()->lineEdit();
    prompt->setFocus();
    prompt->insert(QStringLiteral("写两段"));
    QTest::keyClick(prompt, Qt::Key_Return);

    // Waiting for the result view alone is not enough: the count comes from the call record, which
    // follows the finished event. It is 6 for 第一段第二段, with the line breaks not counted.
    ASSERT_TRUE(test::spinUntil([&] { return block()->resultView() && data().validGenerateChars == 6; }));
    const backend::Json body = workflowRequests().at(0).json();
    EXPECT_EQ(body["content"], "写两段");
    // A prompt sent without a chosen scene goes out as free writing.
    EXPECT_EQ(body["type"], "writeFree");
    AIAssistantResultView* result = block()->resultView();
    EXPECT_EQ(result->header()->titleText(), QStringLiteral("AI改文 - 写两段"));
    EXPECT_EQ(result->header()->charsText(), QStringLiteral("6字"));
    EXPECT_EQ(result->shownContent(), QStringLiteral("第一段\n\n第二段"));

    // False leaves the reasoning out. Append puts the text into the document and removes the
    // block, so the missing node is the sign that it is done. The empty line in the answer splits
    // it into two blocks.
    result->actionBar()->choose(AIResultAction::append, false);
    ASSERT_TRUE(test::spinUntil([&] { return assistantNode() == nullptr; }));
    EXPECT_EQ(topLevelTexts(), (QStringList {QStringLiteral("第一段"), QStringLiteral("第二段")}));
}

} // namespace
} // namespace ltt::editor::ai
