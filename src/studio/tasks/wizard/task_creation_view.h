#pragma once

// The task creation wizard: a panel that slides up in its opener's place, in which a new global
// task is described (step 0) and given to a studio (step 1), or, in fixed-studio mode, described
// for the one given studio. It never calls the back end: it hands the request to its opener's
// `onCreate` and waits for it, so one press creates one task.

#include "studio/tasks/wizard/task_creation_form.h"

#include <qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace ltt::studio {

class AIStudioCubit;
struct StudioListState;
class CreationHeader;
class TaskInfoStep;
class TaskStudioStep;

struct TaskCreationInputs {
    std::function<void()> onCancel;
    // The opener creates the task and reports the outcome; the wizard stays busy until it ends.
    std::function<QCoro::Task<>(CreateGlobalTaskRequest)> onCreate;
    // Supplies the studios of step 1; it outlives the wizard or the wizard stops using it.
    QPointer<AIStudioCubit> studioCubit;
    std::optional<QString> initialTitle;
    std::optional<QString> initialDescription;
    std::optional<QString> initialStudioId;
    bool fixedStudioMode = false;
    std::optional<Studio> studio;
    // The moment a create happens; the system clock unless a test sets one.
    std::function<QDateTime()> clock;
};

class TaskCreationView : public QWidget {
    Q_OBJECT
public:
    explicit TaskCreationView(TaskCreationInputs inputs, QWidget* parent = nullptr);
    ~TaskCreationView() override;

    const TaskCreationState& state() const { return m_state; }
    bool fixedStudioMode() const { return m_fixed; }

    void applyState(TaskCreationState next, bool syncControllers = true, bool syncPage = true);
    [[nodiscard]] TaskCreationState updateForm(TaskCreationForm::Changes changes) const;
    bool canGoNext(const TaskCreationState& state) const;
    bool canSubmit() const;

    [[nodiscard]] QCoro::Task<> nextStep();
    void previousStep();
    [[nodiscard]] QCoro::Task<> loadStudios(bool loadMore = false);
    [[nodiscard]] QCoro::Task<> ensureStudiosLoaded();
    [[nodiscard]] QCoro::Task<> createTask();
    // The page shown settled (after a slide or a jump).
    void onPageChanged(int page);

    CreationHeader* header() const { return m_header; }
    TaskInfoStep* infoStep() const { return m_info; }
    TaskStudioStep* studioStep() const { return m_studios; }
    QWidget* panel() const { return m_panel; }
    // The page the page view shows now (0 while it slides to 1).
    int shownPage() const { return m_page; }
    bool isPageMoving() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeStudios(const StudioListState& listed);
    void adoptStudios(const StudioListState& listed);
    void explainRefusedCreate();
    void syncControllers(const TaskCreationState& state);
    void syncPage(const TaskCreationState& state);
    void animateToNextStep();
    void slideTo(int page, bool animated);
    void placePages();
    void placePanel();
    void rebuild();
    void onTitleEdited();
    void onDescriptionEdited();
    QWidget* pageOf(int index) const;

    TaskCreationInputs m_inputs;
    bool m_fixed;
    TaskCreationState m_state;
    bool m_studioLoadRunning = false;
    bool m_studiosLoadedOnce = false;
    bool m_syncing = false;
    bool m_createRunning = false;
    bool m_fromTextListener = false;

    QWidget* m_panel;
    CreationHeader* m_header;
    TaskInfoStep* m_info;
    TaskStudioStep* m_studios = nullptr;
    QWidget* m_viewport;
    QWidget* m_pages[2] {};
    int m_page = 0;
    QVariantAnimation* m_slide;
    QVariantAnimation* m_panelRise;
    QVariantAnimation* m_panelFade;
    QGraphicsOpacityEffect* m_fade;
};

} // namespace ltt::studio
