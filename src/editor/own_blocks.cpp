#include "editor/own_blocks.h"

#include "editor/core/block_types.h"
#include "editor/core/node.h"

namespace ltt::editor {

std::function<bool(const Node& node)> ownBlockNodeTest(const QString& type)
{
    if (type == blocks::kAiAssistant || type == blocks::kAiImageGenerator)
        return [type](const Node& node) { return node.type() == type; };
    if (type == blocks::kCallout)
        return [](const Node& node) {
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

} // namespace ltt::editor
