// The template store against the local back end.

#include "templates_fixture.h"

#include <gtest/gtest.h>

namespace ltt::templates::test {
namespace {

namespace e = template_event;

// Sends events to the template store and checks the exact requests they cause and the state they
// leave behind. Events that end in a request go through run(), which waits for requestFinished.
// Events that change the state at once, are dropped, or must be watched while their request is
// held go through add(), since run() would wait in vain or too long. The record built here serves
// the saves: its id decides whether the store creates a template or updates one, and the ids
// inside it show which of them are sent along.
ArticleTemplatePtr ownTemplateRecord(const QString& id, const QString& name = QStringLiteral("改过的"))
{
    auto t = std::make_shared<ArticleTemplate>();
    t->id = id;
    t->name = name;
    t->domainId = QStringLiteral("1");
    t->isCustom = true;
    TemplateSection s;
    s.id = QStringLiteral("s1");
    s.title = QStringLiteral("引言");
    TemplateKeyPoint p;
    p.id = QStringLiteral("p9");
    p.title = QStringLiteral("要点");
    p.keywords = {QStringLiteral("标题")};
    s.points = {p};
    t->sections = {s};
    return t;
}

TEST_F(TemplatesTest, listLoadsSendTheirExactQueriesAndReadThePages)
{
    run(e::LoadSystemTemplates {QStringLiteral("1"), QStringLiteral("11"), std::nullopt});
    // Seeding only has to come before the own load; the system list above does not depend on it.
    seedOwn(2);
    run(userLoad(true));
    const auto system = m_backend.requests("/api/v1/system-article-templates");
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].query, "domain_id=1&sub_domain_id=11&page=1&page_size=20");
    EXPECT_EQ(m_backend.requests("/api/v1/user-article-templates")[0].query, "domain_id=1&page=1&page_size=100");
    const AIArticleTemplateState& s = bloc->state();
    // The domain's own templates and those of the sub-domain, not those of another track.
    ASSERT_EQ(s.systemTemplates.size(), 3u);
    EXPECT_EQ(s.systemTemplates[2]->name, "AI 工具测评");
    // Reads down to the keywords of a point, to show that the nested parts of the answer are
    // parsed and not just the names.
    EXPECT_EQ(s.systemTemplates[0]->sections[0].points[0].keywords.size(), 2);
    EXPECT_EQ(s.userTemplates.size(), 2u);
    EXPECT_EQ(s.selectedDomainId, QStringLiteral("1"));
    EXPECT_FALSE(s.hasErrorSystem || s.hasErrorUser || s.isLoadingSystem || s.isLoadingUser);
}

TEST_F(TemplatesTest, userTemplatesPageByHundredUntilTheTotalIsHeld)
{
    seedOwn(150);
    run(userLoad(true));
    EXPECT_EQ(bloc->state().userTemplates.size(), 100u);
    EXPECT_TRUE(bloc->state().hasMore);
    // currentPage is the page to ask for next, not the one last read: 2 after the first page, 3
    // after the second.
    EXPECT_EQ(bloc->state().currentPage, 2);
    EXPECT_EQ(bloc->state().totalCount, 150);
    run(userLoad(false));
    EXPECT_EQ(m_backend.requests("/api/v1/user-article-templates")[1].query, "domain_id=1&page=2&page_size=100");
    EXPECT_EQ(bloc->state().userTemplates.size(), 150u);
    // Index 100 is the first entry of the second page. Its name, numbered from 1, shows that the
    // page was appended behind the first hundred.
    EXPECT_EQ(bloc->state().userTemplates[100]->name, "我的模版101");
    EXPECT_FALSE(bloc->state().hasMore);
    EXPECT_EQ(bloc->state().currentPage, 3);
    // Nothing more to load: no request, no new state.
    const AIArticleTemplateState before = bloc->state();
    // Not sent through run(): without a request there is no requestFinished, and run() would fail
    // after waiting for it.
    bloc->add(userLoad(false));
    // Gives a request that should not happen the time to show up in the record.
    ltt::test::spinFor(50);
    EXPECT_EQ(m_backend.requests("/api/v1/user-article-templates").size(), 2u);
    EXPECT_EQ(bloc->state(), before);
    // A refresh starts again at page 1.
    run(userLoad(true));
    // A refresh replaces the list: 100 entries again, not 150 with another 100 behind them.
    EXPECT_EQ(bloc->state().userTemplates.size(), 100u);
    EXPECT_EQ(bloc->state().currentPage, 2);
}

