#pragma once

// The icon picker of the user page: a tile that removes the icon, then one tile per shipped
// icon, the current choice highlighted.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class ModalPanel;
}

namespace ltt::settings {

class UserIconTile : public QWidget {
    Q_OBJECT
public:
    // An empty icon makes the removal tile, which shows the name's initials.
    UserIconTile(QString icon, QString userName, bool highlighted, std::function<void()> onTap, QWidget* parent = nullptr);
    QString icon() const { return m_icon; }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString m_icon;
    QString m_userName;
    bool m_highlighted;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
};

struct UserIconChoice {
    // Called with the chosen icon's name, or "" for the removal.
    std::function<void(const QString& icon)> onChoose;
    QString currentIcon;
    QString userName;
    QStringList icons; // the shipped icons when empty
};

class UserIconDialog : public QWidget {
    Q_OBJECT
public:
    explicit UserIconDialog(UserIconChoice choice, QWidget* parent = nullptr);
    const std::vector<UserIconTile*>& tiles() const { return m_tiles; }
    // The tile of an icon ("" for the removal tile), or null.
    UserIconTile* tile(const QString& icon) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void choose(const QString& icon);

    UserIconChoice m_choice;
    std::vector<UserIconTile*> m_tiles;
};

ModalPanel* openUserIconDialog(const QWidget* context, UserIconChoice choice);

} // namespace ltt::settings
