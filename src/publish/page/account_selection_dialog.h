#pragma once

// The dialog in which the user chooses, per platform, the bound accounts a view is published to.
// It edits a working copy of the opener's choice; nothing leaves it before "确定".

#include "publish/state/platform_grouping.h"
#include "publish/state/publish_event.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ltt {
class AppButton;
class Checkbox;
}

namespace ltt::publish {

struct AccountSelectionMetrics {
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 380;
    static constexpr int kRadius = 8;
    static constexpr int kPadding = 16;
    static constexpr int kRowHeight = 44;
    static constexpr int kLogo = 24;
    static constexpr int kAvatar = 28;
    static constexpr int kButtonWidth = 88;
};

class AccountSelectionDialog : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString openPlatform; // "" when the page has no open platform
        AccountSelection initialSelection;
        AccountGroups accountsByPlatform; // in display order
        std::function<void(const AccountSelection&)> onConfirm;
    };

    explicit AccountSelectionDialog(Inputs inputs, QWidget* parent = nullptr);

    const AccountSelection& selection() const { return m_selection; }
    const QString& currentPlatform() const { return m_currentPlatform; }

    void choosePlatform(const QString& key);
    // Ticks or clears one account of a platform.
    void setAccount(const QString& platform, const QString& id, bool value);
    // "全选" on the current platform.
    void setAllAccounts(bool value);
    void confirm();

    // For tests: the rows as drawn now.
    QList<QWidget*> platformRows() const;
    QList<QWidget*> accountRows() const;
    Checkbox* selectAllBox() const { return m_selectAll; }
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void buildPlatforms();
    void buildAccounts();
    QStringList idsOf(const QString& platform) const;

    Inputs m_inputs;
    QString m_currentPlatform;
    AccountSelection m_selection;
    QVBoxLayout* m_platformList = nullptr;
    QWidget* m_accountSide = nullptr;
    QVBoxLayout* m_accountLayout = nullptr;
    QWidget* m_accounts = nullptr; // rebuilt with every change
    Checkbox* m_selectAll = nullptr;
    AppButton* m_confirm = nullptr;
    AppButton* m_cancel = nullptr;
};

// Shows the dialog over the window of `context`; the edited selection after "确定", none when it
// was closed in any other way.
[[nodiscard]] QCoro::Task<std::optional<AccountSelection>> chooseAccounts(const QWidget* context,
                                                                          AccountSelectionDialog::Inputs inputs);

} // namespace ltt::publish
