#pragma once

// The views of the workspace as square cards in date groups ("今天", "过去7天", "过去30天", then
// months and years, newest first), with the load-more button at the end.

#include "workspace/view_entity.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace ltt::workspace {
class ViewListBloc;
struct ViewsState;
}

namespace ltt::publish {

// Columns of the grid for a window `windowWidth` wide: cards 212 wide, at least 12 apart, 20 in
// from each side; the row gap is the column gap + 8.
struct ViewGridColumns {
    int count = 1;
    double gap = 12;
    double rowGap() const;
    friend bool operator==(const ViewGridColumns&, const ViewGridColumns&) = default;
};
ViewGridColumns viewGridColumns(int windowWidth);

// One view's card: its name and the start of its text; a tap selects, a double tap opens.
class ViewCard : public QWidget {
    Q_OBJECT
public:
    ViewCard(workspace::ViewEntity view, bool selected, std::function<void()> onSelect, std::function<void()> onOpen,
             QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    workspace::ViewEntity m_view;
    QString m_preview;
    bool m_selected;
    bool m_hovered = false;
    std::function<void()> m_onSelect;
    std::function<void()> m_onOpen;
};

class ViewGrid : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const workspace::ViewEntity&)>;
    ViewGrid(std::shared_ptr<workspace::ViewListBloc> views, OpenAction onOpen, QWidget* parent = nullptr);
    ~ViewGrid() override;

    // The columns now in use (from the window's width).
    ViewGridColumns columns() const { return m_columns; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Group labels in the order shown.
    QStringList groupLabels() const { return m_labels; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(const workspace::ViewsState& state);
    // Rebuilds when the room for the tiles or the columns no longer match the built grid.
    void followRoom();
    void loadMore();
    int windowWidth() const;

    std::shared_ptr<workspace::ViewListBloc> m_views;
    OpenAction m_onOpen;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_content;
    ViewGridColumns m_columns;
    int m_builtWidth = -1;
    QStringList m_labels;
    QMetaObject::Connection m_loadMoreListener;
};

} // namespace ltt::publish
