#pragma once

// The application's own block types: "ai_assistant", "ai_image_generator", "callout", "code" and
// "image". Their views answer the component's selectable interface (editor/view/block_view.h)
// through the two component bases, and no third base is made for them:
//
//  - Box blocks (AI assistant, AI image generator, image) derive from BoxBlockView. They are
//    selected only as a whole: offsets 0 and 1 at the block's path; a selection between two
//    points covers the whole block. Their content box is contentRect(), the part that is
//    highlighted: the AI blocks' body with its 8 px above and below, the image itself inside the
//    block's configured padding. The base answers one selection rectangle, the content box,
//    whatever part of the block a selection covers, and none before the block is laid out; a
//    content box without size is replaced by the whole block. Their caret rectangle at either
//    offset is that same box: they override caretRect() with boxCaretRect() (the component's
//    own divider keeps its bar before or after the box).
//  - Text blocks (callout, code) derive from TextBlockView and forward every text question to
//    its TextArea: start and end, position at a point, word boundaries, text direction
//    (left-to-right until the text is laid out), selection and caret rectangles. The text sits
//    at textOrigin() inside the block (the callout's to the right of its emoji button), set by
//    textMargins(); the base moves the text's rectangles by that origin and takes it off points,
//    so rectangles line up with the block's own box.
//  - The selection kinds a block draws go through its builder's BlockConfiguration::selection:
//    the AI blocks draw block and range selections, the callout and the code block the block
//    selection, the image the block selection around the picture and caret and range around
//    the whole block (its hosted widget draws the inner container).

#include <QString>
#include <Qt>

#include <functional>
#include <optional>

namespace ltt::editor {

class BlockView;
class Node;

// The node test of an own type's builder: the AI types by their type, a callout that has text,
// no children and a text "icon", a code block that has text, an image without text or children.
// Any other type passes.
[[nodiscard]] std::function<bool(const Node& node)> ownBlockNodeTest(const QString& type);

[[nodiscard]] bool isOwnBlockType(const QString& type);

// A text block whose direction changed since its last layout asks a parent whose
// "textDirection" is "auto" to be laid out again after the frame (the parent follows its
// children there). `last` is the block's direction of its previous layout. True when it asked.
bool noteOwnBlockDirection(const BlockView& view, Qt::LayoutDirection direction,
                           std::optional<Qt::LayoutDirection>& last);

} // namespace ltt::editor
