/*
 * Builds articles whose content depends only on the number of blocks, so runs can be compared.
 * sampleDocument chooses each block's type from its index, takes most of the text from sampleText
 * and puts the blocks under one page node. The pattern repeats every 100 blocks, and benchmarks
 * that edit a block by index count on finding a paragraph there.
 */
#pragma once

// Documents of a given number of blocks that look like articles: paragraphs with some marks,
// headings, lists, quotes, code, images and a table now and then.

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/table_editing.h"

namespace ltt::editor::bench {

// The index appears in the first sentence and in the link's address, so no two blocks have the
// same text.
inline Delta sampleText(int i)
{
    Delta text;
    text.insert(QStringLiteral("第%1段：编辑器的模型要精确、快速，而且不会损坏。").arg(i));
    text.insert(QStringLiteral(" Bold words"), Json{{"bold", true}});
    text.insert(QStringLiteral(" and a "));
    text.insert(QStringLiteral("link"), Json{{"href", "https://example.com/" + std::to_string(i)}});
    text.insert(QStringLiteral(" in the middle of an ordinary sentence that goes on."));
    return text;
}

inline Document sampleDocument(int blocks)
{
    std::vector<NodePtr> children;
    children.reserve(size_t(blocks));
    for (int i = 0; i < blocks; ++i) {
        switch (i % 20) {
        case 0:
            children.push_back(headingNode(2, Delta(QStringLiteral("Section %1").arg(i / 20))));
            break;
        case 5:
        case 6:
            children.push_back(bulletedListNode(sampleText(i)));
            break;
        case 9:
            children.push_back(quoteNode(sampleText(i)));
            break;
        case 12:
            children.push_back(codeNode(QStringLiteral("for (int i = 0; i < n; ++i)\n    sum += i;"), QStringLiteral("cpp")));
            break;
        case 15:
            // The 10 000-block article of the flow benchmarks has these addresses replaced by a
            // pattern that expects this host and a number before .png, so the two must change
            // together.
            children.push_back(imageNode(QStringLiteral("https://cdn.example.com/%1.png").arg(i)));
            break;
        case 18:
            // One in five of these positions holds a table: 18 and 118 do, while 38, 58, 78 and 98
            // fall through to a paragraph.
            if (i % 100 == 18) {
                children.push_back(makeTable(3, 3, [&](int row, int column) {
                    std::vector<NodePtr> cell;
                    cell.push_back(paragraphNode(QStringLiteral("r%1c%2").arg(row).arg(column)));
                    return cell;
                }));
                break;
            }
            [[fallthrough]];
        default:
            children.push_back(paragraphNode(sampleText(i)));
        }
    }
    return Document(Node::create(blocks::kPage, Json::object(), std::move(children)));
}

} // namespace ltt::editor::bench
