#pragma once

// The hand-made forms of a persona: VirtualHumanCreateForm (view code -3) and
// VirtualHumanEditForm (an own persona in edit mode) share one layout and one set of rules: the
// avatar strip, the domain chips, the role fields, the attribute editor and the action row.
// A save press while the form's request is under way is ignored, so one press makes one persona.

#include "virtual_humans/virtual_human.h"
#include "virtual_humans/virtual_human_making.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVariantAnimation;

namespace ltt {
class AppButton;
class AppSelect;
}

namespace ltt::virtual_humans {

class AvatarTile;
class DomainChipPicker;
class VirtualHumanAttributesEditor;

class VirtualHumanProfileForm : public QWidget {
    Q_OBJECT
public:
    ~VirtualHumanProfileForm() override;

    bool isEditForm() const { return m_edited != nullptr; }
    const std::optional<QString>& selectedAvatar() const { return m_selectedAvatar; }
    const QString& genderText() const { return m_gender; }
    const VirtualHumanProperty& profileAttributes() const { return m_profileAttributes; }
    bool isSaving() const { return m_saving; }

    // Parts a test drives.
    std::vector<AvatarTile*> avatarTiles() const { return m_tiles; }
    QWidget* scrollLeftButton() const { return m_scrollLeft; }
    QWidget* scrollRightButton() const { return m_scrollRight; }
    QScrollArea* avatarStrip() const { return m_strip; }
    DomainChipPicker* domainPicker() const { return m_domains; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* ageField() const { return m_age; }
    QLineEdit* introductionField() const { return m_introduction; }
    QLineEdit* styleField() const { return m_style; }
    AppSelect* genderSelect() const { return m_genderSelect; }
    VirtualHumanAttributesEditor* attributesEditor() const { return m_editor; }
    // "开始生成" in the create form, "保存修改" in the edit form.
    AppButton* saveButton() const { return m_save; }
    AppButton* cancelButton() const { return m_cancel; }

    void chooseGender(const QString& gender);
    void save();
    void cancel();

Q_SIGNALS:
    void domainsLoaded();
    // After each save request has ended and its outcome is shown.
    void saveFinished();

protected:
    // The create form when `edited` is none.
    VirtualHumanProfileForm(VirtualHumanPtr edited, int index, std::function<void()> done, QWidget* parent);
    void paintEvent(QPaintEvent*) override;

private:
    friend QCoro::Task<> loadFormDomains(QPointer<VirtualHumanProfileForm> form);
    friend QCoro::Task<> runProfileSave(QPointer<VirtualHumanProfileForm> form);

    QWidget* buildAvatarStrip();
    void selectAvatar(const QString& path);
    void scrollAvatarStrip(int delta);
    void updateAvatarScrollArrows();
    QLineEdit* addField(class QVBoxLayout* rows, const QString& label);
    FillInInputs fillInInputs() const;
    ProfileFormValues values() const;

    VirtualHumanPtr m_edited;
    int m_index = -1;
    std::function<void()> m_done;

    std::optional<QString> m_selectedAvatar;
    QString m_gender;
    std::optional<QString> m_chosenGender;
    VirtualHumanProperty m_profileAttributes;
    bool m_saving = false;
    bool m_limitingAge = false;

    std::vector<AvatarTile*> m_tiles;
    QScrollArea* m_strip = nullptr;
    QWidget* m_scrollLeft = nullptr;
    QWidget* m_scrollRight = nullptr;
    QVariantAnimation* m_scroll = nullptr;
    DomainChipPicker* m_domains = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_age = nullptr;
    QLineEdit* m_introduction = nullptr;
    QLineEdit* m_style = nullptr;
    AppSelect* m_genderSelect = nullptr;
    VirtualHumanAttributesEditor* m_editor = nullptr;
    AppButton* m_save = nullptr;
    AppButton* m_cancel = nullptr;
};

class VirtualHumanCreateForm : public VirtualHumanProfileForm {
    Q_OBJECT
public:
    explicit VirtualHumanCreateForm(QWidget* parent = nullptr);
};

class VirtualHumanEditForm : public VirtualHumanProfileForm {
    Q_OBJECT
public:
    // `index` is the persona's position in the list; `done` leaves edit mode.
    VirtualHumanEditForm(VirtualHumanPtr human, int index, std::function<void()> done, QWidget* parent = nullptr);
};

} // namespace ltt::virtual_humans
