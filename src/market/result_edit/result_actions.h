#pragma once

// What the actions under a finished AI result do, apart from their buttons: the feedback request,
// the cost note, the text that is copied, the links of a rendered result, the re-edit request of
// an instant creation and the "创建新爆文" road from a document to the publishing page.

#include "creation/instant/creation_record.h"
#include "editor/ai/article_from_content.h"
#include "models/api_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ltt::market {

inline constexpr const char* kLikeHistoryPath = "/api/v1/llm/ai-like-history";
inline constexpr const char* kReEditorPath = "/api/v1/rag/re-editor";

// The feedback kept per call record: 0 none, 1 liked, 2 disliked.
enum class ResultFeedback { none = 0, liked = 1, disliked = 2 };

// What a press on the like (liked) or dislike (disliked) button sends: none when it is active.
[[nodiscard]] int feedbackToSend(ResultFeedback button, bool isActive);

// POSTs {"id", "like"} with the stored user's token; true only when the back end took it. Every
// failure (no stored user, a refusal, no answer) is logged and answers false.
[[nodiscard]] QCoro::Task<bool> sendResultFeedback(QString recordId, int like);

// A tap on the like (liked) or dislike (disliked) button, active or not: the feedback the
// record keeps from now on, or none when the back end did not take it.
[[nodiscard]] QCoro::Task<std::optional<int>> tapFeedback(QString recordId, ResultFeedback button, bool isActive);

// Points to the nearest integer, halves away from zero.
[[nodiscard]] qint64 roundedPoints(double points);
// "（消耗 N 积分）", or with counted characters "（C 字，消耗 N 积分）".
[[nodiscard]] QString costNoteText(qint64 validGenerateChars, double finalDeductionPower);
// The five lines on how characters are counted.
[[nodiscard]] QString costNoteTooltip();

// The result as it is copied: every picture marker gone, runs of blank lines shrunk to one.
[[nodiscard]] QCoro::Task<QString> resultTextForCopy(QString text, std::optional<creation::QdwIMAiRagCreation> creation);
// Puts the text on the clipboard as plain text; false (logged) when the clipboard refused it.
[[nodiscard]] bool putResultOnClipboard(const QString& text);

// Opens an http or https address of a rendered result in the browser. Anything else, or a
// refusal of the desktop, logs "无法打开链接: " with the address and answers false.
bool openResultLink(const QString& address);

// POSTs {"id": the creation's id or null, "re_editor_text"} with the stored user's token.
[[nodiscard]] QCoro::Task<Result<ApiResponse>> postReEditorText(std::optional<QString> creationId, QString text);

// "创建新爆文": workspace::openNewArticle with the result bar's words; the panel holding `context`
// stays. Answers whether the view was made.
QCoro::Task<bool> createArticleAndOpen(QWidget* context, workspace::ArticleDocumentMaker makeDocumentJson, QString title);

} // namespace ltt::market
