#pragma once

// The Word export of the local back end: "/api/v1/export-markdown-to-word" takes {"content":
// Markdown} and answers a small but valid .docx (one paragraph per line of the Markdown) as
// standard Base64 in the envelope's data. A body without a text "content" is refused with
// kNoContent.

#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class ExportRoutes {
public:
    static constexpr const char* kWordPath = "/api/v1/export-markdown-to-word";
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kNoContent = "导出内容不能为空";

    static void install(LocalBackend& backend);

    // The .docx bytes the route answers for `markdown`.
    static std::string wordDocument(const std::string& markdown);
};

} // namespace ltt::backend
