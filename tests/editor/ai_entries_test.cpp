// What the AI entries capture from the selection, the blocks they insert and where.

#include "toolbar_test_documents.h"

#include "editor/ai_entries.h"
#include "editor/core/block_types.h"

#include <gtest/gtest.h>

namespace ltt::editor::testing {
namespace {

// Builds small documents, sets a selection, runs the AI entries on them and reads back the
// inserted block. The two insert functions share the rule for where the block goes but capture
// differently: the rewrite block takes the whole text of the touched blocks, the image block just
// the selected characters. What was captured ends up in the block's attributes as text plus a
// stored selection, which a later replacement uses as its target. Blocks are found by path, so the
// checks depend on how an insertion shifts the ones after it.
const Node& aiBlockAt(const EditorState& state, const Path& path)
{
    // A missing block is recorded as a failure without ending the test, because a function
    // returning a reference cannot use the ASSERT macros.
    const Node* node = state.document().nodeAtPath(path);
    EXPECT_TRUE(node) << path.toString().toStdString();
    // Static, since a reference to it is returned. Callers then read attributes of a harmless
    // "none" block instead of following a null pointer.
    static const NodePtr none = Node::create(QStringLiteral("none"));
    return node ? *node : *none;
}

TEST(AIEntriesTest, eachEntryInsertsItsBlockWhereTheSelectionSays)
{
    struct Case {
        const char* name;
        std::vector<Json> blocks;
        std::optional<Selection> selection;
        Path expected;
    };
    // The last paragraph is exchanged for a list item with two children, so the document still has
    // five top-level blocks while offering the nested path [4, 1].
    std::vector<Json> withList = storedFiveParagraphs();
    withList[4] = storedTextBlock("bulleted_list", Json::array({{{"insert", "item"}}}), Json::object(),
                            Json::array({storedParagraph("a"), storedParagraph("b")}));
    // Without a selection the block goes to the top, and a caret puts it at its own block's index,
    // pushing that block down. A range puts it after its last block, so [1] to [2] gives 3. The
    // backward range from [4] to [1] gives 5, because the later end counts and not the end point.
    // A nested caret goes after its whole top-level block.
    const std::vector<Case> cases = {
        {"no selection", storedFiveParagraphs(), std::nullopt, Path {0}},
        {"caret in [2]", storedFiveParagraphs(), Selection::collapsed(Path {2}, 1), Path {2}},
        {"range [1] to [2]", storedFiveParagraphs(), Selection {{Path {1}, 2}, {Path {2}, 3}}, Path {3}},
        {"backward range [4] to [1]", storedFiveParagraphs(), Selection {{Path {4}, 1}, {Path {1}, 0}}, Path {5}},
        {"caret in list item [4, 1]", withList, Selection::collapsed(Path {4, 1}, 0), Path {5}},
    };
    for (const Case& c : cases) {
        for (const auto insert : {&insertAIAssistantBlock, &insertAIImageBlock}) {
            // A new state for each entry and row, as an earlier insertion would shift the paths
            // and the count.
            auto state = stateOfBlocks(c.blocks);
            state->updateSelection(c.selection);
            ASSERT_TRUE(insert(*state)) << c.name;
            const QString type = insert == &insertAIAssistantBlock ? blocks::kAiAssistant : blocks::kAiImageGenerator;
            EXPECT_EQ(aiBlockAt(*state, c.expected).type(), type) << c.name;
            // Exactly one block more shows that the entry adds beside the selection and replaces
            // nothing.
            EXPECT_EQ(state->document().topLevelBlocks().size(), c.blocks.size() + 1) << c.name;
        }
    }
}

TEST(AIEntriesTest, rewriteBlockCarriesTheWholeSelectedTextsAndAScenario)
{
    auto state = stateOfBlocks(storedFiveParagraphs());
    // The range starts at offset 4 of "one one" and ends at offset 3 of "two two", yet
    // selectedText below holds both paragraphs in full, joined by a line break.
    state->updateSelection(Selection {{Path {1}, 4}, {Path {2}, 3}});
    ASSERT_TRUE(insertAIAssistantBlock(*state));
    const Node& block = aiBlockAt(*state, Path {3});
    EXPECT_EQ(block.attributes()["title"], "AI改文");
    EXPECT_EQ(block.attributes()["selectedText"], "one one\ntwo two");
    EXPECT_EQ(block.attributes()["nodeScenario"], "selectedText");
    EXPECT_EQ(block.attributes()["isProcessing"], false);
    EXPECT_EQ(block.childCount(), 0);

    // With a caret there is nothing to rewrite, so the two selection attributes are left out
    // altogether instead of being stored empty.
    auto empty = stateOfBlocks({storedEmptyParagraph()});
    empty->updateSelection(Selection::collapsed(Path {0}, 0));
    ASSERT_TRUE(insertAIAssistantBlock(*empty));
    const Node& first = aiBlockAt(*empty, Path {0});
    EXPECT_EQ(first.attributes()["nodeScenario"], "emptyDocument");
    EXPECT_FALSE(first.hasAttribute("selectedText"));
    EXPECT_FALSE(first.hasAttribute("selectionBackup"));

    // A caret in a document that has text gives the third scenario, apart from "emptyDocument" and
    // "selectedText".
    auto caret = stateOfBlocks(storedFiveParagraphs());
    caret->updateSelection(Selection::collapsed(Path {3}, 0));
    ASSERT_TRUE(insertAIAssistantBlock(*caret));
    EXPECT_EQ(aiBlockAt(*caret, Path {3}).attributes()["nodeScenario"], "documentWithoutSelection");
}

TEST(AIEntriesTest, textOnlyInNestedBlocksIsAnEmptyDocumentThatStillCarriesTheSelection)
{
    // The list item has no text of its own and only its child says "deep". The scenario looks at
    // top-level text alone, while the captured selection reaches into the child.
    auto state = stateOfBlocks({storedTextBlock("bulleted_list", Json::array(), Json::object(), Json::array({storedParagraph("deep")}))});
    state->updateSelection(Selection::single(Path {0, 0}, 0, 4));
    ASSERT_TRUE(insertAIAssistantBlock(*state));
    const Node& block = aiBlockAt(*state, Path {1});
    EXPECT_EQ(block.attributes()["nodeScenario"], "emptyDocument");
    EXPECT_EQ(block.attributes()["selectedText"], "deep");
}

// The rewrite block's target must cover exactly the text it hands the writer (the whole
// blocks), or taking the result leaves the unselected rest of a block beside its rewrite.
TEST(AIEntriesTest, rewriteResultReplacesTheWholeParagraphWithoutDuplicatingText)
{
    auto state = stateOfBlocks({storedParagraph("before"), storedParagraph("keep this part and that"), storedParagraph("after")});
    state->updateSelection(Selection::single(Path {1}, 5, 9));
    ASSERT_TRUE(insertAIAssistantBlock(*state));
    const Node& block = aiBlockAt(*state, Path {2});
    ASSERT_TRUE(block.hasAttribute("selectionBackup"));
    const Json& backup = block.attributes()["selectionBackup"];
    EXPECT_EQ(backup["text"], "keep this part and that");
    // selectedText goes to the writer and the backup's text belongs to the range to be replaced,
    // so the two must agree.
    EXPECT_EQ(toQString(block.attributes()["selectedText"].get<std::string>()), toQString(backup["text"]));
    const auto target = Selection::fromJson(backup["selection"]);
    ASSERT_TRUE(target);
    // The range was widened from part of the paragraph to all of its 23 characters, offsets 0 to
    // 23.
    EXPECT_EQ(*target, (Selection {{Path {1}, 0}, {Path {1}, 23}}));

    // What "替换" does with the backup: the rewritten text takes the target's place.
    const Node& paragraph = aiBlockAt(*state, target->start.path);
    Transaction replace = state->transaction();
    replace.replaceText(paragraph, target->start.offset, target->end.offset - target->start.offset,
                        QStringLiteral("rewritten"));
    ASSERT_TRUE(state->apply(std::move(replace)).isApplied());
    // The paragraph is fetched again by its path, since the earlier reference was taken before the
    // change was applied.
    EXPECT_EQ(aiBlockAt(*state, Path {1}).plainText(), "rewritten");
    EXPECT_EQ(aiBlockAt(*state, Path {0}).plainText(), "before");
}

TEST(AIEntriesTest, rewriteBackupOverSeveralBlocksSpansThemWhole)
{
    auto state = stateOfBlocks(storedFiveParagraphs());
    // Selected backwards, from [3] up to [1]. The backup is stored in document order and widened
    // at both ends, from offset 0 of [1] to offset 5, the end of "three".
    state->updateSelection(Selection {{Path {3}, 2}, {Path {1}, 4}});
    const auto backup = captureSelectedBlocks(*state);
    ASSERT_TRUE(backup);
    EXPECT_EQ((*backup)["text"], "one one\ntwo two\nthree");
    EXPECT_EQ(Selection::fromJson((*backup)["selection"]), (Selection {{Path {1}, 0}, {Path {3}, 5}}));
}

TEST(AIEntriesTest, imageBlockTakesTheSelectedCharactersAsPrompt)
{
    auto state = stateOfBlocks(storedFiveParagraphs());
    // The same range as in the rewrite test gives a shorter text here: "one" from offset 4 onward
    // and "two" up to offset 3. The stored selection keeps those offsets too.
    state->updateSelection(Selection {{Path {1}, 4}, {Path {2}, 3}});
    ASSERT_TRUE(insertAIImageBlock(*state));
    const Node& block = aiBlockAt(*state, Path {3});
    EXPECT_EQ(block.attributes()["prompt"], "one\ntwo");
    EXPECT_EQ(block.attributes()["selectionBackup"]["text"], "one\ntwo");
    EXPECT_EQ(Selection::fromJson(block.attributes()["selectionBackup"]["selection"]),
              (Selection {{Path {1}, 4}, {Path {2}, 3}}));

    auto plain = stateOfBlocks(storedFiveParagraphs());
    ASSERT_TRUE(insertAIImageBlock(*plain));
    const Node& first = aiBlockAt(*plain, Path {0});
    // All attributes are compared at once, so without a selection the prompt is empty and a
    // selectionBackup key must not exist.
    const Json expected {{"title", "AI生图"}, {"prompt", ""}, {"engineType", "stepfun"}, {"resolution", "square_512"},
                         {"useSuperResolution", false}, {"status", "idle"}};
    EXPECT_EQ(first.attributes(), expected);
}

TEST(AIEntriesTest, captureOfTwoEmptyParagraphsIsALineBreak)
{
    auto state = stateOfBlocks({storedEmptyParagraph(), storedEmptyParagraph()});
    // The range is not collapsed although it covers no characters: two empty texts joined by a
    // line break give "\n". A caret in the same place captures nothing.
    state->updateSelection(Selection {{Path {0}, 0}, {Path {1}, 0}});
    const auto capture = captureSelectedText(*state);
    ASSERT_TRUE(capture);
    EXPECT_EQ((*capture)["text"], "\n");
    state->updateSelection(Selection::collapsed(Path {0}, 0));
    EXPECT_FALSE(captureSelectedText(*state));
    EXPECT_EQ(selectedBlocksText(*state), "");
}

TEST(AIEntriesTest, defaultPresetIsTheMiddleSquare)
{
    const ImageSizePreset preset = defaultImageSizePreset();
    EXPECT_EQ(preset.id, "square_512");
    EXPECT_EQ(preset.label, "中图");
    EXPECT_EQ(preset.width, 512);
    EXPECT_EQ(preset.engine, AIImageEngineType::stepfun);
    EXPECT_EQ(imageSizePresets().size(), 13u);
    // The position in the list is checked as well, so reordering the presets fails here even if
    // all 13 are kept.
    EXPECT_EQ(imageSizePresets()[6].id, "volc_1_1");
}

} // namespace
} // namespace ltt::editor::testing
