#pragma once

#include <vector>

namespace ltt::editor {

// The heights of the top-level blocks with their running sums (a Fenwick tree): the top of a
// block and the block at a height are found in O(log n), so scrolling and typing cost the same
// in a document of ten blocks and one of ten thousand.
class HeightIndex {
public:
    void reset(std::vector<double> heights);
    [[nodiscard]] int size() const { return int(m_heights.size()); }
    [[nodiscard]] double height(int index) const { return m_heights[size_t(index)]; }
    void setHeight(int index, double height);
    // Puts `heights` in the place of the `count` heights from `index` on.
    void replace(int index, int count, const std::vector<double>& heights);
    // The sum of the heights before `index`.
    [[nodiscard]] double top(int index) const;
    [[nodiscard]] double total() const { return m_total; }
    // The block that covers `y` (the last one for y beyond the end, 0 for y before the start).
    [[nodiscard]] int indexAt(double y) const;

private:
    std::vector<double> m_heights;
    std::vector<double> m_tree;
    double m_total = 0;
};

} // namespace ltt::editor
