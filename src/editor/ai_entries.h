#pragma once

// What the AI entries take from the selection, the AI blocks they insert and where those go:
// shared by the fixed toolbar, the floating toolbar's AI items and the slash menu.

#include "editor/core/node.h"
#include "editor/core/selection.h"
#include "models/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace ltt::editor {

class Document;
class EditorState;

inline const QString kAIRewriteLabel = QStringLiteral("AI改文");
inline const QString kAIImageLabel = QStringLiteral("AI生图");
inline const QString kAIRewriteIcon = QStringLiteral("assets/icons/40x/ai_generate_text.svg");
inline const QString kAIImageIcon = QStringLiteral("assets/icons/40x/ai_generate_image.svg");

enum class AINodeScenario { selectedText, documentWithoutSelection, emptyDocument };
[[nodiscard]] QString aiNodeScenarioName(AINodeScenario scenario);

enum class AIImageEngineType { stepfun, huoshan };
[[nodiscard]] QString aiImageEngineName(AIImageEngineType engine);

struct ImageSizePreset {
    QString id;
    QString label;
    int width = 0;
    int height = 0;
    bool recommended = false;
    AIImageEngineType engine = AIImageEngineType::stepfun;
    friend bool operator==(const ImageSizePreset&, const ImageSizePreset&) = default;
};

// The picture sizes the generator offers, in the order they are listed.
[[nodiscard]] const std::vector<ImageSizePreset>& imageSizePresets();
// The first preset of the list that is "square_512" or "volc_1_1"; "小图" 256 × 256 when the list
// holds neither.
[[nodiscard]] ImageSizePreset defaultImageSizePreset();

// {"selection": the normalized selection, "text": the selected text of the touched text blocks,
// the first and last cut at the selection, joined by "\n"}; none for no selection, a caret or
// an empty text. Not trimmed: two empty paragraphs selected give "\n".
[[nodiscard]] std::optional<Json> captureSelectedText(const EditorState& state);
// The text captureSelectedText takes from a range: the clipped texts of the touched text blocks
// joined by "\n".
[[nodiscard]] QString selectedTextAt(const Document& document, const Selection& selection);
// Whether a top-level block carries non-empty text (nested blocks are not looked at).
[[nodiscard]] bool documentHasText(const Document& document);
// The whole texts of the touched text blocks, each followed by "\n", trimmed; "" for a caret.
[[nodiscard]] QString selectedBlocksText(const EditorState& state);
// What the rewrite block replaces when its result is taken: the touched text blocks whole,
// from offset 0 of the first to the end of the last, with their uncut texts. It covers exactly
// what selectedBlocksText hands to the writer, so a replace never leaves a selected block's
// remainder beside the rewritten text. None when nothing would be captured.
[[nodiscard]] std::optional<Json> captureSelectedBlocks(const EditorState& state);

// The extra (not saved) node information of an AI assistant block made for a selection: the
// handle under which its editor state tracks that selection through every later change, and
// the state's address, since a handle means nothing to another state.
inline constexpr const char* kAISelectionTrackKey = "aiSelectionTrack";
inline constexpr const char* kAISelectionStateKey = "aiSelectionState";

[[nodiscard]] NodePtr buildAIAssistantNode(AINodeScenario scenario, const std::optional<QString>& selectedText = {},
                                           const std::optional<Json>& selectionBackup = {});
[[nodiscard]] NodePtr buildAIImageGeneratorNode(const QString& prompt, const ImageSizePreset& preset,
                                                const std::optional<Json>& selectionBackup = {});

// Where a block inserted for the selection goes: at the caret's block (which moves down), after
// the last block of a range, after the top-level block that holds a nested place; [0] without
// a selection.
[[nodiscard]] Path aiInsertPath(const std::optional<Selection>& selection);
// Inserts the node at aiInsertPath in one transaction; false when the state refuses it.
bool insertNodesAtSelection(EditorState& state, NodePtr node);

// The two entries: each builds its block from the selection and inserts it.
bool insertAIAssistantBlock(EditorState& state);
bool insertAIImageBlock(EditorState& state);

} // namespace ltt::editor
