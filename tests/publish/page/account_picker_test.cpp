// The account picker of the publish side panel and its selection dialog: what it shows for the
// holder's state, the dialog's working copy, the last selection per kind of view, the re-login
// and the side panel that publishes a view once however often it is rebuilt.

#include "publish_page_fixture.h"

#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/hover_tooltip.h"
#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "local-backend/pending_post_routes.h"
#include "platforms/platform_registry.h"
#include "platforms/ui/platform_tile.h"
#include "publish/controls/platform_tab_icon.h"
#include "publish/page/account_picker.h"
#include "publish/page/account_selection_dialog.h"
#include "publish/page/publish_bar.h"
#include "publish/page/publish_content_panel.h"
#include "publish/state/auto_publish.h"
#include "publish/state/last_account_selection.h"

#include "support/test_paths.h"

#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ltt::publish::test {
namespace {

using namespace publish_event;
using backend::PendingPostRoutes;

// The holder as the picker sees it: the test writes its state, and the events the picker sends
// are recorded instead of handled.
class RecordingPublishBloc : public SettablePublishBloc {
public:
    using SettablePublishBloc::SettablePublishBloc;
    // The log only grows within a test, in the order the events were sent. Every count taken from
    // it is therefore a total since SetUp, which is why some tests expect 1 after several clicks
    // and others expect 2 after the second step.
    std::vector<PublishIIEvent> events;

    // Picks the logged events whose variant holds Event and returns them as a fresh copy in
    // sending order. Each call filters again, so a result taken before a click does not include
    // what that click sends.
    template <typename Event>
    std::vector<Event> sent() const
    {
        std::vector<Event> out;
        for (const PublishIIEvent& event : events) {
            if (const auto* typed = std::get_if<Event>(&event))
                out.push_back(*typed);
        }
        return out;
    }

protected:
    // Nothing is handled here, so sending an event changes no state. A test that needs the outcome
    // of an event has to write it with set() itself, such as raising selectionsApplied after an
    // UpdateSelectedAccounts.
    void onEvent(const PublishIIEvent& event) override { events.push_back(event); }
};

// Presses and releases the left button in the middle of the widget, and its handlers run before
// the call returns. A null widget is recorded as a failure, but the assertion leaves only this
// helper: the calling test goes on with its next line.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Sends the enter or leave event straight to the widget, so the result does not depend on where
// the real pointer is. sendEvent delivers at once and takes no ownership, which is why the events
// can live on the stack.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// The dialog is the content of a modal panel, so it is found through the open panels and not as a
// child of the picker. Null means that no such dialog is open; tests poll for both answers, since
// opening and closing may finish after the click.
AccountSelectionDialog* openDialog()
{
    for (ModalPanel* panel : ModalPanel::openPanels()) {
        if (auto* dialog = qobject_cast<AccountSelectionDialog*>(panel->content()))
            return dialog;
    }
    return nullptr;
}

class AccountPickerTest : public PublishPageTest {
protected:
    // The base comes first because the holder needs its registry and the views need its backend.
    // The article gets id 77, which is also the default view of post(), so posts made without a
    // view id belong to m_article.
    void SetUp() override
    {
        PublishPageTest::SetUp();
        m_recording = std::make_shared<RecordingPublishBloc>(m_registry);
        m_article = viewOf(backend::WorkspaceRoutes::addView(m_backend, {{"id", "77"}, {"name", "文章"}, {"view_type", "article"}}));
        m_video = viewOf(backend::WorkspaceRoutes::addView(m_backend, {{"id", "78"}, {"name", "视频"}, {"view_type", "video"}}));
    }
    // Widgets go first, while the holder they share is still open. The login factory and the
    // settings slot are global and may hold lambdas that refer to locals of the finished test
    // body, so both are emptied before the next test can reach them.
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        m_picker.reset();
        m_recording->close();
        platforms::setLoginPageFactory({});
        settingsPanelSlot() = {};
        PublishPageTest::TearDown();
    }

    // Stores the account in the backend for the demo user and reads the reply back as an entity.
    // The recording holder does not learn of it: the account shows in the picker only once it is
    // passed to setState.
    platforms::PlatformEntity bind(const char* id, const char* platform, const char* name, bool invalid = false)
    {
        const Json json = PendingPostRoutes::addAccount(m_backend, backend::LocalBackend::kDemoUserId,
                                                        {{"id", id}, {"platform", platform}, {"platform_username", name},
                                                         {"is_invalid", invalid}});
        return platforms::PlatformEntity::fromJson(json).value();
    }
    // Record can't be deduced and must be the entity type that fits the platform word, as in
    // post<ViewZhihuEntity>("zhihu", "a1"). As with bind, the post is in the backend only, until a
    // test puts it into the state.
    template <typename Record>
    PendingPost post(const char* word, const char* accountId, const char* viewId = "77")
    {
        return Record::fromJson(PendingPostRoutes::addPendingPost(m_backend, word, viewId, accountId)).value();
    }
    // Writes everything in one set(), so a picker on screen sees one change and no half-filled
    // state. Accounts, view and open platform are replaced, but posts are added to those already
    // there, and errors and open positions stay. Leaving out the last argument closes the open
    // platform.
    void setState(std::vector<platforms::PlatformEntity> accounts, std::vector<PendingPost> posts,
                  const workspace::ViewEntity& view, const QString& open = {})
    {
        m_recording->set([&](PublishIIState& s) {
            s.platforms = accounts;
            s.selectView = view;
            for (const PendingPost& p : posts)
                putPendingPost(s, p);
            s.openPlatform = open;
        });
    }
    // The picker reads the holder's current state when it is built, so tests normally call
    // setState first. The exposure check is an EXPECT because the ASSERT macros need a function
    // that returns void.
    AccountPicker* show(const workspace::ViewEntity& view)
    {
        AccountPickerOptions options;
        options.storage = m_store;
        m_picker = std::make_unique<AccountPicker>(view, m_recording, options);
        m_picker->resize(PublishSidePanel::kWidth, 640);
        m_picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_picker.get()));
        return m_picker.get();
    }
    // Log text reaches the collector as datagrams some time after the action that wrote it, so
    // this polls until one of them contains the needle or spinUntil gives up. A line logged
    // earlier in the test matches as well.
    bool logArrivesInCollector(const QString& needle)
    {
        return spinUntil([&] {
            for (const QByteArray& datagram : m_collector.datagrams(0)) {
                if (QString::fromUtf8(datagram).contains(needle))
                    return true;
            }
            return false;
        });
    }

    // Shared, because the pickers and side panels built here take part in owning it. Most tests
    // drive the picker through this holder; the one that needs real pending posts uses m_publish
    // instead.
    std::shared_ptr<RecordingPublishBloc> m_recording;
    workspace::ViewEntity m_article;
    workspace::ViewEntity m_video;
    std::unique_ptr<AccountPicker> m_picker;
};

