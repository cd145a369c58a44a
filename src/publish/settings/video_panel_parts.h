#pragma once

// Pieces the three video panels (Douyin, Kuaishou, WeChat Channels) build alike: the cover
// control on the post's media calls, the column the controls stand in, and the guard that turns
// a lookup's failure into the controls' empty state.

#include "publish/model/dropdown_item_model.h"
#include "publish/video_cover_editor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;

namespace ltt::publish {

class SettingsPanelFrame;

// "封面" with capture from the workspace view's first video; add, replace and remove are the
// post's media calls, each followed by a reload of the post (an add only when it succeeded).
[[nodiscard]] VideoCoverEditor::Options videoPanelCoverOptions(const SettingsPanelFrame& frame);

// Whether the post has a first account whose cookies a lookup can carry.
[[nodiscard]] bool hasFirstAccount(const PendingPost& post);

// A body: a column of the panel's width whose controls stand a fixed distance apart.
[[nodiscard]] QWidget* makePanelColumn(int width, QVBoxLayout** layout);

// The lookup's items; none, with one log line under `what`, when it raised.
[[nodiscard]] QCoro::Task<DropdownLookup> guardedItems(QString what, std::function<QCoro::Task<DropdownItems>()> lookup);

} // namespace ltt::publish
