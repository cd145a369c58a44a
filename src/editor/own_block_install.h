#pragma once

// Puts the code block, the callout and the find-and-replace panel in the editor pages' slots: the
// two block builders, the code block's shortcut entries and paste, and the panel's content; and
// registers the file picker the image controls open.

namespace ltt::editor {

void installCodeAndCalloutBlocks();

} // namespace ltt::editor
