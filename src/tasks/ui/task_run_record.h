#pragma once

// What the running view keeps of one run between its phases: the created text, its title and
// the pictures made with it, waiting for the article import.

#include "tasks/planned_task.h"

#include <QStringList>

#include <optional>

namespace ltt::tasks {

struct TaskRunRecord {
    std::optional<PlannedTask> task;
    std::optional<QString> content;
    std::optional<QString> title;
    std::optional<QStringList> images;

    LTT_FIELDS(TaskRunRecord, task, content, title, images)
    friend bool operator==(const TaskRunRecord&, const TaskRunRecord&) = default;
};

// A copy in which each given value replaces its field; the task always stays.
inline TaskRunRecord copyTaskRunRecord(const TaskRunRecord& record, std::optional<QString> content = {},
                                       std::optional<QString> title = {}, std::optional<QStringList> images = {})
{
    TaskRunRecord copy = record;
    if (content)
        copy.content = std::move(content);
    if (title)
        copy.title = std::move(title);
    if (images)
        copy.images = std::move(images);
    return copy;
}

} // namespace ltt::tasks
