#pragma once

// Tasks made in code for the card, list and panel tests, and the host the panel lives in: a page
// that provides its task list holder to what it holds, as the board and a studio's tasks tab do.

#include "kit/theme.h"
#include "shell/provided_holders.h"
#include "studio/tasks/global_task.h"
#include "studio/tasks/global_task_cubit.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::studio::tasks::test {

inline GlobalTask makeTask(const QString& id, GlobalTaskStatus status, std::optional<double> progress = std::nullopt)
{
    GlobalTask task;
    task.id = id;
    task.title = QStringLiteral("撰写新品发布文案 ") + id;
    task.description = QStringLiteral("为春季新品写一篇面向年轻用户的发布文案，突出轻盈与耐用。");
    task.status = status;
    task.createdAt = QDateTime::currentDateTime().addDays(-2);
    task.updatedAt = task.createdAt;
    if (progress) {
        TaskAssignment assignment;
        assignment.id = QStringLiteral("a") + id;
        assignment.taskId = id;
        assignment.studioId = QStringLiteral("s1");
        assignment.progressPercentage = *progress;
        assignment.currentStep = qint64(*progress / 20);
        assignment.totalSteps = 5;
        task.assignments.push_back(assignment);
    }
    return task;
}

inline Json studioRecord(const QString& name, const char* status = "active", int members = 3)
{
    Json list = Json::array();
    for (int i = 0; i < members; ++i)
        list.push_back(Json {{"id", "m" + std::to_string(i)}});
    return Json {{"id", "s1"}, {"name", toStd(name)}, {"status", status}, {"members", list}};
}

inline KnowledgeArtifact artifact(KnowledgeArtifactType type, const QString& name, qint64 points)
{
    KnowledgeArtifact a;
    a.id = name;
    a.type = type;
    a.name = name;
    a.finalDeductionPower = points;
    return a;
}

inline GlobalTask withArtifacts(GlobalTask task, std::vector<KnowledgeArtifact> artifacts)
{
    KnowledgeCore core;
    core.id = QStringLiteral("k") + task.id;
    core.taskId = task.id;
    core.artifacts = std::move(artifacts);
    task.knowledgeCore = core;
    return task;
}

// A page holding a task list holder for the panels and lists inside it.
class TaskHost : public QWidget {
public:
    explicit TaskHost(std::shared_ptr<GlobalTaskCubit> cubit) : m_cubit(std::move(cubit))
    {
        HolderProvider::on(this)->provide(m_cubit);
    }
    GlobalTaskCubit& cubit() const { return *m_cubit; }

private:
    std::shared_ptr<GlobalTaskCubit> m_cubit;
};

// Every test starts and ends in the light theme.
class LightThemeTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeController::instance().setBrightness(Brightness::light, false); }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }
};

} // namespace ltt::studio::tasks::test
