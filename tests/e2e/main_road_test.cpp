// The main road, walked as a new user walks it: sign in, write and format an article, let the AI
// polish a paragraph, publish the article to Zhihu and Toutiao, run an instant creation, plan a
// task, make a video work (after two files that are no video were refused), take its cover from
// the video, keep its long description whole in the Douyin and Channels boxes, and publish it to
// Douyin and WeChat Channels. One application serves the whole walk; every leg starts where the
// one before it ended. A leg fails on a warning or error toast, on a request a stand-in refused, and (the whole
// program) on a crash; each leg leaves screenshots under <build>/tests/e2e/shots.

#include "e2e/road.h"

// The option menu's header takes the widget classes from its includer.
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>

#include "desktop/run_to_end.h"
#include "editor/ai/ui/ai_option_submenu.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/core/node.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "editor/view/floating_toolbar.h"
#include "local-backend/workspace_routes.h"
#include "platforms/browser_cookie.h"
#include "platforms/cookie_sync.h"
#include "publish/cover_from_video_dialog.h"
#include "publish/page/cover_media_section.h"
#include "publish/page/publish_content_panel.h"
#include "publish/page/publish_preview.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/settings/shipinhao_settings_panel.h"
#include "publish/settings/special_content_field.h"
#include "publish/video_cover_editor.h"
#include "kit/buttons.h"
#include "shell/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace ltt::e2e {
namespace {

// A crash ends the program; its last words name the step it happened in.
void sayWhereWeCrashed(int signal)
{
    const std::string& step = Road::instance().step();
    const std::string line = "\n*** the walk crashed (signal " + std::to_string(signal) + ") in step: " + step + "\n";
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#define ROAD_FIND(var, expr, what)                                                                                           \
    QWidget* var = (expr);                                                                                                   \
    ASSERT_NE(var, nullptr) << "step \"" << road().step() << "\": found no " << what

#define ROAD_WAIT(cond, what, ...)                                                                                          \
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(cond); } __VA_OPT__(, ) __VA_ARGS__))                                \
        << "step \"" << road().step() << "\": waited in vain for " << what

const QString kTitle = QStringLiteral("新手的第一篇文章");
const QString kHeading = QStringLiteral("岚拓拓上手记");
const QString kTopic = QStringLiteral("写作");
const QString kTaskTitle = QStringLiteral("每天一篇新手指南");
const QStringList kParagraphs {QStringLiteral("第一段写给第一次打开岚拓拓的人，先从一篇短文开始。"),
                               QStringLiteral("第二段说发布：同一篇文章可以一次发到知乎和今日头条。"),
                               QStringLiteral("第三段是结尾，写完就去看发布记录。")};

class MainRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
            std::signal(signal, sayWhereWeCrashed);
        Road::instance().start();
    }
    static void TearDownTestSuite() { Road::instance().stop(); }

    void TearDown() override
    {
        const QString leg = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Whatever a leg leaves running must not be counted against the next one.
        waitFor([] { return false; }, 0);
        for (const RecordedToast& toast : road().takeBadToasts())
            ADD_FAILURE() << "a " << (toast.kind == ToastKind::error ? "error" : "warning") << " toast in step \"" << toast.step
                          << "\": " << toast.message.toStdString();
        for (const QString& refusal : road().takeRefusals())
            ADD_FAILURE() << "a stand-in refused a request in leg " << leg.toStdString() << ": " << refusal.toStdString();
        if (HasFailure()) {
            std::printf("leg %s failed; see %s and %s\n", qPrintable(leg), qPrintable(road().screenshot(leg + QStringLiteral("-failed"))),
                        qPrintable(road().dumpWidgets(leg + QStringLiteral("-failed"))));
        }
    }

    static Road& road() { return Road::instance(); }

    // Enters a step: named in failure messages and toasts, pictured when done.
    void step(const std::string& name)
    {
        road().setStep(name);
        std::printf("[walk] %s\n", name.c_str());
        std::fflush(stdout);
    }
    void picture(const QString& name) { road().screenshot(name); }

    // The main window, once a user is signed in.
    static MainWindow* mainWindow() { return qobject_cast<MainWindow*>(road().window()); }

    // Waits for a visible widget showing `text` (or holding it, with `contains`).
    static QWidget* waitForText(const QString& text, int timeoutMs = kPatienceMs, bool contains = false)
    {
        QWidget* found = nullptr;
        waitFor([&] { return (found = widgetShowing(text, contains)) != nullptr; }, timeoutMs);
        return found;
    }
    static QWidget* waitForName(const QString& name, int timeoutMs = kPatienceMs)
    {
        QWidget* found = nullptr;
        waitFor([&] { return (found = widgetNamed(name)) != nullptr; }, timeoutMs);
        return found;
    }
    // The first visible widget of the class (by its meta-object name), or null.
    static QWidget* widgetOfClass(const char* className)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QWidget* w : top->findChildren<QWidget*>()) {
                if (w->isVisible() && std::strcmp(w->metaObject()->className(), className) == 0)
                    return w;
            }
        }
        return nullptr;
    }
    // The visible line edit whose hint is `hint`, or null.
    static QLineEdit* lineEditWithHint(const QString& hint)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
                if (edit->isVisible() && edit->placeholderText() == hint)
                    return edit;
            }
        }
        return nullptr;
    }
    // The editor on screen, or null.
    static editor::EditorWidget* editorWidget()
    {
        return qobject_cast<editor::EditorWidget*>(widgetNamed(QStringLiteral("documentEditorWidget")));
    }
    static const editor::Node* block(editor::EditorWidget* editor, int index)
    {
        return editor->state().document().nodeAtPath(editor::Path {index});
    }
    static QString blockText(editor::EditorWidget* editor, int index)
    {
        const editor::Node* node = block(editor, index);
        return node ? node->plainText() : QString();
    }
    static QString blockType(editor::EditorWidget* editor, int index)
    {
        const editor::Node* node = block(editor, index);
        return node ? node->type() : QString();
    }
    static QString blockJson(editor::EditorWidget* editor, int index)
    {
        const editor::Node* node = block(editor, index);
        return node ? QString::fromStdString(node->toJson().dump()) : QString();
    }
    static QStringList topLevelTexts(editor::EditorWidget* editor)
    {
        QStringList texts;
        const editor::Node& root = editor->state().document().root();
        for (int i = 0; i < root.childCount(); ++i)
            texts << root.child(i)->plainText();
        return texts;
    }
    static bool hasBlockOfType(editor::EditorWidget* editor, const QString& type)
    {
        const editor::Node& root = editor->state().document().root();
        for (int i = 0; i < root.childCount(); ++i) {
            if (root.child(i)->type() == type)
                return true;
        }
        return false;
    }
    // A point on the text of the top-level block `index`, at character `offset`, in the viewport.
    static QPoint pointIn(editor::EditorWidget* editor, int index, int offset)
    {
        const auto rect = editor->documentLayout().caretRect(editor::Position {editor::Path {index}, offset});
        return rect ? editor->documentToViewport(*rect).center().toPoint() : QPoint(40, 40);
    }

    // A five-second test picture with sound, made by FFmpeg in the walk's folder.
    static QString makeVideo()
    {
        const QString path = QDir(road().dataFolder()).filePath(QStringLiteral("walk-video.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc=duration=5:size=1280x720:rate=25"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=5"),
                                                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                                QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                                                QStringLiteral("-shortest"), path});
        if (!ffmpeg.waitForFinished(120'000) || ffmpeg.exitCode() != 0)
            return {};
        return path;
    }

    // The stand-in's demo account of a platform, as its connector names it.
    static QString demoAccountName(const char* platform)
    {
        return QString::fromStdString(road().sites().demoProfile(platform).name);
    }
    // Binds the platform's demo account as the login browser does once the site's login page
    // set its login cookie: the connector recognises it and the encrypted cookies are saved.
    static bool bind(const char* platform)
    {
        platforms::BrowserCookie login;
        login.name = QString::fromStdString(backend::CreatorSiteStandIn::loginCookieName(platform));
        login.value = QStringLiteral("walk-") + QString::fromLatin1(platform);
        login.domain = QStringLiteral("127.0.0.1");
        login.path = QStringLiteral("/");
        login.expiresDate = QDateTime::currentSecsSinceEpoch() + 30 * 24 * 3600;
        login.isHttpOnly = true;
        login.isSecure = false;
        login.isSessionOnly = false;
        return test::runToEnd(platforms::authorizeConnector(QString::fromLatin1(platform), {login}));
    }
    // Whether the site's stand-in holds a published work with the walk's title.
    static bool publishedOn(const char* platform)
    {
        const std::string title = kTitle.toStdString();
        const std::string which = platform;
        std::vector<backend::Json> works;
        if (which == "zhihu")
            works = road().sites().zhihu().articles();
        else if (which == "toutiao")
            works = road().sites().toutiao().articles();
        return std::any_of(works.begin(), works.end(), [&](const backend::Json& work) {
            return work.value("published", false) && work.value("title", std::string()) == title;
        });
    }

    // Whether the back end holds a 知乎 post of the walk's article with a topic bound.
    static bool zhihuTopicsStored()
    {
        return road().backend().withState([](backend::Json& state) {
            const backend::Json* posts = nullptr;
            const auto pointer = backend::Json::json_pointer("/pending_posts/posts/zhihu");
            if (state.contains(pointer))
                posts = &state[pointer];
            if (!posts || !posts->is_object())
                return false;
            for (const auto& [id, post] : posts->items()) {
                const std::string topics = post.value("bind_topics", std::string());
                if (post.value("name", std::string()) == kTitle.toStdString() && topics.find(kTopic.toStdString()) != std::string::npos)
                    return true;
            }
            return false;
        });
    }

    // Whether the back end holds an ended publish run of the work titled `title`.
    static bool publishJobCompleted(const QString& title)
    {
        return road().backend().withState([&](backend::Json& state) {
            const auto pointer = backend::Json::json_pointer("/publish_jobs/jobs");
            if (!state.contains(pointer) || !state[pointer].is_array())
                return false;
            const backend::Json& jobs = state[pointer];
            return std::any_of(jobs.begin(), jobs.end(), [&](const backend::Json& job) {
                return job.value("status", std::string()) == "complete" && job.value("title", std::string()) == title.toStdString();
            });
        });
    }

    // The cover field under the shown video work's player: there once the picked video is in,
    // as a user sees the player take the upload box's place.
    static publish::VideoCoverEditor* shownVideoCover()
    {
        for (QWidget* column : widgetsNamed(QStringLiteral("publishVideoColumn"))) {
            if (!column->findChild<publish::VideoPlayerFrame*>())
                continue;
            auto* panel = column->findChild<publish::VideoMediaPanel*>();
            if (panel && panel->isVisible())
                return panel->coverField();
        }
        return nullptr;
    }
    // The address of the first picture the back end holds with the view: its cover.
    static QString storedCoverOf(const QString& viewId)
    {
        const std::optional<backend::Json> view = backend::WorkspaceRoutes::view(road().backend(), viewId.toStdString());
        if (!view || !view->contains("view_media") || !(*view)["view_media"].is_array())
            return {};
        for (const backend::Json& media : (*view)["view_media"]) {
            if (media.value("media_type", std::string()) == "image")
                return QString::fromStdString(media.value("media_url", std::string()));
        }
        return {};
    }

    // 账号管理 lists the bound accounts; 创作发布 then offers them.
    void seeAccountsThenReturn(std::initializer_list<const char*> platforms)
    {
        step("账号管理");
        ROAD_FIND(accounts, widgetShowing(QStringLiteral("账号管理")), "\"账号管理\" in the sidebar");
        click(accounts);
        for (const char* platform : platforms)
            ROAD_WAIT(widgetShowing(demoAccountName(platform)), "the bound account " << demoAccountName(platform).toStdString() << " in 账号管理");
        picture(QStringLiteral("accounts"));
        step("创作发布");
        ROAD_FIND(creation, widgetShowing(QStringLiteral("创作发布")), "\"创作发布\" in the sidebar");
        click(creation);
        ROAD_WAIT(widgetNamed(QStringLiteral("pickerAdd")), "the account picker of the publishing page");
    }

    // On the publishing page: the picker's "+", then in 选择账号 the platform and its bound
    // account, and "确定".
    void chooseAccounts(std::initializer_list<const char*> platforms)
    {
        step("选择账号");
        ROAD_FIND(add, waitForName(QStringLiteral("pickerAdd")), "the account picker's add button");
        click(add);
        ROAD_FIND(dialog, waitForName(QStringLiteral("accountSelectionDialog")), "the dialog 选择账号");
        road().dumpWidgets(QStringLiteral("account-dialog"));
        for (const char* platform : platforms) {
            step(std::string("choose the ") + platform + " account");
            ROAD_FIND(site, childShowing(dialog, QString::fromStdString(backend::CreatorSiteStandIn::siteName(platform))),
                      "the platform " << backend::CreatorSiteStandIn::siteName(platform) << " in 选择账号");
            click(site);
            ROAD_FIND(account, waitForText(demoAccountName(platform)), "the bound account " << demoAccountName(platform).toStdString());
            click(account);
            picture(QStringLiteral("choose-") + QString::fromLatin1(platform));
        }
        ROAD_FIND(confirm, childShowing(dialog, QStringLiteral("确定")), "\"确定\" of 选择账号");
        click(confirm);
        for (const char* platform : platforms)
            ROAD_WAIT(widgetNamed(QStringLiteral("pickerTab:") + QString::fromLatin1(platform)), "the tab of " << platform << " on the publishing page");
    }

};

TEST_F(MainRoad, signsInWithEmailAndPassword)
{
    step("sign-in window");
    // The tabs paint their labels: the tab "邮箱登录" is found by its name.
    ROAD_FIND(emailTab, waitForName(QStringLiteral("emailTab")), "the tab \"邮箱登录\" on the sign-in window");
    picture(QStringLiteral("sign-in"));

    step("e-mail sign-in");
    click(emailTab);
    ROAD_FIND(email, waitForName(QStringLiteral("emailField")), "the e-mail field after choosing \"邮箱登录\"");
    fillIn(email, QStringLiteral("demo@lantuotuo.local"));
    ROAD_FIND(password, widgetNamed(QStringLiteral("passwordField")), "the password field");
    fillIn(password, QStringLiteral("demo123456"));
    picture(QStringLiteral("sign-in-filled"));
    ROAD_FIND(submit, widgetNamed(QStringLiteral("signInSubmit")), "the button \"登录\"");
    click(submit);

    step("main window after sign-in");
    ROAD_WAIT(mainWindow() && mainWindow()->isVisible() && widgetNamed(QStringLiteral("ShellSidebar")),
              "the main window with its sidebar after \"登录\"");
    ROAD_WAIT(widgetNamed(QStringLiteral("sidebarNewArticle")), "the sidebar's \"新建文章\"");
    picture(QStringLiteral("signed-in"));
    road().dumpWidgets(QStringLiteral("signed-in"));
}

TEST_F(MainRoad, writesAndFormatsAnArticle)
{
    ASSERT_NE(mainWindow(), nullptr) << "the walk needs the signed-in main window of the first leg";
    step("new article");
    ROAD_FIND(newArticle, widgetNamed(QStringLiteral("sidebarNewArticle")), "the sidebar's \"新建文章\"");
    click(newArticle);
    ROAD_WAIT(editorWidget(), "the editor of the new article after \"新建文章\"");
    picture(QStringLiteral("new-article"));
    road().dumpWidgets(QStringLiteral("new-article"));

    step("article title");
    ROAD_FIND(title, waitForName(QStringLiteral("workTitleField")), "the title field of the new article");
    fillIn(title, kTitle);
    key(Qt::Key_Return);

    step("article paragraphs");
    // The page may build its editor anew once the title is stored.
    ROAD_WAIT(editorWidget() && !road().transitionRunning(), "the editor after the title");
    editor::EditorWidget* editor = editorWidget();
    click(editor->viewport(), QPoint(editor->viewport()->width() / 2, 20));
    ROAD_WAIT(editor->isEditorFocused(), "the editor taking the keyboard after a click into it");
    // "# " at the start of a block makes it a heading, as a Markdown writer types it.
    type(QStringLiteral("# "));
    type(kHeading);
    key(Qt::Key_Return);
    for (const QString& paragraph : kParagraphs) {
        type(paragraph);
        key(Qt::Key_Return);
    }
    ROAD_WAIT(topLevelTexts(editor).contains(kParagraphs[2]), "the typed paragraphs in the document");
    EXPECT_EQ(blockType(editor, 0), QStringLiteral("heading")) << "\"# \" did not make the first block a heading";

    step("bold");
    // The first paragraph's first words, selected by a double click, then bold by the key.
    const QPoint firstWord = pointIn(editor, 1, 2);
    tripleClick(editor->viewport(), firstWord);
    key(Qt::Key_B, Qt::ControlModifier);
    ROAD_WAIT(blockJson(editor, 1).contains(QStringLiteral("\"bold\":true")), "the first paragraph turning bold after ctrl+B");
    picture(QStringLiteral("article-written"));
}

TEST_F(MainRoad, polishesAParagraphWithAI)
{
    editor::EditorWidget* editor = editorWidget();
    ASSERT_NE(editor, nullptr) << "the walk needs the article of the leg before";
    step("select a paragraph");
    // The bold words' toolbar still floats over the paragraphs below them: the selection is
    // let go first (an arrow key), as a user does before selecting elsewhere.
    key(Qt::Key_Right);
    ROAD_WAIT(!editor->floatingToolbar() || !editor->floatingToolbar()->isVisible(), "the floating toolbar going away with the selection");
    const int target = 2;
    const QStringList before = topLevelTexts(editor);
    tripleClick(editor->viewport(), pointIn(editor, target, 3));
    ROAD_WAIT(editor->floatingToolbar() && editor->floatingToolbar()->isVisible(), "the floating toolbar over the selected paragraph");
    picture(QStringLiteral("floating-toolbar"));

    step("AI改文");
    ROAD_FIND(rewrite, childShowing(editor->floatingToolbar(), QStringLiteral("AI改文")), "\"AI改文\" on the floating toolbar");
    click(rewrite);
    // The scenes paint their labels: "内容润色" is found by its name.
    ROAD_FIND(polish, waitForName(QStringLiteral("aiScene_contentPolish")), "\"内容润色\" in the AI block's menu");
    picture(QStringLiteral("ai-menu"));

    step("内容润色");
    click(polish);
    ROAD_FIND(replace, waitForName(QStringLiteral("aiAction_替换"), kLongPatienceMs), "the AI result's \"替换\"");
    picture(QStringLiteral("ai-result"));

    step("replace with the AI's text");
    click(replace);
    // "替换" offers what to replace with: the polished content alone.
    // The menu paints its rows: "仅内容" is found among its options.
    ROAD_FIND(menu, waitForName(QStringLiteral("aiOptionSubmenu")), "the menu of \"替换\"");
    auto* options = qobject_cast<editor::ai::AIOptionPanel*>(menu);
    ASSERT_NE(options, nullptr) << "step \"" << road().step() << "\": the menu of \"替换\" is no option panel";
    std::optional<std::size_t> contentOnly;
    for (std::size_t i = 0; i < options->options().size(); ++i) {
        if (options->options()[i].label == QStringLiteral("仅内容"))
            contentOnly = i;
    }
    ASSERT_TRUE(contentOnly) << "step \"" << road().step() << "\": the menu of \"替换\" offers no \"仅内容\"";
    picture(QStringLiteral("ai-replace-menu"));
    click(options, options->rowRect(*contentOnly).center());
    // The polished text may keep the paragraph's words: what shows the replacement is an
    // article other than before, with the AI block gone.
    ROAD_WAIT(topLevelTexts(editor) != before && !hasBlockOfType(editor, QStringLiteral("ai_assistant")),
              "the polished text in place of the paragraph");
    picture(QStringLiteral("ai-replaced"));
}

TEST_F(MainRoad, publishesTheArticleToZhihuAndToutiao)
{
    ASSERT_NE(mainWindow(), nullptr) << "the walk needs the signed-in main window";
    step("bind Zhihu and Toutiao");
    for (const char* platform : {"zhihu", "toutiao"})
        ASSERT_TRUE(bind(platform)) << "binding the " << platform << " account on the stand-in failed";
    seeAccountsThenReturn({"zhihu", "toutiao"});
    if (HasFatalFailure())
        return;

    chooseAccounts({"zhihu", "toutiao"});
    if (HasFatalFailure())
        return;
    picture(QStringLiteral("accounts-chosen"));

    step("知乎 topic");
    // 知乎 takes an article only with a topic: typed into the panel's topic field, picked from
    // the offers of the site's topic search.
    ROAD_FIND(zhihuPanel, waitForName(QStringLiteral("zhihuSettingsPanel")), "the 知乎 settings panel");
    QWidget* topics = nullptr;
    waitFor([&] {
        for (QWidget* w : zhihuPanel->findChildren<QWidget*>()) {
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("topic"))
                && std::strcmp(w->metaObject()->className(), "ltt::publish::MultiSelectField") == 0)
                return (topics = w) != nullptr;
        }
        return false;
    });
    ASSERT_NE(topics, nullptr) << "step \"" << road().step() << "\": found no topic field on the 知乎 panel";
    ASSERT_TRUE(scrollIntoSight(topics)) << "step \"" << road().step() << "\": the topic field did not scroll into sight";
    ROAD_FIND(topicEdit, topics->findChild<QLineEdit*>(), "the topic field's text field");
    click(topicEdit);
    ROAD_WAIT(topicEdit->hasFocus(), "the topic field taking the keyboard");
    type(kTopic);
    QAbstractItemView* offers = nullptr;
    QModelIndex offered;
    ROAD_WAIT(([&] {
                  for (QWidget* w : QApplication::topLevelWidgets()) {
                      auto* view = qobject_cast<QAbstractItemView*>(w);
                      if (!view || !view->isVisible() || !view->model())
                          continue;
                      const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, kTopic, 1, Qt::MatchExactly);
                      // The list lays its rows out after it shows: until then the offer has no
                      // place on screen, and a click there would pick another row or none.
                      if (!hits.isEmpty() && !view->visualRect(hits.front()).isEmpty()
                          && view->viewport()->rect().contains(view->visualRect(hits.front()).center())) {
                          offers = view;
                          offered = hits.front();
                          return true;
                      }
                  }
                  return false;
              }()),
              "the topic search offering " << kTopic.toStdString());
    picture(QStringLiteral("zhihu-topic-offers"));
    click(offers->viewport(), offers->visualRect(offered).center());
    ROAD_WAIT(zhihuTopicsStored(), "the chosen topic stored with the 知乎 post");
    picture(QStringLiteral("zhihu-topic-chosen"));

    step("publish the article");
    ROAD_FIND(publish, waitForName(QStringLiteral("publishButton")), "the publish button");
    click(publish->findChild<QWidget*>() ? publish->findChild<QWidget*>() : publish);
    waitFor([] { return (publishedOn("zhihu") && publishedOn("toutiao")) || road().badToastWaiting(); }, kLongPatienceMs);
    ROAD_WAIT(publishedOn("zhihu") && publishedOn("toutiao"), "both sites receiving the article", 0);
    picture(QStringLiteral("published"));

    step("发布记录");
    // The history lists a run once it has ended, after the sites took the work.
    ROAD_WAIT(publishJobCompleted(kTitle), "the publish run of the article ending", kLongPatienceMs);
    ROAD_FIND(history, waitForText(QStringLiteral("发布记录")), "\"发布记录\" in the header");
    click(history);
    ROAD_FIND(page, waitForName(QStringLiteral("routePage:/history")), "the page 发布记录");
    ROAD_WAIT(childShowing(page, kTitle), "the article's row in 发布记录");
    picture(QStringLiteral("publish-history"));
    step("发布记录 查看");
    ROAD_FIND(details, childShowing(page, QStringLiteral("查看")), "\"查看\" of the article's row");
    click(details);
    ROAD_WAIT(widgetShowing(demoAccountName("zhihu")) && widgetShowing(demoAccountName("toutiao")),
              "both accounts in the run's details");
    picture(QStringLiteral("publish-history-details"));
}

