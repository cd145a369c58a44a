#pragma once

// Pieces the three video panels (Douyin, Kuaishou, WeChat Channels) build alike: the title,
// description and publish-time settings, the cover control on the post's media calls, the
// reports of their pickers, the column the controls stand in, and the guard that turns a
// lookup's failure into the controls' empty state.

#include "publish/controls/publish_time_field.h"
#include "publish/controls/publish_title_field.h"
#include "publish/controls/searchable_option_list.h"
#include "publish/model/dropdown_item_model.h"
#include "publish/settings/content_field_rules.h"
#include "publish/settings/publish_content_state.h"
#include "publish/video_cover_editor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;

namespace ltt::publish {

class SettingsPanelFrame;
class SpecialContentField;

// An optional title whose reports go out as updates of the frame's post.
[[nodiscard]] PublishTitleFieldSettings videoPanelTitleSettings(const SettingsPanelFrame& frame, QString hint, int maxLength);

// The description on `platform`, named "content" with the post's id; `lookups` none: the site's.
[[nodiscard]] SpecialContentField* addVideoPanelContent(const SettingsPanelFrame& frame, ContentFieldPlatform platform,
                                                        std::optional<ContentFieldLookups> lookups, QWidget* body,
                                                        QVBoxLayout* lines);
// What the cover control takes frames with and uploads them to.
struct VideoCoverServices {
    FrameCapture capture;
    UploadNamedBytes upload;
};

// The cover control, named "cover" with the post's id; `services` none: FFmpeg and the user's
// cloud space.
[[nodiscard]] VideoCoverEditor* addVideoPanelCover(const SettingsPanelFrame& frame, const VideoCoverServices* services,
                                                   QWidget* body, QVBoxLayout* lines);

// What a picker reports, sent under `key`: its cleared choice and its chosen item's data. `before`
// runs first on both (a paged picker starts its cursor over).
struct PickerReports {
    std::function<void()> cleared;
    DropdownPicked picked;
};
[[nodiscard]] PickerReports pickerReports(const SettingsPanelFrame& frame, const char* key, std::function<void()> before = {});

// A choice among fixed numbers (a radio group's), sent under `key`.
[[nodiscard]] std::function<void(const qint64&)> numberReport(const SettingsPanelFrame& frame, const char* key);

// When the post goes out, as stored; a change is sent as the holder takes it.
[[nodiscard]] PublishTimeFieldSettings videoPanelTimeSettings(const SettingsPanelFrame& frame, QString identityKey,
                                                              bool immediately, std::optional<QString> delayAt);

// "封面" with capture from the workspace view's first video; add, replace and remove are the
// post's media calls, each followed by a reload of the post (an add only when it succeeded).
[[nodiscard]] VideoCoverEditor::Options videoPanelCoverOptions(const SettingsPanelFrame& frame,
                                                              const VideoCoverServices* services = nullptr);

// Whether the post has a first account whose cookies a lookup can carry.
[[nodiscard]] bool hasFirstAccount(const PendingPost& post);

// A body: a column of the panel's width whose controls stand a fixed distance apart.
[[nodiscard]] QWidget* makePanelColumn(int width, QVBoxLayout** layout);

// The lookup's items; none, with one log line under `what`, when it raised.
[[nodiscard]] QCoro::Task<DropdownLookup> guardedItems(QString what, std::function<QCoro::Task<DropdownItems>()> lookup);

} // namespace ltt::publish
