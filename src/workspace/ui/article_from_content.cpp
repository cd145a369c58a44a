/*
 * Picks text and a title out of a task's JSON and turns them into a new view. The creating
 * coroutine converts the Markdown, encodes the document as JSON, asks the window's view list for a
 * view and then navigates to the publishing page. The card may be destroyed at each suspension, so
 * card and window are held by guarded pointers and checked after every await. The loading dialog
 * is closed on each way out before an error is shown.
 */
#include "workspace/ui/article_from_content.h"

#include "core/logging.h"
#include "editor/ai/ai_result_document.h"
#include "editor/convert/link_host_chip.h"
#include "models/json.h"
#include "shell/appearance_settings.h"
#include "shell/kit/modal_panel.h"
#include "shell/kit/toasts.h"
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

// The user sees one general message; the actual cause goes to the log.
void failCreation(const QWidget* context, const QString& error)
{
    showErrorToast(context, creationFailedText());
    logError(QStringLiteral("createArticleFromContent: ") + error);
}

} // namespace

ArticleContent synthesisArticleContent(const Json& data, const QString& outputName)
{
    return {jsonString(data, "synthesis"), outputName};
}

ArticleContent webPageArticleContent(const Json& data)
{
    ArticleContent article;
    // The order is the preference: with "purified" empty and the other two filled, "cleaned" wins.
    // If all are empty the content stays empty, which createArticleFromContent refuses.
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
    // A null card is let through on purpose: createArticleFromMarkdown reports it, and there is no
    // widget here to show a toast on.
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
    if (!card) {
        failCreation(nullptr, QStringLiteral("no card to create from"));
        co_return false;
    }
    QPointer<QWidget> view(card);
    // The loading dialog belongs to the window: it is closed there even when the card has gone
    // while the document was made, or the window would stay behind a dialog nobody closes.
    QPointer<QWidget> window(card->window());
    showLoadingDialog(card);
    // Captures the guarded pointer by reference, which holds because both live in this coroutine's
    // frame. It does nothing once the window is gone.
    const auto closeLoading = [&window] {
        if (window)
            hideLoadingDialog(window);
    };

    QString documentJson;
    try {
        const editor::Document document = co_await editor::ai::aiResultToDocument(content, std::nullopt);
        documentJson = EditorDocumentJson::encode(document);
    } catch (const std::exception& e) {
        closeLoading();
        failCreation(window, QString::fromUtf8(e.what()));
        co_return false;
    }
    // The view list is looked up from the card, so a card that vanished during the conversion ends
    // here too. That case is silent; only a living card without a view list is reported.
    const std::shared_ptr<ViewListBloc> views = view ? findHolderInWindow<ViewListBloc>(view) : nullptr;
    if (!views) {
        closeLoading();
        if (view)
            failCreation(window, QStringLiteral("no view list above the card"));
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
        failCreation(window, QStringLiteral("the view list did not create the view"));
        co_return false;
    }
    // The view exists although the card has gone, so this counts as success; there is just no
    // panel to close and no page change.
    if (!view)
        co_return true;
    try {
        if (const auto appearance = findHolderInWindow<AppearanceSettingsCubit>(view))
            appearance->setGridView(false);
        // Found before the panel closes, because the search starts at the card and closing may
        // take the card away. The fallback below navigates from the window for the same reason.
        const std::shared_ptr<NavigationHistory> history = findHolderInWindow<NavigationHistory>(view);
        closeModalPanel(view);
        if (history)
            history->navigate(kPublishingPath);
        else
            navigateWithHistory(window, kPublishingPath);
    } catch (const std::exception& e) {
        failCreation(window, QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return true;
}

void openSourceLink(const QString& address)
{
    convert::openLinkInBrowser(address);
}

} // namespace ltt::workspace