TEST_F(MainRoad, runsAnInstantCreationToItsEnd)
{
    ASSERT_NE(mainWindow(), nullptr) << "the walk needs the signed-in main window";
    step("即时创作");
    ROAD_FIND(entry, waitForText(QStringLiteral("即时创作")), "\"即时创作\" in the header");
    click(entry);
    // The page's input is the virtual-human creation panel: its topic field and its send button.
    ROAD_FIND(panel, ([] {
                  QWidget* found = nullptr;
                  waitFor([&] { return (found = widgetOfClass("ltt::creation::CreationInputPanel")) != nullptr; });
                  return found;
              }()),
              "the creation input panel of 即时创作");
    ROAD_FIND(topic, panel->findChild<QPlainTextEdit*>(), "the topic field of 即时创作");
    picture(QStringLiteral("instant-creation"));
    click(topic);
    ROAD_WAIT(topic->hasFocus(), "the topic field taking the keyboard");
    type(QStringLiteral("新手如何在一周内写出第一篇爆文"));
    AppIconButton* send = nullptr;
    for (AppIconButton* button : panel->findChildren<AppIconButton*>(Qt::FindDirectChildrenOnly))
        send = button;
    ASSERT_NE(send, nullptr) << "step \"" << road().step() << "\": found no send button of 即时创作";
    ROAD_WAIT(send->isEnabled(), "the send button taking the typed topic");
    click(send);
    step("instant creation running");
    ROAD_WAIT(widgetOfClass("ltt::market::ResultOutputCard"), "the finished creation's result card", kLongPatienceMs);
    picture(QStringLiteral("instant-creation-finished"));
}

