#include "publish/settings/article_settings_panel.h"

#include "core/translator.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/state/pending_post_media.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_state.h"

#include <QVBoxLayout>

#include <algorithm>

namespace ltt::publish {

namespace {

// Free coroutines with their arguments by value: a rebuild may delete the field (and the
// function it called) while the request is under way.
QCoro::Task<std::optional<QString>> addPanelMedia(PendingPostMediaOperations operations, int index, PickedImage image)
{
    auto adding = operations.addMedia(index, std::move(image));
    const QString id = co_await std::move(adding);
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QCoro::Task<void> replacePanelMedia(PendingPostMediaOperations operations, int index, PickedImage image, std::optional<ImageEntry> old)
{
    auto replacing = operations.replaceMedia(index, std::move(image), std::move(old));
    co_await std::move(replacing);
}

QCoro::Task<void> deletePanelMedia(PendingPostMediaOperations operations, std::optional<ImageEntry> entry)
{
    auto deleting = operations.deleteMedia(0, std::move(entry));
    co_await std::move(deleting);
}

} // namespace

std::vector<ImageEntry> pendingPostImages(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) {
            std::vector<std::pair<qint64, ImageEntry>> sorted;
            if (const auto& rows = record.mediaRows()) {
                for (const auto& row : *rows)
                    sorted.push_back({row.sortOrder, ImageEntry {row.id, row.mediaURL}});
            }
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<ImageEntry> images;
            for (auto& [order, entry] : sorted)
                images.push_back(std::move(entry));
            return images;
        },
        post);
}

ArticleSettingsPanel::ArticleSettingsPanel(ArticlePanelSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    if (!m_settings.reload) {
        m_settings.reload = [send = m_settings.send](const PendingPost& post) {
            if (send)
                send(post, Json::object());
        };
    }
    setFixedWidth(ArticlePanelMetrics::kWidth);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
}

ArticleSettingsPanel::~ArticleSettingsPanel() = default;

void ArticleSettingsPanel::setPendingPost(const PendingPost& post)
{
    if (post == m_settings.post)
        return;
    m_settings.post = post;
    pendingPostReplaced();
    rebuild();
}

void ArticleSettingsPanel::follow(const std::shared_ptr<PublishIIBloc>& bloc, const QString& platform)
{
    if (!bloc)
        return;
    const QString id = pendingPostId(m_settings.post);
    bloc->subscribe(this, [this, id, platform](const PublishIIState& state) {
        for (const PendingPost& post : draftsOfPlatform(state, platform)) {
            if (pendingPostId(post) == id) {
                setPendingPost(post);
                return;
            }
        }
    });
}

void ArticleSettingsPanel::rebuild()
{
    QWidget* old = m_body;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("articlePanelBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, ArticlePanelMetrics::kPadding, 0, ArticlePanelMetrics::kPadding);
    column->setSpacing(ArticlePanelMetrics::kRowSpacing);
    buildRows(body, column);
    column->addStretch(1);
    m_body = body;
    m_outer->addWidget(body);
    // The rows being replaced may be the ones whose signal led here.
    if (old) {
        old->hide();
        m_outer->removeWidget(old);
        old->deleteLater();
    }
    Q_EMIT rebuilt();
}

void ArticleSettingsPanel::send(const Json& data) const
{
    if (m_settings.send)
        m_settings.send(m_settings.post, data);
}

QString ArticleSettingsPanel::cookie() const
{
    return firstAccountCookie(m_settings.post);
}

ImagePickerFieldSettings ArticleSettingsPanel::coverFieldSettings() const
{
    ImagePickerFieldSettings field;
    field.title = translate(QStringLiteral("platform.publish.general.cover"));
    field.width = ArticlePanelMetrics::kFieldWidth;
    field.images = pendingPostImages(m_settings.post);
    const PendingPostMediaOperations operations(m_settings.post, m_settings.reload);
    field.actions.onAdd = [operations](int index, PickedImage image) { return addPanelMedia(operations, index, std::move(image)); };
    field.actions.onReplace = [operations](int index, PickedImage image, std::optional<ImageEntry> old) {
        return replacePanelMedia(operations, index, std::move(image), std::move(old));
    };
    field.actions.onRemove = [operations](std::optional<ImageEntry> entry) { return deletePanelMedia(operations, std::move(entry)); };
    field.hideReplace = false;
    field.readOnly = false;
    field.signAddresses = true;
    field.services = m_settings.imageServices;
    return field;
}

PublishTitleFieldSettings ArticleSettingsPanel::titleFieldSettings(const QString& hintKey, int maxLength) const
{
    return PublishTitleFieldSettings {m_settings.post, m_settings.view.name, translate(hintKey), maxLength, true, m_settings.send};
}

} // namespace ltt::publish

#include "moc_article_settings_panel.cpp"
