#pragma once

// The board's left column: its title, the filters with their values and counts, the search box
// and the button that opens task creation. It keeps no filter of its own: it shows what the board
// hands in and reports every choice back. The one thing it loads itself is the studio list of the
// studio filter, through the studio list holder of the page's studio holder.

#include "studio/studios/studio.h"
#include "studio/tasks/global_task.h"
#include "studio/tasks/board/task_board_values.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class SlimScrollbar;
} // namespace ltt

namespace ltt::studio {
class AIStudioCubit;
class StudioListCubit;
}

namespace ltt::studio::tasks {

// The sidebar's width for the window's width: 180 below 900, 200 below 1440, else 240.
int taskFilterSidebarWidth(int windowWidth);

// The six filter values the sidebar shows; the board also keeps the search text.
struct TaskFilterValues {
    std::optional<GlobalTaskStatus> status;
    std::optional<TaskType> type;
    std::optional<TaskPriority> priority;
    std::optional<TaskComplexity> complexity;
    std::optional<QString> studioId;
    std::optional<bool> model; // none all, false standard, true advanced

    bool anySet() const { return status || type || priority || complexity || studioId || model; }
    friend bool operator==(const TaskFilterValues&, const TaskFilterValues&) = default;
};

struct TaskFilterSidebarInputs {
    TaskFilterValues values;
    std::map<QString, qint64> statusCounts; // by status wire value
    QString searchText;
    QPointer<AIStudioCubit> studioCubit;
    std::function<void(std::optional<GlobalTaskStatus>)> onStatusChanged;
    std::function<void(std::optional<TaskType>)> onTypeChanged;
    std::function<void(std::optional<TaskPriority>)> onPriorityChanged;
    std::function<void(std::optional<TaskComplexity>)> onComplexityChanged;
    std::function<void(std::optional<QString>)> onStudioChanged;
    std::function<void(std::optional<bool>)> onModelChanged;
    std::function<void()> onClearAll;
    std::function<void(const QString&)> onSearch;
    std::function<void()> onCreateTask;
};

struct TaskFilterSidebarMetrics {
    static constexpr int kSlideMs = 300;
    static constexpr int kExpandMs = 250;
    static constexpr int kArrowMs = 200;
    static constexpr int kRowHeight = 32;
    static constexpr int kSearchHeight = 40;
    static constexpr int kPadding = 12;
    static constexpr int kSectionGap = 16;
};

// One choice of a filter: a 32 high rounded row with an optional dot or icon, the label and an
// optional count; selected it has a faint fill and a border in its colour and a bold label.
class TaskFilterRow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString label;
        QColor colour;                   // of the selection, the dot and the icon
        std::optional<QColor> dot;
        QString icon;                    // leading icon instead of a dot
        QString trailingIcon;            // e.g. the advanced model's mark
        std::optional<qint64> count;
        bool selected = false;
        bool spinner = false;            // a small spinner at the end
        bool twoLines = false;
        std::optional<QColor> labelColour; // unselected; the theme's text colour when absent
        double opacity = 1;                 // an inert row is drawn at half

        friend bool operator==(const Look&, const Look&) = default;
    };

    TaskFilterRow(Look look, std::function<void()> onTap, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    // A new look of the same choice; its spinner stays as it was made.
    void setLook(Look look);
    QString label() const { return m_look.label; }
    bool isSelected() const { return m_look.selected; }
    std::optional<qint64> count() const { return m_look.count; }
    void tap();

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    Look m_look;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

class TaskFilterSidebar : public QWidget {
    Q_OBJECT
public:
    explicit TaskFilterSidebar(TaskFilterSidebarInputs inputs, QWidget* parent = nullptr);
    ~TaskFilterSidebar() override;

    // New values from the board: a different search text replaces the field's, a different studio
    // holder loads the studios again.
    void setInputs(TaskFilterSidebarInputs inputs);
    const TaskFilterSidebarInputs& inputs() const { return m_inputs; }

    [[nodiscard]] QCoro::Task<> loadStudiosForTaskFilter();
    [[nodiscard]] QCoro::Task<> loadMoreStudiosForTaskFilter();

    bool moreFiltersExpanded() const { return m_moreFiltersExpanded; }
    void toggleMoreFilters();
    bool isLoadingStudios() const { return m_loadingStudios; }
    bool hasMoreStudios() const { return m_moreStudios; }
    const std::vector<Studio>& studios() const { return m_studios; }

    // The rows now shown in a section: "status", "studio", "model", "type", "priority",
    // "complexity".
    std::vector<TaskFilterRow*> rows(const QString& section) const;
    TaskFilterRow* row(const QString& section, const QString& label) const;
    QWidget* clearAllButton() const { return m_clearAll; }
    bool clearAllActive() const;
    QLineEdit* searchField() const { return m_search; }
    AppIconButton* searchClearButton() const { return m_searchClear; }
    AppButton* createButton() const { return m_create; }
    QWidget* moreFiltersHeader() const { return m_moreHeader; }
    // 0 closed to 1 open.
    double moreFiltersOpening() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    // One studio load through the studio cubit's list, taking its studios afterwards; a failure
    // writes `failureLine` and the error text to the console.
    [[nodiscard]] QCoro::Task<> runStudioLoad(std::function<QCoro::Task<>(StudioListCubit&)> load, QString failureLine);
    void rebuild();
    // The rows as they look now, by section; the rows made by rebuild() take them in order.
    std::vector<TaskFilterRow::Look> sectionLooks(const QString& section) const;
    TaskFilterRow::Look clearAllLook() const;
    // What decides which rows there are: the studios shown and their load.
    QStringList rowsKey() const;
    void placeColumn();
    void placeMoreSection();
    void updateSearchLook();
    void clearSearch();
    QWidget* sectionHeader(const QString& icon, const QString& title, QWidget* parent);
    TaskFilterRow* addRow(QVBoxLayout* layout, const QString& section, TaskFilterRow::Look look,
                          std::function<void()> onTap, QWidget* parent);

    TaskFilterSidebarInputs m_inputs;
    bool m_moreFiltersExpanded = false;
    std::vector<Studio> m_studios;
    bool m_loadingStudios = false;
    bool m_moreStudios = true;
    bool m_searchFocused = false;

    // The event filter is installed while these are still being made, and reads them.
    QWidget* m_column = nullptr;
    QScrollArea* m_scroll = nullptr;
    SlimScrollbar* m_scrollbar = nullptr;
    QWidget* m_filters = nullptr;
    QWidget* m_clearAll = nullptr;
    QWidget* m_moreHeader = nullptr;
    QWidget* m_moreArrow = nullptr;
    QWidget* m_moreSection = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_search = nullptr;
    AppIconButton* m_searchClear = nullptr;
    QWidget* m_searchIcon = nullptr;
    AppButton* m_create = nullptr;
    QVariantAnimation* m_slide = nullptr;
    QVariantAnimation* m_expand = nullptr;
    QVariantAnimation* m_arrow = nullptr;
    std::map<QString, std::vector<TaskFilterRow*>> m_rows;
    QStringList m_builtRowsKey;
};

} // namespace ltt::studio::tasks
