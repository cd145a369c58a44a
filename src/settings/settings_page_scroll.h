#pragma once

#include <QScrollArea>

namespace ltt::settings {

// A settings page's vertically scrolling column on the dialog's own background.
class SettingsPageScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsPageScroll(QWidget* content, QWidget* parent = nullptr);
};

} // namespace ltt::settings
