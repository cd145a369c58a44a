#pragma once

// What every settings panel of the publish page shares: it stands for one pending post, finds
// that post again in each state of the publish holder, and builds its controls afresh from the
// post as the holder last stored it. Panel state that must outlive a rebuild (a page cursor)
// lives in the panel, the controls in the body. A panel never writes the post itself; every
// change is a view update of the holder.

#include "publish/controls/publish_title_field.h"
#include "publish/model/pending_post_records.h"
#include "publish/state/pending_post_media.h"
#include "workspace/view_entity.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace ltt::publish {

class PublishIIBloc;
struct PublishIIState;

struct SettingsPanelMetrics {
    static constexpr int kColumnWidth = 400;
    static constexpr int kSpacing = 16; // between neighbouring controls
    static constexpr int kPadding = 12;
};

// The publish-time control's report as the holder takes it: true alone, or false with the time.
[[nodiscard]] Json publishTimeUpdate(bool immediately, const std::optional<QString>& time);
// A chosen item of a picker under `key`: its data as JSON text; none: "{}", the cleared choice.
[[nodiscard]] Json selectionUpdate(const char* key, const std::optional<Json>& data);

class SettingsPanelFrame : public QWidget {
    Q_OBJECT
public:
    // `send` replaces the holder's updateViewGeneric (tests); the holder's when none.
    SettingsPanelFrame(PendingPost post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                       std::optional<SendViewUpdate> send, QWidget* parent = nullptr);
    ~SettingsPanelFrame() override;

    const PendingPost& pendingPost() const { return m_post; }
    const workspace::ViewEntity& view() const { return m_view; }
    QWidget* body() const { return m_body; }
    // The holder handed over this post: a different one rebuilds the body.
    void setPendingPost(const PendingPost& post);
    // An update of the post the panel shows now.
    void send(const Json& data) const;
    // An update sender for the controls that send themselves (title, description).
    SendViewUpdate sender() const;

Q_SIGNALS:
    void rebuilt();

protected:
    // The subclass's constructor ends with rebuild(); the frame calls it again for every new post.
    void rebuild();
    virtual QWidget* buildBody() = 0;
    // Before the rebuild for a post that differs from the previous one.
    virtual void onNewPendingPost() {}

private:
    void onState(const PublishIIState& state);

    PendingPost m_post;
    workspace::ViewEntity m_view;
    std::shared_ptr<PublishIIBloc> m_bloc;
    SendViewUpdate m_send;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_body;
};

// The first medium of `type` of the workspace view ("video"): its address, "" without one.
[[nodiscard]] QString firstViewMediaUrl(const workspace::ViewEntity& view, QLatin1String type);
// The cover of a video post: its first "image" medium.
[[nodiscard]] std::optional<ImageEntry> firstPostImage(const PendingPost& post);

} // namespace ltt::publish
