#pragma once

// The one-click generation ("AI生成", view code -4): a description, one to three creation
// domains and one of 28 avatars go to the back end, which writes and stores a whole persona.
// While the request runs the modal GenerationWaitingDialog counts down 120 seconds. The answer
// and the end of the countdown can come in either order; three flags close the dialog exactly
// once: the form's isDialogShowing (cleared when the panel has closed) and apiCompleted (turns a
// late time-out into nothing), and the dialog's isDisposed (turns an end after a stop, and a
// stop after the end, into nothing). Trace lines go to standard output only.

#include "virtual_humans/virtual_human.h"
#include "virtual_humans/virtual_human_making.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QPlainTextEdit;
class QTimer;
class QVariantAnimation;

namespace ltt {
class AppButton;
class AppText;
}

namespace ltt::virtual_humans {

class AvatarTile;
class DomainChipPicker;

// A countdown whose value runs linearly from 0 to 1. It reads a monotonic clock on each tick of
// its timer; tests set the elapsed time by hand instead, and then the clock no longer counts.
class WaitingCountdown : public QObject {
    Q_OBJECT
public:
    explicit WaitingCountdown(int durationMs, QObject* parent = nullptr);

    void start();
    // Stops where it stands; its end is then never reported.
    void stop();
    double value() const { return m_value; }
    bool isRunning() const { return m_running; }
    // Puts the countdown at `elapsedMs` and ticks at once; from then on only this moves it.
    void setElapsedMs(qint64 elapsedMs);

Q_SIGNALS:
    void ticked(double value);
    void completed();

private:
    void tick();

    int m_durationMs;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    std::optional<qint64> m_manualElapsed;
    double m_value = 0;
    bool m_running = false;
};

// The waiting card: the waiting animation, "AI正在生成虚拟人...", a bar that fills over 120 s
// and "预计还需 N 秒" with N = ceil((1 − value) × 120). No buttons; only its owner closes it.
class GenerationWaitingDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCountdownMs = 120'000;
    static constexpr int kFadeMs = 800;

    GenerationWaitingDialog(int key, std::function<void()> onTimeout, QWidget* parent = nullptr);
    ~GenerationWaitingDialog() override;

    int key() const { return m_key; }
    void stopCountdown();
    bool isDisposed() const { return m_isDisposed; }
    int remainingSeconds() const { return m_remainingSeconds; }
    QString remainingText() const;
    WaitingCountdown* countdown() const { return m_countdown; }
    // Closes the modal panel that holds this dialog, and no other; answers whether one was open.
    bool closeOwnPanel();

private:
    void onTick(double value);
    void onCompleted();
    bool isShown() const;

    int m_key;
    std::function<void()> m_onTimeout;
    WaitingCountdown* m_countdown;
    QVariantAnimation* m_fade;
    QGraphicsOpacityEffect* m_opacity;
    QWidget* m_bar;
    AppText* m_remaining;
    int m_remainingSeconds = 120;
    bool m_isDisposed = false;
};

// Despite its name, a panel the virtual-human page shows in its right-hand pane, not a dialog.
class VirtualHumanCreationDialog : public QWidget {
    Q_OBJECT
public:
    explicit VirtualHumanCreationDialog(QWidget* parent = nullptr);
    ~VirtualHumanCreationDialog() override;

    // Parts a test drives.
    QPlainTextEdit* descriptionEdit() const { return m_description; }
    QWidget* examplesToggle() const { return m_examplesToggle; }
    std::vector<QWidget*> exampleCards() const;
    const QStringList& examplePrompts() const { return m_examplePrompts; }
    DomainChipPicker* domainPicker() const { return m_domains; }
    std::vector<AvatarTile*> avatarTiles() const { return m_tiles; }
    AppButton* generateButton() const { return m_generate; }
    QWidget* successCard() const { return m_successCard; }
    AppButton* finishButton() const { return m_finish; }

    const QString& selectedAvatar() const { return m_selectedAvatar; }
    bool isGenerating() const { return m_isGenerating; }
    bool isDialogShowing() const { return m_isDialogShowing; }
    bool apiCompleted() const { return m_apiCompleted; }
    const std::optional<VirtualHuman>& generatedVirtualHuman() const { return m_generated; }
    GenerationWaitingDialog* waitingDialog() const { return m_dialog; }

    void generateCompleteVirtualHuman();
    void finishGeneration();

Q_SIGNALS:
    // After each generation request has ended and its outcome is shown.
    void generationFinished();
    void domainsLoaded();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend QCoro::Task<> runCompleteGeneration(QPointer<VirtualHumanCreationDialog> form);
    friend QCoro::Task<> loadGenerationDomains(QPointer<VirtualHumanCreationDialog> form);

    void loadExamplePrompts();
    void fillExampleCards();
    void selectAvatar(const QString& path);
    void showGeneratingDialog();
    void closeDialogSafely();
    void onCountdownTimeout();
    void setGenerating(bool generating);
    void showSuccessCard();
    QString keyText() const;

    QPlainTextEdit* m_description;
    QWidget* m_examplesToggle;
    QWidget* m_examplesBox;
    QWidget* m_examplesList;
    DomainChipPicker* m_domains;
    std::vector<AvatarTile*> m_tiles;
    AppButton* m_generate;
    QWidget* m_successCard;
    QWidget* m_successAvatar = nullptr;
    AppText* m_successName;
    AppText* m_successTitle;
    AppButton* m_finish;

    QStringList m_examplePrompts;
    QString m_selectedAvatar;
    bool m_isGenerating = false;
    std::optional<VirtualHuman> m_generated;
    std::optional<int> m_dialogKey;
    QPointer<GenerationWaitingDialog> m_dialog;
    bool m_isDialogShowing = false;
    bool m_apiCompleted = false;
};

} // namespace ltt::virtual_humans
