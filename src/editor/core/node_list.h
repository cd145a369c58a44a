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
    using Chunks = std::vector<std::unique_ptr<Chunk>>;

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
        reference operator*() const { return (*m_chunks)[m_chunk]->nodes[m_slot]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (++m_slot == (*m_chunks)[m_chunk]->nodes.size()) {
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
        const_iterator(const Chunks* chunks, size_t chunk) : m_chunks(chunks), m_chunk(chunk) {}
        const Chunks* m_chunks = nullptr;
        size_t m_chunk = 0;
        size_t m_slot = 0;
    };

    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const NodePtr& operator[](size_t index) const;
    [[nodiscard]] const NodePtr& front() const { return m_chunks.front()->nodes.front(); }
    [[nodiscard]] const NodePtr& back() const { return m_chunks.back()->nodes.back(); }
    [[nodiscard]] const_iterator begin() const { return {&m_chunks, 0}; }
    [[nodiscard]] const_iterator end() const { return {&m_chunks, m_chunks.size()}; }

private:
    friend class Node;

    // Moves the nodes in before `index`; they learn their place.
    void insert(size_t index, std::vector<NodePtr>& nodes);
    std::vector<NodePtr> take(size_t index, size_t count);
    [[nodiscard]] size_t indexOf(const Node& child) const;
    [[nodiscard]] const Node* after(const Node& child) const;
    [[nodiscard]] const Node* before(const Node& child) const;

    [[nodiscard]] size_t chunkAt(size_t index) const;
    void placeFrom(size_t chunk, size_t slot);
    // Cuts an overlong chunk into chunks of the usual length.
    void split(size_t chunk);
    // Joins a short chunk to a neighbour, so that removals do not leave a trail of tiny chunks.
    void mergeIfShort(size_t chunk);
    // Ordinals and starts of the chunks from `chunk` on.
    void recount(size_t chunk);

    Chunks m_chunks;
    std::vector<size_t> m_starts;  // the index of each chunk's first node
    size_t m_size = 0;
};

} // namespace ltt::editor
