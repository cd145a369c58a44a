#pragma once

// The top of the runner's views in the main window: it keeps the shared controller for every
// view below it (without owning it) and holds the runner panel as a sheet at the bottom centre
// of its parent, 0.8 of its width by 0.7 of its height, while the panel is shown. Hidden, the
// sheet is only hidden: the panel and the running view in it live on with their timers.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt::tasks {

class RunningTaskView;
class TaskRunnerController;
class TaskRunnerPanel;

class TaskRunnerRoot : public QWidget {
    Q_OBJECT
public:
    explicit TaskRunnerRoot(QWidget* parent = nullptr);
    ~TaskRunnerRoot() override;

    TaskRunnerController& controller() const { return *m_controller; }
    TaskRunnerPanel* panel() const { return m_panel; }
    RunningTaskView* runningView() const;
    // The sheet's place in its parent without the entrance slide.
    QRect sheetGeometry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    void place();

    std::shared_ptr<TaskRunnerController> m_controller;
    TaskRunnerPanel* m_panel;
    QPointer<QWidget> m_host;
};

} // namespace ltt::tasks