// The notice has two causes, checked in turn: accounts that exist but whose platforms don't suit a
// video, and a list of accounts that is still empty.
TEST_F(AccountPickerTest, showsTheNoAccountNoticeUntilAccountsSuitTheView)
{
    const auto zhihu = bind("a1", "zhihu", "小岚");
    const auto toutiao = bind("t1", "toutiao", "阿拓");
    setState({zhihu, toutiao}, {}, m_video);
    show(m_video);
    ASSERT_NE(m_picker->noAccountNotice(), nullptr);
    EXPECT_EQ(m_picker->tabRow(), nullptr);
    EXPECT_EQ(m_picker->accountRow(), nullptr);
    EXPECT_TRUE(m_picker->shownPlatforms().isEmpty());

    // The same accounts on an article: no tabs yet, the add entry, the last choice and the hint.
    m_picker.reset();
    setState({}, {}, m_article);
    show(m_article);
    EXPECT_NE(m_picker->noAccountNotice(), nullptr); // the accounts are not loaded yet
    // Written while the picker is on screen and checked on the next line without waiting: the
    // picker redraws itself inside set().
    setState({zhihu, toutiao}, {}, m_article);
    EXPECT_EQ(m_picker->noAccountNotice(), nullptr);
    EXPECT_EQ(m_picker->shownPlatforms(), (QStringList {"zhihu", "toutiao"}));
    EXPECT_EQ(m_picker->tabRow(), nullptr);
    ASSERT_NE(m_picker->accountRow(), nullptr);
    EXPECT_TRUE(m_picker->avatars().isEmpty());
    EXPECT_NE(m_picker->addButton(), nullptr);
    EXPECT_NE(m_picker->restoreButton(), nullptr);
    EXPECT_NE(m_picker->emptyHint(), nullptr);
    EXPECT_EQ(m_picker->titleLine(), nullptr);
}

