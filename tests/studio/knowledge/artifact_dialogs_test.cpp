// The detail dialogs of the knowledge artifacts: which dialog a type opens, the frame's sizes and
// ages, the draft versions with their bar, pager and comparison, the new articles made from a
// draft, a report or a page, and what the type-specific cards show.

#include "knowledge_view_helpers.h"

#include "core/key_value_storage.h"
#include "shell/appearance_settings.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/toasts.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "shell/router.h"
#include "settings/url_opener.h"
#include "studio/knowledge/artifact_detail_text.h"
#include "studio/knowledge/ui/article_draft_dialog.h"
#include "studio/knowledge/ui/artifact_detail_cards.h"
#include "studio/knowledge/ui/artifact_dialog.h"
#include "studio/knowledge/ui/task_knowledge_install.h"
#include "studio/knowledge/ui/task_knowledge_page.h"
#include "studio/knowledge/task_knowledge_cubit.h"
#include "shell/route_table.h"
#include "support/backend_test.h"
#include "support/temp_data_dir.h"
#include "workspace/editor_document_json.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace ltt::studio {
namespace {

using T = KnowledgeArtifactType;

// The tests read the requests recorded for this path to count creates and inspect their bodies.
// One test replaces its handler so that creation is refused.
const char* kCreatePath = "/api/v1/create-workspace-view";

// Every text the dialog shows: labels, texts, tags and the Markdown bodies.
QStringList dialogTexts(const QWidget* root)
{
    QStringList out;
    // findChildren yields descendants only, so the text of root itself is never listed. Passing a
    // card or the header as root narrows the search to that part of the dialog.
    for (const QWidget* w : root->findChildren<const QWidget*>()) {
        // Both conditions must hold, so a text is left out only when its own widget is hidden. A
        // label that merely sits inside a hidden parent is still listed.
        if (!w->isVisibleTo(root->window()) && w->isHidden())
            continue;
        // The casts form one chain, so a widget adds at most one entry. Markdown is read as
        // rendered plain text, so "# 提取" is listed as "提取" without its heading mark.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            out << label->text();
        else if (const auto* text = qobject_cast<const AppText*>(w))
            out << text->text();
        else if (const auto* tag = dynamic_cast<const KnowledgeTag*>(w))
            out << tag->text();
        else if (const auto* markdown = qobject_cast<const KnowledgeMarkdownView*>(w))
            out << markdown->toPlainText().trimmed();
    }
    return out;
}

// Compares whole entries, not parts of them. A test that looks for words inside a Markdown body
// joins dialogTexts and searches the joined string instead, because the body is a single entry
// with its heading.
bool showsText(const QWidget* root, const QString& text)
{
    return dialogTexts(root).contains(text);
}

QStringList sectionTitles(const QWidget* root)
{
    // Gathers titles from two kinds of widget: AccentSection through its accessor, and plain
    // widgets named "analysisSection" through their "title" property. There is no visibility check
    // here, unlike in dialogTexts.
    QStringList titles;
    for (const QWidget* w : root->findChildren<const QWidget*>()) {
        if (const auto* section = qobject_cast<const AccentSection*>(w))
            titles << section->title();
        else if (w->objectName() == QLatin1String("analysisSection"))
            titles << w->property("title").toString();
    }
    return titles;
}

KnowledgeArtifact artifactOf(T type, Json data = Json::object(), QString name = QStringLiteral("内容"),
                             QString id = {}, QDateTime created = QDateTime::currentDateTimeUtc().addSecs(-120))
{
    KnowledgeArtifact a;
    // Without an id the number of the type is used, so two artifacts of one type made this way
    // share an id. Tests that need several of a type, such as the drafts, must pass their own ids.
    a.id = id.isEmpty() ? QString::number(int(type)) : id;
    a.type = type;
    a.name = std::move(name);
    a.data = std::move(data);
    a.createdAt = created;
    a.updatedAt = created;
    // A fixed cost gives the dialogs a known number to show; the report test expects it as "7 积分".
    a.finalDeductionPower = 7;
    return a;
}

// Drafts newest first, as the page holds them: "稿3" (newest) ... "稿1".
std::vector<KnowledgeArtifact> drafts(int count, Json extra = Json::object())
{
    std::vector<KnowledgeArtifact> out;
    // Counting down puts the highest number first: drafts(3) holds 稿3 at index 0 and 稿1 at index
    // 2. The version labels count the other way from the index, so index 2 of 3 reads v1.
    for (int n = count; n >= 1; --n) {
        Json data = extra;
        // The draft text is set after copying the extra fields, so a "draft" key in extra would be
        // overwritten. Each body carries its number, which lets a test tell which version was
        // shown or inserted.
        data["draft"] = "# 第" + std::to_string(n) + "稿\n\n正文" + std::to_string(n);
        out.push_back(artifactOf(T::articleDraft, data, QStringLiteral("稿") + QString::number(n),
                                 QStringLiteral("d") + QString::number(n),
                                 QDateTime::currentDateTimeUtc().addSecs(-60 * n)));
    }
    return out;
}

// --- rules without a window ------------------------------------------------------------------

TEST(ArtifactDialogRules, theDialogAndItsTitleAreSizedByTheScreen)
{
    // The share of the screen grows as the screen shrinks: 1920x1080 gives 75% by 80%, 1000x800
    // gives 85% both ways, and 500x900 gives 95% by 90%.
    const std::pair<QSize, QSize> sizes[] = {
        {{1920, 1080}, {1440, 864}}, {{1000, 800}, {850, 680}}, {{500, 900}, {475, 810}}};
    for (const auto& [screen, dialog] : sizes)
        EXPECT_EQ(artifactDialogSize(screen), dialog) << screen.width();
    // The base size of 20 is scaled by 0.9 on the narrow width, 1.0 on the middle one and 1.1 on
    // the wide one. The comparison allows for floating-point rounding.
    const std::pair<int, double> titles[] = {{500, 18}, {1000, 20}, {1400, 22}};
    for (const auto& [width, size] : titles)
        EXPECT_DOUBLE_EQ(scaleForWidth(20, width), size) << width;
    // Padding and compactness are probed on both sides of 600, which itself already counts as not
    // compact. Both must switch at the same width.
    EXPECT_EQ(dialogContentPadding(599), 16);
    EXPECT_EQ(dialogContentPadding(600), 20);
    EXPECT_TRUE(isCompactWidth(599));
    EXPECT_FALSE(isCompactWidth(600));
}

TEST(ArtifactDialogRules, theAgeIsWrittenInWholeUnitsAndOldOnesByTheirDate)
{
    // A fixed "now" keeps the expected ages independent of the clock. Units are cut down, not
    // rounded: 30 seconds is 0 minutes and 30 hours is one day, read as yesterday. Ten days back
    // is written as month and day, and a time 90 seconds ahead reads as 0 minutes, not as a
    // negative age.
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
    const std::pair<QDateTime, const char*> cases[] = {
        {now.addSecs(-30), "0分钟前"},
        {now.addSecs(-59 * 60), "59分钟前"},
        {now.addSecs(-5 * 3600), "5小时前"},
        {now.addSecs(-30 * 3600), "昨天"},
        {now.addDays(-3), "3天前"},
        {QDateTime(QDate(2026, 2, 20), QTime(9, 0)), "2月20日"},
        {now.addSecs(90), "0分钟前"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(relativeTimeText(time, now), QString::fromUtf8(text)) << time.toString(Qt::ISODate).toStdString();
}

TEST(ArtifactDialogRules, analysisLabelsAndValuesReadAsTheCardsShowThem)
{
    // Known keys are translated by exact, case-sensitive match: "topic" becomes 话题, while "Topic"
    // and the unknown "mood" come back unchanged.
    const std::pair<const char*, const char*> keys[] = {
        {"topic", "话题"}, {"audience", "受众"}, {"Topic", "Topic"}, {"mood", "mood"}, {"style", "风格"}};
    for (const auto& [key, label] : keys)
        EXPECT_EQ(analysisKeyLabel(QString::fromUtf8(key)), QString::fromUtf8(label)) << key;

    // The inputs are JSON source text, so the quoted "文本" is a JSON string whose quotes must
    // vanish. Array items are joined with a comma, object members with a semicolon, and null gets
    // a word of its own instead of an empty string.
    const std::pair<const char*, const char*> values[] = {
        {"null", "无"},
        {R"(["a","b"])", "a, b"},
        {R"({"k":"v","n":2})", "k: v; n: 2"},
        {"true", "true"},
        {"3", "3"},
        {R"("文本")", "文本"},
    };
    for (const auto& [json, text] : values)
        EXPECT_EQ(formatAnalysisValue(Json::parse(json)), QString::fromUtf8(text)) << json;
    EXPECT_EQ(sectionFieldLabel(&sensitivityLabels, QStringLiteral("call_action")), QStringLiteral("Call action"));
    // The label is the number of versions minus the index: 3 - 0 is v3 and 3 - 2 is v1. Index -1,
    // which the draft dialog reports for an artifact that is no draft, gives an empty label.
    EXPECT_EQ(versionLabel(3, 0), QStringLiteral("v3"));
    EXPECT_EQ(versionLabel(3, 2), QStringLiteral("v1"));
    EXPECT_EQ(versionLabel(3, -1), QString());
}

// --- dialogs in a window ---------------------------------------------------------------------

class ArtifactDialogTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, before the demo user is signed in and anything here is
        // built on the backend.
        BackendTest::SetUp();
        signInDemoUser();
        // This size decides the numbers expected later: a 1000x800 window yields an 850x680 dialog
        // box and a 20 pixel title.
        m_window.resize(1000, 800);
        m_window.show();
        Overlay::setDefaultWindow(&m_window);
        m_store = std::make_shared<KeyValueStorage>(m_dir.file(QStringLiteral("settings.ini")));
        m_appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        // Grid view starts switched on so that a change is visible: a successful insert must turn
        // it off, and a refused one must leave it on.
        m_appearance->setGridView(true);
        workspace::UserDatabaseOptions options;
        options.userUuid = [] { return std::optional<QString>(QString::fromLatin1(backend::LocalBackend::kDemoUserId)); };
        // The path is copied into the lambda, so the registry's options keep a plain string and no
        // reference to the fixture.
        const QString folder = m_dir.path();
        options.supportDirectory = [folder] { return folder; };
        m_registry = std::make_shared<workspace::UserDatabaseRegistry>(std::move(options));
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_views = std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
        m_page = new QWidget(&m_window);
        m_page->resize(m_window.size());
        // The view list and the appearance settings are provided on the page that every dialog is
        // opened from. The insert tests then read the same two objects to see the selected article
        // and the grid setting.
        HolderProvider::on(m_page)->provide(m_views);
        HolderProvider::on(m_page)->provide(m_appearance);
        m_page->show();
        // Only the routes needed here exist. The current path stays empty until something
        // navigates, which the refused-create test relies on. The comparison path is absent
        // because draft dialogs opened through openDraft have their navigation recorded instead.
        m_router = std::make_unique<Router>(std::vector<RouteDefinition> {
            {QStringLiteral("/my"), QStringLiteral("my"), RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }},
            {QStringLiteral("/creationII"), QStringLiteral("creationII"), RoutePlacement::shell,
             [](const RouteExtra&) { return new QWidget; }},
        });
        m_history = std::make_unique<NavigationHistory>(m_router.get());
        // Links are collected in m_opened and reported as opened, so a click on a search result
        // never starts a browser and its address can be checked.
        settings::setUrlOpener([this](const QUrl& url) {
            m_opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // Panels are closed while the page they were opened from still exists; the page is deleted
        // further down.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // The opener's lambda captures this fixture, so it must be removed before the fixture is
        // destroyed or a later call would reach a dead object.
        settings::setUrlOpener({});
        delete m_page;
        m_views->close();
        // The default window is a member of this fixture and dies with it, so the overlay must let
        // go of it here.
        Overlay::setDefaultWindow(nullptr);
        BackendTest::TearDown();
    }

    // Builds the dialog through the same factory for every type, puts it into a modal panel and
    // runs the event loop until it is visible. m_panel then refers to the newest panel, so a test
    // that opens several closes each one before the next.
    QWidget* open(const std::vector<KnowledgeArtifact>& all, const KnowledgeArtifact& artifact)
    {
        QWidget* dialog = artifactDialogFor(all, artifact, m_page, KnowledgePalette::forDarkness(false));
        m_panel = openModalPanel(dialog, m_page);
        EXPECT_TRUE(ltt::test::spinUntil([&] { return dialog->isVisible(); }));
        return dialog;
    }
    ArticleDraftDialog* openDraft(const std::vector<KnowledgeArtifact>& all, const KnowledgeArtifact& artifact)
    {
        auto* dialog = dynamic_cast<ArticleDraftDialog*>(open(all, artifact));
        EXPECT_TRUE(dialog);
        // Replaces the dialog's navigation with a recorder, so a test can inspect the path and the
        // extra data passed along without a page for that path.
        dialog->setNavigate([this](const QWidget*, const QString& path, const QVariant& extra) {
            m_visits.push_back({path, extra});
        });
        return dialog;
    }
    // The pointer clears itself when the panel is deleted, so a panel that is gone and one that is
    // closed but not yet deleted both count as not open.
    bool panelOpen() const { return m_panel && !m_panel->isClosed(); }
    QStringList errorToasts() const
    {
        QStringList texts;
        // Only toasts of the error kind are kept, so a success or info message with the same words
        // would not satisfy a check.
        for (const ShownToast& toast : shownToasts(&m_window))
            if (toast.kind == ToastKind::error)
                texts << toast.message;
        return texts;
    }
    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // A drag across the pager's header strip, right to left by `pages` widths.
    static void swipe(VersionPager* pager, int pages)
    {
        // Starts at 90% of the width, 8 pixels below the top edge, which leaves room to move left.
        const QPointF from(pager->width() * 0.9, 8);
        // One page means a drag of half the pager's width: at width 400 the pointer goes from x
        // 360 to x 160. With a width of 0 there would be no movement, hence the wait for layout
        // before each swipe.
        const QPointF to(from.x() - pages * pager->width() * 0.5, 8);
        // The events are sent straight to the pager, so a child widget under the point cannot take
        // them first. As Qt expects, the move names no changed button but keeps the left one held,
        // and the release holds none.
        QMouseEvent press(QEvent::MouseButtonPress, from, pager->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(pager, &press);
        QMouseEvent move(QEvent::MouseMove, to, pager->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(pager, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, pager->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(pager, &release);
    }

    struct Visit {
        QString path;
        QVariant extra;
    };

    // Declared first and therefore destroyed last, so the folder outlives the settings store and
    // the database registry that keep their files in it.
    ltt::test::TempDataDir m_dir;
    QWidget m_window;
    QWidget* m_page = nullptr;
    QPointer<ModalPanel> m_panel;
    std::shared_ptr<KeyValueStorage> m_store;
    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    std::shared_ptr<workspace::UserDatabaseRegistry> m_registry;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    std::unique_ptr<Router> m_router;
    // Holds a raw pointer to the router. Being declared after it, the history is destroyed first,
    // and this order must be kept.
    std::unique_ptr<NavigationHistory> m_history;
    std::vector<Visit> m_visits;
    QStringList m_opened;
};

TEST_F(ArtifactDialogTest, everyTypeOpensItsOwnDialogOrTheDraftDialog)
{
    // The types with a dialog class of their own; every other type must fall back to
    // ArticleDraftDialog. A new type with its own dialog has to be added here.
    const T ownDialogs[] = {T::requirementAnalysis, T::collaborationPlan, T::webSourceList,
                            T::analysisReport,      T::webPageContent,    T::scratchpad};
    // Walks the enum by number and treats scratchpad as its last value. A type added behind it
    // would not be covered until this bound is moved.
    for (int i = 0; i <= int(T::scratchpad); ++i) {
        const auto type = T(i);
        const KnowledgeArtifact artifact = artifactOf(type);
        // These dialogs never enter a panel, so the test owns them and deletes each at the end of
        // its round.
        std::unique_ptr<QWidget> dialog(artifactDialogFor({artifact}, artifact, m_page, KnowledgePalette::forDarkness(false)));
        const bool own = std::find(std::begin(ownDialogs), std::end(ownDialogs), type) != std::end(ownDialogs);
        EXPECT_EQ(dynamic_cast<ArtifactDetailDialog*>(dialog.get()) != nullptr, own) << i;
        if (auto* draft = dynamic_cast<ArticleDraftDialog*>(dialog.get()))
            EXPECT_EQ(draft->isArticleDraft(), type == T::articleDraft) << i;
        else
            EXPECT_TRUE(own) << i;
        auto* iconBox = dialog->findChild<QWidget*>(QStringLiteral("artifactTypeIconBox"));
        ASSERT_TRUE(iconBox) << i;
        // Types that merely borrow the draft dialog must all carry the same icon code as the final
        // output, while real article drafts have a different one.
        if (!own && type != T::articleDraft)
            EXPECT_EQ(iconBox->property("iconCode").toInt(), 0xEF03) << i;
    }
    EXPECT_EQ(artifactTypeIconCode(T::finalOutput), 0xEF03);
    EXPECT_EQ(artifactTypeIconCode(T::articleDraft), 0xEE93);
}

TEST_F(ArtifactDialogTest, aReportOffersInsertBeforeCloseAndALogOnlyClose)
{
    auto* report = dynamic_cast<ArtifactDetailDialog*>(open({}, artifactOf(T::analysisReport)));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->actionLabels(), (QStringList {QStringLiteral("插入爆文"), QStringLiteral("关闭")}));
    EXPECT_TRUE(showsText(report, QStringLiteral("7 积分")));
    // The report is closed before the log opens, so the later check on m_panel speaks of the log's
    // panel alone.
    m_panel->close();
    auto* log = dynamic_cast<ArtifactDetailDialog*>(open({}, artifactOf(T::scratchpad)));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->actionLabels(), (QStringList {QStringLiteral("关闭")}));
    click(log->findChild<QWidget*>(QStringLiteral("artifactDialogClose")));
    EXPECT_FALSE(panelOpen());
}

TEST_F(ArtifactDialogTest, theDialogEntersFadingAndGrowingToTheBoxOfItsScreen)
{
    auto* dialog = dynamic_cast<ArtifactDetailDialog*>(open({}, artifactOf(T::scratchpad)));
    ASSERT_TRUE(dialog);
    // 85% of the 1000x800 window in both directions. The target size is known at once, whereas the
    // size of the box widget is checked only after the entrance has finished.
    EXPECT_EQ(dialog->boxSize(), QSize(850, 680));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !dialog->isEntering(); }));
    EXPECT_DOUBLE_EQ(dialog->entranceOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(dialog->entranceScale(), 1.0);
    EXPECT_EQ(dialog->box()->size(), QSize(850, 680));
    EXPECT_EQ(dialog->header()->titleLabel()->font().pixelSize(), 20);
}

// --- the draft dialog ------------------------------------------------------------------------

// What the window shows, read from its backing store: a grab paints every widget afresh and so
// cannot see a region that the screen never repainted.
TEST_F(ArtifactDialogTest, theBodyIsPaintedOnScreenAndThePageDoesNotShowThrough)
{
    // The page behind the dialog is painted red, so any spot where the dialog body leaves a gap
    // shows up as a colour that cannot be mistaken for the white body.
    QPalette red = m_page->palette();
    red.setColor(QPalette::Window, Qt::red);
    m_page->setPalette(red);
    m_page->setAutoFillBackground(true);
    const auto two = drafts(2);
    // Covers three different bodies: a draft with a pager, a single draft without one, and a log
    // in the other dialog class. The two-draft list is passed along with the log too, although a
    // log is no version of it.
    const std::vector<std::pair<std::vector<KnowledgeArtifact>, KnowledgeArtifact>> cases = {
        {two, two.front()},
        {drafts(1), drafts(1).front()},
        {two, artifactOf(T::scratchpad, {{"workflow_log", {"分析需求", "撰写初稿"}}})},
    };
    for (const auto& [all, shown] : cases) {
        SCOPED_TRACE(enumName(shown.type).toStdString() + " of " + std::to_string(all.size()));
        QWidget* dialog = open(all, shown);
        auto* body = dialog->findChild<QWidget*>(QStringLiteral("artifactDialogBody"));
        ASSERT_TRUE(body);
        // The probe sits in the horizontal middle, 24 pixels above the lower edge of the body,
        // where plain background is expected. It is mapped to window coordinates because the whole
        // window is grabbed.
        const QPoint probe = body->mapTo(&m_window, QPoint(body->width() / 2, body->height() - 24));
        QColor seen;
        const bool painted = ltt::test::spinUntil([&] {
            const QImage screen = m_window.screen()->grabWindow(m_window.winId()).toImage();
            // The grabbed image is in device pixels while the probe is in logical ones: at a ratio
            // of 2 the point (300, 400) is found at (600, 800).
            const QPoint at = probe * screen.devicePixelRatio();
            // A grab that is empty or too small counts as not painted yet, and the loop tries
            // again. This also avoids reading a pixel outside the image.
            if (!screen.rect().contains(at))
                return false;
            seen = screen.pixelColor(at);
            // Demands exact white, so the blended colours during the fade-in are rejected and the
            // loop waits for the finished picture. The last colour seen is printed on failure.
            return seen == QColor(Qt::white);
        });
        EXPECT_TRUE(painted) << seen.name().toStdString();
        m_panel->close();
    }
}

TEST_F(ArtifactDialogTest, aSingleDraftShowsNoComparisonBarOrVersionLabel)
{
    const auto one = drafts(1);
    ArticleDraftDialog* dialog = openDraft(one, one.front());
    EXPECT_EQ(dialog->actionLabels(), (QStringList {QStringLiteral("插入爆文"), QStringLiteral("关闭")}));
    EXPECT_FALSE(dialog->historyBar());
    EXPECT_FALSE(dialog->pager());
    EXPECT_TRUE(dialog->header()->subtitleLabel()->isHidden());
    // The draft data names no member, so the dialog falls back to the text for an unknown author.
    EXPECT_TRUE(showsText(dialog, QStringLiteral("未知作者")));
    EXPECT_TRUE(dialogTexts(dialog).join('\n').contains(QStringLiteral("正文1")));

    // No compare button is offered for one version, so the method is called directly. It must
    // refuse by itself with a message and must not navigate.
    EXPECT_FALSE(dialog->compareDraftVersions());
    EXPECT_TRUE(errorToasts().contains(QStringLiteral("需要至少两个版本才能进行对比")));
    EXPECT_TRUE(m_visits.empty());
}

TEST_F(ArtifactDialogTest, threeDraftsOpenOnTheNewestAndAChipMovesThePager)
{
    const auto three = drafts(3);
    ArticleDraftDialog* dialog = openDraft(three, three.front());
    ASSERT_TRUE(dialog->historyBar() && dialog->pager());
    EXPECT_EQ(dialog->header()->subtitleLabel()->text(), QStringLiteral("版本 v3"));
    EXPECT_EQ(dialog->historyBar()->currentId(), QStringLiteral("d3"));
    EXPECT_EQ(dialog->pager()->page(), 0);
    EXPECT_EQ(dialog->pager()->markedDot(), 0);
    EXPECT_TRUE(showsText(dialog, QStringLiteral("滑动切换版本 (3个版本)")));
    EXPECT_EQ(dialog->actionLabels().first(), QStringLiteral("对比"));

    // Chips follow the order of the list, so chip 2 is the last of three drafts, labelled 3 - 2 =
    // v1.
    click(dialog->historyBar()->chip(2));
    // Index, header and bar change at once, while the pager slides to its page over time. Only the
    // pager is waited for.
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_EQ(dialog->header()->subtitleLabel()->text(), QStringLiteral("版本 v1"));
    EXPECT_EQ(dialog->header()->titleLabel()->text(), QStringLiteral("稿1"));
    EXPECT_EQ(dialog->historyBar()->currentId(), QStringLiteral("d1"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog->pager()->page() == 2 && !dialog->pager()->isSliding(); }));
    EXPECT_EQ(dialog->pager()->markedDot(), 2);

