/*
 * Resolves the picture markers in a result text, appends the record's attachments as uploaded
 * pictures, tidies the blank lines and hands the text to the Markdown reader. Markers are handled
 * before attachments are appended, so the match offsets still fit the text. A failing attachment
 * costs only its own picture and a console line; the text is returned all the same.
 */
#include "editor/ai/ai_result_document.h"

#include "core/logging.h"
#include "editor/ai/ai_node_data.h"
#include "editor/image_hosting.h"
#include "editor/markdown_reading.h"
#include "workspace/cloud_storage_service.h"

#include <QHash>
#include <QRegularExpression>

namespace ltt::editor::ai {

namespace {

QString pictureMarkdown(const QString& address)
{
    return QString::fromUtf8("\n\n![](") + address + QLatin1Char(')');
}

} // namespace

QCoro::Task<QString> embedAttachmentImages(QString text, std::optional<AIResultPictures> record, bool embed)
{
    // If two successful pictures share an id, the later one replaces the earlier.
    QHash<QString, QString> pictures;
    if (record)
        for (const AIResultPicture& image : record->images)
            if (image.status == u"success" && image.url)
                pictures.insert(image.imageId, *image.url);

    static const QRegularExpression marker(QString::fromUtf8("\\[type:image,id:(.*?),prompt:(.*?)\\]"));
    // Matches are collected first and replaced from the last to the first, because a replacement
    // shifts everything behind it: with markers at 10 and 50, changing the one at 50 leaves offset
    // 10 right.
    std::vector<QRegularExpressionMatch> markers;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        markers.push_back(it.next());
    std::shared_ptr<workspace::CloudStorageService> storage;
    if (embed && !markers.empty() && !pictures.isEmpty())
        storage = cloudStorage();
    // Without a known storage domain the picture's own address is the best there is.
    const std::optional<QString> domain = storage ? storage->storageDomain() : std::nullopt;
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const QString id = it->captured(1);
        // Stays empty for an id without a successful picture, or without embed, which removes the
        // marker from the text.
        QString replacement;
        if (embed && pictures.contains(id))
            replacement = pictureMarkdown(domain ? *domain + QLatin1Char('/') + pictures.value(id) : pictures.value(id));
        text.replace(it->capturedStart(), it->capturedLength(), replacement);
    }

    if (embed && record && !record->attachments.empty()) {
        if (!storage)
            storage = cloudStorage();
        for (const AIResultAttachment& attachment : record->attachments) {
            // Missing storage would fail every attachment alike, so the loop ends here, whereas a
            // failed fetch or upload below skips just one.
            if (!storage) {
                aiConsole(QString::fromUtf8("处理附件图片失败: no cloud storage"));
                break;
            }
            const Result<QString> cached = co_await storage->cacheRemoteImage(attachment.resourceURL, false);
            if (!cached.ok()) {
                aiConsole(QString::fromUtf8("处理附件图片失败: ") + cached.error().message);
                continue;
            }
            const std::optional<QString> uploaded = co_await uploadFileAndGetUrl(storage, cached.value());
            if (!uploaded) {
                aiConsole(QString::fromUtf8("处理附件图片失败: the upload gave no address"));
                continue;
            }
            text += pictureMarkdown(*uploaded);
        }
    }

    // Each inserted picture brings two line breaks of its own, so one placed after an existing
    // break makes three, cut back to two here.
    static const QRegularExpression blankRuns(QString::fromUtf8("\n{3,}"));
    text.replace(blankRuns, QString::fromUtf8("\n\n"));
    co_return text.trimmed();
}

QCoro::Task<Document> aiResultToDocument(QString text, std::optional<AIResultPictures> record)
{
    const QString markdown = co_await embedAttachmentImages(std::move(text), std::move(record), true);
    co_return applicationMarkdownToDocument(markdown);
}

} // namespace ltt::editor::ai