TEST_F(AccountPickerTest, tabsAvatarsAndBadgesFollowThePendingPostsAndTheirErrors)
{
    const auto first = bind("a1", "zhihu", "小岚");
    const auto expired = bind("a2", "zhihu", "阿拓", true);
    const auto toutiao = bind("t1", "toutiao", "头条号");
    const PendingPost valid = post<ViewZhihuEntity>("zhihu", "a1");
    settingsPanelSlot() = [](const SettingsPanelArgs& args) {
        auto* panel = new QWidget(args.parent);
        panel->setObjectName(args.platform + QLatin1Char(':') + pendingPostId(args.post));
        return panel;
    };
    setState({first, expired, toutiao}, {valid}, m_article, QStringLiteral("zhihu"));
    show(m_article);
    ASSERT_NE(m_picker->settingsPanel(), nullptr);
    EXPECT_EQ(m_picker->settingsPanel()->objectName(), QStringLiteral("zhihu:") + pendingPostId(valid));
    ASSERT_NE(m_picker->tabRow(), nullptr);
    // A tab needs a pending post, not just an account: zhihu has one post and gets a tab with the
    // count 1, while toutiao has an account but no post and gets none.
    EXPECT_NE(m_picker->tabRow()->findChild<QWidget*>(QStringLiteral("pickerTab:zhihu")), nullptr);
    EXPECT_EQ(m_picker->tabRow()->findChild<QWidget*>(QStringLiteral("pickerTab:toutiao")), nullptr);
    EXPECT_NE(m_picker->tabRow()->findChild<QWidget*>(QStringLiteral("pickerTabCount:1")), nullptr);
    EXPECT_EQ(m_picker->restoreButton(), nullptr);
    ASSERT_NE(m_picker->titleLine(), nullptr);
    EXPECT_EQ(static_cast<AppText*>(m_picker->titleLine())->text(),
              platforms::platformDisplayName(QStringLiteral("zhihu")) + QStringLiteral(" > \"小岚\" 发布设置"));

    // A second post for the expired account, and a login error on the first one.
    const PendingPost stale = post<ViewZhihuEntity>("zhihu", "a2");
    // The errors are keyed by pending post id, not by account id, so only the first avatar gets
    // them. Inside an entry, each field name is turned into its label for display, for example
    // title_length_error into 标题.
    m_recording->set([&](PublishIIState& s) {
        putPendingPost(s, stale);
        s.validateErrors = {{pendingPostId(valid), Json {{"login_status_error", "登录已失效"}, {"title_length_error", "标题过长"}}}};
    });
    EXPECT_NE(m_picker->tabRow()->findChild<QWidget*>(QStringLiteral("pickerTabError")), nullptr);
    // Fetched after the change, because a redraw may replace the avatars and leave earlier
    // pointers dangling.
    const QList<QWidget*> avatars = m_picker->avatars();
    ASSERT_EQ(avatars.size(), 2);
    // Grey follows the account, the badge follows the validation errors, and either cause offers
    // the re-login. Avatar 0 has a working account with a login error, so it has a badge and no
    // grey; avatar 1 has an expired account without errors, so it is grey and has no badge.
    struct Row {
        int at;
        bool grey;
        bool badge;
        bool relogin;
    };
    for (const Row& row : {Row {0, false, true, true}, Row {1, true, false, true}}) {
        SCOPED_TRACE(row.at);
        QWidget* avatar = avatars[row.at];
        EXPECT_EQ(avatar->findChild<NetworkAvatar*>()->isGrayscale(), row.grey);
        QWidget* badge = avatar->findChild<QWidget*>(QStringLiteral("pickerErrorBadge"));
        EXPECT_EQ(badge != nullptr, row.badge);
        // The tooltip starts with the account name, followed by one line of label and message for
        // each error. With two errors this gives three lines.
        if (badge)
            EXPECT_EQ(HoverTooltip::of(avatar)->message(), QStringLiteral("小岚\n账号：登录已失效\n标题：标题过长"));
        auto* relogin = avatar->findChild<AppIconButton*>(QStringLiteral("pickerRelogin"));
        ASSERT_EQ(relogin != nullptr, row.relogin);
        EXPECT_EQ(relogin->tooltipText(), QStringLiteral("重新登录"));
    }

    // Only the avatar under the pointer offers its delete button, which removes its post.
    hover(avatars[1], true);
    EXPECT_EQ(m_picker->hoveredPostId(), pendingPostId(stale));
    EXPECT_TRUE(avatars[1]->findChild<QWidget*>(QStringLiteral("pickerDelete"))->isVisible());
    EXPECT_FALSE(avatars[0]->findChild<QWidget*>(QStringLiteral("pickerDelete"))->isVisible());
    // The delete is only recorded, so the post stays in the state and the picker is not redrawn.
    // That keeps the avatar pointers valid for the steps below.
    click(avatars[1]->findChild<QWidget*>(QStringLiteral("pickerDelete")));
    ASSERT_EQ(m_recording->sent<DeleteAccount>().size(), 1u);
    EXPECT_EQ(m_recording->sent<DeleteAccount>()[0], (DeleteAccount {QStringLiteral("zhihu"), pendingPostId(stale)}));
    hover(avatars[1], false);
    EXPECT_FALSE(m_picker->hoveredPostId().has_value());
    EXPECT_FALSE(avatars[1]->findChild<QWidget*>(QStringLiteral("pickerDelete"))->isVisible());

    click(avatars[1]);
    ASSERT_EQ(m_recording->sent<SelectViewByIndex>().size(), 1u);
    // The event carries the position among the platform's posts, counted from 0, and not the post
    // id: the second avatar sends 1.
    EXPECT_EQ(m_recording->sent<SelectViewByIndex>()[0], (SelectViewByIndex {QStringLiteral("zhihu"), 1}));
    click(m_picker->tabRow()->findChild<PlatformTabIcon*>());
    EXPECT_EQ(m_recording->sent<OpenPlatform>(), (std::vector<OpenPlatform> {{QStringLiteral("zhihu")}}));

    // A stored position past the posts: the first avatar is ringed, no title and no settings.
    m_recording->set([](PublishIIState& s) { s.openIndexPerPlatform[QStringLiteral("zhihu")] = 5; });
    EXPECT_EQ(m_picker->titleLine(), nullptr);
    EXPECT_EQ(m_picker->settingsPanel(), nullptr);
}

TEST_F(AccountPickerTest, theOpenPostsSettingsPanelStaysThroughRefusalsAndOtherPostsWhileItIsTypedIn)
{
    const auto first = bind("a1", "zhihu", "小岚");
    const auto second = bind("a2", "zhihu", "阿拓");
    const PendingPost open = post<ViewZhihuEntity>("zhihu", "a1");
    const PendingPost other = post<ViewZhihuEntity>("zhihu", "a2");
    // A panel made per post: a field that is typed in, and the count of panels made, which is
    // the count of lookups and covers a real panel would start.
    int made = 0;
    // Counting the calls catches a panel that is thrown away and made again, even if the new one
    // looks the same. The counter is captured by reference, so the slot must not be called once
    // the test body has ended.
    settingsPanelSlot() = [&made](const SettingsPanelArgs& args) {
        ++made;
        auto* panel = new QWidget(args.parent);
        panel->setObjectName(pendingPostId(args.post));
        auto* field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("typed"));
        (new QVBoxLayout(panel))->addWidget(field);
        return panel;
    };
    setState({first, second}, {open}, m_article, QStringLiteral("zhihu"));
    show(m_article);
    QWidget* panel = m_picker->settingsPanel();
    ASSERT_NE(panel, nullptr);
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("typed"));
    // A field can hold the keyboard focus only in the active window, and activation comes from the
    // window system with a delay. Hence the wait before typing.
    m_picker->activateWindow();
    field->setFocus();
    ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("ab"));
    // Puts the cursor between the two letters. A field that was recreated or filled again with
    // setText would have it elsewhere, after "ab" at 2 in the latter case, so the checks for 1
    // also reveal a restored copy of the text.
    field->setCursorPosition(1);

    // Created after the first build, so the count starts at 0 and must be i + 1 after change i:
    // each change causes exactly one redraw.
    QSignalSpy rebuilt(m_picker.get(), &AccountPicker::rebuilt);
    // The open post gets an error, a second post joins behind it, then the errors go. The open
    // position stays at the first post throughout, so none of the three is a reason for another
    // panel.
    const std::vector<std::function<void(PublishIIState&)>> changes {
        [&](PublishIIState& s) { s.validateErrors = {{pendingPostId(open), Json {{"title_length_error", "标题过长"}}}}; },
        [&](PublishIIState& s) { putPendingPost(s, other); },
        [&](PublishIIState& s) { s.validateErrors.clear(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // The checks follow without running the event loop, so a panel that is replaced or loses
        // focus even for a moment during the redraw is noticed.
        m_recording->set(changes[i]);
        ASSERT_EQ(rebuilt.count(), int(i + 1)) << "the picker drew the change";
        EXPECT_EQ(m_picker->settingsPanel(), panel);
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), QStringLiteral("ab"));
        EXPECT_EQ(field->cursorPosition(), 1);
    }
    // Work that the redraws put off, such as layout, runs now. The panel must still be visible
    // afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    ASSERT_NE(m_picker->findChild<QWidget*>(QStringLiteral("pickerSettingsScroll")), nullptr);
    const int barAt = m_picker->layout()->indexOf(m_picker->findChild<PublishBar*>());
    EXPECT_EQ(m_picker->layout()->indexOf(m_picker->findChild<QWidget*>(QStringLiteral("pickerSettingsScroll"))), barAt - 1)
        << "the settings stand between the accounts and the publish bar";

    // Another post opened: its own panel.
    m_recording->set([](PublishIIState& s) { s.openIndexPerPlatform[QStringLiteral("zhihu")] = 1; });
    ASSERT_NE(m_picker->settingsPanel(), nullptr);
    EXPECT_EQ(m_picker->settingsPanel()->objectName(), pendingPostId(other));
    // One more than before: opening the second post makes a single panel, and the three redraws
    // above added nothing.
    EXPECT_EQ(made, 2);
}