    // Clicking the chip of the version already shown must change nothing, so no new slide may
    // begin.
    click(dialog->historyBar()->chip(2));
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_FALSE(dialog->pager()->isSliding());
}

TEST_F(ArtifactDialogTest, aSwipeShowsTheNextVersionInTheHeaderAndItsCollaboration)
{
    auto three = drafts(3);
    // Only the middle draft gets collaboration data. The card must therefore be missing at first
    // and appear after the swipe, and zero rounds must not produce a line about rounds.
    three[1].data["member_name"] = "小岚";
    three[1].data["quality_score"] = 8;
    three[1].data["rounds"] = 0;
    ArticleDraftDialog* dialog = openDraft(three, three.front());
    // The drag distance comes from the pager's width, so the layout has to be done before swiping.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog->pager()->width() > 100; }));
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("collaborationInfoCard")));

    swipe(dialog->pager(), 1);
    EXPECT_EQ(dialog->currentIndex(), 1);
    EXPECT_EQ(dialog->header()->subtitleLabel()->text(), QStringLiteral("版本 v2"));
    EXPECT_EQ(dialog->header()->titleLabel()->text(), QStringLiteral("稿2"));
    auto* card = dialog->findChild<QWidget*>(QStringLiteral("collaborationInfoCard"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(showsText(card, QStringLiteral("8.0分")));
    EXPECT_TRUE(showsText(card, QStringLiteral("小岚协作")));
    // The number in front of the ending could be anything, so every text of the card is checked
    // for the ending rather than for one exact string.
    for (const QString& text : dialogTexts(card))
        EXPECT_FALSE(text.endsWith(QStringLiteral("轮协作"))) << text.toStdString();
    EXPECT_TRUE(showsText(dialog->header(), QStringLiteral("小岚")));
}

TEST_F(ArtifactDialogTest, compareHandsEveryVersionAndAnEqualCopyOfTheShownOneAsLeft)
{
    const auto two = drafts(2);
    // Opened on the last entry, so the left file must come from the shown version and not simply
    // from the first in the list.
    ArticleDraftDialog* dialog = openDraft(two, two.back());
    EXPECT_TRUE(dialog->compareDraftVersions());
    ASSERT_EQ(m_visits.size(), 1u);
    EXPECT_EQ(m_visits[0].path, QStringLiteral("/diff_comparison"));
    const QVariantMap extra = m_visits[0].extra.toMap();
    const QVariantList files = extra.value(QStringLiteral("files")).toList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("稿2"));
    // The raw Markdown is handed over, heading mark included, not the rendered text.
    EXPECT_EQ(files[1].toMap().value(QStringLiteral("content")).toString(), QStringLiteral("# 第1稿\n\n正文1"));
    EXPECT_EQ(files[1].toMap().value(QStringLiteral("language")).toString(), QStringLiteral("markdown"));
    // The left file must equal its entry in the list field by field. No right file is preset, and
    // starting the comparison closes the dialog.
    EXPECT_EQ(extra.value(QStringLiteral("initialLeftFile")).toMap(), files[1].toMap());
    EXPECT_FALSE(extra.contains(QStringLiteral("initialRightFile")));
    EXPECT_EQ(extra.value(QStringLiteral("title")).toString(), QStringLiteral("文件对比"));
    EXPECT_FALSE(panelOpen());
}

