#pragma once

// The topic of the creation on screen in large type (at most two lines) with a menu button
// whose one entry, "再次创作", hands the topic back to the page.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;

namespace ltt {
class AppIconButton;
class AppText;
}

namespace ltt::creation {

struct CreationTopicHeaderMetrics {
    static constexpr int kFontSize = 36;
    static constexpr int kMaxLines = 2;
    static constexpr int kMenuIconSize = 32;
    static constexpr int kMenuEntryHeight = 48;
};

class CreationTopicHeader : public QWidget {
    Q_OBJECT
public:
    static inline const QString kEditLabel = QStringLiteral("再次创作");

    CreationTopicHeader(QString topic, std::function<void()> onEdit, QWidget* parent = nullptr);

    AppText* topicText() const { return m_text; }
    AppIconButton* menuButton() const { return m_button; }
    // The menu while it is open.
    QMenu* menu() const;

private:
    void openMenu();

    std::function<void()> m_onEdit;
    AppText* m_text;
    AppIconButton* m_button;
    // Guarded, not cleared from the menu's destroyed signal: the menu is a child, and its last
    // signal would reach this header already half destroyed.
    QPointer<QMenu> m_menu;
};

} // namespace ltt::creation
