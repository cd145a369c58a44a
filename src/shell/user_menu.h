#pragma once

// The menu that drops down from the header's avatar: the user's row and the entries recharge,
// manual, settings and sign-out.

#include "kit/pressable_widget.h"
#include "models/user_profile.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {

class AppText;
class SvgIcon;

struct UserMenuMetrics {
    static constexpr int kWidth = 300;
    static constexpr int kRadius = 8;
    static constexpr int kIcon = 20;
    static constexpr int kLabelSize = 14;
    static constexpr int kChevron = 10;
    static constexpr int kDividerMargin = 16;
};

class UserMenuItem : public PressableWidget {
    Q_OBJECT
public:
    struct Info {
        QString icon;
        QString label;
        QString id;
        std::function<void(const QString& id)> onTap;
        QMargins padding {16, 8, 16, 8};
        bool showChevron = true;
    };

    explicit UserMenuItem(Info info, QWidget* parent = nullptr);

    const QString& id() const { return m_info.id; }
    // What it draws now: the background (transparent when none) and the label's colour.
    QColor backgroundColor() const;
    QColor labelColor() const;
    bool hasChevron() const { return m_chevron != nullptr; }

protected:
    void onTap() override;
    void hoverChanged() override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyLook();
    bool isLogout() const;

    Info m_info;
    SvgIcon* m_icon;
    AppText* m_label;
    SvgIcon* m_chevron = nullptr;
};

// The menu card, 300 wide in the theme's card colour.
class UserMenuCard : public QWidget {
    Q_OBJECT
public:
    // `onChoose` gets the chosen entry's id ("recharge", "help", "settings", "logout"); the help
    // entry is left out when there is no help to open.
    UserMenuCard(const UserProfile& profile, std::function<void(const QString& id)> onChoose, bool withHelp = true,
                 QWidget* parent = nullptr);

    std::vector<UserMenuItem*> items() const;
    UserMenuItem* item(const QString& id) const;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace ltt