TEST_F(AccountPickerTest, aRefusedValidationNamesPlatformAccountAndFieldAndToastsOncePerClick)
{
    const auto account = bind("z1", "zhihu", "小岚");
    const PendingPost zhihu = post<ViewZhihuEntity>("zhihu", "z1");
    setState({account}, {zhihu}, m_article, QStringLiteral("zhihu"));
    show(m_article);
    // Other kinds of toast may appear too, so only errors are counted. The list is read anew on
    // each call and includes the earlier ones, which is why the second refusal is expected to
    // bring it to 2.
    const auto errorToasts = [&] {
        std::vector<ShownToast> errors;
        for (const ShownToast& toast : shownToasts(m_picker.get())) {
            if (toast.kind == ToastKind::error)
                errors.push_back(toast);
        }
        return errors;
    };
    ASSERT_TRUE(errorToasts().empty());

    // The refusal changes the badges, so the picker is rebuilt with a new publish button.
    m_recording->set([&](PublishIIState& s) {
        s.validateErrors = {{pendingPostId(zhihu), Json {{"bind_topics", "请至少绑定一个话题"}}}};
        // The time is what marks a new refusal. Further down it goes from 1000 to 2000 with the
        // errors unchanged, and that alone brings the second toast; a redraw with the same time
        // must bring none.
        s.validateTime = 1000;
    });
    // Lets queued work finish before counting, so that a second toast arriving late would be
    // counted as well.
    QCoreApplication::processEvents();
    const std::vector<ShownToast> toasts = errorToasts();
    ASSERT_EQ(toasts.size(), 1u) << "one click, one toast";
    EXPECT_EQ(toasts[0].message, QStringLiteral("发布校验未通过，请检查各平台的发布设置\n")
                                     + platforms::platformDisplayName(QStringLiteral("zhihu"))
                                     + QStringLiteral(" > \"小岚\" 话题：请至少绑定一个话题"));

    const QList<QWidget*> avatars = m_picker->avatars();
    ASSERT_EQ(avatars.size(), 1);
    ASSERT_NE(avatars[0]->findChild<QWidget*>(QStringLiteral("pickerErrorBadge")), nullptr);
    EXPECT_EQ(HoverTooltip::of(avatars[0])->message(), QStringLiteral("小岚\n话题：请至少绑定一个话题"));
    // The error text inside the picker belongs to the open post and so omits the account name. The
    // toast covers the whole view and therefore needs platform and account in front of each error.
    auto* own = m_picker->findChild<AppText*>(QStringLiteral("pickerPostErrors"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible());
    EXPECT_EQ(own->text(), QStringLiteral("话题：请至少绑定一个话题"));

    // The next refusal toasts again, once.
    m_recording->set([&](PublishIIState& s) { s.validateTime = 2000; });
    QCoreApplication::processEvents();
    EXPECT_EQ(errorToasts().size(), 2u);
}

TEST_F(AccountPickerTest, confirmingTheDialogSendsAndStoresTheChoiceAndCancelLeavesItAlone)
{
    setState({bind("a1", "zhihu", "小岚"), bind("a2", "zhihu", "阿拓"), bind("t1", "toutiao", "头条号")}, {}, m_article);
    show(m_article);

    // Cancel after ticking: nothing is sent or stored, and the next opening starts afresh.
    click(m_picker->addButton());
    // The dialog may appear after the click has returned, so the test waits for it before asking
    // for its rows.
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    AccountSelectionDialog* dialog = openDialog();
    EXPECT_EQ(dialog->size(), QSize(680, 380));
    EXPECT_EQ(dialog->accountRows().size(), 0); // no open platform: "请选择一个平台"
    // The account rows belong to the current platform, so a platform has to be chosen before there
    // is a row to tick. The rows are read again after that click for the same reason.
    click(dialog->platformRows()[0]);
    click(dialog->accountRows()[0]);
    EXPECT_EQ(*dialog->selection().find(QStringLiteral("zhihu")), QStringList {"a1"});
    click(dialog->cancelButton());
    ASSERT_TRUE(spinUntil([] { return openDialog() == nullptr; }));
    EXPECT_TRUE(m_recording->sent<UpdateSelectedAccounts>().empty());
    EXPECT_FALSE(m_store->get(QStringLiteral("lastArticleSelectAccounts")).ok());

    click(m_picker->addButton());
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    dialog = openDialog();
    // The tick from the cancelled dialog is gone. Both platforms have an entry with an empty list,
    // so the starting selection names the platforms even where nothing is chosen.
    EXPECT_EQ(dialog->selection(), (AccountSelection {{QStringLiteral("zhihu"), {}}, {QStringLiteral("toutiao"), {}}}));
    click(dialog->platformRows()[0]);
    click(dialog->accountRows()[0]);
    click(dialog->accountRows()[1]);
    // The spy must exist before the click, otherwise a signal sent during the click would be
    // missed and the wait would run out.
    QSignalSpy confirmed(m_picker.get(), &AccountPicker::selectionConfirmed);
    click(dialog->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return confirmed.count() == 1; }));
    const AccountSelection expected {{QStringLiteral("zhihu"), {"a1", "a2"}}, {QStringLiteral("toutiao"), {}}};
    EXPECT_EQ(m_recording->sent<UpdateSelectedAccounts>(), (std::vector<UpdateSelectedAccounts> {{expected}}));
    // The text is compared as a whole, so order counts: zhihu stands before toutiao as in the
    // selection, not sorted by name. Platforms without a choice are stored too, as empty lists.
    EXPECT_EQ(m_store->get(QStringLiteral("lastArticleSelectAccounts")).value(), QStringLiteral(R"({"zhihu":["a1","a2"],"toutiao":[]})"));
    EXPECT_TRUE(logArrivesInCollector(QStringLiteral("【确认账号选择数据】：")));
}

