#pragma once

// A creation's result as editor blocks: the AI writing engine's conversion, fed with the
// pictures of the full record.

#include "creation/instant/creation_record.h"
#include "editor/ai/ai_result_document.h"

#include <qcorotask.h>

#include <optional>

namespace ltt::creation {

[[nodiscard]] editor::ai::AIResultPictures resultPicturesOf(const QdwIMAiRagCreation& creation);

// Markers resolved against the creation's successful pictures, attachments appended.
[[nodiscard]] QCoro::Task<editor::Document> aiResultToDocument(QString text, std::optional<QdwIMAiRagCreation> creation);

} // namespace ltt::creation