TEST_F(ArtifactDialogTest, anArtifactThatIsNoDraftShowsItsOwnTextAndComparesFromItself)
{
    auto all = drafts(2);
    const KnowledgeArtifact chapter =
        artifactOf(T::novelChapter, {{"draft", "第一章 春风"}}, QStringLiteral("第一章"), QStringLiteral("c1"));
    // The chapter stands in front of the drafts, so positions in the whole list and positions
    // among the drafts differ by one. It must not be counted as a version.
    all.insert(all.begin(), chapter);
    ArticleDraftDialog* dialog = openDraft(all, chapter);
    EXPECT_FALSE(dialog->isArticleDraft());
    EXPECT_EQ(dialog->currentIndex(), -1);
    EXPECT_FALSE(dialog->pager());
    EXPECT_FALSE(dialog->historyBar());
    EXPECT_TRUE(dialogTexts(dialog).join('\n').contains(QStringLiteral("第一章 春风")));
    // Comparison depends on the number of drafts, not on the type shown: two drafts are enough to
    // offer it here. They form the file list, and the chapter becomes the left side without being
    // in that list.
    EXPECT_EQ(dialog->actionLabels().first(), QStringLiteral("对比"));
    EXPECT_TRUE(dialog->compareDraftVersions());
    ASSERT_EQ(m_visits.size(), 1u);
    const QVariantMap extra = m_visits[0].extra.toMap();
    EXPECT_EQ(extra.value(QStringLiteral("files")).toList().size(), 2);
    EXPECT_EQ(extra.value(QStringLiteral("initialLeftFile")).toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("第一章"));
}

