#include "publishers/toutiao_publisher.h"

#include "core/logging.h"

#include <QRandomGenerator>

namespace ltt::publishers {

QCoro::Task<> runToutiao(const ToutiaoSiteClient& client, platforms::PlatformEntity account, PublishProgress onProgress,
                         ToutiaoPublishOptions options)
{
    const auto report = [&](double percent, const ProgressReport& values = {}) {
        if (onProgress)
            onProgress(account.id, percent, values);
    };
    const platforms::SiteHeaders headers = toutiaoHeadersFor(account);
    int dropped = 0;
    auto drafting = createToutiaoDraft(client, headers, account.extra, options.imageCache, &dropped);
    const Result<QString> draft = co_await std::move(drafting);
    if (!draft.ok()) {
        logDebug(QStringLiteral("推送到头条第一步失败，platformID: ") + account.id);
        report(0, failureReport(kToutiaoDraftFailedCode, draft.error().message));
        co_return;
    }
    report(20);
    const QString pgcId = draft.value();
    logDebug(QStringLiteral("创建头条草稿成功：") + pgcId);

    auto pausing = retryPause(RetryDelay {std::chrono::seconds(QRandomGenerator::global()->bounded(1, 4)), options.pause});
    co_await std::move(pausing);

    auto publishing = publishToutiaoArticle(client, pgcId, headers, account.extra, options.imageCache, &dropped);
    const bool published = co_await std::move(publishing);
    const QString notice = dropped > 0 ? convert::droppedImagesNotice(dropped) : QString();
    if (!published) {
        logDebug(QStringLiteral("推送到头条第二步失败，platformID: ") + account.id);
        report(100, failureReport(kToutiaoPublishFailedCode, notice));
        co_return;
    }
    report(100, successReport(PublishResult {pgcId, pgcId, std::nullopt, std::nullopt}, notice));
    logDebug(QStringLiteral("发布头条文章成功，文章 ID：") + pgcId);
}

QCoro::Task<> publishToutiao(const publish::ViewToutiaoEntity& draft, workspace::ViewEntity view, PublishProgress onProgress,
                             ToutiaoPublishOptions options)
{
    const std::optional<platforms::PlatformEntity> account = firstAccount(draft);
    if (!account)
        co_return;
    const ToutiaoSiteClient client = toutiaoClientFor(view, draft);
    auto running = runToutiao(client, *account, std::move(onProgress), std::move(options));
    co_await std::move(running);
    markPublished(QStringLiteral("toutiao"), draft.id);
}

ToutiaoPublisher::ToutiaoPublisher(std::optional<publish::ViewToutiaoEntity> draft, ToutiaoPublishOptions options)
    : publish::ToutiaoPublisher(std::move(draft)), m_options(std::move(options))
{
}

QCoro::Task<> ToutiaoPublisher::publish(workspace::ViewEntity view, PublishProgress onProgress)
{
    const publish::ViewToutiaoEntity* held = typedDraft();
    if (!held)
        co_return;
    const publish::ViewToutiaoEntity draft = *held;
    auto publishing = publishToutiao(draft, std::move(view), std::move(onProgress), m_options);
    co_await std::move(publishing);
}

} // namespace ltt::publishers
