/*
 * Drives one article through Zhihu's publishing steps, leaving the requests to the site functions.
 * ZhihuPublisher::publish hands a copy of its draft to publishZhihu, which picks the account,
 * builds the column client and awaits runZhihuSteps before it marks the post published. A ZhihuRun
 * holds the accounts still taking part: a step starts one task per account, awaits them together
 * and matches results to accounts by index. An account that fails is reported and erased, so the
 * steps after the draft find an article id in the entries left. Errors raised in the topic and
 * question steps are logged and go no further.
 */
#include "publishers/zhihu_publisher.h"

#include "core/logging.h"
#include "editor/convert/platform_content_converter.h"
#include "publish/state/platform_publish_config.h"

namespace ltt::publishers {

// One account's way through the steps.
struct ZhihuRunEntry {
    platforms::PlatformEntity account;
    // Empty until the draft step fills it. An account that got no id is erased in that same step,
    // so later requests can rely on it.
    QString articleId;
    // Written by the content step and read by droppedNotice for the reports that follow, failures
    // included.
    int droppedImages = 0;
};

namespace {

// An empty notice when no picture was dropped.
QString droppedNotice(const ZhihuRunEntry& entry)
{
    return entry.droppedImages > 0 ? convert::droppedImagesNotice(entry.droppedImages) : QString();
}

QString articleIdList(const std::vector<ZhihuRunEntry>& run)
{
    Json ids = Json::array();
    for (const ZhihuRunEntry& entry : run)
        ids.push_back(Json {{"id", toStd(entry.articleId)}});
    return jsonText(ids);
}

// Topic names serve as search keywords. A value that is no string, such as 12, is searched for as
// its JSON text.
QString topicNameOf(const Json& value)
{
    return value.is_string() ? toQString(value.get_ref<const std::string&>()) : jsonText(value);
}

} // namespace

// The accounts still in the run and their reports.
class ZhihuRun {
public:
    ZhihuRun(std::vector<platforms::PlatformEntity> accounts, PublishProgress onProgress) : m_onProgress(std::move(onProgress))
    {
        for (platforms::PlatformEntity& account : accounts)
            entries.push_back({std::move(account), {}, 0});
    }

    void progress(const ZhihuRunEntry& entry, double percent, const ProgressReport& report = {}) const
    {
        // An empty callback is allowed: the steps then run without reports.
        if (m_onProgress)
            m_onProgress(entry.account.id, percent, report);
    }

    // Goes through a step's results from the last account to the first: a failed one is reported
    // at `before` and leaves the run, a successful one reports `reached`.
    void settle(const std::vector<bool>& passed, const char* step, double before, double reached, qint64 code)
    {
        // Backwards, because erasing entry i shifts only the entries behind it, which are already
        // done. With three accounts and the middle one failed, index 2 is handled, 1 erased, and 0
        // still matches passed[0]. Going forwards, `passed` and `entries` would drift apart after
        // the first erase.
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (passed[i]) {
                progress(entries[i], reached);
                continue;
            }
            logDebug(QStringLiteral("推送到知乎%1失败，platformID: ").arg(QString::fromUtf8(step)) + entries[i].account.id);
            progress(entries[i], before, failureReport(code, droppedNotice(entries[i])));
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        }
    }

    std::vector<ZhihuRunEntry> entries;

private:
    PublishProgress m_onProgress;
};