TEST_F(ArtifactDialogTest, anotherArtifactIdSetsTheDialogUpAnew)
{
    const auto three = drafts(3);
    ArticleDraftDialog* dialog = openDraft(three, three.front());
    // The artifact is exchanged in the open dialog. Index, header and pager must all follow the
    // new id, with none left over from the first draft.
    dialog->setArtifact(three[2], three);
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_EQ(dialog->header()->subtitleLabel()->text(), QStringLiteral("版本 v1"));
    // The pager is fetched anew on every try and checked for null, so the wait does not depend on
    // the earlier pager surviving the change.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog->pager() && dialog->pager()->page() == 2; }));
}

TEST_F(ArtifactDialogTest, theDemoTasksLatestDraftOpensFromThePageAsOneOfItsVersions)
{
    installTaskKnowledgePage();
    TaskKnowledgeArgs args;
    args.taskId = QStringLiteral("6");
    auto* page = new TaskKnowledgePage(args, {}, m_page);
    page->resize(m_page->size());
    page->show();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !page->cubit()->state().artifacts.empty(); }));
    // The spy must be listening before the draft is opened, because the signal's argument is the
    // only way the test gets at the dialog.
    QSignalSpy opened(page, &TaskKnowledgePage::artifactDialogOpened);
    page->openLatestDraft();
    ASSERT_EQ(opened.size(), 1);
    auto* dialog = dynamic_cast<ArticleDraftDialog*>(opened.front().front().value<QWidget*>());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->versions().size(), 2u);
    EXPECT_EQ(dialog->currentIndex(), 0);
    EXPECT_TRUE(dialog->pager());
    // The dialog maker and the page entry are global, so they are emptied again to keep the
    // installed page from reaching other tests.
    artifactDialogMaker() = {};
    routePages().taskKnowledge = {};
}

