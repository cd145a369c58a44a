#pragma once

// What the rest of the application uses of the editor pages: the article editor, the video
// content editor, the slots later parts of the editor fill, the clipboard service, the picture
// upload and insertion, and the installation.

#include "editor/clipboard_service.h"
#include "editor/document_editor.h"
#include "editor/document_focus.h"
#include "editor/editor_extensions.h"
#include "editor/editor_registrations.h"
#include "editor/image_hosting.h"
#include "editor/video_content_editor.h"
#include "editor/view_editor_page.h"

namespace ltt::editor {

// The shortcut page's catalogue of the editors' shortcuts and, until the publish page takes the
// route over, the editor page of "/creationII". Once per process, before the first launch.
void installEditor();

} // namespace ltt::editor