QCoro::Task<> runZhihuSteps(const ZhihuSiteClient& client, std::vector<platforms::PlatformEntity> accounts, PublishProgress onProgress,
                            ZhihuPublishOptions options)
{
    ZhihuRun state(std::move(accounts), std::move(onProgress));
    // A reference to the vector itself, so it stays valid and shows the shrunken run after settle
    // erases entries.
    std::vector<ZhihuRunEntry>& run = state.entries;

    // 1. Draft.
    {
        std::vector<QCoro::Task<std::optional<QString>>> drafts;
        // QCoro tasks start when they are called, so the accounts' requests overlap. The tasks
        // hold `client` by reference; it has to live until they are awaited.
        for (const ZhihuRunEntry& entry : run)
            drafts.push_back(createZhihuDraft(client, zhihuHeadersFor(entry.account)));
        auto waiting = awaitAll(std::move(drafts));
        const std::vector<std::optional<QString>> ids = co_await std::move(waiting);
        std::vector<bool> passed;
        // The ids are copied into the entries before settle runs, since its erasing ends the match
        // between `ids` and `run`.
        for (std::size_t i = 0; i < run.size(); ++i) {
            passed.push_back(ids[i].has_value());
            run[i].articleId = ids[i].value_or(QString());
        }
        state.settle(passed, "第一步", 0, 20, kZhihuDraftFailed);
        logDebug(QStringLiteral("创建知乎文章成功，返回 ID：") + articleIdList(run));
    }

    // 2. Content, with the article's pictures.
    {
        std::vector<QCoro::Task<bool>> updates;
        // Each task gets a pointer into its entry. It stays valid because `run` is neither grown
        // nor shrunk before the await returns; settle erases only after that.
        for (ZhihuRunEntry& entry : run)
            updates.push_back(updateZhihuDraftContent(client, entry.articleId, zhihuHeadersFor(entry.account), options.imageCache,
                                                      &entry.droppedImages));
        auto waiting = awaitAll(std::move(updates));
        const std::vector<bool> passed = co_await std::move(waiting);
        state.settle(passed, "第二步", 20, 40, kZhihuContentFailed);
    }

    // 3. Cover.
    if (!client.draft().cover.isEmpty() && !run.empty()) {
        std::vector<QCoro::Task<bool>> covers;
        for (const ZhihuRunEntry& entry : run)
            covers.push_back(setZhihuCover(client, entry.articleId, zhihuHeadersFor(entry.account), options.imageCache));
        auto waiting = awaitAll(std::move(covers));
        const std::vector<bool> passed = co_await std::move(waiting);
        state.settle(passed, "第三步", 40, 60, kZhihuCoverFailed);
    }

    // 4. Topics, one after another; nothing here keeps the article from being published.
    const QString bindTopics = client.draft().bindTopics;
    if (!bindTopics.isEmpty()) {
        try {
            auto configuring = publish::fetchZhihuPublishConfig();
            const std::optional<publish::ZhihuPublishConfig> config = co_await std::move(configuring);
            if (config) {
                const QString lookup = config->api(QStringLiteral("bind_topics"));
                const std::optional<Json> topics = parseJson(bindTopics);
                if (!topics || !topics->is_object())
                    throw AppException(QStringLiteral("bind_topics is no JSON object"));
                for (const auto& [topicId, topicName] : topics->items()) {
                    auto finding = findZhihuTopic(lookup, toQString(topicId), topicNameOf(topicName));
                    const std::optional<Json> topic = co_await std::move(finding);
                    // A topic the search did not find is passed over, and the loop goes on with
                    // the next one.
                    if (!topic || topic->empty() || run.empty())
                        continue;
                    std::vector<QCoro::Task<bool>> binds;
                    for (const ZhihuRunEntry& entry : run)
                        binds.push_back(bindZhihuTopic(client, entry.articleId, *topic, zhihuHeadersFor(entry.account)));
                    auto waiting = awaitAll(std::move(binds));
                    const std::vector<bool> passed = co_await std::move(waiting);
                    state.settle(passed, "第四步", 60, 80, kZhihuTopicFailed);
                }
            }
            logDebug(QStringLiteral("绑定话题到知乎:") + bindTopics);
        } catch (const std::exception& error) {
            logDebug(QStringLiteral("绑定话题到知乎异常：") + redactSecrets(QString::fromUtf8(error.what())));
        }
    }

    // 5. Publish.
    if (!run.empty()) {
        // The body depends on the draft alone, so one is built for all accounts.
        const Json body = zhihuPublishBody(client.draft().creationDeclare);
        std::vector<QCoro::Task<std::optional<QString>>> publishes;
        for (const ZhihuRunEntry& entry : run)
            publishes.push_back(publishZhihuArticle(client, entry.articleId, body, zhihuHeadersFor(entry.account)));
        auto waiting = awaitAll(std::move(publishes));
        const std::vector<std::optional<QString>> published = co_await std::move(waiting);
        Json results = Json::array();
        // The same backward walk as in settle, written out because a success here also carries the
        // published id and the dropped picture notice. What stays in `run` is exactly the accounts
        // that published, which the question step relies on.
        for (std::size_t i = run.size(); i-- > 0;) {
            if (!published[i]) {
                logDebug(QStringLiteral("推送到知乎第五步失败，platformID: ") + run[i].account.id);
                state.progress(run[i], 80, failureReport(kZhihuPublishFailed, droppedNotice(run[i])));
                run.erase(run.begin() + std::ptrdiff_t(i));
                continue;
            }
            results.push_back(toStd(*published[i]));
            state.progress(run[i], 100, successReport(PublishResult {*published[i], *published[i], std::nullopt, std::nullopt}, droppedNotice(run[i])));
        }
        logDebug(QStringLiteral("发布知乎完成响应:") + jsonText(results));
    }

    // 6. The question, for the accounts that published; no progress.
    const QString event = client.draft().event.value_or(QString());
    if (!event.isEmpty() && !run.empty()) {
        try {
            const std::optional<Json> chosen = parseJson(event);
            const QString questionId = chosen ? jsonIdText(jsonMember(*chosen, "question"), "id") : QString();
            // Raising here leads to the catch below, which logs the error. The article is already
            // published and reported at 100, so this step no longer changes an account's report.
            if (questionId.isEmpty())
                throw AppException(QStringLiteral("the chosen question has no id"));
            // Answers go to the main site, while `client` talks to the column site. The new client
            // takes over the same view and draft.
            const ZhihuSiteClient mainSite = zhihuClientFor(client.view(), client.draft());
            std::vector<QCoro::Task<bool>> answers;
            for (const ZhihuRunEntry& entry : run)
                answers.push_back(submitZhihuAnswer(mainSite, entry.articleId, questionId, zhihuHeadersFor(entry.account), options.imageCache));
            auto waiting = awaitAll(std::move(answers));
            // The results are not used; submitZhihuAnswer logs what the site answered.
            co_await std::move(waiting);
        } catch (const std::exception& error) {
            logError(QStringLiteral("投稿到知乎问题失败"), redactSecrets(QString::fromUtf8(error.what())));
        }
    }
}

