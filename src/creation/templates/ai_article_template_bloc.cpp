/*
 * Turns template events into service requests and folds their answers into one state. Each request
 * runs as a coroutine: it marks the state where needed, waits for the service, checks that the
 * store is still there, then writes the result or the error and emits requestFinished. User loads,
 * copies, deletes and saves all work on the same user list and error fields, while system loads
 * have their own. Because the handlers interleave at their waits, list changes are made on the
 * state as it is after the wait.
 */
#include "creation/templates/ai_article_template_bloc.h"

#include "core/logging.h"

#include <QPointer>

namespace ltt::templates {

namespace template_event {

QString SelectTemplate::toString() const
{
    return QStringLiteral("AIArticleTemplateEvent.selectTemplate(template: %1)").arg(valueText(chosen));
}

QString SaveTemplate::toString() const
{
    return QStringLiteral("AIArticleTemplateEvent.saveTemplate(template: %1)").arg(valueText(saved));
}

} // namespace template_event

namespace {

// The answer for a caller still waiting on a save or copy when the store has gone. The request
// itself may have succeeded.
ApiError closedStoreFailure()
{
    return ApiError(ErrorCode::Internal, QStringLiteral("the template store was closed"));
}

} // namespace

AIArticleTemplateBloc::AIArticleTemplateBloc(ArticleTemplateService service, QObject* parent)
    : Bloc(AIArticleTemplateState {}, parent), m_service(std::move(service))
{
}

void AIArticleTemplateBloc::onEvent(const AIArticleTemplateEvent& event)
{
    namespace e = template_event;
    // The coroutines take their arguments by value, since the event reference may be gone by the
    // time they resume. Their tasks are dropped here: a QCoro task starts at once and runs on
    // without its handle.
    std::visit(
        [this](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, e::LoadSystemTemplates>) {
                loadSystem(kind);
            } else if constexpr (std::is_same_v<K, e::LoadUserTemplates>) {
                loadUser(kind);
            } else if constexpr (std::is_same_v<K, e::ClearSystemTemplates>) {
                // A system load still running overwrites the list when it ends.
                update([](AIArticleTemplateState& s) {
                    s.systemTemplates.clear();
                    s.isLoadingSystem = false;
                    s.hasErrorSystem = false;
                    s.errorMessageSystem.reset();
                });
            } else if constexpr (std::is_same_v<K, e::SelectTemplate>) {
                // A null template clears the choice.
                update([&](AIArticleTemplateState& s) { s.selectedTemplate = kind.chosen; });
            } else if constexpr (std::is_same_v<K, e::CopyTemplate>) {
                (void)copyTemplate(kind);
            } else if constexpr (std::is_same_v<K, e::DeleteTemplate>) {
                remove(kind.templateId);
            } else if constexpr (std::is_same_v<K, e::SaveTemplate>) {
                (void)saveTemplate(kind.saved);
            }
        },
        event);
}

QCoro::Task<> AIArticleTemplateBloc::loadSystem(template_event::LoadSystemTemplates event)
{
    // A dropped load returns before the wait and emits no requestFinished, so a page must not
    // count on one signal per event.
    if (state().isLoadingSystem)
        co_return;
    QPointer<AIArticleTemplateBloc> self(this);
    update([](AIArticleTemplateState& s) {
        s.isLoadingSystem = true;
        s.hasErrorSystem = false;
        s.errorMessageSystem.reset();
    });
    const TemplateQuery query {event.domainId, event.subDomainID, event.trackID, 1, kSystemPageSize};
    const Result<TemplatePage> page = co_await m_service.fetchSystemTemplates(query);
    // The store can be destroyed or closed during the wait. The QPointer has to be tested first,
    // because isClosed() is itself a call on the store.
    if (!self || isClosed())
        co_return;
    if (page.ok()) {
        update([&](AIArticleTemplateState& s) {
            // The answer replaces the list as a whole, since only page 1 is ever asked for.
            s.systemTemplates = page->templates;
            s.isLoadingSystem = false;
            s.selectedDomainId = event.domainId;
        });
    } else {
        const QString failure = failureText(page.error().message);
        logError(QStringLiteral("获取模版列表失败: ") + failure);
        update([&](AIArticleTemplateState& s) {
            s.isLoadingSystem = false;
            s.hasErrorSystem = true;
            s.errorMessageSystem = failure;
        });
    }
    Q_EMIT requestFinished();
}

