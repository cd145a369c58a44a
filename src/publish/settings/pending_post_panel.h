#pragma once

// What every settings panel of the publish page shares, the video panels' scrolling frame and the
// article panels' column alike: it stands for one pending post and finds that post again in each
// state of the publish holder. Its controls are built once per post and account: a stored change
// of the same post leaves them standing (the text being typed, its caret, an open list and its
// pages, a cover being made) and only hands the new post to those that send it. A panel never
// writes the post itself; every change is a view update of the holder.

#include "publish/controls/publish_title_field.h"
#include "publish/model/pending_post_records.h"
#include "workspace/view_entity.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt::publish {

class PublishIIBloc;
struct PublishIIState;

class PendingPostPanel : public QWidget {
    Q_OBJECT
public:
    ~PendingPostPanel() override;

    const PendingPost& pendingPost() const { return m_post; }
    const workspace::ViewEntity& view() const { return m_view; }
    // The controls now shown.
    QWidget* body() const { return m_body; }
    // The holder handed over this post: another post, or the same one with another first
    // account, rebuilds the body; a stored change of the same post keeps it.
    void setPendingPost(const PendingPost& post);
    // Follows the holder's states of this panel's post from now on.
    void follow(const std::shared_ptr<PublishIIBloc>& bloc);
    // An update of the post the panel shows now.
    void send(const Json& data) const;
    // An update sender for the controls that send themselves (title, description).
    SendViewUpdate sender() const;

Q_SIGNALS:
    void rebuilt();

protected:
    PendingPostPanel(PendingPost post, workspace::ViewEntity view, SendViewUpdate send, QWidget* parent);

    // Replaces the body with one built for the current post, ending with bodyReplaced().
    virtual void rebuild() = 0;
    // Before the rebuild for a post that differs from the previous one.
    virtual void onNewPendingPost() {}
    void bodyReplaced(QWidget* body);
    // The sender as it was handed over, for controls that pass the post themselves.
    const SendViewUpdate& viewUpdates() const { return m_send; }

private:
    void onState(const PublishIIState& state);

    PendingPost m_post;
    workspace::ViewEntity m_view;
    SendViewUpdate m_send;
    QPointer<QWidget> m_body;
};

} // namespace ltt::publish