TEST_F(MainRoad, plansATask)
{
    ASSERT_NE(mainWindow(), nullptr) << "the walk needs the signed-in main window";
    step("计划创作");
    ROAD_FIND(entry, waitForText(QStringLiteral("计划创作")), "\"计划创作\" in the sidebar");
    click(entry);
    ROAD_WAIT(widgetNamed(QStringLiteral("plannedCreationGuide")) || widgetNamed(QStringLiteral("calendarDayCell")),
              "the calendar of 计划创作 (or its guide)");
    picture(QStringLiteral("planned-creation"));
    if (QWidget* skip = widgetNamed(QStringLiteral("guideSkip"))) {
        step("skip the guide");
        click(skip);
    }
    step("a day of the calendar");
    // The month's last day shown lies ahead: a task cannot be planned in the past.
    ROAD_WAIT(!widgetsNamed(QStringLiteral("calendarDayCell")).empty(), "the days of the calendar");
    QWidget* day = widgetsNamed(QStringLiteral("calendarDayCell")).back();
    const auto [window, at] = std::pair {day->window()->windowHandle(), day->mapTo(day->window(), day->rect().center())};
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QWidget* title = nullptr;
    waitFor([&] { return (title = lineEditWithHint(QStringLiteral("输入任务标题"))) != nullptr; });
    ASSERT_NE(title, nullptr) << "step \"" << road().step() << "\": found no title field \"输入任务标题\" of 创建任务";
    picture(QStringLiteral("task-editor"));

    step("创建任务");
    fillIn(title, kTaskTitle);
    ROAD_FIND(create, waitForText(QStringLiteral("创建")), "\"创建\" of the task editor");
    click(create);
    // A demo task is planned already: the walk's own is the chip that bears its title.
    const auto ownChip = [] {
        const auto chips = widgetsNamed(QStringLiteral("calendarTaskChip"));
        return std::any_of(chips.begin(), chips.end(), [](QWidget* chip) { return chip->toolTip() == kTaskTitle; });
    };
    ROAD_WAIT(ownChip(), "the planned task " << kTaskTitle.toStdString() << " on the calendar");
    picture(QStringLiteral("task-planned"));
}