TEST_F(AccountPickerTest, confirmedAccountsGetPendingPostsWhoseAvatarsAppear)
{
    bind("a1", "zhihu", "小岚");
    bind("a2", "zhihu", "阿拓");
    // Connected before the events are added, so neither can be missed. Both must be handled before
    // the picker is built, otherwise it could start without the accounts and offer no add button.
    QSignalSpy handled(m_publish.get(), &PublishIIBloc::eventHandled);
    m_publish->add(Initial {});
    m_publish->add(SelectView {m_article});
    ASSERT_TRUE(spinUntil([&] { return handled.count() >= 2; }));
    AccountPickerOptions options;
    options.storage = m_store;
    m_picker = std::make_unique<AccountPicker>(m_article, m_publish, options);
    m_picker->resize(PublishSidePanel::kWidth, 640);
    m_picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_picker.get()));

    click(m_picker->addButton());
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    AccountSelectionDialog* dialog = openDialog();
    click(dialog->platformRows()[0]);
    click(dialog->selectAllBox());
    click(dialog->confirmButton());
    // This runs the whole way: confirming sends the selection to the real holder, posts are made
    // for a1 and a2, and the changed state brings the avatars. Nothing in the test writes that
    // state, so it can only wait for the result.
    ASSERT_TRUE(spinUntil([&] { return m_picker->avatars().size() == 2; }));
    EXPECT_EQ(PendingPostRoutes::pendingPostsOfView(m_backend, "zhihu", "77").size(), 2u);
    EXPECT_NE(m_picker->tabRow(), nullptr);
    // The picker's own selection now lists the accounts that have posts, which is what the dialog
    // would start from when opened again.
    EXPECT_EQ(m_picker->currentSelection(), (AccountSelection {{QStringLiteral("zhihu"), {"a1", "a2"}}}));
}

TEST_F(AccountPickerTest, theLastChoiceIsTakenPerKindOfView)
{
    // Only one account, and on a platform that suits videos. The account row and its restore
    // button appear; with the zhihu account used elsewhere the video view would show the notice
    // instead.
    setState({bind("d1", "douyin", "抖音号")}, {}, m_video);
    show(m_video);
    click(m_picker->restoreButton());
    EXPECT_TRUE(m_recording->sent<UpdateSelectedAccounts>().empty());
    const auto toasts = shownToasts(m_picker.get());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front().message, QStringLiteral("未找到上次选择的账号"));

    // A text that is no object of lists sends nothing; a saved choice goes out unchanged.
    ASSERT_TRUE(m_store->set(QStringLiteral("lastVideoSelectAccounts"), QStringLiteral(R"({"douyin":"d1"})")).ok());
    click(m_picker->restoreButton());
    EXPECT_TRUE(m_recording->sent<UpdateSelectedAccounts>().empty());
    // The article's choice is stored beside the video's. If the wrong key were read, zhihu with a1
    // would be sent and the comparison below would fail.
    ASSERT_TRUE(m_store->set(QStringLiteral("lastArticleSelectAccounts"), QStringLiteral(R"({"zhihu":["a1"]})")).ok());
    ASSERT_TRUE(m_store->set(QStringLiteral("lastVideoSelectAccounts"), QStringLiteral(R"({"douyin":["d1","gone"],"zhihu":[]})")).ok());
    click(m_picker->restoreButton());
    const AccountSelection saved {{QStringLiteral("douyin"), {"d1", "gone"}}, {QStringLiteral("zhihu"), {}}};
    // The account "gone" is not bound and is still sent: the restored choice is not filtered
    // against the accounts at hand. The single entry also proves that the two clicks before this
    // one sent nothing.
    EXPECT_EQ(m_recording->sent<UpdateSelectedAccounts>(), (std::vector<UpdateSelectedAccounts> {{saved}}));
}

