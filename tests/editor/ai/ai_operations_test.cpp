// The operation vocabulary and the request body a run sends.

#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_operations.h"

#include <gtest/gtest.h>

namespace ltt::editor::ai {
namespace {

// Both counts are fixed on purpose: adding an operation, or changing whether one runs at once, has
// to be repeated here.
TEST(AIOperationsTest, theTableHoldsTwentyFourOperationsOfWhichNineRunAtOnce)
{
    ASSERT_EQ(aiOperations().size(), 24u);
    int immediate = 0;
    for (const AIOperationInfo& info : aiOperations()) {
        // Looking up the name must lead back to the same entry, so two operations sharing a name
        // would fail for one of them.
        EXPECT_EQ(aiOperationByName(info.name), info.type);
        immediate += isImmediateOperation(info.type) ? 1 : 0;
    }
    EXPECT_EQ(immediate, 9);
    EXPECT_EQ(aiOperation(AIOperationType::writeLeave).label, QStringLiteral("请假理由"));
    EXPECT_EQ(aiOperation(AIOperationType::customEdit).kind, AIOperationKind::requestOnly);
    // The lookup is case-sensitive: the entry is spelled contentPolish.
    EXPECT_FALSE(aiOperationByName(QStringLiteral("ContentPolish")));
}

// customEdit is a known operation but has no gradient of its own, so it gets the same pair of
// colours as a name that does not exist.
TEST(AIOperationsTest, unknownNamesShareTheDefaultGradient)
{
    for (bool dark : {true, false}) {
        const auto fallback = operationGradient(QStringLiteral("default"), dark);
        EXPECT_EQ(operationGradient(QStringLiteral("customEdit"), dark), fallback);
        EXPECT_EQ(operationGradient(QStringLiteral("nothing"), dark), fallback);
        // Guards against a lookup that returns the fallback for everything, which the two checks
        // above would accept.
        EXPECT_NE(operationGradient(QStringLiteral("translate"), dark), fallback);
    }
    EXPECT_EQ(operationGradient(QStringLiteral("summarize"), true).first, QColor(QStringLiteral("#FF9800")));
}

// The bodies are compared as text, so key order counts. An empty content is still written, whereas
// an empty selected_text or original_content is left out together with its key.
TEST(AIOperationsTest, theBodyKeepsItsKeyOrderAndLeavesEmptyOptionalsOut)
{
    const Json node {{"operationType", "contentPolish"}, {"selectedText", "abc"}};
    EXPECT_EQ(buildOptimizeRequest(node, QStringLiteral("abc")).toJson().dump(),
              R"({"content":"","type":"contentPolish","selected_text":"abc","original_content":"abc"})");

    // The attributes stand in another order than the body's keys, which shows that the order comes
    // from the request and not from the node.
    const Json full {{"inputText", "写"}, {"operationType", "translate"}, {"selectedText", ""},
                     {"languageType", "英文"}, {"styleType", "更专业"}};
    EXPECT_EQ(buildOptimizeRequest(full, QString()).toJson().dump(),
              R"({"content":"写","type":"translate","language_type":"英文","style_type":"更专业"})");
    // An attribute of the wrong type is refused with an exception instead of being read as empty.
    EXPECT_THROW((void)buildOptimizeRequest(Json {{"inputText", 5}}, QString()), std::invalid_argument);
}

// Missing attributes fall back to defaults. An unknown scenario name reads as emptyDocument too,
// so a stored value that is not recognised does not make the node unreadable.
TEST(AIOperationsTest, aNodeWithoutAttributesReadsAsAFreshInputPanel)
{
    const AIAssistantNodeData data = AIAssistantNodeData::read(Json::object());
    EXPECT_EQ(data.title, QStringLiteral("AI助手"));
    EXPECT_FALSE(data.isProcessing || data.isCompleted || data.hasError);
    EXPECT_EQ(data.nodeScenario, AINodeScenario::emptyDocument);
    EXPECT_EQ(data.validGenerateChars, 0);
    EXPECT_EQ(AIAssistantNodeData::read(Json {{"nodeScenario", "elsewhere"}}).nodeScenario, AINodeScenario::emptyDocument);
    EXPECT_EQ(AIAssistantNodeData::read(Json {{"nodeScenario", "selectedText"}}).nodeScenario, AINodeScenario::selectedText);
}

} // namespace
} // namespace ltt::editor::ai
