/*
 * Does the work behind a result's buttons without holding any state: requests to the back end, the
 * cost text, the clipboard, links and the way to a new article. A tap on a feedback button runs
 * through tapFeedback(), which picks the value with feedbackToSend() and posts it with
 * sendResultFeedback(). Both requests first need a signed-in client and send nothing without one.
 * Failures come back as return values, and the functions differ in whether they also log them.
 */
#include "market/result_edit/result_actions.h"

#include "core/logging.h"
#include "creation/instant/creation_client.h"
#include "editor/ai/ai_result_document.h"
#include "editor/clipboard_service.h"
#include "editor/editor_paste.h"
#include "kit/toasts.h"
#include "settings/url_opener.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <exception>

namespace ltt::market {

// A second press takes the feedback back: liked gives 1 when inactive and 0 when active; disliked
// gives 2 or 0.
int feedbackToSend(ResultFeedback button, bool isActive)
{
    return isActive ? int(ResultFeedback::none) : int(button);
}

QCoro::Task<bool> sendResultFeedback(QString recordId, int like)
{
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logError(QStringLiteral("[ResultActionBar] feedback without a stored user or token"));
        co_return false;
    }
    Json body = Json::object();
    body["id"] = toStd(recordId);
    body["like"] = like;
    auto posting = client->post(QString::fromLatin1(kLikeHistoryPath), std::move(body));
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok()) {
        logError(QStringLiteral("[ResultActionBar] feedback failed: ") + answer.error().message);
        co_return false;
    }
    // An answer that arrived can still be a refusal, so the back end's own success flag decides.
    co_return answer->success;
}

QCoro::Task<std::optional<int>> tapFeedback(QString recordId, ResultFeedback button, bool isActive)
{
    const int value = feedbackToSend(button, isActive);
    QCoro::Task<bool> sending = sendResultFeedback(std::move(recordId), value);
    // None means "not taken", while a contained 0 means "feedback removed". Callers must test
    // whether there is a value, not whether it is non-zero.
    if (!co_await std::move(sending))
        co_return std::nullopt;
    co_return value;
}

qint64 roundedPoints(double points)
{
    // llround() has no defined result for NaN or infinity, so those count as 0. Otherwise 2.5
    // gives 3 and -2.5 gives -3.
    return std::isfinite(points) ? qint64(std::llround(points)) : 0;
}

QString costNoteText(qint64 validGenerateChars, double finalDeductionPower)
{
    const QString points = QString::number(roundedPoints(finalDeductionPower));
    // A count of zero or less is left out. With 3.6 points, 0 characters give "（消耗 4 积分）" and 1200
    // give "（1200 字，消耗 4 积分）".
    if (validGenerateChars <= 0)
        return QString::fromUtf8("（消耗 ") + points + QString::fromUtf8(" 积分）");
    return QString::fromUtf8("（") + QString::number(validGenerateChars) + QString::fromUtf8(" 字，消耗 ") + points
           + QString::fromUtf8(" 积分）");
}

QString costNoteTooltip()
{
    return QString::fromUtf8("字数计算的具体规则如下：\n 1、中文、特殊符号、表情等算 1 个字符。\n2、英文，数字，符号算 0.5 "
                             "个字符。\n3、空白字符不计入。\n4、推理内容不计入字数。");
}

QCoro::Task<QString> resultTextForCopy(QString text, std::optional<creation::QdwIMAiRagCreation> creation)
{
    // Stays empty for a result that isn't an instant creation; the text is then processed without
    // pictures.
    std::optional<editor::ai::AIResultPictures> pictures;
    if (creation)
        pictures = creation::resultPicturesOf(*creation);
    auto embedding = editor::ai::embedAttachmentImages(std::move(text), std::move(pictures), false);
    auto embedded = co_await std::move(embedding);
    co_return embedded;
}

bool putResultOnClipboard(const QString& text)
{
    editor::ClipboardServiceData data;
    data.plainText = text;
    const Status written = editor::clipboardService()->setData(data);
    if (!written.ok())
        logError(QStringLiteral("[ResultActionBar] copy failed: ") + written.error().message);
    return written.ok();
}

bool openResultLink(const QString& address)
{
    // Surrounding blanks are dropped, but strict parsing repairs nothing else. An address without
    // a scheme, such as "example.com/a", fails the test below, as does any scheme other than http
    // and https or an empty host.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                     && !url.host().isEmpty();
    // openUrl() is reached only when the address passed the test; a refusal there is logged the
    // same way.
    if (!web || !settings::openUrl(url)) {
        // A link may carry a signed query: the line names its host and path only.
        logError(QString::fromUtf8("无法打开链接: ") + redactUrl(address.trimmed()).left(200));
        return false;
    }
    return true;
}

QCoro::Task<Result<ApiResponse>> postReEditorText(std::optional<QString> creationId, QString text)
{
    const Result<TokenApiClient> client = signedInClient();
    if (!client)
        co_return ApiError(ErrorCode::Internal, creation::kNoStoredTokenText);
    Json body = Json::object();
    // The "id" key is sent in either case, with JSON null when there is no creation id.
    body["id"] = creationId ? Json(toStd(*creationId)) : Json();
    body["re_editor_text"] = toStd(text);
    auto posting = client->post(QString::fromLatin1(kReEditorPath), std::move(body));
    auto answer = co_await std::move(posting);
    // Handed on whole and not logged here, so the caller has to look at both the transport error
    // and the answer itself.
    co_return answer;
}

QCoro::Task<bool> createArticleAndOpen(QWidget* context, workspace::ArticleDocumentMaker makeDocumentJson, QString title)
{
    // Supplies only this action's log wording and options; making and opening the view is left to
    // openNewArticle(), whose answer is passed on unchanged.
    const workspace::NewArticleRoute route {QStringLiteral("[ResultActionBar] 创建新爆文失败: "),
                                            QStringLiteral("no view to create from"),
                                            QStringLiteral("no view list in the window"), false};
    auto opening = workspace::openNewArticle(context, std::move(makeDocumentJson), std::move(title), route);
    auto opened = co_await std::move(opening);
    co_return opened;
}

} // namespace ltt::market
