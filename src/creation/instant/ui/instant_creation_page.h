#pragma once

// "/ai_agent": the page where a topic becomes a whole article in one streamed run and past
// creations come back. The input panel until a creation starts; then the output view (topic,
// sources, parameters, attached pictures, text) with the side column of pictures, videos,
// charts and scores, and the creation history on the left. The planned-task runner embeds the
// same page without both columns, and the run ends in one of its two callbacks.
//
// The page provides the history holder, the virtual-human list and the article templates to
// everything inside it, each made when first asked for, and ends them with itself.

#include "creation/instant/creation_side_column.h"
#include "creation/instant/creation_stream.h"
#include "models/json.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace ltt::creation {

class AIAgentBloc;
class DetectionWebView;
class InstantCreationPageState;
class CreationContentView;
class AIDetectionView;
struct CreationParameterNames;

struct InstantCreationPageArgs {
    QString title;
    bool isPlannedTask = false;
    bool isEmbedded = false;
    // The task's settings, handed to the input panel unchanged.
    std::optional<QString> virtualHumanId;
    std::optional<Json> creationConfigs;
    std::optional<bool> webSearchEnabled;
    std::optional<bool> imageGenerationEnabled;
    std::optional<Json> imageGenerationSettings;
    std::optional<QString> templateId;
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    // {"status": "success", "content": the final text} and the picture addresses (none when no
    // picture was being generated); the failure callback gets the page's error text.
    std::function<void(const Json& result, const std::optional<QStringList>& pictureUrls)> onSuccess;
    std::function<void(const QString& errorText)> onError;
};

// What the input panel is given: the topic it starts with, the planned task's inputs and the
// page's submit.
struct CreationPanelArgs {
    QString initialTopic;
    bool isPlannedTask = false;
    const InstantCreationPageArgs* task = nullptr; // the page's own arguments, for the nine settings
    std::function<void(const QString& topic, const CreationRequest& request)> submitCreation;
    // A planned run the panel cannot submit ends with this reason (the page's failure callback).
    std::function<void(const QString& reason)> failPlannedRun;
};
// The input panel's maker, set by the application; without one the page shows a plain topic
// field with a web-search switch.
using CreationPanelFactory = std::function<QWidget*(const CreationPanelArgs& args, QWidget* parent)>;
void setCreationPanelFactory(CreationPanelFactory factory);

struct InstantCreationPageMetrics {
    static constexpr int kHistoryWidth = 200;
    static constexpr int kSideColumnWidth = 316;
    static constexpr int kAttachmentSize = 144;
    static constexpr int kAttachmentGap = 8;
    static constexpr int kRemoveSize = 24;
    static constexpr int kOutputPadding = 24;
    static constexpr int kSectionGap = 16;
    static constexpr int kErrorTextSize = 24;
    static constexpr int kScrollToEndMs = 200;
};

class InstantCreationPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kBackToCreation = QStringLiteral("返回创作");
    static inline const QString kAttachmentsTitle = QStringLiteral("引用图片");
    static const QString kAttachmentsHelp;

    enum class BodyShows { panel, error, output };

    explicit InstantCreationPage(InstantCreationPageArgs args, QWidget* parent = nullptr);
    ~InstantCreationPage() override;

    InstantCreationPageState* state() const { return m_state; }
    AIAgentBloc* agent() const { return m_agent.get(); }
    const InstantCreationPageArgs& args() const { return m_args; }
    DetectionWebView& detectionWebView() const { return *m_detection; }

    BodyShows bodyShows() const { return m_bodyShows; }
    QWidget* panel() const { return m_panel; }
    QWidget* historyColumn() const { return m_history; }
    QWidget* sideColumn() const { return m_sideHost; }
    // The entries the side column shows, in order, with their widgets.
    const std::vector<SideColumnEntry>& sideEntries() const { return m_sideEntries; }
    QWidget* sideWidget(SideColumnEntry entry) const;
    CreationContentView* contentView() const { return m_content; }
    QWidget* errorView() const { return m_errorView; }
    QWidget* outputColumn() const { return m_outputColumn; }
    std::vector<QWidget*> attachmentTiles() const { return m_attachmentTiles; }
    QWidget* attachmentsHelp() const { return m_attachmentsHelp; }
    QWidget* sourcesDrawer() const { return m_drawer; }

    // The actions, as their items run them.
    void startGptZeroDetection();
    void openSourcesDrawer();
    void closeSourcesDrawer();
    // "再次创作": the input panel with the topic of the creation on screen.
    void createAgain();

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void watchAppearance();
    void scheduleRebuild();
    void rebuild();
    void rebuildBody();
    void rebuildOutputHeader();
    // What the parameters of a creation are labelled with: the loaded option fields, the
    // page's virtual humans and templates.
    CreationParameterNames parameterNames() const;
    void rebuildSideColumn();
    QWidget* makeSideWidget(SideColumnEntry entry);
    void refreshSidePanels();
    void submit(const QString& topic, const CreationRequest& request);
    void scrollOutputToEnd();
    bool leftColumnShown() const;
    bool rightColumnShown() const;

    InstantCreationPageArgs m_args;
    std::shared_ptr<AIAgentBloc> m_agent;
    InstantCreationPageState* m_state;
    std::unique_ptr<DetectionWebView> m_detection;
    bool m_rebuildScheduled = false;
    bool m_watchingAppearance = false;
    bool m_leftExpanded = true;
    bool m_rightExpanded = true;

    QHBoxLayout* m_row;
    QWidget* m_history = nullptr;
    QWidget* m_historyDivider = nullptr;
    QWidget* m_bodyHost;
    QVBoxLayout* m_bodyLayout;
    BodyShows m_bodyShows = BodyShows::panel;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_errorView;
    QPointer<QWidget> m_output;
    QScrollArea* m_outputScroll = nullptr;
    QWidget* m_outputColumn = nullptr;
    QVBoxLayout* m_headerLayout = nullptr;
    QWidget* m_header = nullptr;
    QString m_headerKey;
    CreationContentView* m_content = nullptr;
    std::vector<QWidget*> m_attachmentTiles;
    QWidget* m_attachmentsHelp = nullptr;

    QScrollArea* m_side = nullptr;
    QWidget* m_sideHost = nullptr; // m_side as a widget
    QWidget* m_sideContent = nullptr;
    QVBoxLayout* m_sideLayout = nullptr;
    std::vector<SideColumnEntry> m_sideEntries;
    std::vector<QWidget*> m_sideWidgets;
    QString m_sideKey;

    QPointer<QWidget> m_drawer;
    QPointer<QWidget> m_drawerBarrier;
};

// The route's page maker: the title from the route's extras, neither planned nor embedded.
QWidget* makeInstantCreationPage(const QString& title);

} // namespace ltt::creation
