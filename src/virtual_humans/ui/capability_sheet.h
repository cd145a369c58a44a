#pragma once

// The card of the two ability detail dialogs of a studio member's panels: 480 wide, rounded, on
// the surface colour; and the small pieces they share with the panels (the category mark, a
// text, a chip). A sheet's action closes it first and runs once it has gone.

#include "shell/kit/svg_icon.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace ltt {
class AppText;
}

namespace ltt::virtual_humans {

// The mark of an ability's category: "写作" … "娱乐" each have their own, compared exactly;
// every other category shares one.
IconAsset capabilityCategoryIcon(const QString& category);

// A text of the member panels: one line cut with an ellipsis unless more lines are given.
AppText* capabilityPanelText(const QString& text, double size, int weight, QColor color, int lines = 1);

// A small rounded chip (tags, variables, counts) in `color` on its faint tint.
QWidget* capabilityTagChip(const QString& text, QColor color, bool monospace = false);

// The category mark on a tile tinted by `color`.
QWidget* capabilityIconTile(const IconAsset& icon, QColor color, int size = 40);

class CapabilitySheet : public QWidget {
    Q_OBJECT
public:
    explicit CapabilitySheet(QWidget* parent = nullptr);

protected:
    QVBoxLayout* column() const { return m_column; }
    // Closes the sheet's panel, then runs `action` on a later turn of the event loop.
    void closeThen(std::function<void()> action);
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* m_column;
};

} // namespace ltt::virtual_humans
