#pragma once

// The narrow list of the workspace's views beside the content area: one row per view with its
// name, the start of its text and its date, then the load-more button; the new-article button
// when there is no view yet.

#include "workspace/view_entity.h"

#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace ltt::workspace {
class ViewListBloc;
struct ViewsState;
}

namespace ltt::publish {

class ViewListTile : public QWidget {
    Q_OBJECT
public:
    ViewListTile(workspace::ViewEntity view, std::shared_ptr<workspace::ViewListBloc> views, std::function<void()> onSelect,
                 QColor rowColor, QWidget* parent = nullptr);
    const workspace::ViewEntity& view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    workspace::ViewEntity m_view;
    std::function<void()> m_onSelect;
    QColor m_rowColor;
    QWidget* m_actions = nullptr;
};

class ViewListPanel : public QWidget {
    Q_OBJECT
public:
    explicit ViewListPanel(std::shared_ptr<workspace::ViewListBloc> views, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild(const workspace::ViewsState& state);

    std::shared_ptr<workspace::ViewListBloc> m_views;
    QScrollArea* m_scroll = nullptr;
};

} // namespace ltt::publish
