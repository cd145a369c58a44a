#pragma once

// Turns blocks of an editor document into what a content platform accepts: article HTML for
// Baijiahao, Toutiao and Zhihu, plain text for video descriptions and Xiaohongshu notes. One
// operation per block kind, each giving the text of one block (or one run of list items); the
// walk over a document (flattening, dropping table cells, grouping list runs, joining the
// pieces in order) belongs to the callers in publishing.
//
// Every attribute value written into HTML is escaped and every link target is checked, so that
// a document can never put markup or a script address into a published article.

#include "editor/convert/platform_image_uploads.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>
#include <vector>

namespace ltt::editor {
class Node;
} // namespace ltt::editor

namespace ltt::convert {

// A picture left out of the converted article, and why; the publisher tells the user how many.
struct DroppedImage {
    QString address;
    QString reason;
    friend bool operator==(const DroppedImage&, const DroppedImage&) = default;
};

struct ConvertedBlock {
    QString text;
    std::vector<DroppedImage> droppedImages;
    friend bool operator==(const ConvertedBlock&, const ConvertedBlock&) = default;
};

// A block that cannot be converted at all (a malformed table). It ends the document walk; the
// publisher that runs the walk reports it.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The six replacements of published texts, "&" first so that later entities keep their own.
[[nodiscard]] QString escapeHtml(const QString& text);

// "N 张图片未能上传，已从正文略去": what a publisher writes into the account's progress answer
// when a post went out without some of its pictures.
[[nodiscard]] QString droppedImagesNotice(int count);

// The inline marks of a block: those of its text's first insert, for the whole block.
struct BlockMarks {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    QString link; // a non-empty text, not yet checked for safety
};
[[nodiscard]] BlockMarks blockMarks(const editor::Node& node);

// The base of the five converters. A converter holds no state; a caller makes one per document.
// The node handed to an operation need only live for the call; the converter must outlive the
// tasks it gives.
class PlatformContentConverter {
public:
    virtual ~PlatformContentConverter();

    // Dispatch by the node's type; "table/cell" nodes are the walk's to drop. A malformed table
    // throws ConversionError through the task.
    [[nodiscard]] QCoro::Task<ConvertedBlock> convertBlock(const editor::Node& node, SiteHeaders headers) const;

    [[nodiscard]] virtual QString convertParagraph(const editor::Node& node) const = 0;
    [[nodiscard]] virtual QString convertHeading(const editor::Node& node) const = 0;
    // Never throws: a picture that cannot be converted is logged and listed as dropped.
    [[nodiscard]] virtual QCoro::Task<ConvertedBlock> convertImage(const editor::Node& node, SiteHeaders headers) const = 0;
    [[nodiscard]] virtual QString convertQuote(const editor::Node& node) const = 0;
    // Throws ConversionError for a malformed table.
    [[nodiscard]] virtual QString convertTable(const editor::Node& node) const = 0;
    [[nodiscard]] virtual QString convertDivider() const = 0;
    [[nodiscard]] virtual QString convertCode(const editor::Node& node) const = 0;
    [[nodiscard]] virtual QString convertBulletedList(const std::vector<const editor::Node*>& items) const = 0;
    [[nodiscard]] virtual QString convertNumberedList(const std::vector<const editor::Node*>& items) const = 0;

    // To-do items, toggle lists and every other kind (callouts, AI blocks) are not published.
    [[nodiscard]] QString convertTodoList() const { return {}; }
    [[nodiscard]] QString convertToggleList() const { return {}; }
    [[nodiscard]] QString convertOtherBlock() const { return {}; }
};

} // namespace ltt::convert
