/*
 * Keeps one optional task id in a function-local static, so the three selection functions work on
 * the same value, and answers list lookups and the preview width from their arguments alone.
 */
#include "studio/tasks/global_task_selection.h"

#include "core/logging.h"
#include "studio/tasks/global_task.h"

#include <algorithm>

namespace ltt::studio {

namespace {
std::optional<QString>& heldId()
{
    static std::optional<QString> id;
    return id;
}
} // namespace

std::optional<QString> GlobalTaskSelectionState::selectedTaskId()
{
    return heldId();
}

void GlobalTaskSelectionState::setSelectedTaskId(const QString& id)
{
    heldId() = id;
    writeConsoleLine(QStringLiteral("GlobalTaskSelectionState: Set selected task ID to: ") + id);
}

void GlobalTaskSelectionState::clear()
{
    writeConsoleLine(QStringLiteral("GlobalTaskSelectionState: Clearing selection"));
    heldId().reset();
}

std::optional<int> findTaskIndex(const std::vector<GlobalTask>& tasks, const QString& id)
{
    if (tasks.empty())
        return std::nullopt;
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&id](const GlobalTask& task) { return task.id == id; });
    return found == tasks.end() ? -1 : int(found - tasks.begin());
}

std::optional<int> taskPosition(const std::vector<GlobalTask>& tasks, const QString& id)
{
    // Both kinds of miss, none for an empty list and -1 for an unknown id, fold into -1 here and
    // leave as none.
    const int position = findTaskIndex(tasks, id).value_or(-1);
    return position < 0 ? std::nullopt : std::optional<int>(position);
}

int taskPreviewPanelWidth(int windowWidth)
{
    const double w = windowWidth;
    double width = 420;
    if (w < 600)
        width = 0.45 * w;
    else if (w < 900)
        width = 0.4 * w;
    else if (w < 1200)
        width = 350;
    else if (w < 1600)
        width = 400;
    // Below 700 the floor decides: 600 gives 240 and becomes 280. The width is not monotonic: 899
    // gives 359, 900 gives 350.
    return std::clamp(int(width), 280, 420);
}

} // namespace ltt::studio
