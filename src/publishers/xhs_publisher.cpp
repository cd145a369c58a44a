/*
 * Takes a pending post from its images to a submitted note, for a batch of accounts. Publishing
 * copies the held draft, picks the post's first account and runs two awaited stages: image uploads
 * with the creator client, then note submissions with the API client. Results are matched to
 * accounts by position, so the run list must keep its order and may shrink only between the
 * stages. An account without an uploaded image gets a failure report and leaves before the second
 * stage; a refused note is reported rather than thrown.
 */
#include "publishers/xhs_publisher.h"

#include "core/logging.h"
#include "editor/convert/platform_content_converter.h"

namespace ltt::publishers {

namespace {

// Callers begin their text with "] ", which closes the bracket opened here before the tag.
void xhsRunLog(const QString& text)
{
    logDebug(QLatin1Char('[') + QLatin1String(kXhsLogTag) + text);
}

// One account's way through the run.
struct XhsRunEntry {
    platforms::PlatformEntity account;
    std::vector<XhsUploadNode> nodes;
    // Images of the post that have no node after the upload stage; a count above 0 adds a notice
    // to the success report.
    int dropped = 0;
};

} // namespace

QCoro::Task<> runXiaohongshu(const XhsSiteClient& client, std::vector<platforms::PlatformEntity> accounts, PublishProgress onProgress,
                             XhsPublishOptions options)
{
    const auto report = [&](const XhsRunEntry& entry, double percent, const ProgressReport& values = {}) {
        if (onProgress)
            onProgress(entry.account.id, percent, values);
    };
    const std::size_t mediaCount = client.draft().viewXhsMedia ? client.draft().viewXhsMedia->size() : 0;
    std::vector<XhsRunEntry> run;
    for (platforms::PlatformEntity& account : accounts)
        run.push_back({std::move(account), {}, 0});

    // 1. Images.
    {
        std::vector<QCoro::Task<std::vector<XhsUploadNode>>> uploads;
        for (const XhsRunEntry& entry : run) {
            xhsRunLog(QStringLiteral("] 创建草稿，平台ID: ") + entry.account.id);
            uploads.push_back(uploadXhsImages(client, xhsHeadersFor(entry.account), onProgress, entry.account.id, options));
        }
        auto waiting = awaitAll(std::move(uploads));
        std::vector<std::vector<XhsUploadNode>> nodes = co_await std::move(waiting);
        for (std::size_t i = 0; i < run.size(); ++i) {
            // The minimum keeps the unsigned subtraction from wrapping. With 5 images and 3 nodes,
            // 2 are dropped.
            run[i].dropped = int(mediaCount - std::min(mediaCount, nodes[i].size()));
            run[i].nodes = std::move(nodes[i]);
        }
    }

    // 2. An account without images leaves the run.
    for (std::size_t i = run.size(); i-- > 0;) {
        if (run[i].nodes.empty()) {
            xhsRunLog(QStringLiteral("] 草稿创建失败，平台ID: ") + run[i].account.id);
            ProgressReport failed = failureReport(kXhsImagesFailedCode);
            failed.status = QString::fromLatin1(kXhsStatusImagesFailed);
            report(run[i], 90, failed);
            // Walking from the back means an erase shifts only entries already handled, so the
            // indexes still to come stay valid.
            run.erase(run.begin() + std::ptrdiff_t(i));
            continue;
        }
        xhsRunLog(QStringLiteral("] 草稿创建成功，平台ID: ") + run[i].account.id);
        report(run[i], 90);
    }
    if (run.empty())
        co_return;

    // 3. and 4. The notes.
    const XhsSiteClient api = xhsApiClientFor(client.view(), client.draft());
    std::vector<QCoro::Task<Json>> submissions;
    for (const XhsRunEntry& entry : run) {
        xhsRunLog(QStringLiteral("] 开始发布，平台ID: ") + entry.account.id);
        submissions.push_back(submitXhsNote(api, buildXhsNoteForm(client, entry.nodes), xhsHeadersFor(entry.account)));
    }
    auto waiting = awaitAll(std::move(submissions));
    const std::vector<Json> answers = co_await std::move(waiting);

    // 5. Reports.
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Json& answer = answers[i];
        const Json& success = jsonMember(answer, "success");
        // Only a JSON true counts. submitXhsNote turns its own failures into an empty object, so
        // those end in the failure report below with {} as the answer.
        if (success.is_boolean() && success.get<bool>()) {
            xhsRunLog(QStringLiteral("] 发布成功，平台ID: ") + run[i].account.id);
            const QString id = jsonIdText(jsonMember(answer, "data"), "id");
            // A success without an id still counts as published; the result then holds no id
            // instead of an empty one.
            const std::optional<QString> noteId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
            const QString notice = run[i].dropped > 0 ? convert::droppedImagesNotice(run[i].dropped) : QString();
            report(run[i], 100, successReport(PublishResult {noteId, noteId, std::nullopt, std::nullopt}, notice));
            continue;
        }
        xhsRunLog(QStringLiteral("] 发布失败，平台ID: ") + run[i].account.id + QStringLiteral(", 响应: ") + redactSecrets(jsonText(answer)));
        report(run[i], 50, failureReport(kXhsSubmitFailedCode, jsonText(answer)));
    }
}

QCoro::Task<> publishXiaohongshu(const publish::ViewXhsEntity& draft, workspace::ViewEntity view, PublishProgress onProgress,
                                 XhsPublishOptions options)
{
    const std::optional<platforms::PlatformEntity> account = firstAccount(draft);
    if (!account)
        co_return;
    const XhsSiteClient client = xhsCreatorClientFor(view, draft);
    auto running = runXiaohongshu(client, {*account}, std::move(onProgress), std::move(options));
    co_await std::move(running);
    markPublished(QStringLiteral("xhs"), draft.id);
}

XhsPublisher::XhsPublisher(std::optional<publish::ViewXhsEntity> draft, XhsPublishOptions options)
    : publish::XhsPublisher(std::move(draft)), m_options(std::move(options))
{
}

QCoro::Task<> XhsPublisher::publish(workspace::ViewEntity view, PublishProgress onProgress)
{
    const publish::ViewXhsEntity* held = typedDraft();
    if (!held)
        co_return;
    // publishXiaohongshu takes the draft by reference and suspends, so this local copy has to live
    // until the await below ends.
    const publish::ViewXhsEntity draft = *held;
    auto publishing = publishXiaohongshu(draft, std::move(view), std::move(onProgress), m_options);
    co_await std::move(publishing);
}

} // namespace ltt::publishers
