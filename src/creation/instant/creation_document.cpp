/*
 * Turns an AI result text into editor blocks. A given creation is first reduced to its pictures,
 * then text and pictures move into the editor's conversion, whose document is awaited and
 * returned.
 */
#include "creation/instant/creation_document.h"

namespace ltt::creation {

editor::ai::AIResultPictures resultPicturesOf(const QdwIMAiRagCreation& creation)
{
    editor::ai::AIResultPictures pictures;
    // An absent list leaves its half empty. Images go along with their status, failed ones
    // included.
    if (creation.images)
        for (const QdwIMAiRagCreationImage& image : *creation.images)
            pictures.images.push_back({image.imageId, image.status, image.url});
    if (creation.attachments)
        for (const QdwIMAiRagCreationAttachment& attachment : *creation.attachments)
            pictures.attachments.push_back({attachment.resourceURL});
    return pictures;
}

QCoro::Task<editor::Document> aiResultToDocument(QString text, std::optional<QdwIMAiRagCreation> creation)
{
    // Stays empty without a creation, unlike for a creation that has no pictures.
    std::optional<editor::ai::AIResultPictures> pictures;
    if (creation)
        pictures = resultPicturesOf(*creation);
    auto converting = editor::ai::aiResultToDocument(std::move(text), std::move(pictures));
    auto document = co_await std::move(converting);
    co_return document;
}

} // namespace ltt::creation