// --- new articles ----------------------------------------------------------------------------

TEST_F(ArtifactDialogTest, insertAfterASwipeCreatesTheShownDraftAndOpensThePublishingPage)
{
    const auto two = drafts(2);
    ArticleDraftDialog* dialog = openDraft(two, two.front());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog->pager()->width() > 100; }));
    // Moves away from the draft the dialog was opened with. The insert must then use the version
    // on show, 稿1, not the one originally passed in.
    swipe(dialog->pager(), 1);
    ASSERT_EQ(dialog->currentIndex(), 1);
    EXPECT_TRUE(ltt::test::awaitTask(dialog->insertDraftAsArticle()));

    const auto creates = m_backend.requests(kCreatePath);
    ASSERT_EQ(creates.size(), 1u);
    const Json body = creates.front().json();
    EXPECT_EQ(body["title"], "稿1");
    const QString content = QString::fromStdString(body["content"].get<std::string>());
    // The article is stored as an editor document in JSON, not as the draft's Markdown, so the
    // content has to decode as one and still contain the body text.
    EXPECT_TRUE(workspace::EditorDocumentJson::decode(content));
    EXPECT_TRUE(content.contains(QStringLiteral("正文1")));
    // After a successful create the new article is selected in the view list, grid view is off,
    // the router has moved on, and both the dialog and the loading indicator are gone.
    ASSERT_TRUE(m_views->state().selectedView());
    EXPECT_EQ(m_views->state().selectedView()->name, QStringLiteral("稿1"));
    EXPECT_FALSE(m_appearance->state().isGridView);
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/creationII"));
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
}

