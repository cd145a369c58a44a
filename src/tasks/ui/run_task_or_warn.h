#pragma once

#include <QString>

class QWidget;

namespace ltt::tasks {

class TaskRunnerController;

// The quick-run button's and the scheduled card's rule: while a task runs only the warning
// toast; otherwise run this task now (awaited, its result ignored).
void runTaskOrWarn(TaskRunnerController& controller, const QString& taskId, const QWidget* context);

inline constexpr const char* kBusyWarning = "当前有任务正在执行，请等待完成后再试";

} // namespace ltt::tasks
