#pragma once

// The rounded box in which the topic of a creation is typed: the virtual human's avatar (which
// opens the topic assistant), the topic field, the memory, web-search and picture chips, the
// points estimate and the send button, with the assistant's header above and its body below
// while it is open. The panel keeps the three switches, the memory selection and the picture
// values as its own state and reports every change to its owner.

#include "creation/input/grouped_selection.h"
#include "creation/input/image_generation_settings.h"
#include "virtual_humans/virtual_human.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QTimer;
class QVBoxLayout;

namespace ltt {
class AppChip;
class AppText;
class AppIconButton;
} // namespace ltt

namespace ltt::topics {
class TopicAssistantHeader;
class TopicRecommendationNotifier;
class TopicRecommendationPanel;
} // namespace ltt::topics

namespace ltt::virtual_humans {
class MemoryBloc;
}

namespace ltt::creation {

class ImageGenerationSettingsDialog;
class MemoryFragmentPicker;
class TopicAvatar;

struct CreationInputPanelInputs {
    virtual_humans::VirtualHumanPtr virtualHuman;
    double estimatedPoints = 0;
    bool hasTopicText = false;
    bool webSearchEnabled = false;
    bool imageGenerationEnabled = false;
    ImageSettingsValues image;
};

struct CreationInputPanelCallbacks {
    std::function<void()> onSubmit;
    std::function<void(const QString& topic, bool memoryOn)> onMemoryToggled;
    std::function<void(const QString& topic, bool webSearchOn)> onWebSearchToggled;
    std::function<void(bool imageGenerationOn, const Json& settingsMap)> onImageSettingsChanged;
    std::function<void(const GroupedSelection&)> onMemorySelectionChanged;
};

// The badge of the picture chip: none while generation is off; "主图", "每段", or the count and
// "张"; none for another mode.
[[nodiscard]] std::optional<QString> imagePlacementLabel(bool enabled, const ImageSettingsValues& values);
// The assistant body's height: 580 in a window taller than 888, else the window height - 308.
[[nodiscard]] int topicAssistantListHeight(int windowHeight);
// How long the avatar's hint stays (tests shorten it).
int& topicHintDurationMs();

class CreationInputPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopicMaxLength = 500;
    static constexpr int kTopicMaxLines = 10;

    CreationInputPanel(CreationInputPanelInputs inputs, CreationInputPanelCallbacks callbacks,
                       std::shared_ptr<topics::TopicRecommendationNotifier> notifier, QWidget* parent = nullptr);
    ~CreationInputPanel() override;

    // The owner's new inputs, applied in the panel's order: the two switches where their input
    // changed, the picture values, then another virtual human's fresh memory.
    void setInputs(CreationInputPanelInputs inputs);

    // The topic field, owned by the panel's tree; the owner reads and fills it.
    QPlainTextEdit* topicField() const { return m_field; }
    QString topicText() const;

    void openMemoryPicker();
    void openImageSettingsOverlay();
    void applyImageSettings(const ImageGenerationSettings& settings);
    void closeRecommendationPanel();

    bool memoryEnabled() const { return m_memoryEnabled; }
    bool webSearchEnabled() const { return m_webSearchEnabled; }
    bool imageGenerationEnabled() const { return m_imageEnabled; }
    const ImageSettingsValues& imageValues() const { return m_image; }
    const GroupedSelection& memorySelection() const { return m_selection; }
    std::shared_ptr<virtual_humans::MemoryBloc> memoryBloc() const { return m_memoryBloc; }

    AppChip* memoryChip() const { return m_memoryChip; }
    AppChip* webSearchChip() const { return m_webChip; }
    AppChip* imageChip() const { return m_imageChip; }
    QWidget* pointsBadge() const { return m_points; }
    QString pointsText() const;
    AppIconButton* sendButton() const { return m_send; }
    QWidget* avatar() const;
    QWidget* hintBubble() const { return m_hint; }
    bool hintVisible() const;
    ImageGenerationSettingsDialog* imageDialog() const { return m_imageDialog; }
    topics::TopicAssistantHeader* assistantHeader() const { return m_header; }
    topics::TopicRecommendationPanel* assistantPanel() const { return m_assistant; }
    QString topicHint() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recreateMemoryBloc();
    void followNotifier();
    void refreshChips();
    void refreshTopicRow();
    void placeHint();
    // The bubble lives on the window, above the panel's top edge; it follows the avatar once
    // the layout has settled.
    void placeHintLater();
    void showHintOnce();
    void fitFieldHeight();

    CreationInputPanelInputs m_inputs;
    CreationInputPanelCallbacks m_callbacks;
    std::shared_ptr<topics::TopicRecommendationNotifier> m_notifier;
    bool m_memoryEnabled = false;
    bool m_webSearchEnabled = false;
    bool m_imageEnabled = false;
    ImageSettingsValues m_image;
    GroupedSelection m_selection;
    std::shared_ptr<virtual_humans::MemoryBloc> m_memoryBloc;
    QPointer<ImageGenerationSettingsDialog> m_imageDialog;
    bool m_hintShown = false;
    QTimer* m_hintTimer;

    QVBoxLayout* m_column;
    topics::TopicAssistantHeader* m_header = nullptr;
    topics::TopicRecommendationPanel* m_assistant = nullptr;
    TopicAvatar* m_avatar;
    QPlainTextEdit* m_field;
    QWidget* m_hint;
    AppChip* m_memoryChip;
    AppChip* m_webChip;
    AppChip* m_imageChip;
    QWidget* m_points;
    AppText* m_pointsValue;
    AppIconButton* m_send;
};

} // namespace ltt::creation