TEST_F(ArtifactDialogTest, aRefusedCreateKeepsEachDialogOpenAndDoesNotNavigate)
{
    // Replaces the create handler, so the request does reach the backend and is refused there.
    m_backend.route("POST", kCreatePath, [](const backend::Call&) { return backend::Reply::fail(1, "refused"); });
    const auto one = drafts(1);
    const KnowledgeArtifact report = artifactOf(T::analysisReport, {{"synthesis", "市场回暖。"}}, QStringLiteral("报告"));
    const KnowledgeArtifact page = artifactOf(T::webPageContent, {{"raw", "原文"}});
    // The inserts run parallel to the opened artifacts below: entry i of one belongs to entry i of
    // the other, so both arrays must keep the same order. The first entry casts to the draft
    // dialog and is valid only for a draft.
    const std::function<QCoro::Task<bool>(QWidget*)> inserts[] = {
        [&](QWidget* d) { return static_cast<ArticleDraftDialog*>(d)->insertDraftAsArticle(); },
        [&](QWidget* d) { return insertReportAsArticle(d, report); },
        [&](QWidget* d) { return insertWebPageAsArticle(d, page); },
    };
    const KnowledgeArtifact opened[] = {one.front(), report, page};
    for (int i = 0; i < 3; ++i) {
        QWidget* dialog = open(one, opened[i]);
        EXPECT_FALSE(ltt::test::awaitTask(inserts[i](dialog))) << i;
        EXPECT_TRUE(errorToasts().contains(QStringLiteral("创建新爆文失败，请稍后重试！"))) << i;
        EXPECT_TRUE(panelOpen()) << i;
        EXPECT_EQ(openLoadingDialogCount(&m_window), 0) << i;
        EXPECT_EQ(m_router->currentPath(), QString()) << i;
        EXPECT_TRUE(m_appearance->state().isGridView) << i;
        m_panel->close();
    }
    // One request per dialog: each insert tried exactly once and none repeated itself after the
    // refusal.
    EXPECT_EQ(m_backend.requests(kCreatePath).size(), 3u);
}

TEST_F(ArtifactDialogTest, aReportIsTitledByItsArtifactAndEmptyTextsCreateNothing)
{
    // The text has a heading of its own and an objective, so the test shows that the title comes
    // from the artifact's name and from neither of those.
    const KnowledgeArtifact report =
        artifactOf(T::analysisReport, {{"synthesis", "# 综述\n\n市场回暖。"}, {"objective", "目标"}}, QStringLiteral("报告名"));
    QWidget* dialog = open({}, report);
    // A click starts the insert without giving the test a task to wait on, so the change of route
    // serves as the sign that it has finished.
    click(dialog->findChild<QWidget*>(QStringLiteral("insertArticleButton")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_router->currentPath() == QStringLiteral("/creationII"); }));
    EXPECT_EQ(m_backend.requests(kCreatePath).front().json()["title"], "报告名");
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);

    // Fields that are present but empty must count as no text. An address alone does not make a
    // web page insertable either.
    const KnowledgeArtifact empties[] = {
        artifactOf(T::analysisReport, {{"synthesis", ""}}),
        artifactOf(T::webPageContent, {{"purified", ""}, {"cleaned", ""}, {"url", "http://127.0.0.1/x"}}),
    };
    for (const KnowledgeArtifact& empty : empties) {
        QWidget* emptyDialog = open({}, empty);
        const bool made = empty.type == T::analysisReport ? ltt::test::awaitTask(insertReportAsArticle(emptyDialog, empty))
                                                          : ltt::test::awaitTask(insertWebPageAsArticle(emptyDialog, empty));
        EXPECT_FALSE(made);
        EXPECT_TRUE(errorToasts().contains(QStringLiteral("没有可用的内容进行创建")));
        EXPECT_TRUE(panelOpen());
        m_panel->close();
    }
    // Still the one request of the first report: empty texts are turned away before anything is
    // sent.
    EXPECT_EQ(m_backend.requests(kCreatePath).size(), 1u);
}

