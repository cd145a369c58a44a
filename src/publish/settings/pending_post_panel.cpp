/*
 * Keeps a settings panel's copy of one pending post in step with the holder and sends the panel's
 * changes back. A holder state runs from follow() through onState(), which looks for the draft
 * with the shown platform and id, to setPendingPost(), which rebuilds the controls or hands the
 * post to fields left standing. The other way, sender() and send() attach the post held at that
 * moment to the data.
 */
#include "publish/settings/pending_post_panel.h"

#include "publish/settings/content_field_lookups.h"
#include "publish/settings/special_content_field.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_state.h"

namespace ltt::publish {

// Builds no controls: rebuild() is pure virtual at this level, so a subclass has to call it once
// its own members are ready.
PendingPostPanel::PendingPostPanel(PendingPost post, workspace::ViewEntity view, SendViewUpdate send, QWidget* parent)
    : QWidget(parent), m_post(std::move(post)), m_view(std::move(view)), m_send(std::move(send))
{
}

PendingPostPanel::~PendingPostPanel() = default;

namespace {

std::optional<QString> firstAccountId(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) -> std::optional<QString> {
            const auto& links = record.accountLinks();
            if (!links || links->empty() || !links->front().platformEntity)
                return std::nullopt;
            return links->front().platformEntity->id;
        },
        post);
}

// The site data a panel's controls hold (collections, domains, categories, suggestions) are
// the first account's, fetched with its cookies: another account is another post to them.
bool isAnotherPost(const PendingPost& shown, const PendingPost& next)
{
    // The cookie counts beside the id: the same account with a renewed cookie is rebuilt too,
    // since a lookup bound to the old cookie would go on using it.
    return shown.index() != next.index() || pendingPostId(shown) != pendingPostId(next)
        || firstAccountId(shown) != firstAccountId(next) || firstAccountCookie(shown) != firstAccountCookie(next);
}

} // namespace

void PendingPostPanel::setPendingPost(const PendingPost& post)
{
    if (post == m_post)
        return;
    const bool another = isAnotherPost(m_post, post);
    // Stored before the hook and the rebuild, because subclasses read the new post through
    // pendingPost() in both.
    m_post = post;
    if (another) {
        onNewPendingPost();
        rebuild();
        return;
    }
    if (m_body) {
        for (PublishTitleField* title : m_body->findChildren<PublishTitleField*>())
            title->setPendingPost(m_post);
        for (SpecialContentField* content : m_body->findChildren<SpecialContentField*>())
            content->setPendingPost(m_post);
    }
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
    // The post a control passes is ignored in favour of the panel's own, which may be newer. The
    // QPointer turns a call after the panel's end into nothing.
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
