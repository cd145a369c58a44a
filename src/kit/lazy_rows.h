#pragma once

// A vertical list that holds widgets only for the rows in view (and one beyond each edge): a
// row is made when it scrolls in and deleted when it scrolls out, so a long list costs what a
// screenful costs.

#include <QAbstractScrollArea>

#include <functional>
#include <map>
#include <vector>

namespace ltt {

class LazyRows : public QAbstractScrollArea {
    Q_OBJECT
public:
    using RowMaker = std::function<QWidget*(int index, QWidget* parent)>;
    using RowHeight = std::function<int(int index, int width)>;
    // What a row stands for; a made row whose key is still in the new rows is kept (with its
    // state) instead of being made again.
    using RowKey = std::function<QString(int index)>;

    explicit LazyRows(QWidget* parent = nullptr);

    // Replaces every row; the scroll position goes back to the top when `keepPosition` is false.
    void setRows(int count, RowHeight height, RowMaker make, bool keepPosition = false, RowKey key = {});
    void setSpacing(int spacing);
    int rowCount() const { return m_count; }
    // The widgets made now, by row index.
    const std::map<int, QWidget*>& madeRows() const { return m_made; }
    QWidget* rowWidget(int index) const;
    int contentHeight() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void placeRows();

    int m_count = 0;
    int m_spacing = 0;
    RowHeight m_height;
    RowMaker m_make;
    RowKey m_key;
    std::map<int, QString> m_madeKeys;
    std::vector<int> m_tops; // m_count + 1 entries; the last is the content height
    std::map<int, QWidget*> m_made;
    int m_laidOutWidth = -1;
};

} // namespace ltt
