/*
 * Exports a document as JSON, Markdown, PDF or Word. exportDocument() clones it, signs the
 * addresses of its pictures in the clone, writes the text, asks for a path and loads the fonts
 * before it makes the file; exportFromToolbar() first rebuilds the editor's document from its JSON
 * and then takes the same way. Slow work runs on workers, and the page may close during a wait, so
 * it is held by a QPointer. Errors thrown on the way meet in one handler that logs them and
 * returns "failed".
 */
#include "editor/convert/document_export.h"

#include "core/api_client.h"
#include "core/app_config.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "desktop/font_download.h"
#include "editor/convert/save_path_dialog.h"
#include "editor/core/editor_state.h"
#include "editor/core/markdown_encoder.h"
#include "kit/toasts.h"
#include "workspace/cloud_storage_service.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace ltt::convert {

namespace {

// Trailing slashes are cut first, so a storage address that ends in "//" still gives a single
// slash before "fonts".
QUrl fontDownloadUrl(const QString& fileName)
{
    QString storage = AppConfig::instance().value(AppConfig::kDownloadStorageUrl, QString());
    while (storage.endsWith(QLatin1Char('/')))
        storage.chop(1);
    return QUrl(storage + QStringLiteral("/fonts/") + fileName);
}

// Fills in the services the caller left empty and keeps the others, so running it again on a
// filled set changes nothing. fetchImage gets no default here; exportDocument() tests it before
// use.
ExportServices withDefaults(ExportServices services)
{
    if (!services.chooseSavePath) {
        services.chooseSavePath = [](QWidget* context, const QString& suggestedName) {
            return askSavePathNatively(context, {QString(), suggestedName, {}}).path;
        };
    }
    if (!services.ensureFont) {
        // The lambda captures nothing and takes the name by value, so its coroutine does not
        // depend on the lambda object once it is suspended.
        services.ensureFont = [](QString fileName) -> QCoro::Task<QString> {
            const QUrl url = fontDownloadUrl(fileName);
            co_return co_await desktop::ensureFontFile(fileName, url);
        };
    }
    if (!services.signObjectUrl) {
        services.signObjectUrl = [](QString objectKey) -> QCoro::Task<Result<QString>> {
            const auto storage = service<workspace::CloudStorageService>();
            // Returned as an error rather than thrown, so signExportImages() lists the picture as
            // missing and goes on.
            if (!storage)
                co_return ApiError(ErrorCode::Internal, QStringLiteral("no cloud storage service"));
            co_return co_await storage->getSignedObjectUrl(objectKey, workspace::CloudStorageService::kDefaultSignedUrlExpiry);
        };
    }
    // With no storage service no address counts as the user's own, and the pictures keep the
    // addresses they have.
    if (!services.ownObjectKey) {
        services.ownObjectKey = [](const QString& address) -> std::optional<QString> {
            if (const auto storage = service<workspace::CloudStorageService>())
                return storage->ownObjectKey(address);
            return std::nullopt;
        };
    }
    return services;
}

// The bytes go to a temporary file beside the target that takes its name only once complete.
// On a worker: a PDF of many megabytes is synced to the disk before it takes the name, and a busy
// or slow disk would hold the window that long.
QCoro::Task<void> writeFileInPlace(QString path, QByteArray bytes)
{
    // Holds its own copies of path and bytes, as it runs on another thread. It hands a failure
    // back as text, and the coroutine throws it after the wait.
    const auto write = [path, bytes]() -> QString {
        QSaveFile file(path);
        // A short write counts as a failure. Without a successful commit() QSaveFile drops its
        // temporary file, and a file already at the path keeps its old content.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return QString();
    };
    QFuture<QString> writing = QtConcurrent::run(write);
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw ExportError(error);
}

// The text of a long article (Markdown, or the JSON it is kept as) takes tens of milliseconds to
// write: on a worker, from a copy nothing else touches meanwhile.
QFuture<QString> exportText(std::shared_ptr<const editor::Document> copy, ExportFileType type)
{
    auto write = [copy = std::move(copy), type] {
        // Types other than JSON get Markdown, because the PDF converter and the Word service both
        // start from it.
        return type == ExportFileType::json ? QString::fromUtf8(copy->toJsonText()) : editor::documentToMarkdown(*copy);
    };
    return QtConcurrent::run(std::move(write));
}

// The state's document rebuilt from its JSON, or why it cannot be read back. Only the copy is
// taken on the UI thread: writing and reading back a long article's JSON takes tens of
// milliseconds.
struct RebuiltDocument {
    // Null when the JSON could not be read back; callers test this and not the error text.
    std::shared_ptr<const editor::Document> document;
    QString error;
};

// The clone is taken before the function returns, so the live document may change or go away while
// the worker runs.
QFuture<RebuiltDocument> rebuildFromJson(const editor::Document& live)
{
    auto copy = std::make_shared<const editor::Document>(live.clone());
    auto rebuild = [copy = std::move(copy)] {
        RebuiltDocument rebuilt;
        if (auto document = editor::Document::fromJson(copy->toJson(), &rebuilt.error))
            rebuilt.document = std::make_shared<const editor::Document>(std::move(*document));
        return rebuilt;
    };
    // Moved in, so that the copy is freed on the worker too.
    return QtConcurrent::run(std::move(rebuild));
}

// A picture address of another kind than a web address or an object key (data:, file:, blob:)
// names no object of the user's storage.
bool hasOtherScheme(const QString& address)
{
    // QUrl lowers the case of a scheme, so "HTTPS" passes as a web address. An object key such as
    // "pictures/a.png" has no scheme and gives false, while "data:image/png" gives true.
    const QUrl url(address);
    return !url.scheme().isEmpty() && url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https");
}

// How a warning names a picture: its file name, without the address's query.
QString pictureName(const QString& address)
{
    if (address.trimmed().isEmpty())
        return QStringLiteral("（空地址）");
    const QString name = QUrl(address).fileName();
    // "folder/cat.png?size=2" gives "cat.png". An address whose path ends in a slash has no file
    // name, so its redacted form stands in, cut to 80 characters.
    return name.isEmpty() ? redactUrl(address).left(80) : name;
}

// Gathers the pictures in document order. The pointers belong to the tree and hold only as long as
// no node is removed from it.
void collectImageNodes(editor::Node& node, std::vector<editor::Node*>& out)
{
    for (const auto& child : node.children()) {
        // A picture without the attribute is passed over, while one with a blank address is
        // collected, so that it can be reported as missing.
        if (child->type() == u"image" && child->hasAttribute("url"))
            out.push_back(child.get());
        collectImageNodes(*child, out);
    }
}

struct WordAnswer {
    bool ok = false;
    QString message;
    QByteArray bytes;
};

} // namespace

