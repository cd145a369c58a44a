#pragma once

// The dialog that creates a studio (from the studio home) or edits one (from the detail page).
// It checks its fields, hands them to the opener's management holder and closes once the call
// has succeeded; a refusal is said over it and leaves everything typed in place.

#include "studio/studios/studio.h"

#include "studio/studios/ui/detail/detail_parts.h"

#include <qcorotask.h>

#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::studio {

class StudioManagementCubit;

// The form's checks on the trimmed text, counted in UTF-16 units; the message, or none.
std::optional<QString> studioNameValidator(const QString& text);
std::optional<QString> studioDescriptionValidator(const QString& text);
std::optional<QString> maxMembersValidator(const QString& text);

// A labelled field with a red "*" and the check's message under it.
class StudioFormField : public QWidget {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const QString&)>;

    StudioFormField(const QString& label, const QString& hint, Check check, int lines = 1, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Runs the check, shows its message (or none) and answers whether the text passed.
    bool validate();
    std::optional<QString> shownError() const { return m_error; }
    QWidget* editor() const;

private:
    void restyle();

    Check m_check;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_area = nullptr;
    AppText* m_message;
    std::optional<QString> m_error;
};

class CollaborationModeOption : public QWidget {
    Q_OBJECT
public:
    CollaborationModeOption(CollaborationMode mode, bool selected, std::function<void(CollaborationMode)> onChoose,
                            QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    CollaborationMode m_mode;
    bool m_selected;
    std::function<void(CollaborationMode)> m_onChoose;
};

class CreateStudioDialog : public DetailDialogSurface {
    Q_OBJECT
public:
    // `management` is the opener's holder; `onStudioUpdated` gets the created or changed studio.
    CreateStudioDialog(std::optional<Studio> studio, StudioManagementCubit* management,
                       std::function<void(const Studio&)> onStudioUpdated, QWidget* parent = nullptr);

    [[nodiscard]] QCoro::Task<> submit();

    bool isEditing() const { return m_studio.has_value(); }
    bool isSubmitting() const { return m_submitting; }
    StudioFormField* nameField() const { return m_name; }
    StudioFormField* descriptionField() const { return m_description; }
    StudioFormField* maxMembersField() const { return m_maxMembers; }
    AppButton* submitButton() const { return m_submit; }
    AppButton* cancelButton() const { return m_cancel; }
    CollaborationMode selectedMode() const { return m_mode; }

    QSize sizeHint() const override;
    // Its panel went away (close button, barrier, Escape): a submit still under way shows nothing;
    // only a studio it created still reaches `onStudioUpdated`.
    void markClosed() { m_closed = true; }

private:
    void setSubmitting(bool submitting);
    // The settings the request carries: a new studio's defaults, or the edited studio's own with
    // only the maximum replaced (the back end stores what it is sent, so a default would
    // overwrite what the user set elsewhere).
    StudioSettings settingsToSend(qint64 maxMembers) const;

    std::optional<Studio> m_studio;
    QPointer<StudioManagementCubit> m_management;
    std::function<void(const Studio&)> m_onStudioUpdated;
    QString m_coverImageUrl;
    CollaborationMode m_mode = CollaborationMode::intelligent;
    bool m_submitting = false;
    bool m_closed = false;

    QStackedWidget* m_body;
    StudioFormField* m_name;
    StudioFormField* m_description;
    StudioFormField* m_maxMembers;
    std::vector<CollaborationModeOption*> m_modes;
    AppButton* m_cancel;
    AppButton* m_submit;
};

// Opens the dialog over the window that holds `context`.
CreateStudioDialog* openCreateStudioDialog(const QWidget* context, std::optional<Studio> studio,
                                           StudioManagementCubit* management,
                                           std::function<void(const Studio&)> onStudioUpdated);

} // namespace ltt::studio
