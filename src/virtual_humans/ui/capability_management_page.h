#pragma once

// The full-window page on which the user manages all abilities of one virtual human: search,
// status and category filters (all local), batch selection with enable, disable and delete for
// the selected abilities, the create and edit dialogs, and the grid. It reports changes to its
// opener through two notifications. Its filters and selection live and die with the page.

#include "virtual_humans/soft_capability_cubit.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class AppPopover;
class AppSelect;
class AppText;
class SearchBox;
} // namespace ltt

namespace ltt::virtual_humans {

class CapabilityGrid;

struct CapabilityPageParams {
    QString virtualHumanId;
    QString virtualHumanName;
    std::function<void()> onMembersChanged;
    std::function<void()> onAbilitiesChanged;
    // The opener's holder, shared with it; none makes the page create (and close) its own.
    std::shared_ptr<SoftCapabilityCubit> holder;
    bool openCreate = false;
};

class CapabilityManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit CapabilityManagementPage(CapabilityPageParams params, QWidget* parent = nullptr);
    ~CapabilityManagementPage() override;

    void setSearchQuery(const QString& text);
    void setStatusFilter(std::optional<CapabilityStatus> status);
    void setCategoryFilter(const QString& text);
    void toggleBatchMode();
    void toggleCapabilitySelection(const QString& id);
    void clearSelection();
    void showCreateCapabilityDialog();
    void showEditCapabilityDialog(const SoftCapability& ability);
    QCoro::Task<> deleteCapabilityWithConfirm(QString id);
    QCoro::Task<> updateSelectedCapabilityStatus(CapabilityStatus status);
    QCoro::Task<> deleteSelectedCapabilities();

    const std::shared_ptr<SoftCapabilityCubit>& holder() const { return m_holder; }
    CapabilityGrid* grid() const { return m_grid; }
    bool batchMode() const { return m_batchMode; }
    const QStringList& selectedIds() const { return m_selected; }
    QString searchQuery() const { return m_search; }
    std::optional<CapabilityStatus> statusFilter() const { return m_status; }
    std::optional<QString> categoryFilter() const { return m_category; }
    SearchBox* searchField() const { return m_searchField; }
    AppSelect* statusSelect() const { return m_statusSelect; }
    AppSelect* categorySelect() const { return m_categorySelect; }
    AppButton* createButton() const { return m_createButton; }
    AppButton* batchButton() const { return m_batchButton; }
    AppButton* clearSelectionButton() const { return m_clearButton; }
    AppButton* backButton() const { return m_backButton; }
    QString subtitle() const;
    QString selectionCountText() const;
    // Runs a batch entry as the "批量操作" menu does: "enable", "disable" or "delete".
    void chooseBatchAction(const QString& value);
    void goBack();

    QSize sizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    using BatchStep = std::function<QCoro::Task<bool>(const QString& id)>;

    // One awaited step per id, in selection order, then a reload. None when the run broke off
    // (the selection changed, or an error escaped): the failure toast, selection and batch mode
    // stay. Otherwise whether every step succeeded, with the selection emptied and batch mode off.
    [[nodiscard]] QCoro::Task<std::optional<bool>> runOverSelection(QStringList ids, BatchStep step, QString failureText);
    void refresh();
    void pushInputs();
    QWidget* buildBatchMenu();
    void reloadList();

    CapabilityPageParams m_params;
    std::shared_ptr<SoftCapabilityCubit> m_holder;
    bool m_ownsHolder = false;
    QString m_search;
    std::optional<CapabilityStatus> m_status;
    std::optional<QString> m_category;
    QStringList m_selected;
    bool m_batchMode = false;

    AppButton* m_backButton;
    AppText* m_subtitle;
    AppButton* m_createButton;
    QWidget* m_batchBar;
    AppText* m_selectionCount;
    AppButton* m_clearButton;
    AppButton* m_batchMenuButton;
    AppPopover* m_batchMenu;
    SearchBox* m_searchField;
    AppSelect* m_statusSelect;
    AppSelect* m_categorySelect;
    AppButton* m_batchButton;
    CapabilityGrid* m_grid;
};

// Shows the page over the whole window of `context`; completes when "返回" has closed it.
QCoro::Task<> openCapabilityManagementPage(const QWidget* context, QString virtualHumanId, QString virtualHumanName,
                                           std::function<void()> onMembersChanged, std::function<void()> onAbilitiesChanged,
                                           std::shared_ptr<SoftCapabilityCubit> holder = nullptr, bool openCreate = false);

} // namespace ltt::virtual_humans