// Gives the extension without its dot, which exportDocument() adds; "none" gives an empty string.
QString exportFileExtension(ExportFileType type)
{
    switch (type) {
    case ExportFileType::json: return QStringLiteral("json");
    case ExportFileType::markdown: return QStringLiteral("md");
    case ExportFileType::pdf: return QStringLiteral("pdf");
    case ExportFileType::word: return QStringLiteral("docx");
    case ExportFileType::none: break;
    }
    return {};
}

// Keeps ASCII letters, digits and the characters from U+4E00 to U+9FA5, then the first 20 of them:
// "Q3 plan: v2.1" becomes "Q3planv21". A title with none of these gives an empty name.
QString exportFileName(const QString& title)
{
    QString name;
    for (QChar c : title) {
        const char16_t u = c.unicode();
        // The halves of a surrogate pair lie outside these ranges, so what is kept is one unit per
        // character and the cut at 20 splits none.
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || (u >= 0x4E00 && u <= 0x9FA5))
            name += c;
    }
    return name.left(20);
}

QString missingPicturesText(const QStringList& pictures)
{
    return QStringLiteral("以下图片无法导出：") + pictures.join(QStringLiteral("、"));
}

// Puts signed addresses into the document it is given, so callers pass a copy. The document must
// outlive the task and keep its nodes during the waits. The result names the pictures that have a
// blank address or could not be signed.
QCoro::Task<QStringList> signExportImages(editor::Document& document, ExportServices services)
{
    services = withDefaults(std::move(services));
    std::vector<editor::Node*> images;
    collectImageNodes(document.root(), images);
    QStringList missing;
    for (editor::Node* node : images) {
        const QString url = node->stringAttribute("url");
        if (url.trimmed().isEmpty()) {
            missing << pictureName(url);
            continue;
        }
        // A web address outside the user's storage gives no key; it stays as it is and is not
        // reported as missing.
        const std::optional<QString> key = hasOtherScheme(url) ? std::nullopt : services.ownObjectKey(url);
        if (!key)
            continue;
        auto sign = services.signObjectUrl(*key);
        const Result<QString> signed_ = co_await std::move(sign);
        if (!signed_.ok()) {
            logWarn(QStringLiteral("[Export] a picture address was not signed: %1 %2").arg(redactUrl(url), signed_.error().message));
            // The picture keeps its unsigned address, and the loop goes on, so one refused picture
            // does not stop the export.
            missing << pictureName(url);
            continue;
        }
        if (!node->setAttribute("url", signed_.value().toStdString()))
            throw ExportError(QStringLiteral("the picture of a live document cannot be signed"));
    }
    co_return missing;
}