TEST_F(AccountPickerTest, aReloginRecognisedTwiceRefreshesTheViewTwice)
{
    std::optional<platforms::LoginPageRequest> opened;
    // Keeps a copy of the request, so its callback can be called after the factory has returned.
    // The empty widget takes the place of the login page, and the test plays the part of a
    // finished login.
    platforms::setLoginPageFactory([&](const platforms::LoginPageRequest& request) -> QWidget* {
        opened = request;
        return new QWidget;
    });
    const auto expired = bind("a1", "zhihu", "小岚", true);
    setState({expired}, {post<ViewZhihuEntity>("zhihu", "a1")}, m_article, QStringLiteral("zhihu"));
    show(m_article);
    click(m_picker->avatars()[0]->findChild<QWidget*>(QStringLiteral("pickerRelogin")));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->descriptor.key, QStringLiteral("zhihu"));
    opened->onAuthorized(true);
    opened->onAuthorized(true);
    EXPECT_EQ(m_recording->sent<RefreshViewData>(), (std::vector<RefreshViewData> {{m_article}, {m_article}}));
    // The count starts from 0 on each poll, since the collector's datagrams are read in full
    // again. Exactly two lines are required, one for each call of the callback.
    EXPECT_TRUE(spinUntil([&] {
        int lines = 0;
        for (const QByteArray& datagram : m_collector.datagrams(0))
            lines += QString::fromUtf8(datagram).contains(QStringLiteral("发布页面更新成功, 执行回调函数: true")) ? 1 : 0;
        return lines == 2;
    }));
}

TEST_F(AccountPickerTest, aRebuiltSidePanelDoesNotPublishTheViewAgain)
{
    setState({bind("a1", "zhihu", "小岚")}, {}, m_article);
    std::vector<AutoPublishReport> reports;
    PublishSidePanelArgs args;
    args.view = m_article;
    // Runs are looked up by view id in a registry that outlives the panels. An id used by no other
    // test keeps this one from finding a run that was left over.
    args.view.id = QStringLiteral("side-panel-once");
    args.accountIds = QStringList {"a1"};
    // Reports are collected in a vector declared before the panels, so it still exists when any of
    // them calls back.
    args.onFinished = [&](bool success, const QStringList& messages) { reports.push_back({success, messages}); };
    args.bloc = m_recording;
    auto first = std::make_unique<PublishSidePanel>(args);
    ASSERT_NE(first->autoPublishRun(), nullptr);
    // The selection must be out before the first panel goes, so that a second
    // UpdateSelectedAccounts could only come from a rebuilt panel.
    ASSERT_TRUE(spinUntil([&] { return m_recording->sent<UpdateSelectedAccounts>().size() == 1; }));
    // Holding the run also makes the later comparisons meaningful: were it freed, a new run might
    // be given the same address and pass for the old one.
    const std::shared_ptr<AutoPublishRun> run = first->autoPublishRun();
    first.reset();
    auto second = std::make_unique<PublishSidePanel>(args);
    EXPECT_EQ(second->autoPublishRun(), run);
    // Each panel selects its view again when it is built, and that may be repeated. Only the
    // publishing must not be: the selection count further down stays at 1 for three panels.
    EXPECT_EQ(m_recording->sent<SelectView>().size(), 2u);
    // The selection is applied without posts for the view: the run makes no job and ends.
    m_recording->set([](PublishIIState& s) { ++s.selectionsApplied; });
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    second.reset();
    auto third = std::make_unique<PublishSidePanel>(args);
    EXPECT_EQ(third->autoPublishRun(), run); // the ended run, not a new one
    QCoreApplication::processEvents();
    // Three panels share the callback, yet there is one report. The third panel meets a run that
    // has already ended and does not report its result a second time.
    EXPECT_EQ(reports, (std::vector<AutoPublishReport> {{false, {QStringLiteral("自动发布遇到错误: 没有待发布的数据")}}}));
    EXPECT_EQ(m_recording->sent<UpdateSelectedAccounts>().size(), 1u);
    EXPECT_TRUE(requestsTo("/api/v1/create-publish-job").empty());
}

TEST_F(AccountPickerTest, aPlannedTasksPanelStaysOnItsOwnViewAndPublishesNoOther)
{
    setState({bind("a1", "toutiao", "头条号")}, {}, m_article);
    seed({backend::Json {{"id", "61"}, {"name", "任务文章"}, {"view_type", "article"}, {"content", toStd(documentText(QStringLiteral("任务")))}},
          backend::Json {{"id", "62"}, {"name", "用户文章"}, {"view_type", "article"}, {"content", toStd(documentText(QStringLiteral("用户")))}}});
    // Returns a copy, so the view stays usable when the list changes. A lambda with a return value
    // can't use ASSERT, so an id that isn't listed ends the test with an exception.
    const auto listed = [&](const char* id) {
        for (const workspace::ViewEntity& view : m_views->state().views) {
            if (view.id == QLatin1String(id))
                return view;
        }
        throw std::runtime_error("not listed");
    };
    handle(ve::UpdateView {listed("61"), {{QStringLiteral("isSelected"), true}}});

    PublishContentPanelOptions options = contentOptions();
    options.publish = m_recording;
    options.accountIds = QStringList {QStringLiteral("a1")};
    options.viewId = QStringLiteral("61");
    PublishContentPanel panel(options);
    panel.resize(1100, 700);
    panel.show();
    // Both waits are needed before the user's pick below: the panel must have opened view 61 and
    // its run must be registered, otherwise the change would hit a panel that is still starting.
    ASSERT_TRUE(spinUntil([&] { return panel.openedViewId() == QStringLiteral("61"); }));
    ASSERT_TRUE(spinUntil([&] { return AutoPublishRuns::instance().find(QStringLiteral("61")) != nullptr; }));

    // The user picks another work in the list meanwhile.
    handle(ve::UpdateView {listed("62"), {{QStringLiteral("isSelected"), true}}});
    // Gives the panel the chance to follow the list's new selection. Without it, the checks below
    // could pass merely because the change had not reached the panel yet.
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.shownView().has_value());
    EXPECT_EQ(panel.shownView()->id, QStringLiteral("61"));
    EXPECT_EQ(panel.openedViewId(), QStringLiteral("61"));
    EXPECT_EQ(AutoPublishRuns::instance().find(QStringLiteral("62")), nullptr);
    for (const SelectView& selected : m_recording->sent<SelectView>())
        EXPECT_NE(selected.view.id, QStringLiteral("62"));

    // The task's own run ends: its selection is applied without posts, so it makes no job.
    const std::shared_ptr<AutoPublishRun> run = AutoPublishRuns::instance().find(QStringLiteral("61"));
    // The run sends its selection first and then waits for it to be applied, so the counter is
    // raised only after the event has been seen. Waiting for the report afterwards leaves no
    // unfinished run behind for later tests.
    ASSERT_TRUE(spinUntil([&] { return !m_recording->sent<UpdateSelectedAccounts>().empty(); }));
    m_recording->set([](PublishIIState& s) { ++s.selectionsApplied; });
    ASSERT_TRUE(spinUntil([&] { return run->report().has_value(); }));
}

