#pragma once

// A text as a new article: the document is made, the window's view list creates the view, and
// the publishing page opens on it. A studio task's text output (a search synthesis or a fetched
// web page) and a market result take this one route.

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace ltt::workspace {

struct ArticleContent {
    QString content;
    QString title;
    friend bool operator==(const ArticleContent&, const ArticleContent&) = default;
};

// A search synthesis's `data`: its "synthesis", titled by the output's name.
[[nodiscard]] ArticleContent synthesisArticleContent(const nlohmann::ordered_json& data, const QString& outputName);
// A web page's `data`: the first non-empty of "purified", "cleaned" and "raw", titled by its
// "name" or "网页内容".
[[nodiscard]] ArticleContent webPageArticleContent(const nlohmann::ordered_json& data);

// Makes the new article's document as JSON text; an exception fails the creation.
using ArticleDocumentMaker = std::function<QCoro::Task<QString>()>;

// The words of a caller's failures in the log, and whether the modal panel holding its view
// closes once the view exists.
struct NewArticleRoute {
    QString logPrefix;  // the log line's start, before the reason
    QString noContext;  // the reason when there is no view to create from
    QString noViewList; // the reason when no view list is above the view
    bool closesPanel = false;
};

// The loading dialog while `make` makes the document and the window's view list creates the view
// titled `title`; then the list layout and "/creationII". The loading dialog belongs to the
// window and closes on every road; a failure shows "创建新爆文失败，请稍后重试！" and logs its
// reason; a view list refusing the view keeps the page (and the panel) as it was; nothing is
// navigated to, and no missing view list told, once `context` has gone. True when the view was
// created.
[[nodiscard]] QCoro::Task<bool> openNewArticle(QWidget* context, ArticleDocumentMaker make, QString title,
                                               NewArticleRoute route);

// Creates the view from `content` (Markdown) with `title` and opens "/creationII". `card` is the
// view that offers the action: it finds the window's holders, and the dialog that holds it is
// closed once the view exists. The loading dialog stays until the view list has answered; a
// refused create keeps the dialog open. Empty content or a failure end with an error toast.
// True when the view was created.
[[nodiscard]] QCoro::Task<bool> createArticleFromContent(QWidget* card, QString content, QString title);
// The same for a text that may be empty (a draft becomes an empty article).
[[nodiscard]] QCoro::Task<bool> createArticleFromMarkdown(QWidget* card, QString content, QString title);

// Opens a source's address in the system browser; a text that is no address is ignored.
void openSourceLink(const QString& address);

} // namespace ltt::workspace