TEST_F(MainRoad, makesAVideoWorkAndPublishesItToDouyinAndChannels)
{
    ASSERT_NE(mainWindow(), nullptr) << "the walk needs the signed-in main window";
    step("新建视频");
    ROAD_FIND(newVideo, widgetNamed(QStringLiteral("sidebarNewVideo")), "the sidebar's \"新建视频\"");
    const QString video = makeVideo();
    ASSERT_FALSE(video.isEmpty()) << "FFmpeg made no video to publish";
    click(newVideo);
    ROAD_WAIT(widgetNamed(QStringLiteral("videoUploadButton")), "the video upload button of the new video work");
    picture(QStringLiteral("new-video"));
    road().dumpWidgets(QStringLiteral("new-video"));

    // A user who picks the wrong file first: an empty one and a text file under a video's name.
    // Each is refused by its name when it is chosen and never becomes the work's video.
    for (const auto& [name, bytes] : {std::pair {QStringLiteral("空白.mp4"), QByteArray()},
                                      std::pair {QStringLiteral("会议记录.mp4"), QByteArray("这是一份会议记录，不是视频。\n")}}) {
        step("pick " + name.toStdString() + ", which is no video");
        const QString path = QDir(road().dataFolder()).filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        answerNextFileDialog(path);
        ROAD_FIND(upload, waitForName(QStringLiteral("videoUploadButton")), "the video upload button");
        click(upload);
        for (const QString& filter : lastAnsweredFileDialogFilters())
            EXPECT_TRUE(filter.startsWith(QStringLiteral("视频文件 ("))) << "the file types read " << filter.toStdString();
        ROAD_WAIT(road().badToastWaiting(), "a message refusing " << name.toStdString());
        const std::vector<RecordedToast> refusals = road().takeBadToasts();
        ASSERT_EQ(refusals.size(), 1u) << "step \"" << road().step() << "\": one message for one refused file";
        EXPECT_TRUE(refusals[0].message.contains(name)) << "step \"" << road().step() << "\": the message names the file: "
                                                          << refusals[0].message.toStdString();
        picture(QStringLiteral("video-refused"));
        ROAD_WAIT(widgetNamed(QStringLiteral("videoUploadButton")) && !shownVideoCover(), "the upload box still waiting for a video");
    }

    step("pick the video");
    answerNextFileDialog(video);
    ROAD_FIND(upload, waitForName(QStringLiteral("videoUploadButton")), "the video upload button");
    click(upload);
    QPointer<publish::VideoCoverEditor> cover;
    ROAD_WAIT((cover = shownVideoCover()) != nullptr, "the picked video in the player with its cover below");
    const auto* content = upTo<publish::PublishContentPanel>(cover);
    ASSERT_TRUE(content && content->shownView()) << "step \"" << road().step() << "\": the cover lies in no content area";
    const QString viewId = content->shownView()->id;
    ROAD_FIND(capture, cover->findChild<QWidget*>(QStringLiteral("captureCoverButton")), "\"截取封面\" under the video");
    // "截取封面" lies under the picture of the video, below the fold of the column.
    ASSERT_TRUE(scrollIntoSight(capture)) << "step \"" << road().step() << "\": \"截取封面\" did not scroll into sight";
    picture(QStringLiteral("video-picked"));

    step("截取封面");
    click(capture);
    QPointer<QDialog> dialog;
    ROAD_WAIT(cover && (dialog = cover->editDialog()) && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed(),
              "the dialog 封面编辑");
    // "确定" takes the cover once the crop box shows a frame of the video.
    ROAD_WAIT(!dialog || (cover->coverDialog() && !cover->coverDialog()->croppedCover().isEmpty()), "a frame of the video in the crop box of 封面编辑");
    ASSERT_TRUE(dialog) << "step \"" << road().step() << "\": 封面编辑 closed before \"确定\"";
    ROAD_FIND(confirm, childShowing(dialog, QStringLiteral("确定")), "\"确定\" of 封面编辑");
    picture(QStringLiteral("cover-from-video"));
    click(confirm);
    ROAD_WAIT(!dialog, "封面编辑 closing after \"确定\"");
    ASSERT_TRUE(cover && cover->currentCover()) << "step \"" << road().step() << "\": no cover shown after \"确定\"";
    const QString chosen = cover->currentCover()->url;
    ROAD_WAIT(storedCoverOf(viewId) == chosen, "the chosen cover stored with the video work");
    picture(QStringLiteral("cover-set"));

    step("a description longer than 抖音 takes");
    // 1 226 characters in 作品描述: the video posts start with them, more than their 1 000.
    const QString longDescription = QStringLiteral("海边的日落，").repeated(204) + QStringLiteral("完。");
    auto* videoPanel = upTo<publish::VideoMediaPanel>(cover);
    ASSERT_TRUE(videoPanel) << "step \"" << road().step() << "\": the cover lies in no video panel";
    auto* description = videoPanel->description()->findChild<editor::EditorWidget*>();
    ASSERT_TRUE(description) << "step \"" << road().step() << "\": found no editor in 作品描述";
    ASSERT_TRUE(scrollIntoSight(description)) << "step \"" << road().step() << "\": 作品描述 did not scroll into sight";
    // Without a window manager the window does not take the keyboard back by itself when 封面编辑
    // closes; a user's click into it would have the window manager give it.
    description->window()->activateWindow();
    ROAD_WAIT(QApplication::activeWindow() == description->window(), "the main window active again after 封面编辑");
    click(description->viewport(), QPoint(description->viewport()->width() / 2, 20));
    ROAD_WAIT(description->isEditorFocused(), "the caret in 作品描述");
    type(longDescription);
    ROAD_WAIT(topLevelTexts(description).join(QString()) == longDescription, "the long description in 作品描述");

    step("bind Douyin and WeChat Channels");
    for (const char* platform : {"douyin", "shipinhao"})
        ASSERT_TRUE(bind(platform)) << "binding the " << platform << " account on the stand-in failed";
    seeAccountsThenReturn({"douyin", "shipinhao"});
    if (HasFatalFailure())
        return;
    chooseAccounts({"douyin", "shipinhao"});
    if (HasFatalFailure())
        return;
    picture(QStringLiteral("video-accounts-chosen"));

    // The description box of the tab shown: its text whole, a key at its end refused past the
    // limit, then replaced by a short text the site takes.
    const auto shortenDescription = [&](const char* platform) {
        publish::SpecialContentField* field = nullptr;
        ROAD_WAIT((field = qobject_cast<publish::SpecialContentField*>(widgetOfClass("ltt::publish::SpecialContentField"))) != nullptr,
                  "the 描述 box of " << platform);
        QPointer<QPlainTextEdit> box = field->textEdit();
        ROAD_WAIT(box && box->toPlainText().size() > 1000, "the work's whole description in the 描述 box of " << platform);
        const QString kept = box->toPlainText();
        ASSERT_TRUE(scrollIntoSight(box)) << "step \"" << road().step() << "\": the 描述 box did not scroll into sight";
        click(box);
        ROAD_WAIT(box && box->hasFocus(), "the caret in the 描述 box");
        key(Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral("x"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->toPlainText(), kept) << "step \"" << road().step() << "\": a key past the limit cut the description or was taken";
        picture(QStringLiteral("description-kept-") + QString::fromLatin1(platform));
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("海边的日落，和小岚一起看。"));
        ROAD_WAIT(box && box->toPlainText() == QStringLiteral("海边的日落，和小岚一起看。"), "the short description in the 描述 box");
    };
    step("the 抖音 tab's 描述");
    ROAD_FIND(douyinTab, widgetNamed(QStringLiteral("pickerTab:douyin")), "the tab of 抖音");
    click(douyinTab);
    shortenDescription("douyin");
    if (HasFatalFailure())
        return;

    step("the 视频号 tab");
    ROAD_FIND(channelsTab, widgetNamed(QStringLiteral("pickerTab:shipinhao")), "the tab of 视频号");
    click(channelsTab);
    shortenDescription("shipinhao");
    if (HasFatalFailure())
        return;
    // Leaving the box sends its text to the post.
    ROAD_FIND(workTitle, widgetNamed(QStringLiteral("workTitleInput")), "作品标题");
    ASSERT_TRUE(scrollIntoSight(workTitle));
    click(workTitle);
    QPointer<publish::ShipinhaoSettingsPanel> channels;
    ROAD_WAIT((channels = qobject_cast<publish::ShipinhaoSettingsPanel*>(widgetOfClass("ltt::publish::ShipinhaoSettingsPanel"))) != nullptr,
              "the 视频号 form");
    ROAD_WAIT(!channels || (channels->collectionSelector()->state().initialized && !channels->collectionSelector()->state().loading),
              "the 视频号 collections from the site");
    ASSERT_TRUE(channels && !channels->collectionSelector()->state().allItems.empty())
        << "step \"" << road().step() << "\": the 视频号 form lists no collection";
    picture(QStringLiteral("video-channels-form"));

    step("publish the video");
    ROAD_FIND(publish, waitForName(QStringLiteral("publishButton")), "the publish button");
    click(publish->findChild<QWidget*>() ? publish->findChild<QWidget*>() : publish);
    const auto videoPublished = [] { return !road().sites().douyin().createdForms().empty() && !road().sites().shipinhao().posts().empty(); };
    waitFor([&] { return videoPublished() || road().badToastWaiting(); }, kLongPatienceMs);
    ROAD_WAIT(videoPublished(), "both video sites receiving the work", 0);
    // Douyin refuses a post whose poster was never uploaded; Channels takes any thumbnail, so
    // the walk checks that its post shows the uploaded cover.
    const backend::Json channelsMedia = road().sites().shipinhao().posts().back()["objectDesc"]["media"][0];
    EXPECT_NE(channelsMedia.value("coverUrl", std::string()).find("/251/20304/"), std::string::npos) << channelsMedia.dump();
    // The result view names each account the run published to.
    ROAD_WAIT(widgetShowing(demoAccountName("douyin")) && widgetShowing(demoAccountName("shipinhao")),
              "both accounts in 发布结果", kLongPatienceMs);
    picture(QStringLiteral("video-published"));
}

} // namespace
} // namespace ltt::e2e
