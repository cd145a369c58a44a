#pragma once

// The management tab of a studio member's ability centre: the first 20 abilities of the shared
// list holder's filtered list as compact rows (status switch, copy, delete, details), a notice
// while the server holds more, and the way to the full ability management page, which shares
// the holder. The panel keeps no data of its own.

#include "virtual_humans/capability_member.h"
#include "virtual_humans/ui/capability_sheet.h"
#include "models/soft_capability.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class AppPopover;
class AppText;
} // namespace ltt

namespace ltt::virtual_humans {

class SoftCapabilityCubit;

// The prompt as the detail dialog previews it: whole up to 200 UTF-16 units, else its first 200
// and "...".
QString capabilityPromptPreview(const QString& prompt);
// The row's chips: two tags, "+N" for the rest, two variables in braces, "+N" for the rest.
QStringList capabilityRowChips(const SoftCapability& ability);

class MemberCapabilityRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> open;
        std::function<void()> toggleStatus;
        std::function<void()> duplicate;
        std::function<void()> remove;
    };

    MemberCapabilityRow(SoftCapability ability, Actions actions, QWidget* parent = nullptr);
    const SoftCapability& ability() const { return m_ability; }
    QString badgeText() const;
    QStringList chipTexts() const { return capabilityRowChips(m_ability); }
    AppButton* statusButton() const { return m_status; }
    AppIconButton* menuButton() const { return m_menuButton; }
    // The menu's entries by value: "duplicate" or "delete".
    void chooseMenuAction(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QWidget* buildMenu();

    SoftCapability m_ability;
    Actions m_actions;
    AppButton* m_status;
    AppIconButton* m_menuButton;
    AppPopover* m_menu;
};

class MemberCapabilityPanel : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, empty, list };

    MemberCapabilityPanel(CapabilityMember member, std::shared_ptr<SoftCapabilityCubit> holder,
                          std::function<void()> onMembersChanged, std::function<void()> onAbilitiesChanged,
                          QWidget* parent = nullptr);

    View view() const { return m_view; }
    const std::vector<MemberCapabilityRow*>& rows() const { return m_rows; }
    MemberCapabilityRow* row(const QString& abilityId) const;
    bool showsNotice() const;
    QString noticeText() const;
    AppButton* viewAllButton() const { return m_viewAll; }
    AppButton* createButton() const { return m_create; }

    // "查看全部能力" and "立即创建能力": the management page over the shared holder.
    void openManagementPage();
    QCoro::Task<> toggleCapabilityStatus(SoftCapability ability);
    void copyCapability(const SoftCapability& ability);
    void confirmDelete(const SoftCapability& ability);
    void openDetail(const SoftCapability& ability);

private:
    void rebuild();
    QCoro::Task<> deleteCapability(QString id);
    void showEditDialog(const SoftCapability& ability);

    CapabilityMember m_member;
    std::shared_ptr<SoftCapabilityCubit> m_holder;
    std::function<void()> m_onMembersChanged;
    std::function<void()> m_onAbilitiesChanged;
    View m_view = View::loading;
    QStackedWidget* m_stack;
    QWidget* m_listBox;
    QVBoxLayout* m_listColumn;
    QWidget* m_notice;
    AppText* m_noticeText;
    AppButton* m_viewAll;
    AppButton* m_create;
    std::vector<MemberCapabilityRow*> m_rows;
};

// "确认删除" of one ability; "删除" closes it and then confirms.
class DeleteCapabilityDialog : public CapabilitySheet {
    Q_OBJECT
public:
    DeleteCapabilityDialog(const QString& name, std::function<void()> onConfirm, QWidget* parent = nullptr);
    QString message() const;
    AppButton* cancelButton() const { return m_cancel; }
    AppButton* deleteButton() const { return m_delete; }

private:
    AppText* m_message;
    AppButton* m_cancel;
    AppButton* m_delete;
};

// One ability's details with editing and the status switch; both act once the dialog has closed.
class CapabilityDetailDialog : public CapabilitySheet {
    Q_OBJECT
public:
    CapabilityDetailDialog(SoftCapability ability, std::function<void()> onEdit, std::function<void()> onToggleStatus,
                           QWidget* parent = nullptr);
    // The prompt box's text, or "" when the ability has no prompt.
    QString promptPreview() const;
    QStringList tagTexts() const { return m_ability.tags; }
    AppButton* editButton() const { return m_edit; }
    AppButton* statusButton() const { return m_status; }

private:
    SoftCapability m_ability;
    AppText* m_prompt = nullptr;
    AppButton* m_edit;
    AppButton* m_status;
};

} // namespace ltt::virtual_humans