TEST_F(ArtifactDialogTest, aPageWithoutNameIsTitledWebContentFromItsFirstNonEmptyText)
{
    // The sources are tried in the order purified, cleaned, raw. The empty first one is skipped
    // and the cleaned text wins although the raw one is longer. The artifact's own name is not
    // used as the title, unlike with a report.
    const KnowledgeArtifact page =
        artifactOf(T::webPageContent, {{"purified", ""}, {"cleaned", "清洗正文"}, {"raw", "更长的原始正文内容"}});
    QWidget* dialog = open({}, page);
    EXPECT_FALSE(sectionTitles(dialog).contains(QStringLiteral("AI 提取")));
    EXPECT_FALSE(showsText(dialog, QStringLiteral("页面标题:")));
    EXPECT_TRUE(ltt::test::awaitTask(insertWebPageAsArticle(dialog, page)));
    const Json body = m_backend.requests(kCreatePath).front().json();
    EXPECT_EQ(body["title"], "网页内容");
    EXPECT_TRUE(QString::fromStdString(body["content"].get<std::string>()).contains(QStringLiteral("清洗正文")));
}

// --- the cards -------------------------------------------------------------------------------

TEST_F(ArtifactDialogTest, theCardsShowTheirEdgeCases)
{
    // One row of the table: JSON data for a type, texts that must appear as whole entries, and
    // texts that must not. The first field only labels failures.
    struct Case {
        const char* what;
        T type;
        const char* data;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    // The rows mostly separate empty from absent. A quality goal of 0 is shown as "0.00", while a
    // missing goal hides its section. An empty sensitivity map reads like no map at all, but a
    // null inside a filled one still gets its row. A log that is a string instead of a list yields
    // a message, not an exception.
    const Case cases[] = {
        {"goal 0 is shown", T::collaborationPlan, R"({"quality_goal":0})", {"0% 质量标准", "0.00", "暂无参与者信息"}, {}},
        {"absent goal hides its section", T::collaborationPlan, R"({})", {"sequential", "0 轮"}, {"目标质量评分"}},
        {"analysis keys in order", T::collaborationPlan, R"({"analysis":{"topic":"春","mood":"喜"}})", {"话题:", "mood:"}, {}},
        {"participant", T::collaborationPlan,
         R"({"participants":[{"member_id":"m9","round":2,"specific_tasks":["写"],"soft_capabilities":["共情"]}]})",
         {"m9", "第2轮", "未分配", "具体任务:", "软技能:", "共情"}, {"质量标准:"}},
        {"empty analysis data", T::requirementAnalysis, R"({})",
         {"暂无策略关键词", "恭喜！本次内容策略未发现明显风险因素", "基础要求"}, {"分析目标", "内容风格:"}},
        {"empty sensitivity map", T::requirementAnalysis, R"({"sensitivity_assessment":{},"style":"轻松"})",
         {"恭喜！本次内容策略未发现明显风险因素", "内容风格:", "轻松"}, {"风险评估"}},
        {"risk rows", T::requirementAnalysis, R"({"sensitivity_assessment":{"risk_level":"低","odd_key":null}})",
         {"风险评估", "Odd key:", "无"}, {"恭喜！本次内容策略未发现明显风险因素"}},
        {"empty log", T::scratchpad, R"({})", {"暂无任务日志"}, {"任务日志", "0 条"}},
        {"no page name", T::webPageContent, R"({"purified":"# 提取"})", {"网页链接:", "打开网页", "提取"}, {"页面标题:"}},
        {"no results", T::webSourceList, R"({"query":""})", {"\"\"", "0 条结果", "暂无搜索结果"}, {}},
        {"bad data reads as unreadable", T::scratchpad, R"({"workflow_log":"not a list"})", {"内容格式有误，无法显示"}, {}},
    };
    for (const Case& c : cases) {
        QWidget* dialog = open({}, artifactOf(c.type, Json::parse(c.data)));
        // The texts are collected once per dialog, and a failure prints the whole list, which
        // shows what appeared instead.
        const QStringList texts = dialogTexts(dialog);
        for (const char* text : c.shown)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << c.what << ": " << text << " in "
                                                                 << texts.join('|').toStdString();
        for (const char* text : c.hidden)
            EXPECT_FALSE(texts.contains(QString::fromUtf8(text))) << c.what << ": " << text;
        m_panel->close();
    }
}

TEST_F(ArtifactDialogTest, everyLogLineSnippetsOfThreeLinesAndFiveSourcesInOrder)
{
    Json lines = Json::array();
    for (int i = 0; i < 250; ++i)
        lines.push_back("步骤 " + std::to_string(i));
    QWidget* log = open({}, artifactOf(T::scratchpad, {{"workflow_log", lines}}));
    // Every one of the 250 lines needs its own label, so shortening the log or building only the
    // visible part would fail here.
    EXPECT_EQ(log->findChildren<QLabel*>(QStringLiteral("logLine")).size(), 250);
    EXPECT_TRUE(showsText(log, QStringLiteral("250 条")));
    m_panel->close();

    // Ten lines are more than a result may show. The snippet is expected to stop after three, with
    // an ellipsis character closing the third.
    std::string snippet;
    for (int i = 1; i <= 10; ++i)
        snippet += "第" + std::to_string(i) + "行\n";
    QWidget* search = open({}, artifactOf(T::webSourceList,
                                          {{"query", "春"},
                                           {"results", {{{"title", "甲"}, {"url", "http://127.0.0.1/a"}, {"snippet", snippet}},
                                                        {{"title", "乙"}, {"url", "http://127.0.0.1/b"}, {"name", "来源乙"}}}}}));
    // How text breaks into lines depends on the width, so the visible lines are read only after
    // the layout has given the snippet a real width.
    QTRY_VERIFY_WITH_TIMEOUT(search->findChild<AppText*>(QStringLiteral("searchResultSnippet"))->width() > 100, 10000);
    const QStringList visible = search->findChild<AppText*>(QStringLiteral("searchResultSnippet"))->visibleLines();
    ASSERT_EQ(visible.size(), 3);
    EXPECT_TRUE(visible.last().endsWith(QChar(0x2026)));
    EXPECT_TRUE(showsText(search, QStringLiteral("来源: 来源乙")));
    // The number of results is shown in two places of this dialog, and both have to agree with the
    // list.
    EXPECT_EQ(dialogTexts(search).count(QStringLiteral("2 条结果")), 2);
    const auto tiles = search->findChildren<QWidget*>(QStringLiteral("searchResultTile"));
    ASSERT_EQ(tiles.size(), 2);
    // Clicking the second tile shows that each tile opens its own address and not that of the
    // first.
    click(tiles[1]);
    EXPECT_EQ(m_opened, QStringList {QStringLiteral("http://127.0.0.1/b")});
    m_panel->close();

    Json sources = Json::array();
    for (int i = 1; i <= 5; ++i)
        sources.push_back({{"url", "http://127.0.0.1/s" + std::to_string(i)}, {"name", "源" + std::to_string(i)}});
    QWidget* report = open({}, artifactOf(T::analysisReport, {{"synthesis", "正文"}, {"sources", sources}}));
    EXPECT_TRUE(sectionTitles(report).contains(QStringLiteral("参考来源 (5)")));
    EXPECT_FALSE(sectionTitles(report).contains(QStringLiteral("分析目标")));
    const auto rows = report->findChildren<QWidget*>(QStringLiteral("reportSourceRow"));
    // All five sources must be present and in the order of the data, although the list around them
    // may not grow beyond 280 pixels.
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i]->property("url").toString(), QStringLiteral("http://127.0.0.1/s") + QString::number(i + 1));
    EXPECT_LE(report->findChild<QWidget*>(QStringLiteral("reportSources"))->maximumHeight(), 280);
}