TEST_F(TemplatesTest, aNewTemplateIsCreatedAndAppendedAnExistingOneReplacedInPlace)
{
    seedOwn(1);
    Json own = backend::TemplateRoutes::userTemplates(m_backend);
    // Template 42 is put second, behind 1001, so that a replacement in place can be told from one
    // that moves to the front.
    own.push_back(backend::TemplateRoutes::ownTemplate(42, "旧的", "1"));
    backend::TemplateRoutes::setUserTemplates(m_backend, own);
    run(userLoad(true));
    ASSERT_EQ(bloc->state().userTemplates.size(), 2u);

    // The id "new" marks a template the back end does not know yet; the store creates it and then
    // takes over the id it was given.
    run(e::SaveTemplate {ownTemplateRecord(QStringLiteral("new"), QStringLiteral("新写的"))});
    const auto created = m_backend.requests("/api/v1/create-article-templates");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_FALSE(created[0].json().contains("id"));
    // The point has the local id p9, which must not be sent when the template is created.
    EXPECT_FALSE(created[0].json()["sections"][0]["points"][0].contains("id"));
    EXPECT_EQ(created[0].json()["domain_id"], "1");
    ASSERT_EQ(bloc->state().userTemplates.size(), 3u);
    const ArticleTemplatePtr last = bloc->state().userTemplates.back();
    EXPECT_EQ(last->name, "新写的");
    EXPECT_NE(last->id, "new");
    EXPECT_TRUE(last->isCustom);

    const ArticleTemplatePtr edited = ownTemplateRecord(QStringLiteral("42"));
    run(e::SaveTemplate {edited});
    const Json update = m_backend.requests("/api/v1/update-article-templates").at(0).json();
    EXPECT_EQ(update["id"], "42");
    // An update leaves out the section ids as well, but keeps those of the points, unlike a
    // create.
    EXPECT_FALSE(update["sections"][0].contains("id"));
    EXPECT_EQ(update["sections"][0]["points"][0]["id"], "p9");
    EXPECT_EQ(bloc->state().userTemplates.size(), 3u);
    // Position 1 is where template 42 stood before, and the list has not grown.
    EXPECT_EQ(bloc->state().userTemplates[1], edited);
    EXPECT_FALSE(bloc->state().isLoadingUser);
}

TEST_F(TemplatesTest, deletingTheSelectedTemplateClearsTheSelectionAnotherLeavesIt)
{
    seedOwn(3);
    run(userLoad(true));
    const ArticleTemplatePtr first = bloc->state().userTemplates[0];
    // Selecting needs no request, so the state can be read straight after add().
    add(e::SelectTemplate {first});
    EXPECT_EQ(bloc->state().selectedTemplate, first);
    // The ids run from 1001 to 1003; 1002 is not the selected one, so the selection has to
    // survive.
    run(e::DeleteTemplate {QStringLiteral("1002")});
    EXPECT_EQ(bloc->state().selectedTemplate, first);
    EXPECT_EQ(bloc->state().userTemplates.size(), 2u);
    run(e::DeleteTemplate {first->id});
    EXPECT_EQ(bloc->state().selectedTemplate, nullptr);
    EXPECT_EQ(bloc->state().userTemplates.size(), 1u);
    // Index 1 is the second delete. The id goes out as a string, not as a number.
    EXPECT_EQ(m_backend.requests("/api/v1/delete-article-templates")[1].json(), (Json {{"id", "1001"}}));
}

