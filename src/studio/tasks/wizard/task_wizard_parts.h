#pragma once

// The views of the task creation wizard: the header with its buttons and step indicator, the
// information step with the model switch, the studio step with its cards and footer, and the
// confirmation card. Each view shows what it is given and reports the user's actions; none keeps
// task data of its own.

#include "studio/tasks/wizard/task_creation_form.h"

#include "kit/buttons.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt {
class Spinner;
class WrapLayout;
} // namespace ltt

namespace ltt::studio {

// Panel height: 85 % of the window's, kept within [500, 90 %]; 500 wins a conflict.
int taskCreationPanelHeight(int windowHeight);
QEasingCurve bezierCurve(double x1, double y1, double x2, double y2);

struct TaskWizardMetrics {
    static constexpr int kInset = 16;
    static constexpr int kCardInset = 24;
    static constexpr int kCardRadius = 16;
    static constexpr int kCardGap = 32;
    static constexpr int kFieldGap = 20;
    static constexpr int kGridGap = 16;
    static constexpr double kCellAspect = 1.4;
    static constexpr int kTitleLimit = 255;
    static constexpr int kDescriptionLimit = 2000;
    static constexpr int kLookMs = 200;
};

// A header button: filled (blue, or grey while `setHighlighted(false)`) or text only; while
// busy it shows a small white spinner in place of its label.
class WizardButton : public KitButtonBase {
    Q_OBJECT
public:
    WizardButton(QString text, bool filled, std::function<void()> onTap, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString m_text;
    bool m_filled;
    bool m_highlighted = true;
    bool m_busy = false;
    Spinner* m_spinner;
};

class TaskStepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TaskStepIndicator(QWidget* parent = nullptr);
    void setStep(int step);
    int step() const { return m_step; }
    static QStringList labels();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_step = 0;
};

struct CreationHeaderInputs {
    bool fixedStudioMode = false;
    std::function<void()> onCancel;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onCreate;
};

class CreationHeader : public QWidget {
    Q_OBJECT
public:
    explicit CreationHeader(CreationHeaderInputs inputs, QWidget* parent = nullptr);
    void show(int step, bool isLoading, bool canSubmit);

    WizardButton* cancelButton() const { return m_cancel; }
    WizardButton* previousButton() const { return m_previous; }
    WizardButton* nextButton() const { return m_next; }
    WizardButton* createButton() const { return m_create; }
    TaskStepIndicator* indicator() const { return m_indicator; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CreationHeaderInputs m_inputs;
    int m_step = 0;
    bool m_isLoading = false;
    bool m_canSubmit = false;
    WizardButton* m_cancel;
    WizardButton* m_previous;
    WizardButton* m_next;
    WizardButton* m_create;
    TaskStepIndicator* m_indicator = nullptr;
};

// The "启用高级模型" card: toggles when tapped anywhere; the knob slides and the check fades.
class AdvancedModelSwitch : public KitButtonBase {
    Q_OBJECT
public:
    explicit AdvancedModelSwitch(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(bool)> m_onChanged;
    bool m_on = false;
    QVariantAnimation* m_knob;
    QVariantAnimation* m_check;
};

// A type chip of step 0.
class TaskTypeChip : public KitButtonBase {
    Q_OBJECT
public:
    TaskTypeChip(TaskType type, std::function<void(TaskType)> onChosen, QWidget* parent = nullptr);
    TaskType type() const { return m_type; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TaskType m_type;
    bool m_chosen = false;
    QVariantAnimation* m_look;
};

struct TaskInfoHandlers {
    std::function<void(TaskType)> type;
    std::function<void(TaskPriority)> priority;
    std::function<void(TaskComplexity)> complexity;
    std::function<void(bool)> primaryModel;
};

// Step 0. The two text fields are the wizard's text controllers: it reads and writes them.
class TaskInfoStep : public QWidget {
    Q_OBJECT
public:
    explicit TaskInfoStep(TaskInfoHandlers handlers, QWidget* parent = nullptr);
    // The form's choices; the fields' errors and counters come from their own texts.
    void show(const TaskCreationForm& form);

