#pragma once

// The application's reading of Markdown (AI results, imported articles): the editor core's
// decoder with the element readers of the application's own blocks tried before the standard ones.

#include "editor/core/markdown_decoder.h"

namespace ltt::editor {

[[nodiscard]] const MarkdownDecoder& applicationMarkdownDecoder();
[[nodiscard]] Document applicationMarkdownToDocument(const QString& markdown);

} // namespace ltt::editor
