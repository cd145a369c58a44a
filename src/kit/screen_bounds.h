#pragma once

// Dialogs that are windows of their own open, and stay, inside the screen that holds the window
// they belong to.

class QRect;
class QWidget;

namespace ltt {

// Watches every dialog window of the application from now on: when one is shown or changes its
// size it is moved (and, when larger than the screen, shrunk as far as it allows) so that its
// frame lies inside the available area of its parent window's screen. A move the user makes
// afterwards is left alone. Installing twice is installing once.
void keepDialogsOnScreen();

// Where a window whose frame is `frame` goes inside `screen`: moved the least, shrunk to the
// screen when it is larger (never below `minimum`), its top-left corner in sight in any case.
// `frame` and the result are frame geometries.
[[nodiscard]] QRect placedInside(const QRect& frame, const QRect& screen, int minimumWidth, int minimumHeight);

} // namespace ltt
