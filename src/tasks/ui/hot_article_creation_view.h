#pragma once

// The creating phase of a run that publishes: the created Markdown becomes a new article of the
// workspace with its pictures and cover type, then the article is published without the user to
// the task's accounts and the run ends with what was published. Any failure ends the run at once
// as failed with its reason; the article stays.

#include "models/json.h"
#include "tasks/planned_task.h"
#include "workspace/view_entity.h"
#include "workspace/views_event.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace ltt::publish {
class AutoPublishRun;
class PublishIIBloc;
}

namespace ltt::workspace {
class ViewListBloc;
}

namespace ltt::tasks {

class TaskRunnerController;

struct HotArticleTimings {
    int articleWaitMs = 10'000;
};
HotArticleTimings& hotArticleTimings();

struct HotArticleCreationInputs {
    std::optional<QString> content;
    std::optional<QString> title;
    std::optional<QStringList> images;
    // The window's list when none.
    std::shared_ptr<workspace::ViewListBloc> views;
};

class HotArticleCreationView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kEmptyContent = QStringLiteral("生成的内容为空，无法创建爆文");
    static inline const QString kArticleTimeout = QStringLiteral("爆文创建超时，请手动检查");
    static inline const QString kImportErrorLead = QStringLiteral("创建爆文时发生错误: ");
    static inline const QString kNoAccount = QStringLiteral("没有可用的账号");
    static inline const QString kCreating = QStringLiteral("正在创建爆文...");
    static inline const QString kImporting = QStringLiteral("正在将内容导入到爆文编辑器中...");

    HotArticleCreationView(TaskRunnerController& controller, const PlannedTask& task, HotArticleCreationInputs inputs,
                           QWidget* parent = nullptr);
    ~HotArticleCreationView() override;

    bool isProcessing() const { return m_isProcessing; }
    const QString& statusText() const { return m_statusText; }
    bool showsPublish() const { return m_showPublish && m_createdView; }
    const std::optional<workspace::ViewEntity>& createdView() const { return m_createdView; }
    bool publishCompleted() const { return m_publishCompleted; }
    // The "已发布" chip: only a report of success earns it.
    bool showsPublishedChip() const { return m_publishCompleted && m_publishSucceeded; }
    const QStringList& publishMessages() const { return m_publishMessages; }
    const QStringList& errors() const { return m_errors; }
    const std::shared_ptr<publish::PublishIIBloc>& publishBloc() const { return m_publish; }

    // What the publishing reports once.
    void onAutoPublishFinished(bool success, const QStringList& messages);

    // The article's JSON text: the editor document of the Markdown, as workspace views store it.
    // The created text without a first heading that only repeats the article's title, which the
    // view carries as its name already.
    static QString articleBody(const QString& markdown, const QString& title);
    static QString articleContent(const QString& markdown);

Q_SIGNALS:
    void publishReported();

private:
    QCoro::Task<> createHotArticle();
    QCoro::Task<std::optional<workspace::ViewEntity>> waitForArticle(workspace::views_event::CreateView event);
    QCoro::Task<> attachImages(workspace::ViewEntity view, QStringList images);
    void failImport(const QString& error);
    void showPublishReport(bool success, const QStringList& messages);
    void startPublishing();
    void rebuild();
    QWidget* buildProcessing();
    QWidget* buildPublishing();

    TaskRunnerController& m_controller;
    PlannedTask m_task;
    HotArticleCreationInputs m_inputs;
    bool m_isProcessing = true;
    QString m_statusText = kCreating;
    bool m_showPublish = false;
    std::optional<workspace::ViewEntity> m_createdView;
    bool m_publishCompleted = false;
    bool m_publishSucceeded = false;
    QStringList m_publishMessages;
    QStringList m_errors;
    std::shared_ptr<publish::PublishIIBloc> m_publish;
    std::shared_ptr<publish::AutoPublishRun> m_run;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
    bool m_bodyIsPublishing = false;
};

} // namespace ltt::tasks
