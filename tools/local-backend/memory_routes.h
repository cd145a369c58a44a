#pragma once

// The memory documents of the local back end's personas. A document keeps the id of the cloud
// resource it was made from (answered joined with that resource, so a rename in the cloud space
// shows) and its segments: the uploaded text cut into paragraphs.
//
// GET "/api/v1/ai/memory/documents" (virtual_human_id, page from 1, limit) answers {"data",
// "has_more", "limit", "total", "page"}, newest first; GET "/api/v1/ai/memory/document/segments"
// (document_id, virtual_human_id) {"data", "doc_form"}; POST "/api/v1/ai/memory/create-document"
// {"resource_id", "virtual_human_id", "file_name", "upload_dify_file": bytes as numbers} makes a
// document and refuses an unknown resource; POST "/api/v1/ai/memory/delete-document"
// {"document_id", "virtual_human_id"} refuses an unknown document. Every route refuses a persona
// that is not the caller's own. The demo user's persona starts with two documents.

#include "local-backend/local_backend.h"

#include <string>
#include <utility>
#include <vector>

namespace ltt::backend {

class MemoryRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kUnknownPersona = "虚拟人不存在";
    static constexpr const char* kUnknownDocument = "记忆文档不存在";
    static constexpr const char* kUnknownResource = "资源不存在";

    static void install(LocalBackend& backend);

    // The stored documents of a persona (with "resource_id" and "segments"), newest last.
    static Json documents(LocalBackend& backend, const std::string& personaId);
    static void setDocuments(LocalBackend& backend, const std::string& personaId, Json documents);
    // A stored document in the back end's form, its segments cut from `text`.
    static Json document(const std::string& id, const std::string& name, long long createdAt, const std::string& text,
                         const std::string& resourceId = "");
    // The object key and the bytes of each cloud-space file the seeded documents were made from,
    // for the object storage to serve.
    static std::vector<std::pair<std::string, std::string>> seededFiles();
    // Paragraphs of the text: cut at blank lines, each trimmed, empty ones dropped.
    static Json segmentsOf(const std::string& documentId, const std::string& text);
};

} // namespace ltt::backend
