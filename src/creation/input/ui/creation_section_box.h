#pragma once

// The collapsible box of the creation screens' option sections ("创作配置", "创作领域", the
// template section): a bordered rounded box in a background colour with a header row (icon,
// bold title, free space, a chevron button) above its body. The owner decides what the body
// holds for the expanded and collapsed states and flips its expansion flag on the chevron.

#include "creation/input/ui/option_view_parts.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ltt {
class AppIconButton;
}

namespace ltt::creation {

class CreationSectionBox : public QWidget {
    Q_OBJECT
public:
    CreationSectionBox(QString icon, QString title, std::function<void()> onToggle, QWidget* parent = nullptr);

    void setBackgroundColor(std::optional<QColor> color);
    void setExpanded(bool expanded);
    // The body is emptied and refilled by the owner on every rebuild.
    QVBoxLayout* body() const { return m_body; }
    void clearBody();
    AppIconButton* toggleButton() const { return m_toggle; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> m_background;
    AppIconButton* m_toggle;
    QVBoxLayout* m_body;
};

} // namespace ltt::creation
