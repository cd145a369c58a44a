#pragma once

// The view of a creation while its text streams in, which the content view shows until the
// finished result replaces it. Instant creation does not draw it itself: the composition root
// installs the studio's streaming text view in its frame.

#include <functional>

class QWidget;

namespace ltt::creation {

class InstantCreationPageState;

// Makes the live view of the page's run on screen: its pieces come from the page's chunk feed
// (from the first piece on), and it sets the page's isFinished once it has shown them all.
using LiveCreationViewBuilder = std::function<QWidget*(InstantCreationPageState& page, QWidget* parent)>;

void setLiveCreationViewBuilder(LiveCreationViewBuilder builder);
// Empty until installed.
[[nodiscard]] const LiveCreationViewBuilder& liveCreationViewBuilder();

} // namespace ltt::creation
