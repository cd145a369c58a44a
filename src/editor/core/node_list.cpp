/*
 * Stores a node's children in chunks and finds a child by index, or an index by child, without
 * walking the siblings. m_starts turns an index into a chunk, while each child's m_chunk and
 * m_slot give the way back. Each insertion or removal therefore has to repair three things: the
 * starts of later chunks, the chunk ordinals, and the places of the nodes that moved. No chunk is
 * left empty unless the whole list is, and the neighbour lookups and iteration depend on that.
 */
#include "editor/core/node_list.h"

#include "editor/core/node.h"

#include <algorithm>

namespace ltt::editor {

namespace {

// A chunk is cut in two past kMaxChunk nodes and joined to a neighbour below kMinChunk: short
// enough that moving and renumbering one is cheap, long enough that the chunks stay few.
constexpr size_t kChunk = 64;
// With 64 as the usual length this is 128, and the lower limit below is 16.
constexpr size_t kMaxChunk = 2 * kChunk;
constexpr size_t kMinChunk = kChunk / 4;

} // namespace

NodeList::~NodeList() = default;

size_t NodeList::chunkAt(size_t index) const
{
    // m_starts leaves out the first chunk, so the position found is already the chunk number. With
    // starts 64, 128, index 63 gives chunk 0 and index 64 gives chunk 1.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    return size_t(it - m_starts.begin());
}

const NodePtr& NodeList::operator[](size_t index) const
{
    const size_t i = chunkAt(index);
    return chunk(i).nodes[index - startOf(i)];
}

size_t NodeList::indexOf(const Node& child) const
{
    // The child must be in this list: m_chunk is null for a node that was taken out.
    return startOf(child.m_chunk->ordinal) + size_t(child.m_slot);
}

const Node* NodeList::after(const Node& child) const
{
    const Chunk& c = *child.m_chunk;
    if (size_t(child.m_slot) + 1 < c.nodes.size())
        return c.nodes[size_t(child.m_slot) + 1].get();
    // The next chunk's front() is valid because chunks after the first are never left empty.
    return c.ordinal + 1 < chunkCount() ? chunk(c.ordinal + 1).nodes.front().get() : nullptr;
}

const Node* NodeList::before(const Node& child) const
{
    const Chunk& c = *child.m_chunk;
    if (child.m_slot > 0)
        return c.nodes[size_t(child.m_slot) - 1].get();
    return c.ordinal > 0 ? chunk(c.ordinal - 1).nodes.back().get() : nullptr;
}

void NodeList::placeFrom(size_t i, size_t slot)
{
    Chunk& c = chunk(i);
    for (size_t j = slot; j < c.nodes.size(); ++j) {
        c.nodes[j]->m_chunk = &c;
        c.nodes[j]->m_slot = int(j);
    }
}

void NodeList::recount(size_t from)
{
    // Each start is derived from the chunk before it, so everything ahead of `from` must already
    // be right. The first chunk is skipped: its ordinal and start are fixed at 0.
    for (size_t i = std::max<size_t>(from, 1); i < chunkCount(); ++i) {
        chunk(i).ordinal = i;
        m_starts[i - 1] = startOf(i - 1) + chunk(i - 1).nodes.size();
    }
}

void NodeList::insert(size_t index, std::vector<NodePtr>& nodes)
{
    if (nodes.empty())
        return;
    index = std::min(index, m_size);
    const size_t i = index == m_size ? chunkCount() - 1 : chunkAt(index);
    Chunk& c = chunk(i);
    const size_t at = index - startOf(i);
    c.nodes.insert(c.nodes.begin() + std::ptrdiff_t(at), std::make_move_iterator(nodes.begin()),
                   std::make_move_iterator(nodes.end()));
    m_size += nodes.size();
    // m_starts[k] belongs to chunk k + 1, so this shifts just the chunks after the one that grew.
    for (size_t k = i; k < m_starts.size(); ++k)
        m_starts[k] += nodes.size();
    nodes.clear();
    if (c.nodes.size() > kMaxChunk)
        split(i);
    else
        placeFrom(i, at);
}

void NodeList::split(size_t i)
{
    std::vector<NodePtr>& all = chunk(i).nodes;
    std::vector<std::unique_ptr<Chunk>> pieces;
    // The first 64 nodes stay and the rest go out in runs of 64, the last of which may be short:
    // 129 nodes become 64, 64 and 1.
    for (size_t from = kChunk; from < all.size(); from += kChunk) {
        auto piece = std::make_unique<Chunk>();
        const size_t to = std::min(all.size(), from + kChunk);
        piece->nodes.assign(std::make_move_iterator(all.begin() + std::ptrdiff_t(from)),
                            std::make_move_iterator(all.begin() + std::ptrdiff_t(to)));
        pieces.push_back(std::move(piece));
    }
    // Cuts off the emptied pointers whose nodes have moved to the pieces.
    all.resize(kChunk);
    const size_t count = pieces.size();
    // Chunk i is m_more[i - 1], so position i is right behind it. Chunks are held by pointer, so
    // the m_chunk of nodes in later chunks stays valid when m_more shifts.
    m_more.insert(m_more.begin() + std::ptrdiff_t(i), std::make_move_iterator(pieces.begin()),
                  std::make_move_iterator(pieces.end()));
    m_starts.resize(m_more.size());
    recount(i + 1);
    for (size_t k = i; k <= i + count; ++k)
        placeFrom(k, 0);
}

void NodeList::removeChunk(size_t i)
{
    if (i == 0) {
        // The first chunk stays in place: the next one's nodes move into it.
        if (m_more.empty())
            return;
        m_first.nodes = std::move(m_more.front()->nodes);
        m_more.erase(m_more.begin());
        m_starts.erase(m_starts.begin());
        // These nodes now live in a different chunk object, so each needs a new m_chunk even
        // though its slot is the same.
        placeFrom(0, 0);
        recount(1);
        return;
    }
    m_more.erase(m_more.begin() + std::ptrdiff_t(i) - 1);
    m_starts.erase(m_starts.begin() + std::ptrdiff_t(i) - 1);
    recount(i);
}

void NodeList::mergeIfShort(size_t i)
{
    if (i >= chunkCount() || chunk(i).nodes.size() >= kMinChunk || chunkCount() < 2)
        return;
    // The next chunk is the partner, or the previous one for the last chunk; `first` is the left
    // of the pair, so appending keeps the order.
    const size_t first = i + 1 < chunkCount() ? i : i - 1;
    std::vector<NodePtr>& into = chunk(first).nodes;
    std::vector<NodePtr>& from = chunk(first + 1).nodes;
    // A join may not exceed the upper limit: 15 and 113 nodes are joined, 15 and 114 stay apart.
    if (into.size() + from.size() > kMaxChunk)
        return;
    const size_t slot = into.size();
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
    m_more.erase(m_more.begin() + std::ptrdiff_t(first));
    m_starts.erase(m_starts.begin() + std::ptrdiff_t(first));
    placeFrom(first, slot);
    recount(first + 1);
}

std::vector<NodePtr> NodeList::take(size_t index, size_t count)
{
    std::vector<NodePtr> taken;
    if (count == 0 || index + count > m_size)
        return taken;
    taken.reserve(count);
    size_t i = chunkAt(index);
    const size_t first = i;
    size_t at = index - startOf(i);
    size_t remaining = count;
    bool reshaped = false;
    while (remaining > 0) {
        std::vector<NodePtr>& nodes = chunk(i).nodes;
        const size_t n = std::min(remaining, nodes.size() - at);
        const auto begin = nodes.begin() + std::ptrdiff_t(at);
        taken.insert(taken.end(), std::make_move_iterator(begin), std::make_move_iterator(begin + std::ptrdiff_t(n)));
        nodes.erase(begin, begin + std::ptrdiff_t(n));
        remaining -= n;
        // After a removal the following chunk slides into position i, so i advances only in the
        // other branch. Taking 70 from index 60 of chunks 64, 64, 10 takes 4, then the whole
        // second chunk, then 2, and leaves 60 and 8.
        if (nodes.empty() && chunkCount() > 1) {
            // Fix the starts before the chunk goes: removeChunk recounts from them.
            for (size_t k = i; k < m_starts.size(); ++k)
                m_starts[k] -= n;
            removeChunk(i);
            reshaped = true;
        } else {
            for (size_t k = i; k < m_starts.size(); ++k)
                m_starts[k] -= n;
            placeFrom(i, at);
            ++i;
        }
        at = 0;
    }
    m_size -= count;
    if (reshaped)
        recount(first);
    // The chunk where the removal began may itself be gone, so its number is capped at the last
    // chunk.
    mergeIfShort(std::min(first, chunkCount() - 1));
    for (NodePtr& node : taken) {
        node->m_chunk = nullptr;
        node->m_slot = 0;
    }
    return taken;
}

} // namespace ltt::editor
