/*
 * Turns a panel frame into control settings, finished controls and report callbacks. Starting
 * values are read from the frame's post and view when a function is called, and later edits leave
 * through the frame's send. Callbacks that run after the call hold a copy of the sender or a
 * QPointer to the frame, not a plain reference. The lookup guard stands apart from the frame and
 * turns an exception into a logged none.
 */
#include "publish/settings/video_panel_parts.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "publish/settings/settings_panel_frame.h"
#include "publish/settings/special_content_field.h"
#include "publish/state/pending_post_media.h"
#include "workspace/cloud_storage_service.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

// Given services supply both capture and upload. Without them only the upload is set, and only
// when a cloud storage service is registered; whatever is not set keeps the default of the
// options.
VideoCoverEditor::Options videoPanelCoverOptions(const SettingsPanelFrame& frame, const VideoCoverServices* services)
{
    VideoCoverEditor::Options cover;
    cover.videoPath = firstViewMediaUrl(frame.view(), QLatin1String("video"));
    cover.cover = firstPostImage(frame.pendingPost());
    cover.title = QStringLiteral("封面");
    cover.baseHeight = 80;
    if (services) {
        cover.capture = services->capture;
        cover.upload = services->upload;
    } else if (ServiceRegistry::instance().isRegistered<workspace::CloudStorageService>()) {
        cover.upload = uploadNamedBytes(ServiceRegistry::instance().get<workspace::CloudStorageService>());
    }
    const SendViewUpdate send = frame.sender();
    // The callback sends the post with an empty object, an update that names no changed field. It
    // captures the copied sender, so it does not need the frame itself.
    const PendingPostMediaOperations media(frame.pendingPost(), [send](const PendingPost& post) { send(post, Json::object()); });
    // This lambda is a coroutine and reaches media through its closure, so the callable has to
    // stay alive until the returned task has finished.
    cover.onAdd = [media](QString key, QString url) -> QCoro::Task<std::optional<QString>> {
        auto adding = media.addMedia(0, PickedImage {key, url});
        const QString id = co_await std::move(adding);
        // An empty id becomes none, so the control has one thing to test; an id such as "42" is
        // passed on unchanged.
        co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    };
    cover.onReplace = [media](QString key, QString url, CoverSlot old) -> QCoro::Task<bool> {
        // A slot without an id names no stored image, so none is passed as the old one.
        auto replacing = media.replaceMedia(0, PickedImage {key, url}, old.id.isEmpty() ? std::nullopt : std::optional<ImageEntry>(old));
        const bool replaced = co_await std::move(replacing);
        co_return replaced;
    };
    cover.onRemove = [media](CoverSlot old) -> QCoro::Task<void> {
        auto deleting = media.deleteMedia(0, old);
        co_await std::move(deleting);
    };
    return cover;
}

PublishTitleFieldSettings videoPanelTitleSettings(const SettingsPanelFrame& frame, QString hint, int maxLength)
{
    PublishTitleFieldSettings title;
    title.post = frame.pendingPost();
    title.viewName = frame.view().name;
    title.hint = std::move(hint);
    title.maxLength = maxLength;
    title.required = false;
    title.send = frame.sender();
    return title;
}

SpecialContentField* addVideoPanelContent(const SettingsPanelFrame& frame, ContentFieldPlatform platform,
                                          std::optional<ContentFieldLookups> lookups, QWidget* body, QVBoxLayout* lines)
{
    SpecialContentFieldSettings settings;
    settings.platform = platform;
    settings.post = frame.pendingPost();
    settings.view = frame.view();
    settings.send = frame.sender();
    settings.lookups = std::move(lookups);
    // The control belongs to body; the returned pointer is for access only. For a post with the id
    // "17" its object name becomes "content17".
    auto* content = new SpecialContentField(std::move(settings), body);
    content->setObjectName(QStringLiteral("content") + pendingPostId(frame.pendingPost()));
    lines->addWidget(content);
    return content;
}

VideoCoverEditor* addVideoPanelCover(const SettingsPanelFrame& frame, const VideoCoverServices* services, QWidget* body,
                                     QVBoxLayout* lines)
{
    auto* cover = new VideoCoverEditor(videoPanelCoverOptions(frame, services), body);
    cover->setObjectName(QStringLiteral("cover") + pendingPostId(frame.pendingPost()));
    lines->addWidget(cover);
    return cover;
}

// Once the frame is destroyed the QPointer is null and both reports do nothing, not even `before`,
// which may touch the panel's own state. The key is kept as a bare pointer, so it must outlive the
// reports, as a string literal does.
PickerReports pickerReports(const SettingsPanelFrame& frame, const char* key, std::function<void()> before)
{
    const QPointer<const SettingsPanelFrame> self(&frame);
    PickerReports reports;
    reports.cleared = [self, key, before] {
        if (!self)
            return;
        // Runs ahead of the send, so whatever it resets is already reset when the update goes out.
        if (before)
            before();
        self->send(selectionUpdate(key, std::nullopt));
    };
    reports.picked = [self, key, before](const Json& data, const DropdownItems&) {
        if (!self)
            return;
        if (before)
            before();
        self->send(selectionUpdate(key, data));
    };
    return reports;
}

std::function<void(const qint64&)> numberReport(const SettingsPanelFrame& frame, const char* key)
{
    // The frame is tested at each call, and a report after its destruction is dropped. With the
    // key "kind", choosing 2 sends {"kind": 2}. The key pointer must outlive the callback here
    // too.
    return [self = QPointer<const SettingsPanelFrame>(&frame), key](const qint64& value) {
        if (self)
            self->send(Json {{key, value}});
    };
}

PublishTimeFieldSettings videoPanelTimeSettings(const SettingsPanelFrame& frame, QString identityKey, bool immediately,
                                                std::optional<QString> delayAt)
{
    const QPointer<const SettingsPanelFrame> self(&frame);
    PublishTimeFieldSettings time;
    time.identityKey = std::move(identityKey);
    time.initialChoice = immediately ? GeneralPublishTimeIIOptions::immediately : GeneralPublishTimeIIOptions::delay;
    time.initialTime = std::move(delayAt);
    // The parameter hides the outer argument of the same name: what is sent is the new choice, not
    // the stored one.
    time.onChanged = [self](bool immediately, std::optional<QString> at) {
        if (self)
            self->send(publishTimeUpdate(immediately, at));
    };
    return time;
}

// Only the first link counts: a post whose second link alone has a platform entity gives false, as
// does a missing or empty list. The presence test must stay first, because the later ones
// dereference the list.
bool hasFirstAccount(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) {
            const auto& links = record.accountLinks();
            return links && !links->empty() && links->front().platformEntity.has_value();
        },
        post);
}

// The width is that of the controls; the padding is added on both sides and taken back by the
// margins. With a width of 400 and a padding of 10 the column would be 420 wide. It has no parent,
// so the caller must take it over, and the layout pointer must not be null.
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

// The lookup is held by value in the coroutine, so a lambda's captures stay alive while its task
// runs. An empty list is returned as a present result, distinct from none.
QCoro::Task<DropdownLookup> guardedItems(QString what, std::function<QCoro::Task<DropdownItems>()> lookup)
{
    try {
        // Called inside the try, so an exception thrown before a task exists is caught like one
        // raised while waiting.
        auto running = lookup();
        DropdownItems items = co_await std::move(running);
        co_return DropdownLookup(std::move(items));
    } catch (const std::exception& error) {
        logError(what + QStringLiteral(" lookup failed"), redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace ltt::publish