// Loads the next page of the user's templates, or page 1 again on a refresh. The page number lives
// in the state and moves on only after a success, so a load after a failure asks for the same page
// again.
QCoro::Task<> AIArticleTemplateBloc::loadUser(template_event::LoadUserTemplates event)
{
    if (state().isLoadingUser)
        co_return;
    // The reset must come before the hasMore test and before currentPage is read below: it lets a
    // refresh through after the last page and makes it ask for page 1.
    if (event.refresh) {
        update([](AIArticleTemplateState& s) {
            s.userTemplates = {};
            s.hasMore = true;
            s.currentPage = 1;
        });
    }
    if (!state().hasMore && !event.refresh)
        co_return;
    QPointer<AIArticleTemplateBloc> self(this);
    update([](AIArticleTemplateState& s) {
        s.isLoadingUser = true;
        s.hasErrorUser = false;
        s.errorMessageUser.reset();
    });
    const int asked = state().currentPage;
    const TemplateQuery query {event.domainId, event.subDomainID, event.trackID, asked, kUserPageSize};
    const Result<TemplatePage> page = co_await m_service.fetchUserTemplates(query);
    if (!self || isClosed())
        co_return;
    if (page.ok()) {
        update([&](AIArticleTemplateState& s) {
            ArticleTemplateList list;
            // Page 1 starts from an empty list, so whatever the list held before is replaced;
            // later pages are appended to the list as it is now, with any change made during the
            // wait.
            if (!event.refresh && s.currentPage != 1)
                list = s.userTemplates;
            list.insert(list.end(), page->templates.begin(), page->templates.end());
            // With a total of 230 the list grows to 100, 200 and 230 entries; hasMore is true
            // after the first two pages and false after the third.
            s.hasMore = qint64(list.size()) < page->total;
            s.userTemplates = std::move(list);
            s.isLoadingUser = false;
            s.currentPage += 1;
            s.totalCount = page->total;
            s.selectedDomainId = event.domainId;
        });
    } else {
        const QString failure = failureText(page.error().message);
        logError(QStringLiteral("获取模版列表失败: ") + failure);
        update([&](AIArticleTemplateState& s) {
            s.isLoadingUser = false;
            s.hasErrorUser = true;
            s.errorMessageUser = failure;
        });
    }
    Q_EMIT requestFinished();
}

// Asks the service for a copy and puts it at the front of the user list. It sets no loading flag,
// so user loads can run beside it. A failure goes both into the state, for the pages, and into the
// answer, for the awaiting dialog.
QCoro::Task<Result<ArticleTemplatePtr>> AIArticleTemplateBloc::copyTemplate(template_event::CopyTemplate event)
{
    QPointer<AIArticleTemplateBloc> self(this);
    QCoro::Task<Result<ArticleTemplatePtr>> copying =
        m_service.copyArticleTemplate(event.templateId, event.name, event.description);
    const Result<ArticleTemplatePtr> made = co_await std::move(copying);
    if (!self || isClosed())
        co_return closedStoreFailure();
    if (made.ok()) {
        update([&](AIArticleTemplateState& s) { s.userTemplates.insert(s.userTemplates.begin(), *made); });
    } else {
        const QString failure = failureText(made.error().message);
        logError(failure);
        update([&](AIArticleTemplateState& s) {
            s.hasErrorUser = true;
            s.errorMessageUser = failure;
        });
    }
    // Slots connected directly run here, before the awaiting caller gets its answer. Only the
    // local result is used afterwards, not the store.
    Q_EMIT requestFinished();
    co_return made;
}

QCoro::Task<> AIArticleTemplateBloc::remove(QString templateId)
{
    QPointer<AIArticleTemplateBloc> self(this);
    const Status done = co_await m_service.deleteArticleTemplate(templateId);
    if (!self || isClosed())
        co_return;
    if (done.ok()) {
        update([&](AIArticleTemplateState& s) {
            // The id is compared in the state after the wait, so entries loaded meanwhile are
            // checked too. The list must hold no null pointers.
            std::erase_if(s.userTemplates, [&](const ArticleTemplatePtr& t) { return t->id == templateId; });
            // A deleted template must not stay chosen for a creation.
            if (s.selectedTemplate && s.selectedTemplate->id == templateId)
                s.selectedTemplate = nullptr;
        });
    } else {
        const QString failure = failureText(done.error().message);
        logError(failure);
        update([&](AIArticleTemplateState& s) {
            s.hasErrorUser = true;
            s.errorMessageUser = failure;
        });
    }
    Q_EMIT requestFinished();
}

QCoro::Task<Result<ArticleTemplatePtr>> AIArticleTemplateBloc::saveTemplate(ArticleTemplatePtr tpl)
{
    QPointer<AIArticleTemplateBloc> self(this);
    // The flag is shared with the user loads, which keeps a page load from starting and rebuilding
    // the list during the save.
    update([](AIArticleTemplateState& s) { s.isLoadingUser = true; });
    QCoro::Task<Result<ArticleTemplatePtr>> saving = m_service.saveArticleTemplate(tpl);
    const Result<ArticleTemplatePtr> saved = co_await std::move(saving);
    if (!self || isClosed())
        co_return closedStoreFailure();
    if (saved.ok()) {
        update([&](AIArticleTemplateState& s) {
            // The match uses the id in the service's answer, not the one in tpl. A known id is
            // replaced in place and keeps its position; an unknown one is appended.
            const auto held = std::find_if(s.userTemplates.begin(), s.userTemplates.end(),
                                           [&](const ArticleTemplatePtr& t) { return t->id == (*saved)->id; });
            if (held != s.userTemplates.end())
                *held = *saved;
            else
                s.userTemplates.push_back(*saved);
            s.isLoadingUser = false;
        });
    } else {
        logError(QStringLiteral("保存模版失败: ") + failureText(saved.error().message));
        update([&](AIArticleTemplateState& s) {
            s.isLoadingUser = false;
            s.hasErrorUser = true;
            s.errorMessageUser = saved.error().message;
        });
    }
    Q_EMIT requestFinished();
    co_return saved;
}

} // namespace ltt::templates

#include "moc_ai_article_template_bloc.cpp"
