#include "publish/settings/pending_post_panel.h"

#include "publish/state/platform_grouping.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_state.h"

namespace ltt::publish {

PendingPostPanel::PendingPostPanel(PendingPost post, workspace::ViewEntity view, SendViewUpdate send, QWidget* parent)
    : QWidget(parent), m_post(std::move(post)), m_view(std::move(view)), m_send(std::move(send))
{
}

PendingPostPanel::~PendingPostPanel() = default;

void PendingPostPanel::setPendingPost(const PendingPost& post)
{
    if (post == m_post)
        return;
    m_post = post;
    onNewPendingPost();
    rebuild();
}

void PendingPostPanel::follow(const std::shared_ptr<PublishIIBloc>& bloc)
{
    if (bloc)
        bloc->subscribe(this, [this](const PublishIIState& state) { onState(state); });
}

void PendingPostPanel::send(const Json& data) const
{
    if (m_send)
        m_send(m_post, data);
}

SendViewUpdate PendingPostPanel::sender() const
{
    return [panel = QPointer<const PendingPostPanel>(this)](const PendingPost&, const Json& data) {
        if (panel)
            panel->send(data);
    };
}

void PendingPostPanel::bodyReplaced(QWidget* body)
{
    m_body = body;
    Q_EMIT rebuilt();
}

void PendingPostPanel::onState(const PublishIIState& state)
{
    const QString platform = pendingPostPlatform(m_post);
    const QString id = pendingPostId(m_post);
    for (const PendingPost& post : draftsOfPlatform(state, platform)) {
        if (pendingPostId(post) == id) {
            setPendingPost(post);
            return;
        }
    }
}

} // namespace ltt::publish

#include "moc_pending_post_panel.cpp"