TEST_F(TemplatesTest, refusalsNestTheBackEndsMessageAndKeepTheLists)
{
    seedOwn(2);
    run(userLoad(true));
    run(e::CopyTemplate {QStringLiteral("1"), QStringLiteral("副本"), QStringLiteral("说明")});
    EXPECT_EQ(m_backend.requests("/api/v1/article-templates/copy")[0].json(),
              (Json {{"template_id", "1"}, {"name", "副本"}, {"description", "说明"}}));
    ASSERT_EQ(bloc->state().userTemplates.size(), 3u);
    // A copy goes to the front of the list, whereas a newly saved template is appended, and it
    // remembers the template it came from.
    EXPECT_EQ(bloc->state().userTemplates[0]->name, "副本");
    EXPECT_EQ(bloc->state().userTemplates[0]->originalId, "1");

    // Each row refuses one endpoint and names the text the state must then hold. Copy, delete and
    // list errors wrap the back end's message in their own; a refused save gives a fixed text
    // without it.
    const struct {
        const char* endpoint;
        AIArticleTemplateEvent event;
        QString message;
    } rows[] = {
        {"article-templates/copy", e::CopyTemplate {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("Exception: 复制模版失败: Exception: 复制太多了")},
        {"delete-article-templates", e::DeleteTemplate {QStringLiteral("1001")},
         QStringLiteral("Exception: 删除模版失败: Exception: 复制太多了")},
        {"update-article-templates", e::SaveTemplate {ownTemplateRecord(QStringLiteral("1001"))}, QStringLiteral("保存模版失败")},
        {"user-article-templates", userLoad(true), QStringLiteral("Exception: 获取模版列表失败: Exception: 复制太多了")},
    };
    for (const auto& row : rows) {
        backend::TemplateRoutes::refuse(m_backend, row.endpoint, "复制太多了");
        run(row.event);
        backend::TemplateRoutes::refuse(m_backend, row.endpoint, "");
        EXPECT_TRUE(bloc->state().hasErrorUser) << row.endpoint;
        EXPECT_EQ(bloc->state().errorMessageUser, row.message) << row.endpoint;
        EXPECT_FALSE(bloc->state().isLoadingUser);
    }
    // A refresh empties the list before it asks, and a refused one leaves it so; a later load
    // clears the error.
    EXPECT_TRUE(bloc->state().userTemplates.empty());
    backend::TemplateRoutes::refuse(m_backend, "system-article-templates", "忙");
    // The own list is still in error from the last row, so both errors now stand side by side in
    // the state.
    run(e::LoadSystemTemplates {QStringLiteral("1"), std::nullopt, QStringLiteral("111")});
    EXPECT_EQ(bloc->state().errorMessageSystem, QStringLiteral("Exception: 获取模版列表失败: Exception: 忙"));
    run(userLoad(true));
    EXPECT_FALSE(bloc->state().hasErrorUser);
    EXPECT_FALSE(bloc->state().errorMessageUser.has_value());
    // The successful own load clears its own error only; the one of the system list stays until
    // that list is loaded again.
    EXPECT_TRUE(bloc->state().hasErrorSystem);
}

TEST_F(TemplatesTest, aRefreshWhileASaveRunsIsDroppedAndTheSaveAloneBringsTheTemplate)
{
    seedOwn(1);
    run(userLoad(true));
    // From here the update route waits for release and then answers without a record, so the
    // template found in the list afterwards is the one that was sent.
    holdRoute("/api/v1/update-article-templates");
    const ArticleTemplatePtr edited = ownTemplateRecord(QStringLiteral("1001"));
    // Counts across several events. run() cannot be used for the save, as it would wait for an end
    // that comes only after release.
    int finished = 0;
    QObject::connect(bloc.get(), &AIArticleTemplateBloc::requestFinished, [&] { ++finished; });
    add(e::SaveTemplate {edited});
    EXPECT_TRUE(bloc->state().isLoadingUser);
    // Arrives while the save still has the loading flag up, and is dropped rather than queued.
    add(userLoad(true));
    release = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished == 1; }));
    // The one list request is that of the first refresh; a queued refresh would have made it two.
    EXPECT_EQ(m_backend.requests("/api/v1/user-article-templates").size(), 1u);
    ASSERT_EQ(bloc->state().userTemplates.size(), 1u);
    EXPECT_EQ(bloc->state().userTemplates[0], edited);

    // A second system load while one runs is dropped too; a clear empties the list at once.
    add(e::LoadSystemTemplates {QStringLiteral("2"), std::nullopt, std::nullopt});
    add(e::LoadSystemTemplates {QStringLiteral("3"), std::nullopt, std::nullopt});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished == 2; }));
    // Only the load for domain 2 went out; the one for domain 3 came while it was running.
    EXPECT_EQ(m_backend.requests("/api/v1/system-article-templates").size(), 1u);
    EXPECT_EQ(bloc->state().systemTemplates.size(), 1u);
    add(e::ClearSystemTemplates {});
    EXPECT_TRUE(bloc->state().systemTemplates.empty());
}

TEST(TemplateEvents, printAndCompareByTheirFields)
{
    const e::LoadSystemTemplates load {QStringLiteral("1"), std::nullopt, QStringLiteral("7")};
    EXPECT_EQ(valueText(AIArticleTemplateEvent(load)),
              "AIArticleTemplateEvent.loadSystemTemplates(domainId: 1, subDomainID: null, trackID: 7)");
    e::LoadUserTemplates a {QStringLiteral("1"), std::nullopt, std::nullopt, QStringLiteral("k"), true};
    e::LoadUserTemplates b = a;
    // The keyword takes no part in the comparison: two loads that differ in nothing else count as
    // equal.
    b.keyword.reset();
    EXPECT_EQ(a, b);
    EXPECT_EQ(valueText(AIArticleTemplateEvent(e::ClearSystemTemplates {})), "AIArticleTemplateEvent.clearSystemTemplates()");
    EXPECT_TRUE(textForm(AIArticleTemplateState {}).startsWith("AIArticleTemplateState(systemTemplates: [], "));
}

TEST_F(TemplatesTest, withoutASignedInUserEveryCallFails)
{
    // Undoes the sign-in from SetUp, leaving the store itself as it was.
    ASSERT_TRUE(clearStoredUser().ok());
    run(userLoad(true));
    EXPECT_EQ(bloc->state().errorMessageUser, QStringLiteral("Exception: 获取模版列表失败: Exception: 用户未登录"));
    // The call fails before anything is sent, yet its message is wrapped just like a refusal from
    // the back end.
    EXPECT_TRUE(m_backend.requests().empty());
}

} // namespace
} // namespace ltt::templates::test
