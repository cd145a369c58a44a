/*
 * Turns template operations into HTTP calls and their replies into records or failures. An
 * operation builds its query or JSON body with a plain helper and sends it through one shared
 * request coroutine, which obtains a signed-in client first. Where a page or template is expected
 * back, the reply then goes through the strict readers. A missing client, a failed request and an
 * unreadable reply all come back as error results, worded by the operation that asked. No state is
 * kept between calls.
 */
#include "creation/templates/article_template_service.h"

#include "core/api_client.h"
#include "core/logging.h"

namespace ltt::templates {

namespace {

const QString kListFailed = QStringLiteral("获取模版列表失败: ");
const QString kDeleteFailed = QStringLiteral("删除模版失败: ");
const QString kCopyFailed = QStringLiteral("复制模版失败: ");
// Has no separator, unlike the prefixes above: it is the whole message handed to the caller, and
// the colon is added for the log line alone.
const QString kSaveFailed = QStringLiteral("保存模版失败");

// A GET with `query`, else a POST of `body`, with the stored user's token.
QCoro::Task<Result<ApiResponse>> templateRequest(QString path, std::optional<QueryParams> query, Json body)
{
    // The client lives in this coroutine's frame, so it lasts until the awaited request has
    // finished. Without one, the error goes back before anything is sent.
    const Result<TokenApiClient> client = signedInClient();
    if (!client)
        co_return client.error();
    // The presence of the query picks the verb, not its content: an empty but present list is
    // still a GET, and the body is then ignored.
    if (query) {
        QCoro::Task<Result<ApiResponse>> asked = client->get(path, std::move(*query));
        auto answer = co_await std::move(asked);
        co_return answer;
    }
    QCoro::Task<Result<ApiResponse>> sent = client->post(path, std::move(body));
    auto answer = co_await std::move(sent);
    co_return answer;
}

// Returns the shared request's task without awaiting it. That coroutine takes its arguments by
// value, so they stay alive while it is suspended.
QCoro::Task<Result<ApiResponse>> templateGet(QString path, QueryParams query)
{
    return templateRequest(std::move(path), std::move(query), Json());
}

QCoro::Task<Result<ApiResponse>> templatePost(QString path, Json body)
{
    return templateRequest(std::move(path), std::nullopt, std::move(body));
}

// Logs the caught failure and raises it again under `prefix`.
ApiError nestedFailure(const QString& prefix, const ApiError& caught)
{
    logError(prefix + failureText(caught.message));
    // The code is kept while the text grows: a delete that failed with "timeout" becomes "删除模版失败:
    // Exception: timeout".
    return ApiError(caught.code, prefix + failureText(caught.message));
}

Result<ArticleTemplatePtr> readTemplateData(const ApiResponse& answer)
{
    Result<ArticleTemplate> read = articleTemplateFromJson(answer.data);
    if (!read.ok())
        return read.error();
    return ArticleTemplatePtr(std::make_shared<const ArticleTemplate>(std::move(read).value()));
}

// Built outside the coroutines: GCC 12 rejects a braced JSON initialiser inside their frames.
Json idBody(const QString& id)
{
    return Json {{"id", toStd(id)}};
}

Json copyBody(const QString& templateId, const QString& name, const QString& description)
{
    return Json {{"template_id", toStd(templateId)}, {"name", toStd(name)}, {"description", toStd(description)}};
}

Json generateBody(const QString& content, const std::optional<QString>& domainId)
{
    // An absent domain is sent as an explicit null, so the key is in the body either way.
    return Json {{"content", toStd(content)}, {"domain_id", domainId ? Json(toStd(*domainId)) : Json(nullptr)}};
}

} // namespace

QString failureText(const QString& message)
{
    return QStringLiteral("Exception: ") + message;
}

QCoro::Task<Result<TemplatePage>> ArticleTemplateService::fetchPage(const char* path, TemplateQuery query) const
{
    const QString where = QString::fromLatin1(path);
    const Result<ApiResponse> answer = co_await templateGet(where, templateQueryToJson(query));
    if (!answer.ok())
        co_return nestedFailure(kListFailed, answer.error());
    // A reply that arrives but cannot be read gets the same prefix as a refused request.
    Result<TemplatePage> page = templatePageFromJson(answer->data);
    if (!page.ok())
        co_return nestedFailure(kListFailed, page.error());
    co_return page;
}

QCoro::Task<Result<TemplatePage>> ArticleTemplateService::fetchSystemTemplates(TemplateQuery query) const
{
    return fetchPage(kSystemPath, std::move(query));
}

QCoro::Task<Result<TemplatePage>> ArticleTemplateService::fetchUserTemplates(TemplateQuery query) const
{
    return fetchPage(kUserPath, std::move(query));
}

QCoro::Task<Result<ArticleTemplatePtr>> ArticleTemplateService::saveArticleTemplate(ArticleTemplatePtr tpl) const
{
    // Settled before the request because it picks the body, the path and whether the reply is
    // read. The template must not be null.
    const bool created = tpl->isNew();
    Json body = created ? templateToCreateJson(*tpl) : templateToUpdateJson(*tpl);
    const QString path = QString::fromLatin1(created ? kCreatePath : kUpdatePath);
    const Result<ApiResponse> answer = co_await templatePost(path, std::move(body));
    std::optional<ApiError> failure;
    // An update answers this initial value, the very record it was given, and its reply data is
    // not parsed. For a create, the condition below replaces it with the stored template or with
    // the reading failure.
    Result<ArticleTemplatePtr> saved = tpl;
    if (!answer.ok())
        failure = answer.error();
    else if (created && !(saved = readTemplateData(*answer)).ok())
        failure = saved.error();
    if (failure) {
        // The cause goes to the log; the caller gets the fixed message with the original code.
        logError(kSaveFailed + QStringLiteral(": ") + failureText(failure->message));
        co_return ApiError(failure->code, kSaveFailed);
    }
    co_return saved;
}

QCoro::Task<Status> ArticleTemplateService::deleteArticleTemplate(QString id) const
{
    auto posting = templatePost(QString::fromLatin1(kDeletePath), idBody(id));
    // Success rests on the request result alone; the reply data is not looked at.
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return nestedFailure(kDeleteFailed, answer.error());
    co_return okStatus();
}

QCoro::Task<Result<ArticleTemplatePtr>> ArticleTemplateService::copyArticleTemplate(QString templateId, QString name,
                                                                                   QString description) const
{
    auto posting = templatePost(QString::fromLatin1(kCopyPath), copyBody(templateId, name, description));
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return nestedFailure(kCopyFailed, answer.error());
    Result<ArticleTemplatePtr> copy = readTemplateData(*answer);
    if (!copy.ok())
        co_return nestedFailure(kCopyFailed, copy.error());
    co_return copy;
}

QCoro::Task<Result<ArticleTemplatePtr>> ArticleTemplateService::generateArticleTemplate(QString content,
                                                                                       std::optional<QString> domainId) const
{
    auto posting = templatePost(QString::fromLatin1(kGeneratePath), generateBody(content, domainId));
    const Result<ApiResponse> answer = co_await std::move(posting);
    // Passed on with neither prefix nor log line, unlike a failed copy.
    if (!answer.ok())
        co_return answer.error();
    co_return readTemplateData(*answer);
}

} // namespace ltt::templates
