/*
 * Base of the settings panels that show one pending post as a single column of rows. The
 * constructor lays out an empty outer column; rebuild() then asks the subclass for its rows
 * through buildRows() and swaps them for the previous body. The settings helpers give those rows
 * what they share: images in sort order, and add, replace and remove actions that run as
 * coroutines on the post's media operations. m_reload is handed to those operations.
 */
#include "publish/settings/article_settings_panel.h"

#include "core/translator.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/state/pending_post_media.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::publish {

namespace {

// Free coroutines with their arguments by value: the field (and the function it called) may be
// gone before the request has ended.
QCoro::Task<std::optional<QString>> addPanelMedia(PendingPostMediaOperations operations, int index, PickedImage image)
{
    auto adding = operations.addMedia(index, std::move(image));
    const QString id = co_await std::move(adding);
    // An empty id stands for a medium that was not added and becomes nullopt, so the field need
    // not test for an empty text.
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QCoro::Task<void> replacePanelMedia(PendingPostMediaOperations operations, int index, PickedImage image, std::optional<ImageEntry> old)
{
    auto replacing = operations.replaceMedia(index, std::move(image), std::move(old));
    co_await std::move(replacing);
}

QCoro::Task<void> deletePanelMedia(PendingPostMediaOperations operations, std::optional<ImageEntry> entry)
{
    // The field's remove action passes an entry but no slot, hence the fixed index 0.
    auto deleting = operations.deleteMedia(0, std::move(entry));
    co_await std::move(deleting);
}

} // namespace

std::vector<ImageEntry> pendingPostImages(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) {
            // Entries are paired with their sort order first because ImageEntry is built from the
            // id and address alone. With orders 5, 2, 2 the two rows of order 2 come first, in
            // their stored sequence thanks to the stable sort, and land in slots 0, 1 and 2.
            // Absent rows give an empty list.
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

// rebuild() is not called here: buildRows() is pure virtual at this point, so a concrete panel
// calls it from its own constructor once its members are set.
ArticleSettingsPanel::ArticleSettingsPanel(ArticlePanelSettings settings, QWidget* parent)
    : PendingPostPanel(std::move(settings.post), std::move(settings.view), settings.send, parent),
      m_reload(std::move(settings.reload)), m_imageServices(std::move(settings.imageServices))
{
    // The fallback holds a copy of the send function and not the panel, so it can still run for a
    // request that ends after the panel is gone.
    if (!m_reload) {
        m_reload = [send = viewUpdates()](const PendingPost& post) {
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

void ArticleSettingsPanel::rebuild()
{
    // The old body has to be fetched before bodyReplaced() announces the new one, or the wrong
    // widget would be removed below.
    QWidget* old = body();
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("articlePanelBody"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, ArticlePanelMetrics::kPadding, 0, ArticlePanelMetrics::kPadding);
    column->setSpacing(ArticlePanelMetrics::kRowSpacing);
    buildRows(rows, column);
    column->addStretch(1);
    m_outer->addWidget(rows);
    // The rows being replaced may be the ones whose signal led here.
    if (old) {
        // deleteLater() acts only once control is back in the event loop, so the old rows are
        // hidden and taken out of the layout now and are not seen beside the new ones.
        old->hide();
        m_outer->removeWidget(old);
        old->deleteLater();
    }
    bodyReplaced(rows);
}

QString ArticleSettingsPanel::cookie() const
{
    return firstAccountCookie(pendingPost());
}

ImagePickerFieldSettings ArticleSettingsPanel::coverFieldSettings() const
{
    ImagePickerFieldSettings field;
    field.title = translate(QStringLiteral("platform.publish.general.cover"));
    field.width = ArticlePanelMetrics::kFieldWidth;
    field.images = pendingPostImages(pendingPost());
    // The field outlives stored changes of the post, so each request is made for the post as
    // last stored (a delete needs its current media list); the post as built once the panel is gone.
    const auto operations = [self = QPointer<const ArticleSettingsPanel>(this), built = PendingPostMediaOperations(pendingPost(), m_reload)] {
        return self ? PendingPostMediaOperations(self->pendingPost(), self->m_reload) : built;
    };
    // operations() is evaluated when the action fires, not when the field is built, and its result
    // is passed by value into the coroutine.
    field.actions.onAdd = [operations](int index, PickedImage image) { return addPanelMedia(operations(), index, std::move(image)); };
    field.actions.onReplace = [operations](int index, PickedImage image, std::optional<ImageEntry> old) {
        return replacePanelMedia(operations(), index, std::move(image), std::move(old));
    };
    field.actions.onRemove = [operations](std::optional<ImageEntry> entry) { return deletePanelMedia(operations(), std::move(entry)); };
    field.hideReplace = false;
    field.readOnly = false;
    field.signAddresses = true;
    field.services = m_imageServices;
    return field;
}

PublishTitleFieldSettings ArticleSettingsPanel::titleFieldSettings(const QString& hintKey, int maxLength) const
{
    return PublishTitleFieldSettings {pendingPost(), view().name, translate(hintKey), maxLength, true, viewUpdates()};
}

} // namespace ltt::publish

#include "moc_article_settings_panel.cpp"
