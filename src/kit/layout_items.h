#pragma once

// Taking widgets out of a view that rebuilds a part of itself.

class QLayout;
class QWidget;

namespace ltt {

// Takes every item out of `layout`, nested layouts included. Widgets are hidden and deleted
// later: the one whose tap led to the rebuild may still be delivering its event.
void clearLayout(QLayout* layout);

// Takes a widget of an earlier state out of the view tree at once (hidden, out of its parent and
// its parent's layout) and deletes it later: a tap inside it may be what asked for the new state.
// Null is ignored.
void retireWidget(QWidget* widget);

} // namespace ltt
