#pragma once

// The end of a run, for as long as the runner holds it: success with the note that the article
// was created and the way to its editor, or failure with the error text.

#include "tasks/planned_task.h"

#include <QWidget>

#include <optional>

namespace ltt::tasks {

class TaskResultView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSuccess = QStringLiteral("任务执行成功");
    static inline const QString kFailure = QStringLiteral("任务执行失败");
    static inline const QString kArticleCreated = QStringLiteral("爆文已创建");
    static inline const QString kArticleNote = QStringLiteral("文章内容已成功导入到爆文编辑器，您可以继续编辑和发布。");
    static inline const QString kOpenEditor = QStringLiteral("前往编辑爆文");
    static inline const QString kErrorCaption = QStringLiteral("错误信息");
    static inline const QString kEditorRoute = QStringLiteral("/creationII");

    static inline const QString kPublishedToPrefix = QStringLiteral("已发布到：");

    // `publishedTo`: where a success published its article ("今日头条 账号名"), shown below the note.
    TaskResultView(const PlannedTask& task, bool success, std::optional<QString> errorText, std::optional<QString> title,
                   QStringList publishedTo = {}, QWidget* parent = nullptr);

    void openEditor();
    bool isSuccess() const { return m_success; }
    const std::optional<QString>& errorText() const { return m_errorText; }

private:
    bool m_success;
    std::optional<QString> m_errorText;
};

} // namespace ltt::tasks
