#pragma once

// An AI result text as editor blocks: its picture markers resolved against an instant
// creation's pictures, its attachments uploaded into the cloud space, then read as Markdown by
// the application's reader (its own block syntaxes first).

#include "editor/core/document.h"

#include <QString>

#include <qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::editor::ai {

// What the conversion uses of an instant creation's record (QdwIMAiRagCreation of
// src/creation/instant, whose resultPicturesOf gives it).
struct AIResultPicture {
    QString imageId;
    QString status;
    std::optional<QString> url;
};
struct AIResultAttachment {
    QString resourceURL;
};
struct AIResultPictures {
    std::vector<AIResultPicture> images;
    std::vector<AIResultAttachment> attachments;
};

// Markers "[type:image,id:…,prompt:…]" become the record's successful pictures (or vanish);
// with `embed`, every attachment is uploaded and appended as a picture. Runs of blank lines
// shrink to one; the result is trimmed.
[[nodiscard]] QCoro::Task<QString> embedAttachmentImages(QString text, std::optional<AIResultPictures> record,
                                                         bool embed);
[[nodiscard]] QCoro::Task<Document> aiResultToDocument(QString text, std::optional<AIResultPictures> record);

} // namespace ltt::editor::ai
