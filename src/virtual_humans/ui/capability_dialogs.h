#pragma once

// The ability form and the three dialogs that create an ability, create a copy of one and edit
// one. A dialog is handed the page's holder and a completion callback; it checks the input,
// builds the request, lets the holder carry it out (the holder shows the toasts) and closes on
// success. Closing it while a submission runs does not stop the submission; its end then does
// nothing more.

#include "virtual_humans/soft_capability_cubit.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QVariantAnimation;

namespace ltt {
class AppButton;
class AppSelect;
class AppText;
class KitTextField;
} // namespace ltt

namespace ltt::virtual_humans {

// "通用" … "娱乐", in their order.
const QStringList& capabilityCategories();

// The form's check of trimmed texts in code points: the first failing message, or none.
std::optional<QString> validateCapabilityTexts(const QString& name, const QString& description, const QString& prompt);
qsizetype codePointCount(const QString& text);

// "启用状态": a switch on while the status is active.
class CapabilityStatusSwitch : public QWidget {
    Q_OBJECT
public:
    CapabilityStatusSwitch(CapabilityStatus status, std::function<void(CapabilityStatus)> onChanged,
                           QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    void toggle();
    QWidget* switchKnob() const { return m_knob; }

private:
    bool m_on;
    std::function<void(CapabilityStatus)> m_onChanged;
    QWidget* m_knob;
};

// A titled section whose body folds open and shut; closed at first.
class CollapsibleFormSection : public QWidget {
    Q_OBJECT
public:
    CollapsibleFormSection(const QString& title, const QString& subtitle, QWidget* body, QWidget* parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    void toggle();
    QWidget* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    // Degrees the arrow has turned: 0 shut, 90 open.
    double arrowTurn() const;

private:
    bool m_expanded = false;
    QWidget* m_header;
    QWidget* m_bodyHolder;
    QWidget* m_body;
    QWidget* m_arrow;
    QVariantAnimation* m_animation;
};

// The values a dialog starts from.
struct CapabilityFormValues {
    QString name;
    QString description;
    QString prompt;
    QString category = QStringLiteral("通用");
    std::optional<CapabilityStatus> status;
};

class CapabilityForm : public QWidget {
    Q_OBJECT
public:
    CapabilityForm(CapabilityFormValues values, bool editing, QWidget* parent = nullptr);

    // The field checks on the texts as typed; a failing field shows its message under it.
    bool checkFields();
    // The whole form's check on the trimmed texts (first failing message).
    std::optional<QString> validate() const;
    CreateSoftCapabilityRequest buildCreateRequest() const;
    UpdateSoftCapabilityRequest buildUpdateRequest() const;

    KitTextField* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPlainTextEdit* promptField() const { return m_prompt; }
    AppSelect* categorySelect() const { return m_category; }
    CapabilityStatusSwitch* statusSwitch() const { return m_status; }
    CollapsibleFormSection* otherSection() const { return m_other; }
    QString category() const { return m_values.category; }
    std::optional<CapabilityStatus> status() const { return m_values.status; }
    // The message shown under a field now ("" when none): 0 name, 1 description, 2 prompt.
    QString fieldError(int field) const;

private:
    QString nameText() const;
    QString descriptionText() const;
    QString promptText() const;

    CapabilityFormValues m_values;
    KitTextField* m_name;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_prompt;
    AppSelect* m_category;
    CapabilityStatusSwitch* m_status = nullptr;
    CollapsibleFormSection* m_other;
    AppText* m_errors[3] {};
};

enum class CapabilityDialogKind { create, copy, edit };

// The frame the three dialogs share: header, the form in a scrolling body, the action row.
class CapabilityDialog : public QWidget {
    Q_OBJECT
public:
    using Completed = std::function<void()>;

    CapabilityForm* form() const { return m_form; }
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }
    QWidget* closeButton() const { return m_close; }
    bool isSubmitting() const { return m_submitting; }
    QString title() const;
    // The confirm button's work; completes when the submission has ended.
    QCoro::Task<> submit();
    QSize sizeHint() const override;

protected:
    CapabilityDialog(CapabilityDialogKind kind, std::shared_ptr<SoftCapabilityCubit> holder,
                     std::optional<SoftCapability> ability, Completed onCompleted, QWidget* parent);
    void paintEvent(QPaintEvent*) override;

private:
    void setSubmitting(bool submitting);
    void closeDialog();

    CapabilityDialogKind m_kind;
    std::shared_ptr<SoftCapabilityCubit> m_holder;
    std::optional<SoftCapability> m_ability;
    Completed m_onCompleted;
    CapabilityForm* m_form;
    AppButton* m_confirm;
    AppButton* m_cancel;
    QWidget* m_close;
    AppText* m_title;
    bool m_submitting = false;
};

class CreateCapabilityDialog : public CapabilityDialog {
    Q_OBJECT
public:
    CreateCapabilityDialog(std::shared_ptr<SoftCapabilityCubit> holder, Completed onCompleted, QWidget* parent = nullptr);
};

class CopyCapabilityDialog : public CapabilityDialog {
    Q_OBJECT
public:
    CopyCapabilityDialog(std::shared_ptr<SoftCapabilityCubit> holder, const SoftCapability& source, Completed onCompleted,
                         QWidget* parent = nullptr);
};

class EditCapabilityDialog : public CapabilityDialog {
    Q_OBJECT
public:
    EditCapabilityDialog(std::shared_ptr<SoftCapabilityCubit> holder, const SoftCapability& ability, Completed onCompleted,
                         QWidget* parent = nullptr);
};

// Opens a dialog as a modal panel over the window of `context`; completes when it has closed.
QCoro::Task<> showCapabilityDialog(CapabilityDialog* dialog, const QWidget* context);

} // namespace ltt::virtual_humans