// The document is read before the first wait, when it is cloned, so the caller's reference need
// not last longer than that. Leaving the save dialog gives "cancelled" without a message.
QCoro::Task<ExportOutcome> exportDocument(QWidget* context, const editor::Document& document, ExportFileType type,
                                          QString title, ExportServices services)
{
    const QPointer<QWidget> view(context);
    // Tells a call made without a widget, which goes on, from one whose widget was closed during a
    // wait.
    const bool hadContext = context != nullptr;
    services = withDefaults(std::move(services));
    QString failure;
    try {
        if (type == ExportFileType::none)
            throw ExportError(QStringLiteral("export not implemented"));
        // Signed in place first and then handed to the worker as read-only; the user's document
        // does not get the signed addresses.
        auto copy = std::make_shared<editor::Document>(document.clone());
        auto signing = signExportImages(*copy, services);
        QStringList missing = co_await std::move(signing);
        // Refers to the list instead of copying it, so pictures that the PDF converter leaves out
        // later are named as well.
        const auto warnOfMissing = [&view, &missing] {
            if (!missing.isEmpty())
                showWarningToast(view.data(), missingPicturesText(missing));
        };
        // The copy is moved away here, so it must not be used below this line.
        QFuture<QString> writingText = exportText(std::move(copy), type);
        const QString content = co_await writingText;
        // No save dialog for a page closed while its text was written.
        if (hadContext && !view)
            co_return ExportOutcome::cancelled;
        const QString suggested = exportFileName(title) + QLatin1Char('.') + exportFileExtension(type);
        const QString path = services.chooseSavePath(view.data(), suggested);
        if (path.isEmpty())
            co_return ExportOutcome::cancelled;

        // Comes after the dialog, so that an export cancelled there does not wait for fonts.
        std::vector<PdfFont> fonts;
        for (const QString& name : desktop::kApplicationFontFiles) {
            auto ensure = services.ensureFont(name);
            const QString fontPath = co_await std::move(ensure);
            try {
                auto loading = loadTtfFontInBackground(fontPath);
                fonts.push_back(co_await std::move(loading));
            } catch (const ExportError&) {
                // A present file is never fetched again: a broken one would fail every export.
                QFile::remove(fontPath);
                throw;
            }
        }

        if (type == ExportFileType::json || type == ExportFileType::markdown) {
            auto writing = writeFileInPlace(path, content.toUtf8());
            co_await std::move(writing);
            // Comes after the write, so a failed export shows its error without a list of pictures
            // as well.
            warnOfMissing();
            co_return ExportOutcome::written;
        }
        if (type == ExportFileType::pdf) {
            // Needs at least two entries in kApplicationFontFiles and depends on their order, as
            // the first is also passed alone.
            HtmlToPdfConverter converter(fonts[0], {fonts[0], fonts[1]});
            if (services.fetchImage)
                converter.setImageFetcher(services.fetchImage);
            // The pictures come one by one from hosts that may be slow; the user sees that the
            // export is at work and which pictures it had to leave out.
            converter.setPictureReport({
                .progress =
                    [view](int done, int total) {
                        // Shown once, before the first picture, and not at all for a document
                        // without pictures.
                        if (done == 0 && total > 0 && view)
                            showInfoToast(view.data(), kPdfFetchingPictures.arg(total));
                    },
                .leftOut =
                    [&missing](const QString& source) {
                        // Names already in the list are skipped, so a picture that could not be
                        // signed and then cannot be fetched is named once.
                        if (const QString name = pictureName(source); !missing.contains(name))
                            missing << name;
                    },
            });
            auto conversion = converter.markdownToPdfDocument(content);
            const QByteArray pdf = co_await std::move(conversion);
            auto writing = writeFileInPlace(path, pdf);
            co_await std::move(writing);
            // If the page was closed during the conversion, the file is still written and the
            // outcome is "written"; view.data() is then null.
            showSuccessToast(view.data(), kPdfExported);
            warnOfMissing();
            co_return ExportOutcome::written;
        }

        const ApiClient client = apiClient();
        // The service receives Markdown and answers with the finished file as Base64 text.
        auto post = client.post(QString::fromLatin1(kWordExportPath), Json {{"content", content.toStdString()}});
        const Result<ApiResponse> answer = co_await std::move(post);
        // Handled apart from the thrown errors, because here the user sees the service's own
        // message instead of the general one.
        if (!answer.ok()) {
            logError(QStringLiteral("[Export] Word conversion refused"), answer.error().message);
            showErrorToast(view.data(), kWordExportFailedPrefix + answer.error().message);
            co_return ExportOutcome::failed;
        }
        const Json& data = answer.value().data;
        if (!data.is_string())
            throw ExportError(QStringLiteral("the Word answer holds no Base64 text"));
        // The strict option refuses text with foreign characters. The default would skip them, and
        // a damaged answer would be saved as if it were a Word file.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(data.get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            throw ExportError(QStringLiteral("the Word answer is no valid Base64"));
        auto writing = writeFileInPlace(path, decoded.decoded);
        co_await std::move(writing);
        showSuccessToast(view.data(), kWordExported);
        warnOfMissing();
        co_return ExportOutcome::written;
    } catch (const std::exception& e) {
        // Only the text leaves the handler; the log line and the message below serve every error
        // caught here.
        failure = exceptionText(e);
    }
    logError(QStringLiteral("[Export] export failed:"), failure);
    showErrorToast(view.data(), kExportFailed);
    co_return ExportOutcome::failed;
}

