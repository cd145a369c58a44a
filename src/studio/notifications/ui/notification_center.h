#pragma once

// The notification centre "任务通知" that drops down below the studio home's bell: a header with
// the unread count and actions, the tabs "全部" and "未读", and the paged list with its banner,
// placeholder rows, empty view and footer. It rebuilds from the holder it is given and loads
// nothing itself when it opens.

#include "kit/buttons.h"
#include "kit/pressable_widget.h"
#include "studio/notifications/notification_cubit.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace ltt {
class AppPopover;
class AppText;
class ModalPanel;
class ScrollFrame;
class Spinner;
} // namespace ltt

namespace ltt::studio {

// A 32 x 32 icon action: the icon in the secondary tone, accent under the pointer, its text as
// tooltip.
class HeaderIconAction : public AppIconButton {
    Q_OBJECT
public:
    HeaderIconAction(const QString& icon, const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};

class NotificationCenterHeader : public QWidget {
    Q_OBJECT
public:
    NotificationCenterHeader(std::function<void()> onMarkAll, std::function<void()> onRefresh,
                             std::function<void()> onClose, QWidget* parent = nullptr);
    void showState(const NotificationListState& state);
    QString unreadLine() const;
    HeaderIconAction* markAllAction() const { return m_markAll; }
    HeaderIconAction* refreshAction() const { return m_refresh; }
    HeaderIconAction* closeAction() const { return m_close; }

private:
    AppText* m_title;
    AppText* m_unread;
    HeaderIconAction* m_markAll;
    HeaderIconAction* m_refresh;
    HeaderIconAction* m_close;
};

class FilterTab : public PressableWidget {
    Q_OBJECT
public:
    FilterTab(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    // Of a fixed size, whatever its texts would wrap to.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override;
    void onTap() override;

private:
    QString m_text;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

class NotificationFilterBar : public QWidget {
    Q_OBJECT
public:
    NotificationFilterBar(std::function<void(NotificationFilter)> onFilter, QWidget* parent = nullptr);
    void showState(const NotificationListState& state);
    FilterTab* tab(NotificationFilter filter) const;
    NotificationFilter selected() const;

private:
    FilterTab* m_all;
    FilterTab* m_unread;
};

class NewNotificationsBanner : public PressableWidget {
    Q_OBJECT
public:
    explicit NewNotificationsBanner(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void onTap() override;

private:
    std::function<void()> m_onTap;
};

// The frame of a read row holding muted shapes while the first page loads.
class NotificationPlaceholderRow : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPlaceholderRow(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

class NotificationEmptyView : public QWidget {
    Q_OBJECT
public:
    explicit NotificationEmptyView(QWidget* parent = nullptr);
};

class NotificationListItem : public PressableWidget {
    Q_OBJECT
public:
    NotificationListItem(StudioNotification notification, std::function<void()> onTap, std::function<void()> onDelete,
                         QWidget* parent = nullptr);
    const StudioNotification& notification() const { return m_notification; }
    // Shows a newer copy of the same notification in place: an open row menu stays open.
    void setNotification(StudioNotification notification);
    AppIconButton* menuButton() const { return m_menuButton; }
    bool isMenuOpen() const;
    // The menu's entry of that value ("delete"), as choosing it in the open menu does.
    void chooseMenuEntry(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;
    void onTap() override;

private:
    QWidget* buildMenu();
    void showTexts();

    StudioNotification m_notification;
    AppText* m_title;
    AppText* m_content;
    AppText* m_time;
    std::function<void()> m_onTap;
    std::function<void()> m_onDelete;
    AppIconButton* m_menuButton;
    AppPopover* m_menu;
};

class NotificationListFooter : public QWidget {
    Q_OBJECT
public:
    explicit NotificationListFooter(std::function<void()> onLoadMore, QWidget* parent = nullptr);
    void showState(const NotificationListState& state);
    QStringList lineTexts() const;
    AppButton* loadMoreButton() const { return m_loadMore; }
    bool showsProgress() const;

private:
    AppText* m_page;
    AppText* m_total;
    AppText* m_loaded;
    AppButton* m_loadMore;
    Spinner* m_progress;
};

class NotificationList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onBanner;
        std::function<void()> onLoadMore;
        std::function<void(const StudioNotification&)> onOpen;
        std::function<void(const QString& id)> onDelete;
    };
    explicit NotificationList(Actions actions, QWidget* parent = nullptr);
    void showState(const NotificationListState& state);

    bool showsPlaceholders() const;
    bool showsEmptyView() const;
    bool showsBanner() const;
    bool showsFooter() const;
    std::vector<NotificationListItem*> items() const;
    NewNotificationsBanner* banner() const { return m_banner; }
    NotificationListFooter* footer() const { return m_footer; }
    ScrollFrame* scrollFrame() const { return m_scroll; }

private:
    Actions m_actions;
    QWidget* m_placeholders;
    NotificationEmptyView* m_empty;
    NewNotificationsBanner* m_banner;
    ScrollFrame* m_scroll;
    QVBoxLayout* m_rows;
    NotificationListFooter* m_footer;
};

class NotificationCenter : public QWidget {
    Q_OBJECT
public:
    explicit NotificationCenter(std::shared_ptr<NotificationCubit> holder, QWidget* parent = nullptr);

    NotificationCubit* holder() const { return m_holder.get(); }
    NotificationCenterHeader* header() const { return m_header; }
    NotificationFilterBar* filterBar() const { return m_filterBar; }
    NotificationList* list() const { return m_list; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // The close button; a centre inside a modal panel closes the panel as well.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showState(const NotificationListState& state);
    void open(const StudioNotification& notification);
    void closeCenter();

    std::shared_ptr<NotificationCubit> m_holder;
    NotificationCenterHeader* m_header;
    NotificationFilterBar* m_filterBar;
    NotificationList* m_list;
};

// Opens the centre below `button` (its right edge under the button's, 8 below it) in a modal
// overlay dimmed at 30 %; a tap outside closes it.
ModalPanel* openNotificationCenter(QWidget* button, std::shared_ptr<NotificationCubit> holder);

} // namespace ltt::studio
