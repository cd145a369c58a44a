#pragma once

// The account area of the publish side panel: the platforms a view can be published on, one
// avatar per pending post of the open platform, the ways to choose accounts (the selection
// dialog or the last saved choice), the re-login of an expired account, the settings panel of
// the open pending post and the publish bar. Everything it shows comes from the publish state
// holder; it keeps only the platforms it shows and the avatar under the pointer.

#include "publish/model/pending_post_records.h"
#include "publish/state/publish_event.h"
#include "workspace/view_entity.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace ltt {
class KeyValueStorage;
}

namespace ltt::publish {

class PublishIIBloc;
struct PublishIIState;

struct AccountPickerMetrics {
    static constexpr int kAvatarBox = 44;
    static constexpr int kAvatar = 36;
    static constexpr int kRing = 2;
    static constexpr int kBadge = 16;
    static constexpr int kTabBadge = 18;
    static constexpr int kEmptyImage = 120;
    static constexpr int kPadding = 16;
    // The open post's refused fields under its title.
    static QColor errorText() { return QColor::fromRgba(0xFFF44336); }
};

// What a platform's settings panel is made from; the panels plug in through settingsPanelSlot.
struct SettingsPanelArgs {
    QString platform;
    PendingPost post;
    workspace::ViewEntity view;
    std::shared_ptr<PublishIIBloc> bloc;
    QWidget* parent = nullptr;
};
// The settings panel of an open pending post; an empty box until the panels fill it.
std::function<QWidget*(const SettingsPanelArgs&)>& settingsPanelSlot();

struct AccountPickerOptions {
    // The last selections live here; the service registry's store when none.
    std::shared_ptr<KeyValueStorage> storage;
};

class AccountPicker : public QWidget {
    Q_OBJECT
public:
    AccountPicker(workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc, AccountPickerOptions options = {},
                  QWidget* parent = nullptr);
    ~AccountPicker() override;

    const QStringList& shownPlatforms() const { return m_shownPlatforms; }
    const std::optional<QString>& hoveredPostId() const { return m_hoveredPostId; }
    // Every shown platform -> the account ids of all links of its pending posts.
    [[nodiscard]] AccountSelection currentSelection() const;

    QCoro::Task<> openAccountSelection();
    QCoro::Task<> restoreLastSelection();
    void reloginAccount(const AccountLink& link);
    // After each recognised login: the holder reloads the view's data.
    static void onReloginFinished(const std::shared_ptr<PublishIIBloc>& bloc, const workspace::ViewEntity& view, bool value);

    // The parts as drawn now (for tests); null when not shown.
    QWidget* noAccountNotice() const { return m_notice; }
    QWidget* tabRow() const { return m_tabs; }
    QWidget* accountRow() const { return m_accountRow; }
    QWidget* titleLine() const { return m_title; }
    QWidget* emptyHint() const { return m_emptyHint; }
    QWidget* settingsPanel() const { return m_settings; }
    QList<QWidget*> avatars() const;
    QWidget* restoreButton() const { return m_restore; }
    QWidget* addButton() const { return m_add; }

    void setHoveredPostId(const std::optional<QString>& id);

Q_SIGNALS:
    // After a confirmed dialog's selection was sent and saved.
    void selectionConfirmed(const AccountSelection& selection);
    void rebuilt();

private:
    struct Look;
    void onState(const PublishIIState& state);
    void build(const PublishIIState& state, const Look& look);
    // Makes the settings panel of the open post, unless the one shown is for that post already.
    void showSettingsOf(const PublishIIState& state, const Look& look);
    QWidget* buildNotice();
    QWidget* buildTabs(const Look& look);
    QWidget* buildAccountRow(const Look& look);
    KeyValueStorage* storage();

    workspace::ViewEntity m_view;
    std::shared_ptr<PublishIIBloc> m_bloc;
    AccountPickerOptions m_options;
    QStringList m_shownPlatforms;
    std::optional<QString> m_hoveredPostId;
    std::unique_ptr<Look> m_look;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_notice = nullptr;
    QWidget* m_tabs = nullptr;
    QWidget* m_accountRow = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_emptyHint = nullptr;
    QWidget* m_settings = nullptr;
    QWidget* m_settingsArea = nullptr;   // the scroll area around m_settings
    std::optional<QString> m_settingsKey; // "platform/post id" of the panel shown
    QWidget* m_bar = nullptr;
    QWidget* m_restore = nullptr;
    QWidget* m_add = nullptr;
};

} // namespace ltt::publish
