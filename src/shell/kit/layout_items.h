#pragma once

// Taking widgets out of a view that rebuilds a part of itself.

class QLayout;

namespace ltt {

// Takes every item out of `layout`, nested layouts included. Widgets are hidden and deleted
// later: the one whose tap led to the rebuild may still be delivering its event.
void clearLayout(QLayout* layout);

} // namespace ltt
