#pragma once

// The one-click generation dialog ("AI 生成工作室"): the form on the left, the recommended
// templates on the right, and one attempt at a time with a visible countdown under a blurred
// overlay. It ends in success (with the answer), a timed-out view whose button closes it with
// the timeout result, or stays open after a failure with every entry kept.
//
// The attempt outlives the dialog when the dialog goes while it runs: a late success still calls
// onFinished and onStudioGenerated, a late time-out only onFinished, a late failure nothing.

#include "studio/studios/generation/studio_generation_attempt.h"
#include "studio/studios/generation/studio_generation_presets.h"
#include "studio/studios/studio.h"
#include "studio/studios/studio_generation.h"
#include "studio/studios/ui/generation/studio_form_theme.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;

namespace ltt {
class AppButton;
class AppIconButton;
class AppText;
class ModalPanel;
} // namespace ltt

namespace ltt::studio {

class StudioGenerationFormView;
class StudioGenerationPresetPanel;

using SystemCapabilityLoader = std::function<QCoro::Task<Result<std::vector<SystemCapability>>>()>;

// The catalogue of built-in system capabilities through a new CapabilityAPI.
QCoro::Task<Result<std::vector<SystemCapability>>> loadGenerationCapabilityCatalog();
// One generation request through a new StudioApiServiceImpl.
QCoro::Task<Result<AutoGenerateStudioResponse>> sendStudioGeneration(AutoGenerateStudioRequest request);

struct AutoGenerateStudioDialogOptions {
    StudioGenerationAttempt::Send send;    // sendStudioGeneration when empty
    SystemCapabilityLoader loadCapabilities; // loadGenerationCapabilityCatalog when empty
    std::function<GenerationClock*()> clock; // two QTimers when empty
};

// While generating: the blurred, dimmed panel behind a card with the spinner, the title, the
// countdown chip and the estimate. It takes every press.
class GenerationOverlay : public QWidget {
    Q_OBJECT
public:
    GenerationOverlay(StudioFormTheme theme, QWidget* parent);
    void showOver(QWidget* panel);
    void setCountdown(const QString& text);
    QString countdownText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    StudioFormTheme m_theme;
    QPixmap m_backdrop;
    AppText* m_countdown;
};

class AutoGenerateStudioDialog : public QWidget {
    Q_OBJECT
public:
    enum class Body { form, progress, timedOut };

    AutoGenerateStudioDialog(std::function<void(const Studio&)> onStudioGenerated, std::function<void()> onFinished,
                             AutoGenerateStudioDialogOptions options = {}, QWidget* parent = nullptr);
    ~AutoGenerateStudioDialog() override;

    // About 1000 wide within 800..1200 and the window, at most 1160 high.
    static QSize dialogSize(QSize window);

    void submit();
    void cancel();
    void closeAfterTimeout();
    void toggleCapability(const SystemCapability& capability);
    void tapPreset(int index);
    void applyStudioGenerationPreset(int index);
    void showNextPresetPage();
    void loadSystemCapabilities();
    void stopCountdown();

    // The dialog's panel: its closing from outside ends "shown".
    void attachPanel(ModalPanel* panel);
    bool isShown() const { return m_shown; }
    bool isGenerating() const { return m_generating; }
    bool isTimedOut() const { return m_timedOut; }
    bool capabilitiesLoading() const { return m_capabilitiesLoading; }
    int remainingSeconds() const;
    QString countdownText() const;
    Body body() const;
    StudioGenerationPresetCursor presetCursor() const { return m_cursor; }
    const std::vector<StudioGenerationPreset>& presets() const { return m_presets; }
    const std::vector<SystemCapability>& availableCapabilities() const { return m_capabilities; }
    StudioGenerationAttempt* attempt() const { return m_attempt; }

    StudioGenerationFormView* formView() const { return m_form; }
    StudioGenerationPresetPanel* presetPanel() const { return m_presetPanel; }
    AppIconButton* closeButton() const { return m_close; }
    AppButton* cancelButton() const { return m_cancel; }
    AppButton* generateButton() const { return m_generate; }
    AppButton* refreshButton() const { return m_refresh; }
    QWidget* footer() const { return m_footer; }
    GenerationOverlay* overlay() const { return m_overlay; }
    AppText* progressCountdown() const { return m_progressCountdown; }

    // Its fixed size, so that the panel centres it as it is.
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    // Once, when it closes with a result.
    void finished(const AutoGenerateStudioDialogResult& result);
    void capabilitiesChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend QCoro::Task<> runCapabilityLoad(QPointer<AutoGenerateStudioDialog> dialog, SystemCapabilityLoader load);
    static void handleOutcome(QPointer<AutoGenerateStudioDialog> dialog, const std::function<void(const Studio&)>& onGenerated,
                              const std::function<void()>& onFinished, const StudioGenerationOutcome& outcome);

    QWidget* buildHeader();
    QWidget* buildFormBody();
    QWidget* buildProgressBody();
    QWidget* buildTimedOutBody();
    QWidget* buildFooter();
    void closeWith(const AutoGenerateStudioDialogResult& result);
    void refreshViews();
    void onCountdown();

    StudioFormTheme m_theme;
    std::function<void(const Studio&)> m_onStudioGenerated;
    std::function<void()> m_onFinished;
    SystemCapabilityLoader m_loadCapabilities;
    StudioGenerationAttempt* m_attempt; // owned; handed to itself when the dialog goes mid-attempt

    std::vector<StudioGenerationPreset> m_presets;
    StudioGenerationPresetCursor m_cursor;
    std::vector<SystemCapability> m_capabilities;
    bool m_capabilitiesLoading = false;
    bool m_generating = false;
    bool m_timedOut = false;
    bool m_shown = true;

    AppIconButton* m_close = nullptr;
    QStackedWidget* m_stack = nullptr;
    StudioGenerationFormView* m_form = nullptr;
    StudioGenerationPresetPanel* m_presetPanel = nullptr;
    AppText* m_progressCountdown = nullptr;
    AppButton* m_refresh = nullptr;
    QWidget* m_footer = nullptr;
    AppButton* m_cancel = nullptr;
    AppButton* m_generate = nullptr;
    GenerationOverlay* m_overlay = nullptr;
};

// Opens the dialog over the window of `context` as a modal panel that neither a tap outside nor
// Escape closes.
AutoGenerateStudioDialog* openAutoGenerateStudioDialog(const QWidget* context,
                                                       std::function<void(const Studio&)> onStudioGenerated,
                                                       std::function<void()> onFinished,
                                                       AutoGenerateStudioDialogOptions options = {});
// The same, completing with the dialog's result once it has closed (none when it closed without one).
[[nodiscard]] QCoro::Task<std::optional<AutoGenerateStudioDialogResult>>
showAutoGenerateStudioDialog(const QWidget* context, std::function<void(const Studio&)> onStudioGenerated,
                             std::function<void()> onFinished, AutoGenerateStudioDialogOptions options = {});

} // namespace ltt::studio
