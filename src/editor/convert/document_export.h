#pragma once

// Export of an editor document to a file the user picks: JSON, Markdown, a PDF of our own
// layout, or Word made by the back end. Only the final bytes reach the chosen path, through a
// temporary file renamed into place, so a failed export never leaves half a file or destroys
// the one the user chose to replace.

#include "editor/convert/html_to_pdf_converter.h"
#include "models/api_result.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ltt::editor {
class Document;
class EditorState;
} // namespace ltt::editor

namespace ltt::convert {

// Identified by position; position 3 has no export.
enum class ExportFileType { json = 0, markdown = 1, pdf = 2, none = 3, word = 4 };

inline constexpr const char* kWordExportPath = "/api/v1/export-markdown-to-word";
inline const QString kExportFailed = QStringLiteral("导出失败，请稍后重试！");
inline const QString kWordExportFailedPrefix = QStringLiteral("导出失败：");
inline const QString kPdfExported = QStringLiteral("导出 PDF 完成");
inline const QString kPdfFetchingPictures = QStringLiteral("正在获取文中的 %1 张图片…");
inline const QString kWordExported = QStringLiteral("导出 Word 完成");

enum class ExportOutcome { written, cancelled, failed };

// "json", "md", "pdf", "docx"; "" for position 3.
QString exportFileExtension(ExportFileType type);

// The ASCII letters, digits and ideographs U+4E00 to U+9FA5 of the title, in order, at most 20.
QString exportFileName(const QString& title);

// What an export takes from the run; each member left empty uses the application's own.
struct ExportServices {
    // The chosen path, "" when the user cancels. Default: the platform's save dialog.
    std::function<QString(QWidget* context, const QString& suggestedName)> chooseSavePath;
    // The path of an application font file, downloading it when missing. Default:
    // desktop::ensureFontFile from DOWNLOAD_STORAGE_URL + "/fonts/" + name.
    std::function<QCoro::Task<QString>(QString fileName)> ensureFont;
    // A signed address of an object key, valid 600 s. Default: the registry's CloudStorageService.
    std::function<QCoro::Task<Result<QString>>(QString objectKey)> signObjectUrl;
    // The object key a picture address names in the user's own storage, none for any other
    // address. Default: the registry's CloudStorageService (none for every web address without it).
    std::function<std::optional<QString>(const QString& address)> ownObjectKey;
    // The pictures of https addresses in a PDF. Default: a GET through the run's network manager.
    PdfImageFetcher fetchImage;
};

// Replaces the "url" of every image node that names an object of the user's own storage by a
// signed address of it, one after another; any other address is kept as it is (a PDF fetches it
// so). Answers the pictures that cannot be had: an empty address, or one whose signing failed
// (kept unsigned).
[[nodiscard]] QCoro::Task<QStringList> signExportImages(editor::Document& document, ExportServices services = {});

// The warning that names the pictures an export could not include.
[[nodiscard]] QString missingPicturesText(const QStringList& pictures);

// Exports a copy of the document: the caller's document, live or not, is never changed. Every
// failure is logged and shown once, as a toast on `context` ("导出失败：" + the server's message
// for a refused Word conversion, kExportFailed for anything else); callers only read the outcome.
[[nodiscard]] QCoro::Task<ExportOutcome> exportDocument(QWidget* context, const editor::Document& document,
                                                        ExportFileType type, QString title, ExportServices services = {});

// The export menu of the editor toolbar: value 2 exports a PDF, value 3 a Word document, of a
// document rebuilt from the state's JSON; other values do nothing (cancelled).
[[nodiscard]] QCoro::Task<ExportOutcome> exportFromToolbar(QWidget* context, int menuValue, const editor::EditorState& state,
                                                           QString title, ExportServices services = {});

} // namespace ltt::convert
