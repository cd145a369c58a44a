#pragma once

// A workspace view's document as one platform's plain text: the "video_desc" of Douyin, Kuaishou
// and WeChat Channels posts and the "publish_content" of Xiaohongshu notes. The steps are shared
// with the publishers, which run the same walk with their HTML converters: read the document,
// flatten it without the cells of tables, gather consecutive list items into runs and convert
// run by run, strictly one after another, joining the pieces with nothing between them.

#include "editor/convert/platform_content_converter.h"
#include "editor/core/document.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::publish {

// Handed through to the converter's picture operation (request headers for the sites that take
// pictures); the creation of pending posts passes none.
using ImageOptions = convert::SiteHeaders;

// A text that is no document converts to nothing, never to an error: the empty text gives a page
// with one empty paragraph, anything unreadable (or no text at all) a page without blocks.
[[nodiscard]] editor::Document documentFromContent(const std::optional<QString>& content);

// Every node of the document in document order (each before its children), without the cell
// nodes of tables and their paragraphs. A document that counts as empty gives none. Tables
// whose sizes cannot be read keep their cells.
[[nodiscard]] std::vector<const editor::Node*> dropTableCellNodes(const editor::Document& document);

// Consecutive "bulleted_list" nodes, or consecutive "numbered_list" nodes, form one run; every
// other node is a run of its own.
[[nodiscard]] std::vector<std::vector<const editor::Node*>> groupListBlocks(const std::vector<const editor::Node*>& nodes);

// One block by the converter's operation for its type.
[[nodiscard]] QCoro::Task<QString> convertBlock(const convert::PlatformContentConverter& converter,
                                                const editor::Node& node, ImageOptions imageOptions);

// The walk's text with the pictures the converter left out, in document order, so that a
// publisher can tell the user that the post went out without them. An error a converter
// operation raises reaches the caller.
[[nodiscard]] QCoro::Task<convert::ConvertedBlock> convertDocumentToPlatformContent(std::optional<QString> content,
                                                                                   const convert::PlatformContentConverter& converter,
                                                                                   ImageOptions imageOptions = {});

// The walk's text alone. An error a converter operation raises reaches the caller.
[[nodiscard]] QCoro::Task<QString> convertDocumentToPlatformText(std::optional<QString> content,
                                                                 const convert::PlatformContentConverter& converter,
                                                                 ImageOptions imageOptions = {});

} // namespace ltt::publish
