#pragma once

// The history column at the left of the instant-creation page: the "创作内容" button, then the
// creations grouped by age ("今天", "昨天", "<n>天前", a date) or "尝试开启你的第一个创作吧~",
// and "加载更多" while the back end has more. A click opens a creation, the context menu deletes
// it at once. Everything goes to the page's history holder as events.

#include "creation/instant/ai_agent_bloc.h"
#include "kit/pressable_widget.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace ltt::creation {

struct HistoryListMetrics {
    static constexpr int kRowHeight = 54;
    static constexpr int kSelectionBarWidth = 4;
    static constexpr int kSelectionBarHeight = 24;
    static constexpr int kEditedDot = 8;
    static constexpr int kEditedDotRight = 24;
    static constexpr int kEditedDotBottom = 8;
    static constexpr int kMenuEntryHeight = 48;
    static constexpr int kFooterIcon = 20;
    static constexpr int kEmptyTextSize = 12;
    static constexpr int kBadgeTextSize = 10;
    static constexpr int kPadding = 12;
};

// "创作内容" with the key caps "Ctrl" and "K": closes the open creation.
class NewCreationButton : public PressableWidget {
    Q_OBJECT
public:
    explicit NewCreationButton(AIAgentBloc* agent, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<AIAgentBloc> m_agent;
};

// One creation of the list: its topic, the selection mark, the "Pro" badge and the edited dot.
class CreationHistoryRow : public PressableWidget {
    Q_OBJECT
public:
    CreationHistoryRow(AIAgentBloc* agent, QdwIMAiRagCreation creation, bool selected, QWidget* parent = nullptr);

    const QdwIMAiRagCreation& creation() const { return m_creation; }
    bool isSelected() const { return m_selected; }
    bool isEdited() const;
    // The context menu of the last secondary click, while it is open.
    QMenu* contextMenu() const { return m_menu; }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<AIAgentBloc> m_agent;
    QdwIMAiRagCreation m_creation;
    bool m_selected;
    QPointer<QMenu> m_menu;
};

class CreationHistoryList : public QWidget {
    Q_OBJECT
public:
    // The page passes 200 as the width. `clock` names "now" for the day groups.
    CreationHistoryList(AIAgentBloc* agent, int width, QWidget* parent = nullptr,
                        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); });

    NewCreationButton* newCreationButton() const { return m_newButton; }
    // What the column shows now, for tests: the labels of the groups and the rows.
    QStringList groupLabels() const;
    std::vector<CreationHistoryRow*> rows() const;
    QWidget* loadMoreButton() const { return m_loadMore; }
    QLabel* emptyText() const { return m_empty; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    QPointer<AIAgentBloc> m_agent;
    std::function<QDateTime()> m_clock;
    bool m_loadSent = false;
    NewCreationButton* m_newButton;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_rows;
    QWidget* m_loadMore = nullptr;
    std::vector<QLabel*> m_groupLabels;
    std::vector<CreationHistoryRow*> m_rowWidgets;
};

} // namespace ltt::creation
