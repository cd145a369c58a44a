#pragma once

// What the global task board and a studio's tasks tab share of their selection: the one task id
// selected for the whole run of the program (never stored), the lookup of a task in a loaded
// list, and the width of the preview panel beside the list.

#include <QString>

#include <optional>
#include <vector>

namespace ltt::studio {

struct GlobalTask;

namespace GlobalTaskSelectionState {
std::optional<QString> selectedTaskId();
void setSelectedTaskId(const QString& id);
void clear();
} // namespace GlobalTaskSelectionState

// None for an empty list, else the position of the first task with the id, -1 when none has it.
std::optional<int> findTaskIndex(const std::vector<GlobalTask>& tasks, const QString& id);
// The position of the first task with the id, none when no task has it.
std::optional<int> taskPosition(const std::vector<GlobalTask>& tasks, const QString& id);

// The preview panel's width for a window width, kept between 280 and 420.
int taskPreviewPanelWidth(int windowWidth);

} // namespace ltt::studio
