#pragma once

// The view of a finished creation, which the content view shows once the live view is done.
// Instant creation does not draw it itself: the composition root installs the AI market's result
// card here.

#include <functional>

class QWidget;

namespace ltt::creation {

class InstantCreationPageState;

// Makes the finished view of the page's result on screen: its text pieces, call record and open
// creation as the page holds them now; the view follows later reloads of that creation itself.
using FinishedCreationViewBuilder = std::function<QWidget*(InstantCreationPageState& page, QWidget* parent)>;

void setFinishedCreationViewBuilder(FinishedCreationViewBuilder builder);
// Empty until installed.
[[nodiscard]] const FinishedCreationViewBuilder& finishedCreationViewBuilder();

} // namespace ltt::creation
