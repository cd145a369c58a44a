#pragma once

// A studio task's text output (a search synthesis or a fetched web page) as a new article: the
// Markdown becomes an editor document, the window's view list creates the view, and the
// publishing page opens on it.

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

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
