#pragma once

// A document walk for tests and the benchmark, standing in for publishing's own: the blocks in
// document order (a table's cells left to the table), consecutive list items of one type
// converted as one run, the pieces joined in order.

#include "editor/convert/platform_content_converter.h"
#include "editor/core/block_types.h"
#include "editor/core/node.h"

#include <vector>

namespace ltt::convert::test {

inline void flattenForWalk(const editor::Node& node, std::vector<const editor::Node*>& out)
{
    for (int i = 0; i < node.childCount(); ++i) {
        const editor::Node* child = node.child(i);
        out.push_back(child);
        if (child->type() != editor::blocks::kTable)
            flattenForWalk(*child, out);
    }
}

inline QCoro::Task<ConvertedBlock> walkDocument(const PlatformContentConverter& converter, const editor::Node& root,
                                                SiteHeaders headers = {})
{
    std::vector<const editor::Node*> blocks;
    flattenForWalk(root, blocks);
    ConvertedBlock out;
    for (std::size_t i = 0; i < blocks.size();) {
        const QString& type = blocks[i]->type();
        if (type == editor::blocks::kBulletedList || type == editor::blocks::kNumberedList) {
            std::vector<const editor::Node*> run;
            while (i < blocks.size() && blocks[i]->type() == type)
                run.push_back(blocks[i++]);
            out.text += type == editor::blocks::kBulletedList ? converter.convertBulletedList(run) : converter.convertNumberedList(run);
            continue;
        }
        auto block = converter.convertBlock(*blocks[i++], headers);
        ConvertedBlock piece = co_await std::move(block);
        out.text += piece.text;
        out.droppedImages.insert(out.droppedImages.end(), piece.droppedImages.begin(), piece.droppedImages.end());
    }
    co_return out;
}

} // namespace ltt::convert::test
