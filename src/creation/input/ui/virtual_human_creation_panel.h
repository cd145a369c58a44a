#pragma once

// "创作的起点": the input side of the instant-creation page. It gathers one creation's topic, the
// virtual human who writes it with that virtual human's domain path and template, the option
// values of the creation card, memory fragments, web search and picture settings; it keeps the
// user's last choices in the settings store, estimates the points and hands the creation to the
// page. A planned task's page runs it unattended: it fills itself from the task, chooses the
// task's virtual human, domain path and template, and submits by itself, touching no stored
// choice. Every step logs a debug line with the "【计划任务创作:…】" prefix.

#include "creation/input/creation_config_field.h"
#include "creation/input/creation_fee_rule.h"
#include "creation/input/grouped_selection.h"
#include "creation/templates/article_template.h"
#include "virtual_humans/virtual_human.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace ltt {
class AppIconButton;
class AppText;
class KeyValueStorage;
class UserBloc;
} // namespace ltt

namespace ltt::topics {
class TopicRecommendationNotifier;
}

namespace ltt::templates {
class AIArticleTemplateBloc;
class TemplatePickerDialog;
} // namespace ltt::templates

namespace ltt::virtual_humans {
class AIVirtualHumanBloc;
}

namespace ltt::creation {

struct CreationRequest;
class CreationConfigForm;
class CreationDomainPicker;
class CreationInputPanel;
class CreationPreview;

// The page's submit: the topic and everything chosen with it.
using SubmitCreation = std::function<void(const QString& topic, const CreationRequest& request)>;

// What the page gives the panel, fixed for its life. The task settings are read in planned mode
// only.
struct VirtualHumanCreationPanelInputs {
    QString initialTopic;
    bool isPlannedTask = false;
    std::optional<QString> virtualHumanId;
    std::optional<Json> creationConfigs;
    std::optional<bool> webSearchEnabled;
    std::optional<bool> imageGenerationEnabled;
    std::optional<Json> imageGenerationSettings;
    std::optional<QString> templateId;
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    SubmitCreation submitCreation;
    // Planned mode: the run cannot be submitted, and why. Nobody is there to press anything, so
    // the run must end at once instead of waiting for its watchdog.
    std::function<void(const QString& reason)> plannedRunFailed;
};

// The page's holders; none of the last three takes the registered one.
struct VirtualHumanCreationPanelServices {
    std::shared_ptr<virtual_humans::AIVirtualHumanBloc> virtualHumans;
    std::shared_ptr<templates::AIArticleTemplateBloc> templates;
    std::shared_ptr<topics::TopicRecommendationNotifier> notifier;
    std::shared_ptr<KeyValueStorage> storage;
    std::shared_ptr<UserBloc> points;
};

// The planned run's two waits: for the templates at most, and before its submit (tests shorten
// them).
struct PlannedRunTimings {
    int templateWaitMs = 5000;
    int submitDelayMs = 2000;
};
PlannedRunTimings& plannedRunTimings();

class VirtualHumanCreationPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPlannedNoTopic = QStringLiteral("任务标题为空，无法自动创作");
    static inline const QString kPlannedNoVirtualHuman = QStringLiteral("没有可用的虚拟人，无法自动创作");
    static inline const QString kPlannedVirtualHumansFailed = QStringLiteral("虚拟人列表加载失败，无法自动创作: ");
    static inline const QString kPlannedPanelGone = QStringLiteral("创作面板在自动提交前已关闭，未能提交创作");

    static constexpr int kExpandedListWidth = 200;
    static constexpr int kCollapsedListWidth = 66;
    static constexpr int kPreviewWidth = 360;
    static constexpr int kToggleMinPanelWidth = 300;
    static constexpr int kAutoCollapseBelow = 300;
    static constexpr int kAutoExpandFrom = 480;
    static constexpr int kBackToTopDistance = 100;
    static constexpr int kFadeInMs = 500;

