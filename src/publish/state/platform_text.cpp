/*
 * Flattens a view's document into a list of nodes, groups the list items and feeds the groups to a
 * platform converter, appending each piece of text in order. convertDocumentToPlatformContent
 * drives the steps: documentFromContent, dropTableCellNodes, groupListBlocks, then one converter
 * call per run. The lists hold bare pointers into the parsed document, so that document must stay
 * alive until the last run is converted.
 */
#include "publish/state/platform_text.h"

#include "editor/core/block_types.h"
#include "editor/core/node.h"
#include "editor/core/table_editing.h"

namespace ltt::publish {

namespace {

bool isListRunType(const QString& type)
{
    return type == editor::blocks::kBulletedList || type == editor::blocks::kNumberedList;
}

// Empty means no blocks, or a single text block without text. Two empty paragraphs do not count as
// empty, nor does a lone block that carries no text, such as a picture.
bool countsAsEmpty(const editor::Document& document)
{
    const editor::Node& page = document.root();
    if (page.childCount() == 0)
        return true;
    if (page.childCount() > 1)
        return false;
    const editor::Node* only = page.firstChild();
    return only->hasText() && only->plainText().isEmpty();
}

// The cells of a table are its children, each holding one paragraph: two nodes per cell.
std::optional<std::size_t> tableCellNodeCount(const editor::Node& table)
{
    const std::optional<qint64> cols = editor::tableWholeNumber(table.attribute(editor::tableattrs::kColsLen));
    const std::optional<qint64> rows = editor::tableWholeNumber(table.attribute(editor::tableattrs::kRowsLen));
    if (!cols || !rows)
        return std::nullopt;
    // 3 columns and 2 rows give 6 cells and so 12 nodes.
    const qint64 count = *cols * *rows * 2;
    // A negative product becomes 0, which gives an empty range that the removal skips.
    return std::size_t(std::max<qint64>(count, 0));
}

} // namespace

editor::Document documentFromContent(const std::optional<QString>& content)
{
    if (!content)
        return editor::Document();
    // Tested before parsing, because an empty string is not valid JSON and would otherwise end as
    // a page without blocks.
    if (content->isEmpty())
        return editor::blankDocument();
    std::optional<editor::Document> document = editor::Document::fromJsonText(*content);
    return document ? std::move(*document) : editor::Document();
}

// The pointers belong to the document and are valid only as long as it is.
std::vector<const editor::Node*> dropTableCellNodes(const editor::Document& document)
{
    if (countsAsEmpty(document))
        return {};
    const editor::Node* first = document.root().firstChild();
    const editor::Node* lastBlock = document.root().lastChild();
    if (!first || !lastBlock)
        return {};
    // The last node in document order is the deepest one under the last block, not that block
    // itself; stopping at the block would lose its descendants.
    const editor::Node* last = lastBlock->deepestLastDescendant();

    std::vector<const editor::Node*> nodes;
    for (const editor::Node* node = first; node; node = node->nextInDocument()) {
        nodes.push_back(node);
        if (node == last)
            break;
    }

    struct Range {
        std::size_t start;
        std::size_t end;
    };
    std::vector<Range> ranges;
    for (std::size_t t = 0; t < nodes.size(); ++t) {
        if (nodes[t]->type() != editor::blocks::kTable)
            continue;
        const std::optional<std::size_t> count = tableCellNodeCount(*nodes[t]);
        // One unreadable table size leaves every table whole.
        if (!count)
            return nodes;
        // Positions refer to the list before any removal. A 2 by 2 table at index 3 gives the
        // range 4 to 12, end excluded: the table stays and its 8 cell nodes go.
        ranges.push_back({t + 1, t + 1 + *count});
    }
    // From the last table back, so that the positions of earlier ranges stay valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        if (it->end <= it->start)
            continue;
        // Keeps the erase inside the list. The loop ends here, so tables before this one keep
        // their cells as well.
        if (it->end > nodes.size())
            break;
        nodes.erase(nodes.begin() + std::ptrdiff_t(it->start), nodes.begin() + std::ptrdiff_t(it->end));
    }
    return nodes;
}

// Two bulleted items, a numbered one and a paragraph give three runs of 2, 1 and 1 nodes. Only
// neighbouring types are compared, not depth. No run is ever empty, which lets the conversion call
// front() unchecked.
std::vector<std::vector<const editor::Node*>> groupListBlocks(const std::vector<const editor::Node*>& nodes)
{
    std::vector<std::vector<const editor::Node*>> runs;
    std::vector<const editor::Node*> current;
    for (const editor::Node* node : nodes) {
        if (isListRunType(node->type()) && !current.empty() && current.back()->type() == node->type()) {
            current.push_back(node);
            continue;
        }
        if (!current.empty())
            runs.push_back(std::move(current));
        current = {node};
    }
    // The last run has no following node to close it, so it is added here.
    if (!current.empty())
        runs.push_back(std::move(current));
    return runs;
}

// Keeps the text only; the pictures the converter left out are not passed on. Converter and node
// are references and must outlive the task.
QCoro::Task<QString> convertBlock(const convert::PlatformContentConverter& converter, const editor::Node& node,
                                  ImageOptions imageOptions)
{
    auto converted = converter.convertBlock(node, std::move(imageOptions));
    co_return (co_await std::move(converted)).text;
}

QCoro::Task<convert::ConvertedBlock> convertDocumentToPlatformContent(std::optional<QString> content,
                                                                     const convert::PlatformContentConverter& converter,
                                                                     ImageOptions imageOptions)
{
    // Held in a local because the runs point into it across each co_await below.
    const editor::Document document = documentFromContent(content);
    const auto runs = groupListBlocks(dropTableCellNodes(document));
    convert::ConvertedBlock result;
    for (const auto& run : runs) {
        const QString& type = run.front()->type();
        // List items go to the converter as a whole run, other blocks one at a time; such a run
        // has exactly one node, so front() is all of it.
        if (type == editor::blocks::kBulletedList) {
            result.text += converter.convertBulletedList(run);
        } else if (type == editor::blocks::kNumberedList) {
            result.text += converter.convertNumberedList(run);
        } else {
            // The options are passed without a move, since later blocks in the loop need them too.
            auto converting = converter.convertBlock(*run.front(), imageOptions);
            // Awaited inside the loop, so a block is finished before the next begins and the text
            // keeps document order.
            convert::ConvertedBlock block = co_await std::move(converting);
            result.text += block.text;
            for (convert::DroppedImage& dropped : block.droppedImages)
                result.droppedImages.push_back(std::move(dropped));
        }
    }
    co_return result;
}

QCoro::Task<QString> convertDocumentToPlatformText(std::optional<QString> content,
                                                   const convert::PlatformContentConverter& converter,
                                                   ImageOptions imageOptions)
{
    auto converting = convertDocumentToPlatformContent(std::move(content), converter, std::move(imageOptions));
    co_return (co_await std::move(converting)).text;
}

} // namespace ltt::publish
