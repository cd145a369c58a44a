#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace ltt::editor {

class Node;
using NodePtr = std::unique_ptr<Node>;

// The children of a node, in order. They are kept in chunks of a bounded length, and each child
// knows its chunk and its place in it: inserting or removing a child, and a child's index, cost
// the same among ten thousand siblings as among ten, where one flat list would move and
// renumber every later sibling.
class NodeList {
    struct Chunk {
        std::vector<NodePtr> nodes;
        size_t ordinal = 0;  // the chunk's place in the list
    };

public:
    NodeList() = default;
    ~NodeList();
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = NodePtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const NodePtr*;
        using reference = const NodePtr&;

        const_iterator() = default;
        reference operator*() const { return m_list->chunk(m_chunk).nodes[m_slot]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (++m_slot == m_list->chunk(m_chunk).nodes.size()) {
                ++m_chunk;
                m_slot = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_chunk == b.m_chunk && a.m_slot == b.m_slot;
        }

    private:
        friend class NodeList;
        const_iterator(const NodeList* list, size_t chunk) : m_list(list), m_chunk(chunk) {}
        const NodeList* m_list = nullptr;
        size_t m_chunk = 0;
        size_t m_slot = 0;
    };

    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const NodePtr& operator[](size_t index) const;
    [[nodiscard]] const NodePtr& front() const { return m_first.nodes.front(); }
    [[nodiscard]] const NodePtr& back() const { return chunk(chunkCount() - 1).nodes.back(); }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, empty() ? 0 : chunkCount()}; }

private:
    friend class Node;

    // Moves the nodes in before `index`; they learn their place.
    void insert(size_t index, std::vector<NodePtr>& nodes);
    std::vector<NodePtr> take(size_t index, size_t count);
    [[nodiscard]] size_t indexOf(const Node& child) const;
    [[nodiscard]] const Node* after(const Node& child) const;
    [[nodiscard]] const Node* before(const Node& child) const;

    [[nodiscard]] size_t chunkCount() const { return 1 + m_more.size(); }
    [[nodiscard]] Chunk& chunk(size_t i) { return i == 0 ? m_first : *m_more[i - 1]; }
    [[nodiscard]] const Chunk& chunk(size_t i) const { return i == 0 ? m_first : *m_more[i - 1]; }
    [[nodiscard]] size_t startOf(size_t i) const { return i == 0 ? 0 : m_starts[i - 1]; }
    [[nodiscard]] size_t chunkAt(size_t index) const;
    void removeChunk(size_t i);
    void placeFrom(size_t chunk, size_t slot);
    // Cuts an overlong chunk into chunks of the usual length.
    void split(size_t chunk);
    // Joins a short chunk to a neighbour, so that removals do not leave a trail of tiny chunks.
    void mergeIfShort(size_t chunk);
    // Ordinals and starts of the chunks from `chunk` on.
    void recount(size_t chunk);

    // The first chunk lives in the list itself: most nodes have a few children or none, and
    // they pay for one buffer as a plain list would.
    Chunk m_first;
    std::vector<std::unique_ptr<Chunk>> m_more;
    std::vector<size_t> m_starts;  // the index of the first node of each chunk in m_more
    size_t m_size = 0;
};

} // namespace ltt::editor
