#pragma once

// The form an "ai_image_generator" block shows while no task runs and no picture exists: the
// prompt, the engine, the size preset and, for huoshan, super resolution, then "生成图片". Drawn
// in place of the block. Every choice reaches the node at once, so a saved document keeps it.

#include "editor/ai/ai_image_cards.h"
#include "editor/ai_entries.h"
#include "editor/core/node.h"
#include "models/json.h"

#include <QPointer>
#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIImageService;

class AIImageGeneratorDialog : public AIImageCardFrame {
    Q_OBJECT
public:
    AIImageGeneratorDialog(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIImageService> service,
                           bool isError, std::optional<QString> errorMessage, QWidget* parent = nullptr);
    ~AIImageGeneratorDialog() override;

    [[nodiscard]] AIImageEngineType selectedEngine() const { return m_selectedEngine; }
    [[nodiscard]] const ImageSizePreset& selectedPreset() const { return m_selectedPreset; }
    [[nodiscard]] bool useSuperResolution() const { return m_useSuperResolution; }
    [[nodiscard]] bool isSubmitting() const { return m_isSubmitting; }
    [[nodiscard]] QPlainTextEdit* promptField() const { return m_prompt; }

    void selectEngine(AIImageEngineType engine);
    void selectPreset(const ImageSizePreset& preset);
    void toggleSuperResolution();
    void setSuperResolution(bool on);
    // The generate button's work.
    QCoro::Task<> submitImagePrompt();

    int heightForWidth(int width) const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildChoices();
    // As many size cards to a row as fit whole at the form's width, four at most.
    [[nodiscard]] int sizeColumnsForWidth(int width) const;
    void setNodeAttribute(const char* key, const Json& value);
    void writeNodeAttributes(const Json& attributes);
    void setSubmitting(bool submitting);

    QPointer<EditorState> m_state;
    NodeId m_node;
    std::shared_ptr<AIImageService> m_service;
    bool m_isError;
    std::optional<QString> m_errorMessage;

    AIImageEngineType m_selectedEngine = AIImageEngineType::huoshan;
    ImageSizePreset m_selectedPreset;
    bool m_isSubmitting = false;
    bool m_useSuperResolution = false;
    // Once the user (or the stored node) turned super resolution off, switching engines keeps it off.
    bool m_superResolutionTurnedOff = false;

    QPlainTextEdit* m_prompt = nullptr;
    QVBoxLayout* m_choices = nullptr;
    QToolButton* m_cancel = nullptr;
    QPushButton* m_generate = nullptr;
    QLabel* m_points = nullptr;
    QWidget* m_pointsInfo = nullptr;
    int m_sizeColumns = 0;  // of the cards built last
};

} // namespace ltt::editor::ai
