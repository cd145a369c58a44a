#include "editor/core/node_list.h"

#include "editor/core/node.h"

#include <algorithm>

namespace ltt::editor {

namespace {

// A chunk is cut in two past kMaxChunk nodes and joined to a neighbour below kMinChunk: short
// enough that moving and renumbering one is cheap, long enough that the chunks stay few.
constexpr size_t kChunk = 64;
constexpr size_t kMaxChunk = 2 * kChunk;
constexpr size_t kMinChunk = kChunk / 4;

} // namespace

NodeList::~NodeList() = default;

size_t NodeList::chunkAt(size_t index) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    return it == m_starts.begin() ? 0 : size_t(it - m_starts.begin()) - 1;
}

const NodePtr& NodeList::operator[](size_t index) const
{
    const size_t chunk = chunkAt(index);
    return m_chunks[chunk]->nodes[index - m_starts[chunk]];
}

size_t NodeList::indexOf(const Node& child) const
{
    return m_starts[child.m_chunk->ordinal] + child.m_slot;
}

const Node* NodeList::after(const Node& child) const
{
    const Chunk& chunk = *child.m_chunk;
    if (size_t(child.m_slot) + 1 < chunk.nodes.size())
        return chunk.nodes[size_t(child.m_slot) + 1].get();
    return chunk.ordinal + 1 < m_chunks.size() ? m_chunks[chunk.ordinal + 1]->nodes.front().get() : nullptr;
}

const Node* NodeList::before(const Node& child) const
{
    const Chunk& chunk = *child.m_chunk;
    if (child.m_slot > 0)
        return chunk.nodes[size_t(child.m_slot) - 1].get();
    return chunk.ordinal > 0 ? m_chunks[chunk.ordinal - 1]->nodes.back().get() : nullptr;
}

void NodeList::placeFrom(size_t chunk, size_t slot)
{
    Chunk* c = m_chunks[chunk].get();
    for (size_t i = slot; i < c->nodes.size(); ++i) {
        c->nodes[i]->m_chunk = c;
        c->nodes[i]->m_slot = int(i);
    }
}

void NodeList::recount(size_t chunk)
{
    for (size_t i = chunk; i < m_chunks.size(); ++i) {
        m_chunks[i]->ordinal = i;
        m_starts[i] = i == 0 ? 0 : m_starts[i - 1] + m_chunks[i - 1]->nodes.size();
    }
}

void NodeList::insert(size_t index, std::vector<NodePtr>& nodes)
{
    if (nodes.empty())
        return;
    index = std::min(index, m_size);
    if (m_chunks.empty()) {
        m_chunks.push_back(std::make_unique<Chunk>());
        m_starts.push_back(0);
    }
    const size_t chunk = index == m_size ? m_chunks.size() - 1 : chunkAt(index);
    Chunk& c = *m_chunks[chunk];
    const size_t at = index - m_starts[chunk];
    c.nodes.insert(c.nodes.begin() + std::ptrdiff_t(at), std::make_move_iterator(nodes.begin()),
                   std::make_move_iterator(nodes.end()));
    m_size += nodes.size();
    for (size_t i = chunk + 1; i < m_starts.size(); ++i)
        m_starts[i] += nodes.size();
    nodes.clear();
    if (c.nodes.size() > kMaxChunk)
        split(chunk);
    else
        placeFrom(chunk, at);
}

void NodeList::split(size_t chunk)
{
    std::vector<NodePtr> all = std::move(m_chunks[chunk]->nodes);
    std::vector<std::unique_ptr<Chunk>> pieces;
    for (size_t from = 0; from < all.size(); from += kChunk) {
        auto piece = std::make_unique<Chunk>();
        const size_t to = std::min(all.size(), from + kChunk);
        piece->nodes.assign(std::make_move_iterator(all.begin() + std::ptrdiff_t(from)),
                            std::make_move_iterator(all.begin() + std::ptrdiff_t(to)));
        pieces.push_back(std::move(piece));
    }
    m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(chunk));
    m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(chunk), std::make_move_iterator(pieces.begin()),
                    std::make_move_iterator(pieces.end()));
    m_starts.resize(m_chunks.size());
    recount(chunk);
    for (size_t i = chunk; i < chunk + pieces.size(); ++i)
        placeFrom(i, 0);
}

void NodeList::mergeIfShort(size_t chunk)
{
    if (chunk >= m_chunks.size() || m_chunks[chunk]->nodes.size() >= kMinChunk || m_chunks.size() < 2)
        return;
    const size_t first = chunk + 1 < m_chunks.size() ? chunk : chunk - 1;
    std::vector<NodePtr>& into = m_chunks[first]->nodes;
    std::vector<NodePtr>& from = m_chunks[first + 1]->nodes;
    if (into.size() + from.size() > kMaxChunk)
        return;
    const size_t slot = into.size();
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(first) + 1);
    m_starts.erase(m_starts.begin() + std::ptrdiff_t(first) + 1);
    placeFrom(first, slot);
    recount(first);
}

std::vector<NodePtr> NodeList::take(size_t index, size_t count)
{
    std::vector<NodePtr> taken;
    if (count == 0 || index + count > m_size)
        return taken;
    taken.reserve(count);
    size_t chunk = chunkAt(index);
    const size_t first = chunk;
    size_t at = index - m_starts[chunk];
    size_t remaining = count;
    bool reshaped = false;
    while (remaining > 0) {
        std::vector<NodePtr>& nodes = m_chunks[chunk]->nodes;
        const size_t n = std::min(remaining, nodes.size() - at);
        const auto begin = nodes.begin() + std::ptrdiff_t(at);
        taken.insert(taken.end(), std::make_move_iterator(begin), std::make_move_iterator(begin + std::ptrdiff_t(n)));
        nodes.erase(begin, begin + std::ptrdiff_t(n));
        remaining -= n;
        if (nodes.empty()) {
            m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(chunk));
            m_starts.erase(m_starts.begin() + std::ptrdiff_t(chunk));
            reshaped = true;
        } else {
            placeFrom(chunk, at);
            if (remaining > 0)
                reshaped = true;
            ++chunk;
        }
        at = 0;
    }
    m_size -= count;
    if (reshaped) {
        recount(std::min(first, m_chunks.size()));
    } else {
        for (size_t i = first + 1; i < m_starts.size(); ++i)
            m_starts[i] -= count;
    }
    mergeIfShort(std::min(first, m_chunks.empty() ? 0 : m_chunks.size() - 1));
    for (NodePtr& node : taken) {
        node->m_chunk = nullptr;
        node->m_slot = 0;
    }
    return taken;
}

} // namespace ltt::editor
