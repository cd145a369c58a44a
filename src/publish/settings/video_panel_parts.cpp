#include "publish/settings/video_panel_parts.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "publish/settings/settings_panel_frame.h"
#include "publish/state/pending_post_media.h"
#include "workspace/cloud_storage_service.h"

#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

VideoCoverEditor::Options videoPanelCoverOptions(const SettingsPanelFrame& frame)
{
    VideoCoverEditor::Options cover;
    cover.videoPath = firstViewMediaUrl(frame.view(), QLatin1String("video"));
    cover.cover = firstPostImage(frame.pendingPost());
    cover.title = QStringLiteral("封面");
    cover.baseHeight = 80;
    if (ServiceRegistry::instance().isRegistered<workspace::CloudStorageService>())
        cover.upload = uploadNamedBytes(ServiceRegistry::instance().get<workspace::CloudStorageService>());
    const SendViewUpdate send = frame.sender();
    const PendingPostMediaOperations media(frame.pendingPost(), [send](const PendingPost& post) { send(post, Json::object()); });
    cover.onAdd = [media](QString key, QString url) -> QCoro::Task<std::optional<QString>> {
        const QString id = co_await media.addMedia(0, PickedImage {key, url});
        co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    };
    cover.onReplace = [media](QString key, QString url, CoverSlot old) -> QCoro::Task<void> {
        co_await media.replaceMedia(0, PickedImage {key, url}, old.id.isEmpty() ? std::nullopt : std::optional<ImageEntry>(old));
    };
    cover.onRemove = [media](CoverSlot old) -> QCoro::Task<void> { co_await media.deleteMedia(0, old); };
    return cover;
}

bool hasFirstAccount(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) {
            const auto& links = record.accountLinks();
            return links && !links->empty() && links->front().platformEntity.has_value();
        },
        post);
}

QWidget* makePanelColumn(int width, QVBoxLayout** layout)
{
    auto* column = new QWidget;
    column->setFixedWidth(width + 2 * SettingsPanelMetrics::kPadding);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(SettingsPanelMetrics::kPadding, SettingsPanelMetrics::kPadding, SettingsPanelMetrics::kPadding,
                              SettingsPanelMetrics::kPadding);
    lines->setSpacing(SettingsPanelMetrics::kSpacing);
    *layout = lines;
    return column;
}

QCoro::Task<DropdownLookup> guardedItems(QString what, std::function<QCoro::Task<DropdownItems>()> lookup)
{
    try {
        auto running = lookup();
        DropdownItems items = co_await std::move(running);
        co_return DropdownLookup(std::move(items));
    } catch (const std::exception& error) {
        logError(what + QStringLiteral(" lookup failed"), redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace ltt::publish