// Pictures for a person to look at (build/gallery): the picker without accounts, without posts,
// with an expired account and a validation error, and the selection dialog, in both themes.
class AccountPickerGallery : public AccountPickerTest {
protected:
    // Draws pending changes first, then saves the widget as a PNG named after the scene and the
    // theme, replacing one from an earlier run. Only the saving is checked; the look of the
    // picture is not compared with anything.
    static void picture(QWidget* widget, const QString& name, Brightness brightness)
    {
        QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
        QCoreApplication::processEvents();
        const QString file = ltt::test::buildPath(
            QStringLiteral("gallery/account_picker_%1_%2.png").arg(name, brightness == Brightness::dark ? "dark" : "light"));
        EXPECT_TRUE(widget->grab().save(file));
    }
    // Builds a new side panel from the holder's current state for each picture, so the scene has
    // to be written before the call. No account ids are passed, unlike in the tests that publish.
    void panel(const workspace::ViewEntity& view, const QString& name, Brightness brightness)
    {
        PublishSidePanelArgs args;
        args.view = view;
        args.bloc = m_recording;
        PublishSidePanel side(args);
        side.resize(PublishSidePanel::kWidth, 640);
        side.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
        picture(&side, name, brightness);
    }
};

TEST_F(AccountPickerGallery, pickerAndDialogInBothThemes)
{
    const auto first = bind("a1", "zhihu", "小岚的知乎");
    const auto expired = bind("a2", "zhihu", "阿拓", true);
    const auto toutiao = bind("t1", "toutiao", "头条号");
    const PendingPost valid = post<ViewZhihuEntity>("zhihu", "a1");
    const PendingPost stale = post<ViewZhihuEntity>("zhihu", "a2");
    const PendingPost headline = post<ViewToutiaoEntity>("toutiao", "t1");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme belongs to a single controller for the whole program, so it is set before the
        // widgets are built and put back to light after the loop for the tests that follow.
        ThemeController::instance().setBrightness(brightness, false);
        setState({first, toutiao}, {}, m_video);
        panel(m_video, QStringLiteral("no_account"), brightness);
        setState({first, toutiao}, {}, m_article);
        panel(m_article, QStringLiteral("no_posts"), brightness);
        setState({first, expired, toutiao}, {valid, stale, headline}, m_article, QStringLiteral("zhihu"));
        m_recording->set([&](PublishIIState& s) {
            s.validateErrors = {{pendingPostId(stale), Json {{"login_status_error", "账号登录已失效"}}}};
            // Position 1 is the second post, that of the expired account, so its settings and
            // error are the ones on the picture.
            s.openIndexPerPlatform[QStringLiteral("zhihu")] = 1;
        });
        panel(m_article, QStringLiteral("invalid_account"), brightness);
        // Posts added by setState would otherwise stay in the state: the dark round's no_posts
        // picture would show the three posts of the light round.
        m_recording->set([](PublishIIState& s) {
            s = PublishIIState {};
        });

        AccountSelectionDialog dialog({QStringLiteral("zhihu"),
                                       AccountSelection {{QStringLiteral("zhihu"), {"a1"}}, {QStringLiteral("toutiao"), {}}},
                                       AccountGroups {{QStringLiteral("zhihu"), {first, expired}}, {QStringLiteral("toutiao"), {toutiao}}},
                                       {}});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        picture(&dialog, QStringLiteral("dialog"), brightness);
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

TEST(AccountSelectionDialogTest, theWorkingCopyChangesOnlyThroughItsBoxes)
{
    // Builds the entity by hand, as the dialog needs only its id, platform and name, and no
    // backend takes part in this test.
    const auto account = [](const char* id) {
        platforms::PlatformEntity entity;
        entity.id = QString::fromLatin1(id);
        entity.platform = QStringLiteral("zhihu");
        entity.platformUsername = QString::fromLatin1(id);
        return entity;
    };
    const AccountSelection opener {{QStringLiteral("zhihu"), {"a2"}}};
    std::optional<AccountSelection> confirmed;
    AccountSelectionDialog dialog({QStringLiteral("zhihu"), opener,
                                   AccountGroups {{QStringLiteral("zhihu"), {account("a1"), account("a2"), account("a3")}},
                                                  {QStringLiteral("toutiao"), {}}},
                                   [&](const AccountSelection& selection) { confirmed = selection; }});
    dialog.show();
    // One of three accounts is ticked at the start, and that is not enough for the box to be on.
    EXPECT_FALSE(dialog.selectAllBox()->value());
    click(dialog.selectAllBox());
    // The list follows the order of the accounts and not the order of ticking: a2 was chosen first
    // and still ends up in the middle. Clicking the box again while all are ticked clears the list
    // but keeps the platform's entry.
    EXPECT_EQ(*dialog.selection().find(QStringLiteral("zhihu")), (QStringList {"a1", "a2", "a3"}));
    EXPECT_TRUE(dialog.selectAllBox()->value());
    click(dialog.selectAllBox());
    EXPECT_EQ(*dialog.selection().find(QStringLiteral("zhihu")), QStringList {});

    // An empty platform counts as all ticked; ticking on a platform the map lacks adds it.
    click(dialog.platformRows()[1]);
    EXPECT_EQ(dialog.currentPlatform(), QStringLiteral("toutiao"));
    EXPECT_TRUE(dialog.selectAllBox()->value());
    dialog.setAccount(QStringLiteral("weibo"), QStringLiteral("w1"), true);
    dialog.setAccount(QStringLiteral("kuaishou"), QStringLiteral("k1"), false);
    click(dialog.confirmButton());
    ASSERT_TRUE(confirmed.has_value());
    // Only platforms that were changed or already present have an entry. toutiao was merely looked
    // at, and unticking k1 on the absent kuaishou adds nothing, while weibo gains an entry through
    // its tick.
    EXPECT_EQ(*confirmed, (AccountSelection {{QStringLiteral("zhihu"), {}}, {QStringLiteral("weibo"), {"w1"}}}));
    EXPECT_EQ(opener, (AccountSelection {{QStringLiteral("zhihu"), {"a2"}}}));
}

TEST_F(AccountPickerTest, theDialogsListsKeepTheirPlaceWhenThePlatformChanges)
{
    const auto account = [](const char* id, const char* platform, const QString& name) {
        platforms::PlatformEntity entity;
        entity.id = QString::fromLatin1(id);
        entity.platform = QString::fromLatin1(platform);
        entity.platformUsername = name;
        return entity;
    };
    // The three platforms differ on purpose: a short name, a name of forty characters and no
    // account at all. A column sized by its content would move the divider when switching between
    // them.
    AccountSelectionDialog dialog({QStringLiteral("zhihu"), {},
                                   AccountGroups {{QStringLiteral("zhihu"), {account("z1", "zhihu", QStringLiteral("短名"))}},
                                                  {QStringLiteral("toutiao"), {account("t1", "toutiao", QString(40, QChar(0x5934)))}},
                                                  {QStringLiteral("douyin"), {}}},
                                   {}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    QWidget* divider = dialog.findChild<QWidget*>(QStringLiteral("accountSelectionDivider"));
    ASSERT_NE(divider, nullptr);
    const QRect place = divider->geometry();
    const QList<QWidget*> rows = dialog.platformRows();
    ASSERT_EQ(rows.size(), 3);
    // The moves are 0 to 1, 1 to 2, 2 to 0 and 0 to 1, so the long list is entered twice and the
    // empty one is both entered and left.
    for (int at : {1, 2, 0, 1}) {
        SCOPED_TRACE(at);
        click(dialog.platformRows()[at]);
        // Whatever is on screen at once already stands where it will stay.
        ASSERT_FALSE(dialog.accountRows().isEmpty() && at != 2);
        // Checked before the event loop runs. Qt gives a child widget a width of 100 until a
        // layout sets it, so a greater width shows that the new rows have already been laid out
        // and won't jump on screen.
        for (QWidget* row : dialog.accountRows())
            EXPECT_GT(row->width(), 100);
        QCoreApplication::processEvents();
        EXPECT_EQ(divider->geometry(), place);
        // Compares the widget pointers, so a platform list that was rebuilt with equal rows would
        // fail too.
        EXPECT_EQ(dialog.platformRows(), rows) << "the platform list is not rebuilt";
    }
}

TEST(LastAccountSelectionTest, keysAndTextsFollowTheKindOfView)
{
    // Declared before the store, so the store is destroyed first and the folder is removed only
    // after that.
    QTemporaryDir dir;
    KeyValueStorage store(dir.filePath(QStringLiteral("settings.ini")));
    struct Row {
        const char* type;
        const char* key;
    };
    // Only "article" has a key of its own; an unknown type such as "other" shares the video's.
    // Nothing has been saved yet, so each lookup reports missing, which is a different result from
    // a text that can't be read.
    for (const Row& row : {Row {"article", "lastArticleSelectAccounts"}, Row {"video", "lastVideoSelectAccounts"},
                           Row {"other", "lastVideoSelectAccounts"}}) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(lastSelectionKey(QString::fromLatin1(row.type)), QString::fromLatin1(row.key));
        EXPECT_EQ(loadLastSelection(store, QString::fromLatin1(row.type)).kind, LoadedSelection::Kind::missing);
    }
    const AccountSelection chosen {{QStringLiteral("toutiao"), {"t1"}}, {QStringLiteral("zhihu"), {"a1", "a2"}}};
    ASSERT_TRUE(saveLastSelection(store, QStringLiteral("article"), chosen));
    EXPECT_EQ(store.get(QStringLiteral("lastArticleSelectAccounts")).value(), QStringLiteral(R"({"toutiao":["t1"],"zhihu":["a1","a2"]})"));
    EXPECT_EQ(loadLastSelection(store, QStringLiteral("article")).selection, chosen);
    // One text for each level that can be wrong: a list where the object should be, a number where
    // an account id should be, and text that does not parse at all.
    for (const char* bad : {"[]", "{\"zhihu\":[1]}", "not json"}) {
        ASSERT_TRUE(store.set(QStringLiteral("lastVideoSelectAccounts"), QString::fromLatin1(bad)).ok());
        EXPECT_EQ(loadLastSelection(store, QStringLiteral("video")).kind, LoadedSelection::Kind::unreadable) << bad;
    }
}

} // namespace
} // namespace ltt::publish::test
