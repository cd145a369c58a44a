#pragma once

// One row of a settings page: the title over its one-line description, the row's controls,
// and a reset button when the row can be reset.

#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class AppIconButton;
class AppText;
}

namespace ltt::settings {

class SettingsOptionRow : public QWidget {
    Q_OBJECT
public:
    SettingsOptionRow(const QString& title, const QString& description, std::vector<QWidget*> options,
                      std::function<void()> onReset = {}, QWidget* parent = nullptr);

    AppText* titleLabel() const { return m_title; }
    AppText* descriptionLabel() const { return m_description; }
    // Null when the row has no reset.
    AppIconButton* resetButton() const { return m_reset; }

private:
    AppText* m_title;
    AppText* m_description;
    AppIconButton* m_reset = nullptr;
};

} // namespace ltt::settings
