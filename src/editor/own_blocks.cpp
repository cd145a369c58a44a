/*
 * Holds the checks for the application's own block types and the follow-up layout a text block
 * asks of its parent when its direction flips. The layout is put off until after the frame, so the
 * block's own layout pass is finished by then.
 */
#include "editor/own_blocks.h"

#include "editor/core/block_types.h"
#include "editor/core/node.h"
#include "editor/view/block_view.h"
#include "editor/view/editor_widget.h"

#include <QPointer>

namespace ltt::editor {

std::function<bool(const Node& node)> ownBlockNodeTest(const QString& type)
{
    // The test outlives this call, so it keeps its own copy of the type.
    if (type == blocks::kAiAssistant || type == blocks::kAiImageGenerator)
        return [type](const Node& node) { return node.type() == type; };
    if (type == blocks::kCallout)
        return [](const Node& node) {
            // An icon stored as null or as a number fails here.
            return node.hasText() && node.childCount() == 0 && node.attribute(attrs::kIcon).is_string();
        };
    if (type == blocks::kCode)
        return [](const Node& node) { return node.hasText(); };
    if (type == blocks::kImage)
        return [](const Node& node) { return !node.hasText() && node.childCount() == 0; };
    return [](const Node&) { return true; };
}

bool isOwnBlockType(const QString& type)
{
    return type == blocks::kAiAssistant || type == blocks::kAiImageGenerator || type == blocks::kCallout
        || type == blocks::kCode || type == blocks::kImage;
}

bool noteOwnBlockDirection(const BlockView& view, Qt::LayoutDirection direction, std::optional<Qt::LayoutDirection>& last)
{
    const bool changed = last && *last != direction;
    // Recorded before the early return, so a first layout only stores its direction and a repeat
    // layout with the same one asks for nothing, which ends the cycle.
    last = direction;
    const Node* parent = view.node().parent();
    EditorWidget* editor = view.context().editor();
    if (!changed || !parent || !editor || parent->stringAttribute(attrs::kTextDirection) != QLatin1String("auto"))
        return false;
    QPointer<EditorWidget> guard(editor);
    // Carries the parent's id, not its pointer, because the node or the editor may be gone by
    // then.
    editor->afterNextFrame([guard, id = parent->id()] {
        if (guard)
            guard->refreshBlock(id);
    });
    return true;
}

} // namespace ltt::editor