// Accepts 2 for PDF and 3 for Word; other values end as "cancelled" before any work is done.
QCoro::Task<ExportOutcome> exportFromToolbar(QWidget* context, int menuValue, const editor::EditorState& state, QString title,
                                             ExportServices services)
{
    if (menuValue != 2 && menuValue != 3)
        co_return ExportOutcome::cancelled;
    const QPointer<QWidget> view(context);
    const bool hadContext = context != nullptr;
    // The state is read here, before the first wait, and not again, so it need not outlive the
    // call.
    QFuture<RebuiltDocument> rebuilding = rebuildFromJson(state.document());
    const RebuiltDocument rebuilt = co_await rebuilding;
    if (hadContext && !view)
        co_return ExportOutcome::cancelled;
    // Stops before exportDocument(), so no save dialog opens for a document that cannot be
    // rebuilt.
    if (!rebuilt.document) {
        logError(QStringLiteral("[Export] the document cannot be read back:"), rebuilt.error);
        showErrorToast(view.data(), kExportFailed);
        co_return ExportOutcome::failed;
    }
    const ExportFileType type = menuValue == 2 ? ExportFileType::pdf : ExportFileType::word;
    // The rebuilt document is passed by reference and stays alive in this coroutine until the
    // export has ended.
    auto exporting = exportDocument(view.data(), *rebuilt.document, type, std::move(title), std::move(services));
    auto outcome = co_await std::move(exporting);
    co_return outcome;
}

} // namespace ltt::convert