    QLineEdit* titleEdit() const { return m_title; }
    QPlainTextEdit* descriptionEdit() const { return m_description; }
    QString titleErrorText() const;
    QString descriptionErrorText() const;
    QString titleCounterText() const;
    QString descriptionCounterText() const;
    std::vector<TaskTypeChip*> typeChips() const { return m_chips; }
    QComboBox* priorityBox() const { return m_priority; }
    QComboBox* complexityBox() const { return m_complexity; }
    AdvancedModelSwitch* modelSwitch() const { return m_switch; }

    // A field's error shows once the user has typed in it or left it, or once a create asked
    // for the whole form; before that the empty form is not yet wrong.
    void touchTitle();
    void touchDescription();
    void touchAll();
    bool titleTouched() const { return m_titleTouched; }
    bool descriptionTouched() const { return m_descriptionTouched; }

    // Cuts a typed text to the limit in characters as the user sees them.
    static bool cutToLimit(QLineEdit* edit, int limit);
    static bool cutToLimit(QPlainTextEdit* edit, int limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFieldLooks();

    TaskInfoHandlers m_handlers;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QLabel* m_titleError;
    QLabel* m_titleCounter;
    QLabel* m_descriptionError;
    QLabel* m_descriptionCounter;
    std::vector<TaskTypeChip*> m_chips;
    QComboBox* m_priority;
    QComboBox* m_complexity;
    AdvancedModelSwitch* m_switch;
    bool m_showing = false;
    bool m_titleTouched = false;
    bool m_descriptionTouched = false;
};

// A studio of step 1; a selected card is tinted blue and carries the check.
class StudioChoiceCard : public KitButtonBase {
    Q_OBJECT
public:
    StudioChoiceCard(const Studio& studio, bool selected, std::function<void(const QString&)> onChosen,
                     QWidget* parent = nullptr);
    const QString& studioId() const { return m_studioId; }
    bool isSelected() const { return m_selected; }
    // The tooltips of the capability badges, in order.
    QStringList badgeTooltips() const;
    QStringList badgeIcons() const { return m_badgeIcons; }
    bool showsMembers() const { return m_showsMembers; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_studioId;
    bool m_selected;
    bool m_showsMembers = false;
    QStringList m_badgeTooltips;
    QStringList m_badgeIcons;
};

class StudioGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit StudioGridFooter(std::function<void()> onLoadMore, QWidget* parent = nullptr);
    void show(bool hasMore, bool isLoadingMore);
    WizardButton* loadMoreButton() const { return m_loadMore; }
    QString doneText() const;
    bool showsSpinner() const;

private:
    QStackedWidget* m_stack;
    WizardButton* m_loadMore;
    QLabel* m_done;
};

class TaskConfirmationCard : public QWidget {
    Q_OBJECT
public:
    explicit TaskConfirmationCard(QWidget* parent = nullptr);
    void show(const TaskCreationState& state);
    QString titleText() const;
    QString descriptionText() const;
    QStringList chipTexts() const { return m_chipTexts; }
    // Empty while no row is shown.
    QString studioRowText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void showTexts();

    QLabel* m_title;
    QLabel* m_description;
    QString m_fullTitle;
    QString m_fullDescription;
    QWidget* m_chips;
    WrapLayout* m_chipLayout;
    QStringList m_chipTexts;
    QWidget* m_studioRow;
    QLabel* m_studioName;
};

struct TaskStudioHandlers {
    std::function<void(const QString&)> studioChosen;
    std::function<void()> loadMore;
};

// Step 1.
class TaskStudioStep : public QWidget {
    Q_OBJECT
public:
    explicit TaskStudioStep(TaskStudioHandlers handlers, QWidget* parent = nullptr);
    void show(const TaskCreationState& state);

    enum class View { loading, grid, empty };
    View view() const { return m_view; }
    int columns() const { return m_columns; }
    std::vector<StudioChoiceCard*> cards() const { return m_cards; }
    StudioGridFooter* footer() const { return m_footer; }
    TaskConfirmationCard* confirmation() const { return m_confirmation; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void layoutCards();

    TaskStudioHandlers m_handlers;
    View m_view = View::empty;
    int m_columns = 1;
    QStackedWidget* m_body;
    QWidget* m_gridBox;
    QGridLayout* m_grid;
    StudioGridFooter* m_footer;
    TaskConfirmationCard* m_confirmation;
    std::vector<StudioChoiceCard*> m_cards;
    std::vector<Studio> m_shownStudios;
    std::optional<QString> m_shownSelection;
};

} // namespace ltt::studio
