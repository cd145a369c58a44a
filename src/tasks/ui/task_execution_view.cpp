/*
 * Runs a planned task by embedding an instant creation page under a progress header. The task's
 * settings are copied into the page's arguments, and the page's outcome comes back through the two
 * callbacks given to the constructor. Success passes through a logging wrapper first, whereas the
 * failure callback is handed over as it is.
 */
#include "tasks/ui/task_execution_view.h"

#include "core/logging.h"
#include "creation/instant/ui/instant_creation_page.h"
#include "tasks/ui/run_status_views.h"
#include "tasks/ui/run_view_style.h"

#include <QVBoxLayout>

namespace ltt::tasks {

creation::InstantCreationPageArgs executionPageArgs(const PlannedTask& task, ExecuteSuccess onSuccess, ExecuteFailure onFailure)
{
    creation::InstantCreationPageArgs args;
    args.title = task.title;
    args.isPlannedTask = true;
    args.isEmbedded = true;
    args.virtualHumanId = task.virtualHumanId;
    args.creationConfigs = task.creationConfigs;
    args.webSearchEnabled = task.webSearchEnabled;
    args.imageGenerationEnabled = task.imageGenerationEnabled;
    args.imageGenerationSettings = task.imageGenerationSettings;
    args.templateId = task.templateId;
    args.domainId = task.domainId;
    args.subDomainId = task.subDomainId;
    args.trackId = task.trackId;
    // The wrapper owns the callback it was given, so it stays valid after this function returns.
    args.onSuccess = [onSuccess = std::move(onSuccess)](const Json& result, const std::optional<QStringList>& images) {
        // The created text is the user's article: the console gets its size, never its words.
        const Json& content = jsonMember(result, "content");
        // Converting to QString first counts UTF-16 units instead of UTF-8 bytes: "你好" gives 2,
        // not 6. Content that is not a string counts as 0.
        const qsizetype length = content.is_string() ? QString::fromStdString(content.get<std::string>()).size() : 0;
        writeConsoleLine(QStringLiteral("onExecuteSuccess: 内容 %1 字, 图片 %2 张").arg(length).arg(images ? images->size() : 0));
        // Calling an empty std::function throws, so a missing callback is skipped; the line above
        // is still logged.
        if (onSuccess)
            onSuccess(result, images);
    };
    args.onError = std::move(onFailure);
    return args;
}

TaskExecutionView::TaskExecutionView(TaskRunnerController& controller, const PlannedTask& task, ExecuteSuccess onSuccess,
                                     ExecuteFailure onFailure, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TaskExecutionView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RunProgressHeader(controller, this));
    column->addSpacing(RunViewMetrics::kHeaderToPage);
    m_page = new creation::InstantCreationPage(executionPageArgs(task, std::move(onSuccess), std::move(onFailure)), this);
    column->addWidget(m_page, 1);
}

} // namespace ltt::tasks

#include "moc_task_execution_view.cpp"