QCoro::Task<> publishZhihu(const publish::ViewZhihuEntity& draft, workspace::ViewEntity view, PublishProgress onProgress,
                           ZhihuPublishOptions options)
{
    const std::optional<platforms::PlatformEntity> account = firstAccount(draft);
    if (!account)
        co_return;
    const std::string content = toStd(view.content.value_or(QString()));
    const ZhihuSiteClient client = zhihuColumnClientFor(view, draft);
    auto running = runZhihuSteps(client, {*account}, std::move(onProgress), std::move(options));
    // Awaited before markPublished, so an exception from the steps skips that request. `client`
    // and `draft` must outlive this await: the steps use the client by reference, and `draft.id`
    // is read afterwards.
    co_await std::move(running);
    markPublished(QStringLiteral("zhihu"), draft.id, Json {{"publish_content", content}});
}

ZhihuPublisher::ZhihuPublisher(std::optional<publish::ViewZhihuEntity> draft, ZhihuPublishOptions options)
    : publish::ZhihuPublisher(std::move(draft)), m_options(std::move(options))
{
}

QCoro::Task<> ZhihuPublisher::publish(workspace::ViewEntity view, PublishProgress onProgress)
{
    const publish::ViewZhihuEntity* held = typedDraft();
    if (!held)
        co_return;
    // A copy, because publishZhihu takes the draft by reference and reads it again after its
    // awaits; the copy lives in this coroutine's frame until then, whatever happens to the held
    // draft.
    const publish::ViewZhihuEntity draft = *held;
    auto publishing = publishZhihu(draft, std::move(view), std::move(onProgress), m_options);
    co_await std::move(publishing);
}

} // namespace ltt::publishers
