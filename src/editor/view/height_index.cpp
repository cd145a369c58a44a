/*
 * Keeps a column of heights in a binary indexed tree, so that changing one height, finding an
 * item's top and finding the item at a position each take logarithmic time. Replacing a range
 * rebuilds the tree in linear time.
 */
#include "editor/view/height_index.h"

namespace ltt::editor {

void HeightIndex::reset(std::vector<double> heights)
{
    m_heights = std::move(heights);
    const size_t n = m_heights.size();
    m_tree.assign(n + 1, 0.0);
    m_total = 0;
    // Linear build: every node passes its sum on to its parent once.
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        m_total += m_heights[i - 1];
        // i & (~i + 1) is the lowest set bit of i: for 6 it is 2, so the parent is 8.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

void HeightIndex::replace(int index, int count, const std::vector<double>& heights)
{
    const auto from = m_heights.begin() + index;
    m_heights.erase(from, from + count);
    m_heights.insert(m_heights.begin() + index, heights.begin(), heights.end());
    reset(std::move(m_heights));
}

void HeightIndex::setHeight(int index, double height)
{
    const double delta = height - m_heights[size_t(index)];
    if (delta == 0)
        return;
    m_heights[size_t(index)] = height;
    m_total += delta;
    for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

double HeightIndex::top(int index) const
{
    double sum = 0;
    for (size_t i = size_t(index); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

// Descends by halving steps. With heights 10, 20 and 30, y = 30 gives index 2, as a boundary
// belongs to the item below it; y past the end gives the last index.
int HeightIndex::indexAt(double y) const
{
    const size_t n = m_heights.size();
    if (n == 0 || y <= 0)
        return 0;
    size_t pos = 0;
    size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    double remaining = y;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && m_tree[pos + step] <= remaining) {
            pos += step;
            remaining -= m_tree[pos];
        }
    }
    return int(pos < n ? pos : n - 1);
}

} // namespace ltt::editor