    VirtualHumanCreationPanel(VirtualHumanCreationPanelInputs inputs, VirtualHumanCreationPanelServices services,
                              QWidget* parent = nullptr);
    ~VirtualHumanCreationPanel() override;

    // The choices (page mode stores them, planned mode only applies them).
    void initCreationVirtualHumans(const virtual_humans::VirtualHumanList& list);
    void selectCreationVirtualHuman(const virtual_humans::VirtualHumanPtr& human, bool planned = false,
                                    std::function<void()> then = {});
    void restoreLastCreationChoices(const virtual_humans::VirtualHumanPtr& human);
    void applyCreationDomain(const std::optional<virtual_humans::CreationDomain>& domain);
    void applyCreationSubDomain(const std::optional<virtual_humans::CreationSubDomain>& subDomain);
    void applyCreationTrack(const std::optional<virtual_humans::CreationTrack>& track);
    // Choosing the chosen template again clears the choice.
    void applyCreationTemplate(const templates::ArticleTemplatePtr& chosen);

    void toggleVirtualHumanList();
    void handleCreationPanelScroll();
    void submitVirtualHumanCreation(const QString& text);

    // The configuration of the creation card, with the restored and completed option maps.
    QCoro::Task<> loadCreationConfig();
    void saveCreationOptionSelections();
    void applyCreationPlatformOption();

    // Reactions to the input panel and the config form.
    void onWebSearchToggled(bool enabled);
    void onImageSettingsChanged(bool enabled, const Json& settingsMap);
    void onMemoryToggled(bool memoryOn);
    void onMemorySelectionChanged(const GroupedSelection& selection);
    void onOptionsChanged(const Json& options);
    void onCategoriesChanged(const Json& categories);

    // The state, for the page and the tests.
    const virtual_humans::VirtualHumanList& virtualHumans() const { return m_humans; }
    virtual_humans::VirtualHumanPtr selectedVirtualHuman() const { return m_selected; }
    const std::optional<virtual_humans::CreationDomain>& selectedDomain() const { return m_domain; }
    const std::optional<virtual_humans::CreationSubDomain>& selectedSubDomain() const { return m_subDomain; }
    const std::optional<virtual_humans::CreationTrack>& selectedTrack() const { return m_track; }
    templates::ArticleTemplatePtr selectedTemplate() const { return m_template; }
    const CreationConfigFields& configFields() const { return m_fields; }
    const CreationFeeRules& feeRules() const { return m_feeRules; }
    const Json& optionValues() const { return m_options; }
    const Json& optionCategories() const { return m_categories; }
    int pointsEstimate() const { return m_estimate; }
    bool isProMode() const { return m_proMode; }
    bool isWebSearchEnabled() const { return m_webSearch; }
    bool isImageGenerationEnabled() const { return m_imageEnabled; }
    const std::optional<Json>& imageSettings() const { return m_imageSettings; }
    bool isListExpanded() const { return m_listExpanded; }
    bool isListCollapsedAutomatically() const { return m_autoCollapsed; }
    bool isBackToTopShown() const { return m_backToTopShown; }
    bool isHovered(const QString& virtualHumanId) const;

    // The parts.
    QWidget* progressIndicator() const { return m_progress; }
    QWidget* content() const { return m_content; }
    AppText* title() const { return m_title; }
    CreationInputPanel* inputPanel() const { return m_input; }
    CreationConfigForm* configForm() const { return m_form; }
    CreationDomainPicker* domainPicker() const { return m_domainPicker; }
    templates::TemplatePickerDialog* templatePicker() const { return m_templatePicker; }
    QWidget* templatePlaceholder() const { return m_templatePlaceholder; }
    CreationPreview* preview() const { return m_preview; }
    QWidget* virtualHumanColumn() const { return m_humanColumn; }
    AppIconButton* listToggle() const { return m_toggle; }
    // The rows (expanded) or avatars (collapsed) of the virtual-human column, in list order.
    QList<QWidget*> virtualHumanEntries() const;
    QScrollArea* middleColumn() const { return m_middle; }
    AppIconButton* backToTopButton() const { return m_backToTop; }
    double opacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString logPrefix() const;
    // A write of the settings store; planned mode writes nothing.
    void storeSetting(const QString& key, const QString& value);
    void removeSetting(const QString& key);
    std::optional<QString> storedText(const QString& key) const;

