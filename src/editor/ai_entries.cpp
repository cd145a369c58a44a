/*
 * Turns the editor's selection into AI blocks and puts them into the document. Both entries follow
 * the same path: capture the selected text as JSON, build a node from it, then hand the node to
 * insertNodesAtSelection, which picks the place and applies one transaction. Capturing has to come
 * before inserting, because the new block shifts the paths the selection refers to. The assistant
 * entry works on whole blocks and also has its range tracked by the editor state, while the image
 * entry keeps the exact selection.
 */
#include "editor/ai_entries.h"

#include "core/logging.h"
#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"

namespace ltt::editor {

namespace {

// Nodes without text are dropped, so a selection that touches only those gives an empty vector.
// The pointers are borrowed from the document: use them before the next change is applied.
std::vector<const Node*> aiTouchedTextBlocks(const Document& document, const Selection& selection)
{
    std::vector<const Node*> blocks;
    for (const Node* node : document.nodesInSelection(selection))
        if (node->hasText())
            blocks.push_back(node);
    return blocks;
}

// Folds "no selection" and "caret" into one empty result. Otherwise start comes before end,
// whichever way the user dragged.
std::optional<Selection> aiRangeSelection(const EditorState& state)
{
    if (!state.selection() || state.selection()->isCollapsed())
        return std::nullopt;
    return state.selection()->normalized();
}

} // namespace

// The name ends up in the assistant node's data under "nodeScenario", so changing a spelling
// changes what is stored.
QString aiNodeScenarioName(AINodeScenario scenario)
{
    switch (scenario) {
    case AINodeScenario::selectedText: return QStringLiteral("selectedText");
    case AINodeScenario::documentWithoutSelection: return QStringLiteral("documentWithoutSelection");
    case AINodeScenario::emptyDocument: return QStringLiteral("emptyDocument");
    }
    // Reached only by a value outside the enumerators. As the switch has no default, compilers can
    // warn when a new enumerator lacks a case.
    return {};
}

// Every value other than huoshan reads as "stepfun", so a further engine needs its own branch
// here.
QString aiImageEngineName(AIImageEngineType engine)
{
    return engine == AIImageEngineType::huoshan ? QStringLiteral("huoshan") : QStringLiteral("stepfun");
}

const std::vector<ImageSizePreset>& imageSizePresets()
{
    using E = AIImageEngineType;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order matters to defaultImageSizePreset, which takes the first match, and the ids
    // are what image nodes store as "resolution".
    static const std::vector<ImageSizePreset> presets {
        {QStringLiteral("square_256"), QStringLiteral("小图"), 256, 256, false, E::stepfun},
        {QStringLiteral("square_512"), QStringLiteral("中图"), 512, 512, true, E::stepfun},
        {QStringLiteral("square_768"), QStringLiteral("大图"), 768, 768, false, E::stepfun},
        {QStringLiteral("square_1024"), QStringLiteral("超大图"), 1024, 1024, true, E::stepfun},
        {QStringLiteral("wide_1280"), QStringLiteral("横版"), 1280, 800, false, E::stepfun},
        {QStringLiteral("tall_1280"), QStringLiteral("竖版"), 800, 1280, false, E::stepfun},
        {QStringLiteral("volc_1_1"), QStringLiteral("标准"), 512, 512, true, E::huoshan},
        {QStringLiteral("volc_4_3"), QStringLiteral("横版"), 512, 384, false, E::huoshan},
        {QStringLiteral("volc_3_4"), QStringLiteral("竖版"), 384, 512, false, E::huoshan},
        {QStringLiteral("volc_3_2"), QStringLiteral("宽屏"), 512, 341, false, E::huoshan},
        {QStringLiteral("volc_2_3"), QStringLiteral("长图"), 341, 512, false, E::huoshan},
        {QStringLiteral("volc_16_9"), QStringLiteral("超宽"), 512, 288, false, E::huoshan},
        {QStringLiteral("volc_9_16"), QStringLiteral("超长"), 288, 512, false, E::huoshan},
    };
    return presets;
}

ImageSizePreset defaultImageSizePreset()
{
    // With the present list, square_256 is passed over and the second entry, square_512, is
    // returned: 512 × 512 for stepfun. volc_1_1 would be reached only if square_512 were taken
    // out.
    for (const ImageSizePreset& preset : imageSizePresets())
        if (preset.id == u"square_512" || preset.id == u"volc_1_1")
            return preset;
    return {QStringLiteral("square_256"), QStringLiteral("小图"), 256, 256, false, AIImageEngineType::stepfun};
}

// With "Hello" and "World" selected from offset 2 of the first to offset 3 of the second, the text
// is "llo\nWor".
std::optional<Json> captureSelectedText(const EditorState& state)
{
    const std::optional<Selection> selection = aiRangeSelection(state);
    if (!selection)
        return std::nullopt;
    const QString text = selectedTextAt(state.document(), *selection);
    if (text.isEmpty())
        return std::nullopt;
    return Json {{"selection", selection->toJson()}, {"text", toStd(text)}};
}

QString selectedTextAt(const Document& document, const Selection& range)
{
    // Normalized again because callers may pass a backward range, and the cuts below depend on
    // start being first.
    const Selection selection = range.normalized();
    QStringList pieces;
    for (const Node* node : aiTouchedTextBlocks(document, selection)) {
        const Path path = node->path();
        // Only the block at a range end is cut; blocks in between run from 0 to their full length.
        // When both ends lie in one block, both cuts apply: offsets 1 and 4 in "Hello" give mid(1,
        // 3), "ell".
        const int from = path == selection.start.path ? selection.start.offset : 0;
        const int to = path == selection.end.path ? selection.end.offset : node->textLength();
        // The clamp matters because QString::mid takes a length of -1 as "up to the end", which
        // would add text from outside the range.
        pieces.append(node->plainText().mid(from, std::max(0, to - from)));
    }
    return pieces.join(QLatin1Char('\n'));
}

std::optional<Json> captureSelectedBlocks(const EditorState& state)
{
    // This check also guarantees what follows: a non-empty capture means there is a range and at
    // least one touched text block, so the dereference, front() and back() all have a value.
    if (!captureSelectedText(state))
        return std::nullopt;
    const std::vector<const Node*> blocks = aiTouchedTextBlocks(state.document(), *aiRangeSelection(state));
    QStringList texts;
    for (const Node* node : blocks)
        texts.append(node->plainText());
    // Offsets 2 to 3 across "Hello" and "World" widen to 0 of the first and 5 of the second, with
    // the text "Hello\nWorld".
    const Selection widened {{blocks.front()->path(), 0}, {blocks.back()->path(), blocks.back()->textLength()}};
    return Json {{"selection", widened.toJson()}, {"text", toStd(texts.join(QLatin1Char('\n')))}};
}

bool documentHasText(const Document& document)
{
    // A block holding a single space counts as text, since nothing is trimmed here.
    for (const NodePtr& block : document.topLevelBlocks())
        if (block->hasText() && !block->plainText().isEmpty())
            return true;
    return false;
}

QString selectedBlocksText(const EditorState& state)
{
    const std::optional<Selection> selection = aiRangeSelection(state);
    if (!selection)
        return {};
    QString text;
    for (const Node* node : aiTouchedTextBlocks(state.document(), *selection))
        text += node->plainText() + QLatin1Char('\n');
    // Trimming also strips whitespace belonging to the outer blocks themselves, so this text can
    // be shorter than the one captureSelectedBlocks stores.
    return text.trimmed();
}

// The optional keys are left out altogether when there is no value, not written as null, so
// readers must test for their presence.
NodePtr buildAIAssistantNode(AINodeScenario scenario, const std::optional<QString>& selectedText,
                             const std::optional<Json>& selectionBackup)
{
    Json data {{"title", toStd(kAIRewriteLabel)}, {"inputText", ""}, {"resultText", ""},
               {"isProcessing", false}, {"isCompleted", false}, {"hasError", false}};
    if (selectionBackup)
        data["selectionBackup"] = *selectionBackup;
    if (selectedText)
        data["selectedText"] = toStd(*selectedText);
    data["nodeScenario"] = toStd(aiNodeScenarioName(scenario));
    return Node::create(blocks::kAiAssistant, data);
}

// Of the preset only the id goes into the data; width and height are not copied.
NodePtr buildAIImageGeneratorNode(const QString& prompt, const ImageSizePreset& preset,
                                  const std::optional<Json>& selectionBackup)
{
    Json data {{"title", toStd(kAIImageLabel)}, {"prompt", toStd(prompt)}, {"engineType", toStd(aiImageEngineName(AIImageEngineType::stepfun))},
               {"resolution", toStd(preset.id)}, {"useSuperResolution", false}, {"status", "idle"}};
    if (selectionBackup)
        data["selectionBackup"] = *selectionBackup;
    return Node::create(blocks::kAiImageGenerator, data);
}

Path aiInsertPath(const std::optional<Selection>& selection)
{
    Path path;
    if (selection) {
        const Selection s = selection->normalized();
        // A caret at [2] gives [2]. A range ending in [3] gives [4].
        path = s.isCollapsed() ? s.start.path : s.end.path.next();
    }
    // Covers a missing selection as well as one whose path is empty.
    if (path.isEmpty())
        return Path {0};
    // Nested places are lifted to the top level: a caret in [2, 1] gives [3], and so does a range
    // ending there.
    if (path.size() > 1)
        return Path {path[0] + 1};
    return path;
}

bool insertNodesAtSelection(EditorState& state, NodePtr node)
{
    // Worked out from the selection at this moment, before the transaction exists.
    const Path path = aiInsertPath(state.selection());
    const QString selection =
        state.selection() ? toQString(state.selection()->toJson().dump()) : QStringLiteral("null");
    logDebug(QStringLiteral("selection: %1, insertPath: %2").arg(selection, path.toString()));
    Transaction transaction = state.transaction();
    transaction.insertNode(path, std::move(node));
    return state.apply(std::move(transaction)).isApplied();
}

bool insertAIAssistantBlock(EditorState& state)
{
    const std::optional<Json> capture = captureSelectedText(state);
    const bool hasText = documentHasText(state.document());
    // An empty document wins over a capture: two selected empty paragraphs capture "\n", yet the
    // scenario is emptyDocument if no top-level block has text.
    const AINodeScenario scenario = !hasText ? AINodeScenario::emptyDocument
                                    : capture ? AINodeScenario::selectedText
                                              : AINodeScenario::documentWithoutSelection;
    std::optional<QString> selectedText;
    // The whole blocks, not the clipped text in the capture, which serves here only as the sign
    // that something is selected.
    if (capture)
        selectedText = selectedBlocksText(state);
    const std::optional<Json> backup = captureSelectedBlocks(state);
    NodePtr node = buildAIAssistantNode(scenario, selectedText, backup);
    // Tracked from before the insertion, so the range follows every change from the first on;
    // "replace" later checks that it still holds the text it was made for.
    std::optional<int> track;
    if (backup) {
        if (const auto range = Selection::fromJson((*backup)["selection"])) {
            track = state.trackSelection(*range);
            // The extra info has to be written now, as the node is moved away below. The state is
            // stored as a plain number that keeps nothing alive.
            node->extraInfo().insert(QString::fromLatin1(kAISelectionTrackKey), *track);
            node->extraInfo().insert(QString::fromLatin1(kAISelectionStateKey), quintptr(&state));
        }
    }
    const bool inserted = insertNodesAtSelection(state, std::move(node));
    // Without this the state would go on tracking a range for a block that was never inserted.
    if (!inserted && track)
        state.untrackSelection(*track);
    return inserted;
}

// The prompt and the backup both come from the clipped capture, so a half-selected paragraph
// contributes only its selected half. With no capture the prompt is empty and the node carries no
// backup.
bool insertAIImageBlock(EditorState& state)
{
    const std::optional<Json> capture = captureSelectedText(state);
    const QString prompt = capture ? toQString((*capture)["text"].get<std::string>()) : QString();
    return insertNodesAtSelection(state, buildAIImageGeneratorNode(prompt, defaultImageSizePreset(), capture));
}

} // namespace ltt::editor
