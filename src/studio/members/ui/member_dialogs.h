#pragma once

// The two dialogs of a member row: the status choice (online or offline) and the removal
// confirmation. Each waits for the member holder while busy; a failure leaves it open (the
// holder already shows the list as it was and holds the error).

#include "studio/studios/studio.h"

#include <qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ltt {
class AppButton;
}

namespace ltt::studio {

class AIStudioCubit;
class VirtualMemberCubit;

struct MemberDialogMetrics {
    static constexpr int kWidth = 320;
    static constexpr double kRadius = 20;
};

// The rounded surface of the studio dialogs.
class StudioDialogSurface : public QWidget {
    Q_OBJECT
public:
    StudioDialogSurface(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
};

class MemberStatusDialog : public StudioDialogSurface {
    Q_OBJECT
public:
    MemberStatusDialog(StudioMember member, VirtualMemberCubit& cubit, std::function<void()> onUpdated,
                       QWidget* parent = nullptr);

    AIStudioMemberStatus chosenStatus() const { return m_chosen; }
    void choose(AIStudioMemberStatus status);
    bool isBusy() const { return m_busy; }
    // The choices offered, in order: every status but all.
    static std::vector<AIStudioMemberStatus> options();
    QWidget* optionRow(AIStudioMemberStatus status) const;
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }

    [[nodiscard]] QCoro::Task<> confirm();

private:
    void setBusy(bool busy);
    void refresh();

    StudioMember m_member;
    QPointer<VirtualMemberCubit> m_cubit;
    std::function<void()> m_onUpdated;
    AIStudioMemberStatus m_chosen;
    bool m_busy = false;
    QWidget* m_badge;
    std::vector<std::pair<AIStudioMemberStatus, QWidget*>> m_rows;
    AppButton* m_cancel;
    AppButton* m_confirm;
};

class RemoveMemberDialog : public StudioDialogSurface {
    Q_OBJECT
public:
    static constexpr const char* kQuestion = "您确定要将此成员从工作室中移除吗？\n";

    RemoveMemberDialog(StudioMember member, AIStudioCubit& page, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }

    [[nodiscard]] QCoro::Task<> confirm();

private:
    void setBusy(bool busy);

    StudioMember m_member;
    QPointer<AIStudioCubit> m_page;
    bool m_busy = false;
    AppButton* m_cancel;
    AppButton* m_confirm;
};

// Open as dismissible modal panels of the window that holds `context`.
MemberStatusDialog* openMemberStatusDialog(const QWidget* context, const StudioMember& member,
                                           VirtualMemberCubit& cubit, std::function<void()> onUpdated);
RemoveMemberDialog* openRemoveMemberDialog(const QWidget* context, const StudioMember& member, AIStudioCubit& page);

} // namespace ltt::studio