    // The stored choices of the chosen virtual human from `level` down, removed top first.
    enum class ChoiceLevel { domain, subDomain, track };
    void forgetLastChoicesFrom(ChoiceLevel level);

    void startVirtualHumanCreationPanel();
    void restoreVirtualHumanListCollapsed();
    void applyPlannedCreationPresets();
    QCoro::Task<> startCreationPanelPageMode();
    void restoreCreationToggles();
    void restoreCreationSelections();
    void followVirtualHumans();

    void applyPlannedDomainPath(const virtual_humans::VirtualHumanPtr& human, std::function<void()> then);
    void loadPlannedTemplate(const QString& templateId, std::function<void()> then);
    void startPlannedAutoSubmit();
    // Once per panel: a later reason changes nothing.
    void failPlannedRun(const QString& reason);
    void abandonTemplateRestore();

    void setHovered(const QString& virtualHumanId, bool hovered);
    void handleMiddleColumnWidth(int width);
    void scrollMiddleColumnToTop();

    // A redraw: the parts follow the state once the current turn of the event loop is done, so
    // that the changes of one step reach them together.
    void redraw();
    void rebuildNow();
    void rebuildVirtualHumanColumn();
    void rebuildMiddleColumn();
    void placeBackToTop();
    void paintTitle();

    VirtualHumanCreationPanelInputs m_inputs;
    VirtualHumanCreationPanelServices m_services;
    std::shared_ptr<KeyValueStorage> m_storage;

    CreationConfigFields m_fields;
    CreationFeeRules m_feeRules;
    Json m_options = Json::object();
    Json m_categories = Json::object();
    bool m_proMode = false;
    bool m_webSearch = false;
    bool m_imageEnabled = false;
    std::optional<Json> m_imageSettings;
    int m_estimate = 0;
    virtual_humans::VirtualHumanList m_humans;
    std::map<QString, bool> m_hover;
    virtual_humans::VirtualHumanPtr m_selected;
    std::optional<virtual_humans::CreationDomain> m_domain;
    std::optional<virtual_humans::CreationSubDomain> m_subDomain;
    std::optional<virtual_humans::CreationTrack> m_track;
    templates::ArticleTemplatePtr m_template;
    bool m_memoriesChosen = false;
    std::optional<GroupedSelection> m_memorySelection;
    bool m_listExpanded = true;
    bool m_autoCollapsed = false;
    bool m_backToTopShown = false;
    bool m_inputHasFocus = false;
    bool m_initScheduled = false;
    bool m_plannedRunEnded = false;
    bool m_redrawPending = false;
    QMetaObject::Connection m_templateRestore;

    QStackedLayout* m_stack;
    QWidget* m_progress;
    QWidget* m_content;
    QGraphicsOpacityEffect* m_fade;
    AppText* m_title;
    CreationInputPanel* m_input;
    QWidget* m_humanColumn;
    QWidget* m_humanHeader;
    AppText* m_humanHeading;
    AppIconButton* m_toggle;
    QVBoxLayout* m_humanList;
    QList<QWidget*> m_humanEntries;
    QScrollArea* m_middle;
    QVBoxLayout* m_middleColumn;
    CreationConfigForm* m_form;
    CreationDomainPicker* m_domainPicker = nullptr;
    templates::TemplatePickerDialog* m_templatePicker = nullptr;
    QWidget* m_templatePlaceholder = nullptr;
    AppIconButton* m_backToTop;
    CreationPreview* m_preview;
    // What the column shows now, so that a redraw rebuilds it only after a change.
    QStringList m_shownHumans;
    QString m_shownSelection;
    bool m_shownExpanded = true;
    // What the config form holds now.
    Json m_formOptions;
    Json m_formCategories;
    CreationConfigFields m_formFields;
};

} // namespace ltt::creation
