#pragma once

// The read-only profile of one persona: its section cards, the memory of an own persona, and
// for an own persona the buttons to edit and to delete it.

#include "virtual_humans/virtual_human.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ltt {
class AppButton;
}

namespace ltt::virtual_humans {

class VirtualHumanDetailView : public QWidget {
    Q_OBJECT
public:
    VirtualHumanDetailView(VirtualHumanPtr human, std::function<void()> onEdit, QWidget* parent = nullptr);

    const VirtualHumanPtr& virtualHuman() const { return m_human; }
    QStringList sectionTitles() const { return m_sectionTitles; }
    // None for a built-in persona.
    AppButton* editButton() const { return m_edit; }
    AppButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    // After a deletion has ended, however it ended (tests and screens that wait for it).
    void deletionFinished();

private:
    void addSection(QWidget* column, const QString& title, QWidget* body);

    VirtualHumanPtr m_human;
    QStringList m_sectionTitles;
    AppButton* m_edit = nullptr;
    AppButton* m_delete = nullptr;
};

// Asks, and for a yes deletes the persona on the back end; on success reloads the nearest list
// holder and selects nothing (the reload then ends on the create entry). Failures are toasts.
QCoro::Task<> deleteSimpleVirtualHuman(QPointer<VirtualHumanDetailView> view);

} // namespace ltt::virtual_humans
