#pragma once

// The finished view of instant creation, as the composition root installs it: the AI market's
// result output card over the page's text pieces, call record and open creation, following the
// page's history holder when it reloads that creation (a saved or restored re-edit).

class QWidget;

namespace ltt::creation {
class InstantCreationPageState;
}

namespace ltt {

[[nodiscard]] QWidget* makeFinishedCreationView(creation::InstantCreationPageState& page, QWidget* parent);

void installFinishedCreationView();

} // namespace ltt
