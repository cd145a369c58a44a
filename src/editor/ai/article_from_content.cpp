/*
 * Turns extracted text into a new article and moves the window to the publishing page. The two
 * ...ArticleContent functions pull text and title out of a studio output's JSON; both create
 * functions then end in openNewArticle, which makes the document, finds the view list, waits for
 * the view and navigates, in that order. Widgets may be destroyed during each wait, so it holds
 * them as QPointers and tests them again before use.
 */
#include "editor/ai/article_from_content.h"

#include "core/logging.h"
#include "editor/ai/ai_result_document.h"
#include "editor/convert/link_host_chip.h"
#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "models/json.h"
#include "shell/appearance_settings.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "workspace/editor_document_json.h"
#include "workspace/view_list_bloc.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <stdexcept>

namespace ltt::workspace {

namespace {

const QString kPublishingPath = QStringLiteral("/creationII");

QString noContentText()
{
    return QString::fromUtf8("没有可用的内容进行创建");
}
QString creationFailedText()
{
    return QString::fromUtf8("创建新爆文失败，请稍后重试！");
}

const NewArticleRoute kStudioOutputRoute {QStringLiteral("createArticleFromContent: "),
                                          QStringLiteral("no card to create from"),
                                          QStringLiteral("no view list above the card"), true};

} // namespace

ArticleContent synthesisArticleContent(const Json& data, const QString& outputName)
{
    return {jsonString(data, "synthesis"), outputName};
}

ArticleContent webPageArticleContent(const Json& data)
{
    ArticleContent article;
    // The order is the preference: with "purified" empty, "cleaned" = "A" and "raw" = "B" the
    // content is "A". With all three empty the content stays empty, which createArticleFromContent
    // answers with a toast.
    for (const char* key : {"purified", "cleaned", "raw"}) {
        const QString text = jsonString(data, key);
        if (!text.isEmpty()) {
            article.content = text;
            break;
        }
    }
    article.title = jsonOptString(data, "name").value_or(QString::fromUtf8("网页内容"));
    return article;
}

QCoro::Task<bool> createArticleFromContent(QWidget* card, QString content, QString title)
{
    // A null card skips this test on purpose of order: openNewArticle then reports it as a missing
    // context, whatever the content is.
    if (card && content.isEmpty()) {
        showErrorToast(card, noContentText());
        co_return false;
    }
    auto creating = createArticleFromMarkdown(card, std::move(content), std::move(title));
    auto created = co_await std::move(creating);
    co_return created;
}

QCoro::Task<bool> createArticleFromMarkdown(QWidget* card, QString content, QString title)
{
    // The coroutine reads `content` through the closure, not from its own frame, so the closure
    // must live until the conversion ends. openNewArticle ensures that by keeping the maker as a
    // by-value parameter.
    ArticleDocumentMaker make = [content]() -> QCoro::Task<QString> {
        auto converting = editor::ai::aiResultToDocument(content, std::nullopt);
        const editor::Document document = co_await std::move(converting);
        co_return EditorDocumentJson::encode(document);
    };
    auto opening = openNewArticle(card, std::move(make), std::move(title), kStudioOutputRoute);
    auto opened = co_await std::move(opening);
    co_return opened;
}

QCoro::Task<bool> openNewArticle(QWidget* context, ArticleDocumentMaker make, QString title, NewArticleRoute route)
{
    // Capturing `route` by reference holds across the waits because it is a by-value parameter and
    // lives in the coroutine's frame.
    const auto fail = [&route](const QWidget* window, const QString& why) {
        showErrorToast(window, creationFailedText());
        logError(route.logPrefix + why);
    };
    if (!context) {
        fail(nullptr, route.noContext);
        co_return false;
    }
    QPointer<QWidget> view(context);
    // The loading dialog belongs to the window: it is closed there even when the view has gone
    // while the document was made, or the window would stay behind a dialog nobody closes.
    QPointer<QWidget> window(context->window());
    showLoadingDialog(context);
    const auto closeLoading = [&window] {
        if (window)
            hideLoadingDialog(window);
    };

    QString documentJson;
    try {
        // Both the call and the wait sit inside the try: a maker can throw before it returns a
        // task, or its task can rethrow when awaited.
        QCoro::Task<QString> making = make();
        documentJson = co_await std::move(making);
    } catch (const std::exception& e) {
        closeLoading();
        fail(window, QString::fromUtf8(e.what()));
        co_return false;
    }
    // Looked up only after the document is made, since the view may have gone meanwhile. A
    // vanished view also yields null here and leaves by the same exit, but without a toast or log
    // line.
    const std::shared_ptr<ViewListBloc> views = view ? findHolderInWindow<ViewListBloc>(view) : nullptr;
    if (!views) {
        closeLoading();
        if (view)
            fail(window, route.noViewList);
        co_return false;
    }
    views_event::CreateView event;
    event.viewType = std::nullopt;
    event.content = documentJson;
    event.title = title;
    // The publishing page opens only on a view that exists: a refused create keeps the dialog,
    // so the user can try again instead of landing on nothing.
    QCoro::Task<std::optional<ViewEntity>> creating = views->createViewAndWait(std::move(event));
    const std::optional<ViewEntity> made = co_await std::move(creating);
    closeLoading();
    if (!made) {
        fail(window, QStringLiteral("the view list did not create the view"));
        co_return false;
    }
    // The article exists by now, so a vanished view still counts as success; only the navigation
    // is dropped.
    if (!view)
        co_return true;
    try {
        if (const auto appearance = findHolderInWindow<AppearanceSettingsCubit>(view))
            appearance->setGridView(false);
        // Found first, and routed from the window: closing the panel may take the view with it.
        const std::shared_ptr<NavigationHistory> history = findHolderInWindow<NavigationHistory>(view);
        if (route.closesPanel)
            closeModalPanel(view);
        if (history)
            history->navigate(kPublishingPath);
        else
            navigateWithHistory(route.closesPanel ? window.data() : view.data(), kPublishingPath);
    } catch (const std::exception& e) {
        fail(window, QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return true;
}

void openSourceLink(const QString& address)
{
    convert::openLinkInBrowser(address);
}

} // namespace ltt::workspace
