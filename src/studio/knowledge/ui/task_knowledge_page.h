#pragma once

// The page of "/ai_studio_v2/task_knowledge_detail" ("知识库详情"): everything a studio task
// produced, as a results overview above the artifacts grouped by type, with a download of it all
// as one Markdown file, a refresh, and the way back to where the page was opened from.
//
// The page owns its holder and starts loading when built; a refresh keeps what is shown, and a
// failed one says so in one error toast while the artifacts stay.

#include "shell/route_table.h"
#include "studio/knowledge/ui/knowledge_export.h"
#include "studio/knowledge/ui/knowledge_style.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace ltt {
class AppText;
}

namespace ltt::studio {

class KnowledgeApiService;
class TaskKnowledgeCubit;
struct TaskKnowledgeState;

// The content of an artifact's detail dialog: (the page's artifacts, the artifact, the page, the
// palette). The artifact dialogs fill it in; until then a plain view of the artifact's text shows.
using ArtifactDialogMaker = std::function<QWidget*(const std::vector<KnowledgeArtifact>&, const KnowledgeArtifact&,
                                                   QWidget* page, const KnowledgePalette&)>;
ArtifactDialogMaker& artifactDialogMaker();

struct TaskKnowledgePageServices {
    std::shared_ptr<KnowledgeApiService> api;                      // a new service when empty
    KnowledgeExportServices exports;
    std::function<void(const QString& path, const QVariant& extra)> go;             // the router's plain go
    std::function<void(const QWidget*, const QString&, const QVariant&)> navigate;  // with history
};

class TaskKnowledgePage : public QWidget {
    Q_OBJECT
public:
    explicit TaskKnowledgePage(TaskKnowledgeArgs args, TaskKnowledgePageServices services = {}, QWidget* parent = nullptr);
    ~TaskKnowledgePage() override;

    TaskKnowledgeCubit* cubit() const { return m_cubit; }
    QString titleText() const;

    void leaveKnowledgePage();
    KnowledgeExportOutcome downloadKnowledgeData();
    void openLatestDraft();
    void compareAllDrafts();
    void openArtifactDialog(const KnowledgeArtifact& artifact);

    // The overview above the grouped list in a scroll view; "暂无内容" for an empty list.
    QWidget* buildContentView(const std::vector<KnowledgeArtifact>& artifacts);

    // The compared files: one map per article draft, newest first, with "name", "content",
    // "language" ("markdown") and "time" (its "updated_at").
    static QVariantList draftFiles(const std::vector<KnowledgeArtifact>& artifacts);

Q_SIGNALS:
    void artifactDialogOpened(QWidget* content);

private:
    void showState(const TaskKnowledgeState& state);
    void rebuildContent(const TaskKnowledgeState& state);
    QWidget* buildBody(const TaskKnowledgeState& state);

    TaskKnowledgeArgs m_args;
    TaskKnowledgePageServices m_services;
    TaskKnowledgeCubit* m_cubit;
    QStackedLayout* m_body = nullptr;
    QPointer<QWidget> m_shown;
    std::vector<KnowledgeArtifact> m_shownArtifacts;
    int m_shownView = -1;
    bool m_shownDark = false;
    bool m_errorToasted = false;
};

} // namespace ltt::studio
