#pragma once

// "图片生成设置": the floating dialog in which picture generation is switched on and its mode,
// engine, size, count and super-resolution are chosen. It lives as a full-window overlay entry
// over a dimmed barrier, scales in over 200 ms, reports every single change with the whole new
// record (none at start) and stores nothing; a tap outside the box, or Escape, scales it out and
// then calls onClose, after which the opener removes it.

#include "creation/input/image_generation_settings.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QVariantAnimation;
class QScrollArea;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class AppText;
class ToggleSwitch;
} // namespace ltt

namespace ltt::creation {

class ImagePlacementPreview;
class ImageSettingsTile;

struct ImageSettingsDialogInputs {
    bool enabled = false;
    ImageSettingsValues values;
};

class ImageGenerationSettingsDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;
    static constexpr int kMaxWidth = 800;
    static constexpr int kRadius = 24;

    ImageGenerationSettingsDialog(ImageSettingsDialogInputs inputs, std::function<void()> onClose,
                                  std::function<void(const ImageGenerationSettings&)> onChanged, QWidget* parent = nullptr);
    ~ImageGenerationSettingsDialog() override;

    const ImageGenerationSettings& current() const { return m_current; }
    // The box's rectangle at full scale for the current window size.
    QRect boxGeometry() const;
    QWidget* box() const { return m_box; }
    // Runs the opening animation backwards and calls onClose when it has finished.
    void close();
    bool isClosing() const { return m_closing; }
    // The opening animation has run to its end.
    bool hasOpened() const;

    ToggleSwitch* headerSwitch() const { return m_headerSwitch; }
    QWidget* modeCard(const QString& key) const;
    QWidget* engineTile() const { return m_engineTile; }
    QWidget* superResolutionTile() const { return m_srTile; }
    ToggleSwitch* superResolutionSwitch() const { return m_srSwitch; }
    // Ids of the size chips shown, in order, and the chosen one (none when no chip is chosen).
    QStringList sizeChipIds() const;
    std::optional<QString> chosenSizeChip() const;
    QWidget* sizeChip(const QString& id) const;
    QWidget* countCard() const { return m_countCard; }
    AppIconButton* minusButton() const { return m_minus; }
    AppIconButton* plusButton() const { return m_plus; }
    QWidget* veil() const { return m_veil; }
    AppButton* enableButton() const { return m_enableButton; }
    ImagePlacementPreview* preview() const { return m_preview; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildBody();
    void change(const std::function<void(ImageGenerationSettings&)>& apply);
    void placeBox();

    ImageGenerationSettings m_current;
    std::function<void()> m_onClose;
    std::function<void(const ImageGenerationSettings&)> m_onChanged;
    QVariantAnimation* m_animation;
    bool m_closing = false;
    QWidget* m_box;
    QWidget* m_header;
    ToggleSwitch* m_headerSwitch;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QWidget* m_veil = nullptr;
    AppButton* m_enableButton = nullptr;
    std::map<QString, QWidget*> m_modeCards;
    QWidget* m_engineTile = nullptr;
    QWidget* m_srTile = nullptr;
    ToggleSwitch* m_srSwitch = nullptr;
    std::vector<std::pair<QString, QWidget*>> m_sizeChips;
    QWidget* m_countCard = nullptr;
    AppIconButton* m_minus = nullptr;
    AppIconButton* m_plus = nullptr;
    ImagePlacementPreview* m_preview = nullptr;
};

} // namespace ltt::creation