// --- screenshots -----------------------------------------------------------------------------

TEST_F(ArtifactDialogTest, galleryOfTheDialogsCompactAndWideInBothThemes)
{
    // The extra fields go into all three drafts, so the picture of the draft dialog includes the
    // collaboration details.
    const auto three = drafts(3, {{"member_name", "小岚"}, {"rounds", 2}, {"quality_score", 8.5}});
    const std::vector<KnowledgeArtifact> shown = {
        three.front(),
        artifactOf(T::collaborationPlan,
                   Json::parse(R"({"strategy":"sequential","strategy_display":"顺序协作","max_rounds":2,"quality_goal":0.85,
                     "participants":[{"member_id":"m1","member_name":"小岚","role":"writer","round":1,
                     "specific_tasks":["撰写初稿"],"soft_capabilities":["共情","叙事"]}],"analysis":{"topic":"春季新品"},
                     "summary":"两轮完成"})")),
        artifactOf(T::requirementAnalysis,
                   Json::parse(R"({"topic":"春季新品发布","keywords":["新品","春季"],"style":"轻松","audience":"年轻用户",
                     "emotional_tone":{"primary_emotion":"期待"}})")),
        artifactOf(T::scratchpad, {{"workflow_log", {"分析需求", "检索来源", "撰写初稿"}}}),
        artifactOf(T::webPageContent, {{"url", "http://127.0.0.1/report"}, {"name", "行业报告"}, {"purified", "# 行业报告\n\n要点一。"}}),
        artifactOf(T::webSourceList, {{"query", "春季新品"},
                                      {"results", {{{"title", "行业报告"}, {"url", "http://127.0.0.1/report"},
                                                    {"snippet", "摘要"}, {"name", "报告站"}}}}}),
        artifactOf(T::analysisReport, {{"synthesis", "## 结论\n\n市场正在回暖。"}, {"objective", "评估市场"},
                                       {"sources", {{{"url", "http://127.0.0.1/r"}, {"name", "行业报告"}}}}}),
    };
    // 1400 lies above the compact limit of 600 and 560 below it, so both layouts are pictured.
    const std::pair<QSize, const char*> screens[] = {{{1400, 900}, "wide"}, {{560, 900}, "compact"}};
    for (const bool dark : {false, true}) {
        for (const auto& [screen, look] : screens) {
            m_window.resize(screen);
            for (const KnowledgeArtifact& artifact : shown) {
                // The dialog is built here rather than with open(), because that helper always
                // uses the light palette.
                QWidget* dialog = artifactDialogFor(three, artifact, m_page, KnowledgePalette::forDarkness(dark));
                m_panel = openModalPanel(dialog, m_page);
                // Only the detail dialogs report an entrance. The draft dialog is a different
                // class, so the cast fails and it relies on the fixed wait below.
                if (auto* detail = dynamic_cast<ArtifactDetailDialog*>(dialog))
                    ASSERT_TRUE(ltt::test::spinUntil([&] { return !detail->isEntering(); }));
                // The panel's own fade-in ends after 300 ms; the window shows the dialog as seen.
                ltt::test::spinFor(400);
                // Type, size and theme together make each name unique: seven artifacts, two sizes
                // and two themes give 28 pictures. They are saved for looking at and are not
                // compared with anything here.
                test::saveScreenshot(&m_window, QStringLiteral("dialog_%1_%2_%3")
                                                 .arg(enumName(artifact.type), QString::fromLatin1(look),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light")));
                m_panel->close();
            }
        }
    }
}

} // namespace
} // namespace ltt::studio
