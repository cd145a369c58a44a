// A node's children are kept in chunks; whatever the insertions and removals, every child must
// report its own index and neighbours, and the list must read in order.

#include "editor/core/block_types.h"

#include <gtest/gtest.h>

#include <random>

namespace ltt::editor {
namespace {

// An ASSERT in here leaves only this function, so a caller that goes on afterwards has to ask for
// HasFatalFailure() itself.
void expectChildrenAre(const Node& parent, const std::vector<const Node*>& expected)
{
    ASSERT_EQ(parent.children().size(), expected.size());
    size_t i = 0;
    for (const NodePtr& child : parent.children()) {
        ASSERT_EQ(child.get(), expected[i]) << "at " << i;
        // The loop reads the list by iterator and this line by index; both ways through the chunks
        // must give the same child.
        ASSERT_EQ(parent.children()[i].get(), expected[i]) << "at " << i;
        ASSERT_EQ(child->index(), int(i));
        ASSERT_EQ(child->parent(), &parent);
        ASSERT_EQ(child->previousSibling(), i > 0 ? expected[i - 1] : nullptr) << "at " << i;
        ASSERT_EQ(child->nextSibling(), i + 1 < expected.size() ? expected[i + 1] : nullptr) << "at " << i;
        ++i;
    }
}

TEST(NodeListTest, childrenKnowTheirPlaceThroughRandomInsertionsAndRemovals)
{
    // A fixed seed, so every run makes the same insertions and removals.
    std::mt19937 random(7);
    auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    NodePtr parent = paragraphNode();
    // A plain vector that gets the same changes as the node and serves as the model. It holds bare
    // pointers, and the nodes stay owned by the parent.
    std::vector<const Node*> expected;
    for (int round = 0; round < 3000; ++round) {
        const int size = int(expected.size());
        // Grows to a few thousand children, then shrinks to none and grows again.
        const bool grow = (round / 1000) % 2 == 0 ? number(0, 9) < 7 : number(0, 9) < 3;
        if (grow || size == 0) {
            const int at = number(0, size);
            const int count = number(0, 9) == 0 ? number(2, 300) : 1;
            std::vector<NodePtr> nodes;
            for (int i = 0; i < count; ++i)
                nodes.push_back(paragraphNode());
            // The pointers are noted before the nodes are moved away below.
            for (int i = 0; i < count; ++i)
                expected.insert(expected.begin() + at + i, nodes[size_t(i)].get());
            if (count == 1) {
                parent->insertChild(at, std::move(nodes.front()));
            } else {
                // Many at once, as a document is built.
                NodePtr holder = Node::create(blocks::kQuote, Json::object(), std::move(nodes));
                // Taking child 0 each time moves the rest up, so the nodes come out in order. Each
                // arrives with a place in its old parent that must be replaced by the new one.
                for (int i = 0; i < count; ++i)
                    parent->insertChild(at + i, holder->takeChild(0));
            }
        } else {
            const int at = number(0, size - 1);
            // Cut to what is left after the start: at 95 of 100 children, at most 5 are taken.
            const int count = std::min(size - at, number(0, 9) == 0 ? number(2, 200) : 1);
            // The index stays the same because the next child moves into the gap.
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(parent->takeChild(at).get(), expected[size_t(at + i)]);
            expected.erase(expected.begin() + at, expected.begin() + at + count);
        }
        // The full check visits every child, so long lists get it only every 50 rounds.
        if (round % 50 == 0 || size < 200)
            expectChildrenAre(*parent, expected);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    expectChildrenAre(*parent, expected);
}

TEST(NodeListTest, aDocumentBuiltAtOnceReadsInOrder)
{
    std::vector<NodePtr> blocks;
    std::vector<const Node*> expected;
    for (int i = 0; i < 1000; ++i) {
        blocks.push_back(paragraphNode(QString::number(i)));
        expected.push_back(blocks.back().get());
    }
    const Document document(Node::create(blocks::kPage, Json::object(), std::move(blocks)));
    expectChildrenAre(document.root(), expected);
    // Each text is the block's number, so a path that leads to the wrong child is seen at once.
    EXPECT_EQ(document.nodeAtPath({777})->plainText(), QStringLiteral("777"));
    EXPECT_EQ(document.nodeAtPath({999})->path(), Path({999}));
}

} // namespace
} // namespace ltt::editor
