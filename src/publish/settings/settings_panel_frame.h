#pragma once

// The frame of the video platforms' settings panels: one pending post's controls in a column
// that scrolls sideways, built once for the post (and again only for another post or account).
// Panel state the lookups share (a page cursor) lives in the panel, the controls in the body.

#include "publish/settings/pending_post_panel.h"
#include "publish/state/pending_post_media.h"

#include <memory>
#include <optional>

class QScrollArea;

namespace ltt::publish {

class PublishIIBloc;

struct SettingsPanelMetrics {
    static constexpr int kColumnWidth = 400;
    static constexpr int kSpacing = 16; // between neighbouring controls
    static constexpr int kPadding = 12;
};

// The publish-time control's report as the holder takes it: true alone, or false with the time.
[[nodiscard]] Json publishTimeUpdate(bool immediately, const std::optional<QString>& time);
// A chosen item of a picker under `key`: its data as JSON text; none: "{}", the cleared choice.
[[nodiscard]] Json selectionUpdate(const char* key, const std::optional<Json>& data);

class SettingsPanelFrame : public PendingPostPanel {
    Q_OBJECT
public:
    // `send` replaces the holder's updateViewGeneric (tests); the holder's when none.
    SettingsPanelFrame(PendingPost post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                       std::optional<SendViewUpdate> send, QWidget* parent = nullptr);
    ~SettingsPanelFrame() override;

protected:
    // The subclass's constructor ends with rebuild(); the frame calls it again for another post.
    void rebuild() override;
    virtual QWidget* buildBody() = 0;

private:
    std::shared_ptr<PublishIIBloc> m_bloc;
    QScrollArea* m_scroll;
};

// The first medium of `type` of the workspace view ("video"): its address, "" without one.
[[nodiscard]] QString firstViewMediaUrl(const workspace::ViewEntity& view, QLatin1String type);
// The cover of a video post: its first "image" medium.
[[nodiscard]] std::optional<ImageEntry> firstPostImage(const PendingPost& post);

} // namespace ltt::publish
