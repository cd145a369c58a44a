#pragma once

// The card of the two ability detail dialogs of a studio member's panels: 480 wide, rounded, on
// the surface colour; and the small pieces the ability views share (the category mark, a text,
// a chip, the action menu, the discarding of rebuilt rows). A sheet's action closes it first and
// runs once it has gone.

#include "kit/svg_icon.h"

#include <QColor>
#include <QLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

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

struct CapabilityMenuEntry {
    QString label;
    QString value;
    IconAsset icon;
    std::optional<QColor> color {}; // the danger colour of a deletion
    bool ruleBefore = false;
};

// The action menu of an ability card or row: one entry a line, a rule where asked; a tap reports
// the entry's value.
QWidget* capabilityActionMenu(const std::vector<CapabilityMenuEntry>& entries, std::function<void(const QString&)> choose,
                              int minimumWidth);

// Takes the rows of a rebuilt list out of its layout at once (they paint no more) and frees them
// once the event loop is back, since one of them may be handling the tap that rebuilt the list.
template <typename Row>
void discardRows(std::vector<Row*>& rows, QLayout* layout)
{
    for (Row* row : rows) {
        layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows.clear();
}

// The row of a list that shows the ability, or none.
template <typename Row>
Row* rowOfAbility(const std::vector<Row*>& rows, const QString& abilityId)
{
    for (Row* row : rows)
        if (row->ability().id == abilityId)
            return row;
    return nullptr;
}

// The category mark on a tile tinted by `color`.
QWidget* capabilityIconTile(const IconAsset& icon, QColor color, int size = 40);

class CapabilitySheet : public QWidget {
    Q_OBJECT
public:
    explicit CapabilitySheet(QWidget* parent = nullptr);
    // Its fixed width and the height its content takes at that width: the panel centres by it.
    QSize sizeHint() const override;

protected:
    QVBoxLayout* column() const { return m_column; }
    // Closes the sheet's panel, then runs `action` on a later turn of the event loop.
    void closeThen(std::function<void()> action);
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* m_column;
};

} // namespace ltt::virtual_humans
