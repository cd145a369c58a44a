#pragma once

// The host's loaded tasks as cards, in one column or a grid of up to six chosen by the window's
// width, with the paging footer and the empty state. The host owns the list state, the selection
// and what actions do; the view keeps only its scroll position and its cards' hover and press.
//
// The host hands in its inputs at every state of its list holder, a poll's answer included, so
// the cards are kept by task id: a kept task's card follows it in place, and only the cards of
// tasks that came or went are made or removed. What the user holds on a card (hover, press,
// keyboard focus on its buttons) thus outlives the states that do not concern it.

#include "studio/tasks/board/task_card_content.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt::studio::tasks {

// Opens the results page of the task through the navigation history.
void openTaskResults(const QWidget* context, const GlobalTask& task, std::optional<TaskDetailReturnSource> returnSource,
                     const std::optional<QString>& studioId);

struct TaskCardMetrics {
    static constexpr int kHoverMs = 200;
    static constexpr int kPressMs = 100;
    static constexpr double kPressedScale = 0.98;
    static constexpr int kListBodyToActions = 16;
};

class TaskCard : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onTap;
        TaskActionCallback onAction;
        TaskResultsCallback onResults; // only for a task with results
    };

    TaskCard(const GlobalTask& task, bool selected, TaskCardSize size, bool grid, int windowWidth, Callbacks callbacks,
             QWidget* parent = nullptr);

    // In place: the content takes the new values, and the action row is made again only when the
    // actions it offers change.
    void setTask(const GlobalTask& task, bool selected, int windowWidth, Callbacks callbacks);
    const GlobalTask& task() const { return m_task; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    TaskCardSize cardSize() const { return m_size; }
    bool hasResultsCallback() const { return bool(m_callbacks.onResults); }
    // The drawn scale now: 1, or down to 0.98 while pressed.
    double scale() const;
    QColor fillColour() const;
    TaskCardActions* actions() const { return m_actions; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    // Makes the content afresh (at first and for another palette).
    void rebuild();
    // Makes, removes or makes again the action row where the card's arrangement puts it.
    void placeActions();
    [[nodiscard]] TaskActionCallback actionRelay();
    [[nodiscard]] TaskResultsCallback resultsRelay();
    void setHovered(bool hovered);
    void setPressed(bool pressed);

    GlobalTask m_task;
    bool m_selected;
    TaskCardSize m_size;
    bool m_grid;
    int m_windowWidth;
    Callbacks m_callbacks;
    bool m_hovered = false;
    bool m_pressed = false;
    QVariantAnimation* m_hover;
    QVariantAnimation* m_press;
    QWidget* m_content = nullptr;
    AppText* m_title = nullptr;      // the one-column small card's
    TaskCardBody* m_body = nullptr;  // every other card's
    TaskCardActions* m_actions = nullptr;
};

struct TaskListInputs {
    std::vector<GlobalTask> tasks;
    std::optional<int> selectedIndex;
    std::function<void(int)> onSelect;
    std::function<void(const QString& taskId, TaskAction)> onAction;
    bool loading = false;
    std::function<void()> onLoadMore;
    bool hasMore = false;
    qint64 page = 0;
    qint64 total = 0;
    std::optional<TaskDetailReturnSource> returnSource;
    std::optional<QString> studioId;
};

class TaskListView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGridAspectRatio = 1.4;

    explicit TaskListView(QWidget* parent = nullptr);

    void setInputs(TaskListInputs inputs);
    const TaskListInputs& inputs() const { return m_inputs; }
    TaskListLayout currentLayout() const { return m_layout; }
    const std::vector<TaskCard*>& cards() const { return m_cards; }
    bool showsEmptyState() const;
    bool showsFooter() const;
    // The footer's three texts, empty when it is not shown.
    QStringList footerTexts() const;
    bool footerShowsSpinner() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    int windowWidth() const;
    void watchWindow();
    void rebuild();
    // Keeps the card of every task that stays, makes the cards of new tasks, removes the others
    // and places the cards in the order of the tasks.
    void updateCards();
    void placeCards(std::size_t from);
    void showEmptyStateWhenDue();
    // The footer is made again only when a figure it shows changed.
    void updateFooter();
    void rebuildFooter();
    void sizeGridCells();
    TaskCard::Callbacks callbacksFor(int index) const;

    struct FooterFigures {
        bool loading = false;
        bool hasMore = false;
        qint64 page = 0;
        qint64 total = 0;
        std::size_t shown = 0;
        friend bool operator==(const FooterFigures&, const FooterFigures&) = default;
    };
    FooterFigures footerFigures() const;

    TaskListInputs m_inputs;
    TaskListLayout m_layout;
    QPointer<QWidget> m_watchedWindow;
    QScrollArea* m_scroll;
    QWidget* m_empty;
    QWidget* m_cardsArea = nullptr;
    QWidget* m_footer = nullptr;
    FooterFigures m_footerShows;
    QVBoxLayout* m_contentLayout;
    std::vector<TaskCard*> m_cards;
};

} // namespace ltt::studio::tasks
