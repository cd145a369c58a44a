// The cover and media section below the publish page's editor: the article's cover type and
// images, the video's title, description and cover, and the requests each sends.

#include "publish_page_fixture.h"

#include "core/api_client.h"
#include "desktop/signal_waiter.h"
#include "editor/core/editor_state.h"
#include "editor/video_content_editor.h"
#include "editor/view/editor_widget.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "publish/page/cover_media_section.h"
#include "publish/page/publish_content_panel.h"
#include "publish/page/work_title_field.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

namespace ltt::publish::test {
namespace {

// Each row is tied to view 61, so a test that uses it seeds its view under that id. The uuid is
// made from the id ("2" gives "u2"). Since sort_order is 0 in every row, rows differ in order just
// by their place in the array.
backend::Json mediaRow(const std::string& id, const std::string& type, const std::string& url)
{
    return backend::Json {{"id", id},        {"user_workspace_id", backend::LocalBackend::kDemoWorkspaceId},
                          {"uuid", "u" + id}, {"view_id", "61"},
                          {"media_type", type}, {"media_url", url},
                          {"description", ""}, {"sort_order", 0}};
}

// Tests get the section in one of two ways: section() builds it alone on an editor state of its
// own, or installCoverMediaSection(options()) puts it into the page that openPage() makes. Both
// ways share options(), so the image cache and the cloud picker are answered by the fixture.
class CoverMediaSectionTest : public PublishPageTest {
protected:
    void SetUp() override
    {
        // The base comes first because it makes m_views, which options() hands to the section.
        PublishPageTest::SetUp();
        // A real file on disk, since cacheImage answers with this path whatever address it is
        // asked for. A test can therefore use made-up image addresses and still have tiles that
        // load a picture.
        m_picture = m_files.filePath(QStringLiteral("cover.png"));
        QImage image(133, 100, QImage::Format_RGB32);
        image.fill(QColor(0x4C, 0x8B, 0xF5));
        image.save(m_picture);
    }
    void TearDown() override
    {
        // The slot outlives the test, and the options put into it hold a function that captures
        // this fixture. It is emptied here so that a page made by a later test does not call into
        // a fixture that is gone.
        publishContentSlots().coverMediaSection = {};
        // The section was built on a reference to the state, so it is released before the state,
        // and both go before the base closes the view list.
        m_section.reset();
        m_state.reset();
        PublishPageTest::TearDown();
    }

    // The seed holds one view, so the front of the list is that view. It is returned as a copy: a
    // test may change its id or type without touching what the list or the back end holds.
    workspace::ViewEntity storedView(const backend::Json& json)
    {
        seed({json});
        return m_views->state().views.front();
    }
    CoverMediaSectionOptions options()
    {
        CoverMediaSectionOptions o;
        o.views = m_views;
        o.documents = std::make_shared<workspace::DocumentService>(m_registry);
        // Copied into a local so that the function keeps the path itself and does not depend on
        // the fixture.
        const QString picture = m_picture;
        o.services.cacheImage = [picture](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return picture; };
        // Reads m_cloud when the picker is opened, not now, so a choice set after options() was
        // called still counts.
        o.services.pickCloudImages = [this](QWidget*) -> QCoro::Task<CloudImageChoice> { co_return m_cloud; };
        // Has to follow the two assignments above, or the video cover would be given services
        // without these functions.
        o.videoCover.services = o.services;
        const QString folder = m_shortcuts.path();
        o.editor.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        return o;
    }
    // Builds the section outside the page, on a fresh document, and shows it so that it has a
    // layout and takes mouse clicks. The reference is good until the next call, which puts a new
    // section in m_section.
    CoverMediaSection& section(const workspace::ViewEntity& view)
    {
        m_state = std::make_unique<editor::EditorState>(editorDocument(QStringLiteral("描述")));
        m_section = std::make_unique<CoverMediaSection>(*m_state, view, options());
        m_section->resize(760, 640);
        m_section->show();
        return *m_section;
    }
    // Waits for the view list to take the view afresh from the back end.
    void expectRefresh(std::size_t before)
    {
        // Waits for exactly one read more than before, so the count must be taken ahead of the
        // action that causes the read. With 3 reads counted earlier, the wait ends at 4.
        EXPECT_TRUE(spinUntil([&] { return requestsTo("/api/v1/user-workspace-view").size() == before + 1; }));
    }

    QTemporaryDir m_files;
    QString m_picture;
    CloudImageChoice m_cloud;
    std::unique_ptr<editor::EditorState> m_state;
    std::unique_ptr<CoverMediaSection> m_section;
};

// The stored number 2 has no choice of its own, so the picker falls back to Single with one slot.
// The clicks then show that the item's place in the selector and the number sent are different
// things.
TEST_F(CoverMediaSectionTest, anUnlistedCoverTypeShowsSingleAndEachChoiceIsStoredWithItsNumber)
{
    const auto view = storedView({{"id", "61"}, {"view_type", "article"}, {"cover_type", 2}});
    ArticleCoverPanel* panel = section(view).articlePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_section->videoPanel(), nullptr);
    EXPECT_EQ(panel->picker()->coverType(), CoverType::Single);
    EXPECT_EQ(panel->picker()->controller()->slotList().size(), 1u);

    // Pairs of selector item and stored number: item 1 is sent as 3 and item 2 as 0. Item 0 is
    // left out of the clicks.
    const std::vector<std::pair<int, int>> choices {{1, 3}, {2, 0}};
    std::size_t sent = 0;
    for (const auto& [item, wire] : choices) {
        // Taken anew in each pass, because the read that follows the first choice raises the count
        // for the second.
        const std::size_t before = requestsTo("/api/v1/user-workspace-view").size();
        QTest::mouseClick(panel->picker()->selector()->itemWidget(item), Qt::LeftButton);
        ++sent;
        ASSERT_TRUE(spinUntil([&] { return requestsTo("/api/v1/update-workspace-view").size() == sent; }));
        // Comparing the dumps checks the whole body, so a field sent in addition fails the test
        // just as a wrong number does.
        EXPECT_EQ(requestsTo("/api/v1/update-workspace-view").back().json().dump(),
                  (backend::Json {{"view_id", "61"}, {"cover_type", wire}}).dump());
        // Waiting here also keeps the passes apart: a read that arrived late would otherwise be
        // counted for the next choice.
        expectRefresh(before);
        EXPECT_EQ(backend::WorkspaceRoutes::view(m_backend, "61").value()["cover_type"], wire);
    }
}

// Of the three rows the video is passed over, so the picker starts with two images, and row "2"
// has index 0 rather than 1. The add then goes through the strip as it would after a choice in the
// cloud picker.
TEST_F(CoverMediaSectionTest, theArticlePickerShowsTheViewsImagesInOrderAndStoresACloudAdd)
{
    const auto view = storedView({{"id", "61"}, {"view_type", "article"}, {"cover_type", 3},
                                  {"view_media", backend::Json::array({mediaRow("1", "video", "/v.mp4"),
                                                                       mediaRow("2", "image", "https://cdn.local/a.png"),
                                                                       mediaRow("3", "image", "https://cdn.local/b.png")})}});
    ArticleCoverPanel* panel = section(view).articlePanel();
    const auto& images = panel->picker()->controller()->images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0], (ImageEntry {"2", "https://cdn.local/a.png"}));
    EXPECT_EQ(images[1], (ImageEntry {"3", "https://cdn.local/b.png"}));

    const std::size_t before = requestsTo("/api/v1/user-workspace-view").size();
    // The spy is made before the add starts, so the signal cannot be missed even if the add ends
    // quickly.
    QSignalSpy finished(panel->picker()->strip(), &PublishImagePicker::actionFinished);
    (void)panel->picker()->strip()->addImagesFromCloud(2, {{"k/c.png"}, {"https://cdn.local/k/c.png"}});
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    // The sort_order of 2 is the first argument given to addImagesFromCloud: the place after
    // images 0 and 1. No media_type is sent, yet the row comes back stored as an image.
    EXPECT_EQ(requestsTo("/api/v1/user-workspace-view-add-media").back().json().dump(),
              (backend::Json {{"view_id", "61"}, {"user_workspace_id", backend::LocalBackend::kDemoWorkspaceId},
                              {"media_url", {"https://cdn.local/k/c.png"}}, {"sort_order", 2}}).dump());
    expectRefresh(before);
    const auto stored = backend::WorkspaceRoutes::view(m_backend, "61").value()["view_media"];
    EXPECT_EQ(stored.back()["media_type"], "image");
    // The picker's entry has to carry the id that the back end gave the new row, since a later
    // removal is sent by that id.
    EXPECT_EQ(panel->picker()->controller()->images().back().id, QString::fromStdString(stored.back()["id"].get<std::string>()));
}

// A refused add still ends with actionFinished and leaves its picture in the picker, but with an
// empty id, and the view is not read again.
TEST_F(CoverMediaSectionTest, aRefusedArticleAddAnswersNoIdAndRefreshesNothing)
{
    auto view = storedView({{"id", "61"}, {"view_type", "article"}, {"cover_type", 1}});
    // Changes just the local copy. The back end knows view 61 and no 404, which is what makes it
    // refuse the add.
    view.id = QStringLiteral("404");
    ArticleCoverPanel* panel = section(view).articlePanel();
    const std::size_t before = requestsTo("/api/v1/user-workspace-view").size();
    QSignalSpy finished(panel->picker()->strip(), &PublishImagePicker::actionFinished);
    (void)panel->picker()->strip()->addImagesFromCloud(0, {{"k/c.png"}, {"https://cdn.local/k/c.png"}});
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(requestsTo("/api/v1/user-workspace-view-add-media").size(), 1u);
    EXPECT_EQ(panel->picker()->controller()->images().front().id, QString());
    m_backend.waitForRequests(m_backend.requests().size());
    EXPECT_EQ(requestsTo("/api/v1/user-workspace-view").size(), before);
}

// With two images stored, the first in order is the cover. After it is removed the other row
// remains on the back end, so the count goes from 2 to 1.
TEST_F(CoverMediaSectionTest, theVideoPanelHasItsTitleDescriptionAndTheFirstImageAsCover)
{
    const auto view = storedView({{"id", "61"}, {"view_type", "video"}, {"name", "我的视频"},
                                  {"view_media", backend::Json::array({mediaRow("4", "image", "https://cdn.local/c1.png"),
                                                                       mediaRow("5", "image", "https://cdn.local/c2.png")})}});
    VideoMediaPanel* panel = section(view).videoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_section->articlePanel(), nullptr);
    EXPECT_EQ(panel->titleField()->input()->text(), QStringLiteral("我的视频"));
    EXPECT_EQ(panel->description()->height(), VideoMediaPanel::kDescriptionHeight);
    EXPECT_NE(qobject_cast<editor::VideoContentEditor*>(panel->description()), nullptr);
    ASSERT_TRUE(panel->coverField()->currentCover().has_value());
    EXPECT_EQ(*panel->coverField()->currentCover(), (CoverSlot {"4", "https://cdn.local/c1.png"}));

    // Removing the cover deletes its row and the view is read again.
    const std::size_t before = requestsTo("/api/v1/user-workspace-view").size();
    auto remove = panel->coverField()->removeCover();
    workspace::test::await(std::move(remove));
    // The request names the media row alone, without the view, so the cover slot must hold the
    // row's real id.
    EXPECT_EQ(requestsTo("/api/v1/user-workspace-view-del-media").back().json().dump(), (backend::Json {{"id", "4"}}).dump());
    expectRefresh(before);
    EXPECT_EQ(backend::WorkspaceRoutes::view(m_backend, "61").value()["view_media"].size(), 1u);

    // A view of another type shows neither panel.
    workspace::ViewEntity note = view;
    // The type is changed on a copy, and a second section is built beside the first, on the same
    // editor state, because the panel is chosen as a section is constructed.
    note.viewType = QStringLiteral("note");
    CoverMediaSection other(*m_state, note, options());
    EXPECT_EQ(other.articlePanel(), nullptr);
    EXPECT_EQ(other.videoPanel(), nullptr);
}

TEST_F(CoverMediaSectionTest, thePageShowsTheArticleCoverBelowItsEditorOnceTheSlotIsFilled)
{
    // The slot is filled before the page opens, so the content area finds it when it builds itself
    // for the article.
    installCoverMediaSection(options());
    seed({{{"id", "63"}, {"view_type", "article"}, {"name", "文章"}, {"version", "1"}, {"content", toStd(documentText("正文"))}}});
    openPage(1280, 900);
    ASSERT_TRUE(spinUntil([&] { return m_page->findChild<ArticleCoverPanel*>() != nullptr; }));
    EXPECT_EQ(m_page->findChild<VideoMediaPanel*>(), nullptr);
}

// Each save changes the view in the list, and the content area listens to that list. If it rebuilt
// itself on such a change, the editor would be replaced between two keystrokes, losing the focus
// and the caret.
TEST_F(CoverMediaSectionTest, theVideoDescriptionKeepsEveryTypedCharacterAndItsFocusWhileItIsSaved)
{
    installCoverMediaSection(options());
    seed({{{"id", "64"}, {"view_type", "video"}, {"name", "视频"}, {"version", "1"}, {"content", toStd(documentText(""))}}});
    openPage(1280, 900);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return m_page->findChild<editor::VideoContentEditor*>() != nullptr; }));
    auto* description = m_page->findChild<editor::VideoContentEditor*>();
    // A QPointer becomes null when its widget is deleted, so a replaced editor shows up as a
    // failed check below and not as a read of freed memory.
    QPointer<QWidget> typing = description->editor();
    typing->setFocus();
    ASSERT_TRUE(spinUntil([&] { return typing->hasFocus(); }));
    const int builds = panel->buildCount();

    QSignalSpy saved(panel, &PublishContentPanel::saved);
    QTest::keyClicks(typing, QStringLiteral("a"));
    ASSERT_TRUE(spinUntil([&] { return saved.count() >= 1; }));
    // The wait goes on until the list itself holds the saved text, as that is the change that
    // reaches the panel and could make it rebuild.
    ASSERT_TRUE(spinUntil([&] { return m_views->state().views.front().content.value_or(QString()).contains(QStringLiteral("a")); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(typing) << "the description being typed in is still there after its first save";
    EXPECT_EQ(panel->buildCount(), builds) << "saving the description rebuilds nothing";
    ASSERT_TRUE(typing->hasFocus());
    // Typed into the same widget, "bc" follows the "a". Had the caret jumped to the start, the
    // text would read "bca" and the checks for "abc" would fail.
    QTest::keyClicks(typing, QStringLiteral("bc"));
    // The first call guards the second: the row is an optional and must be there before its
    // document is read.
    ASSERT_TRUE(spinUntil([&] { return localRow(QStringLiteral("64")) && localRow(QStringLiteral("64"))->doc.contains(QStringLiteral("abc")); }))
        << "the saved work holds every character";
    EXPECT_EQ(panel->buildCount(), builds);
    EXPECT_EQ(m_page->findChild<editor::VideoContentEditor*>(), description);
    EXPECT_TRUE(typing->hasFocus());
    EXPECT_TRUE(panel->editorState()->document().topLevelBlocks().front()->plainText().startsWith(QStringLiteral("abc")));
}

// A video without an image gets a cover by itself: a frame is captured, uploaded and added to the
// view's media. The test holds that upload back, opens the dialog on the unsaved cover, then lets
// the add finish and checks that field and dialog are still the same objects.
TEST_F(CoverMediaSectionTest, theVideoCoverFollowsItsStoredAddInPlaceAndItsOpenDialogStays)
{
    CoverMediaSectionOptions section = options();
    // The first frame's upload waits for the test: the dialog is opened before its add is stored.
    QTimer release;
    // Fires once, when the test starts it. Until then the upload below stays suspended at its
    // co_await.
    release.setSingleShot(true);
    int uploads = 0;
    // Answers with a small JPEG made in memory, so no video file is opened. The path in the seeded
    // row need not exist.
    section.videoCover.capture = [](QString, int) -> QCoro::Task<QByteArray> {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage(32, 18, QImage::Format_RGB32).save(&buffer, "JPEG");
        co_return jpeg;
    };
    section.videoCover.upload = [&release, &uploads](QString, QByteArray) -> QCoro::Task<std::optional<workspace::UploadedFile>> {
        ++uploads;
        QTimer* gate = &release;
        auto released = waitForSignal(gate, &QTimer::timeout);
        co_await std::move(released);
        co_return workspace::UploadedFile {QStringLiteral("u/first.jpg"), {}, QStringLiteral("https://cdn.local/u/first.jpg")};
    };
    installCoverMediaSection(section);
    // The stored media is one video and no image, the case in which the cover field captures and
    // uploads a frame without being asked.
    seed({{{"id", "61"}, {"view_type", "video"}, {"name", "视频"}, {"version", "1"}, {"content", toStd(documentText(""))},
           {"view_media", backend::Json::array({mediaRow("900", "video", "/videos/walk.mp4")})}}});
    openPage(1280, 900);
    auto* content = m_page->findChild<PublishContentPanel*>();
    QPointer<VideoCoverEditor> field;
    // The panel is looked up again on each poll, and the wait ends once its cover field exists and
    // the upload has been entered, which means it is now waiting on the timer.
    ASSERT_TRUE(spinUntil([&] {
        auto* panel = m_page->findChild<VideoMediaPanel*>();
        field = panel ? panel->coverField() : nullptr;
        return field && uploads == 1;
    }));
    field->openCoverDialog();
    QPointer<QDialog> dialog = field->editDialog();
    ASSERT_TRUE(dialog);
    const int builds = content->buildCount();
    // Both counts are taken after the dialog is open and before the upload is released, so what
    // they measure is the effect of the stored add alone.
    const std::size_t refreshes = requestsTo("/api/v1/user-workspace-view").size();

    // A timer of 0 ms fires in the next turn of the event loop, which the wait below runs.
    release.start(0);
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/api/v1/user-workspace-view").size() == refreshes + 1; }));
    ASSERT_TRUE(spinUntil([&] { return viewImages(*content->shownView()).size() == 1; }));
    const ImageEntry stored = viewImages(*content->shownView()).front();
    EXPECT_EQ(stored.url, QStringLiteral("https://cdn.local/u/first.jpg"));
    // Widgets given up with deleteLater() live on until this event is delivered, and
    // processEvents() alone may not deliver it. Sent by hand, it clears the QPointers of anything
    // that was replaced, so the checks below mean something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(field) << "the cover field whose own add was stored is still the one shown";
    EXPECT_EQ(field->currentCover(), std::optional<CoverSlot>(stored)) << "with the stored row's id";
    EXPECT_TRUE(dialog && dialog->isVisible()) << "封面编辑 stays open under the user";
    EXPECT_EQ(content->buildCount(), builds);

    // A cover stored from elsewhere is shown in place too.
    const std::string id = stored.id.toStdString();
    // Posted straight to the back end, past the cover field, so the field can learn of the new
    // address just through the refreshed view.
    ASSERT_TRUE(workspace::test::await(apiClient().post(QStringLiteral("/api/v1/user-workspace-view-update-media"),
                                                        Json {{"id", id}, {"media_url", "https://cdn.local/u/other.jpg"}}))
                    .ok());
    handle(ve::RefreshView {*content->shownView()});
    ASSERT_TRUE(spinUntil([&] { return field && field->currentCover() && field->currentCover()->url.endsWith(QLatin1String("other.jpg")); }));
    EXPECT_TRUE(dialog && dialog->isVisible());
}

// Pictures for a person to look at (build/gallery): both panels, a hovered and an uploading
// tile, and the source dialog, in the light and the dark theme.
class CoverMediaGallery : public CoverMediaSectionTest {};

// The states shown are set by hand on the controller, since a hover and a half-done upload would
// not hold still for a picture.
TEST_F(CoverMediaGallery, articleAndVideoPanelsInBothThemes)
{
    // Saving an image does not create its folder, so it is made first.
    QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
    const auto article = storedView({{"id", "61"}, {"view_type", "article"}, {"cover_type", 3},
                                     {"view_media", backend::Json::array({mediaRow("2", "image", "https://cdn.local/a.png"),
                                                                          mediaRow("3", "image", "https://cdn.local/b.png")})}});
    // The copy keeps the article's id and images. Shown as a video, its first image becomes the
    // cover.
    workspace::ViewEntity video = article;
    video.viewType = QStringLiteral("video");
    video.name = QStringLiteral("周末的海边");
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        {
            CoverMediaSection& shown = section(article);
            ImagePickerController* controller = shown.articlePanel()->picker()->controller();
            // The pictures are loaded by a coroutine, so the grab waits until both slots are
            // filled.
            ASSERT_TRUE(spinUntil([&] { return controller->filledSlotCount() == 2; }));
            // Puts the hovered tile above its siblings so that nothing beside it covers its edges.
            shown.articlePanel()->picker()->strip()->tile(0)->raise();
            controller->setSlotHovered(0, true);
            controller->setSlotUploading(1, true);
            controller->setSlotProgress(1, 0.6);
            QCoreApplication::processEvents();
            EXPECT_TRUE(shown.grab().save(ltt::test::buildPath(QStringLiteral("gallery/cover_media_article_%1.png").arg(theme))));
            // Slot 2 is the one after the two filled slots, so this is the dialog for adding a
            // picture.
            shown.articlePanel()->picker()->strip()->openImageDialog(2);
            QWidget* dialog = shown.articlePanel()->picker()->strip()->sourceDialog();
            ASSERT_NE(dialog, nullptr);
            // The panel's content is opaque from its first frame; only its barrier fades in.
            ASSERT_TRUE(spinUntil([&] { return dialog->isVisible(); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(ltt::test::buildPath(QStringLiteral("gallery/image_source_dialog_%1.png").arg(theme))));
            // Closed before the block ends, so the dialog of the light pass is not on show when
            // the dark pass begins.
            closeModalPanel(dialog);
        }
        {
            CoverMediaSection& shown = section(video);
            // Taller than the 640 px that section() gives, to make room for title, description and
            // cover together.
            shown.resize(760, 760);
            QCoreApplication::processEvents();
            ASSERT_TRUE(spinUntil([&] { return shown.videoPanel()->coverField()->coverTile()->controller()->filledSlotCount() == 1; }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(shown.grab().save(ltt::test::buildPath(QStringLiteral("gallery/cover_media_video_%1.png").arg(theme))));
        }
    }
    // The theme controller is one object for the whole program, so the light theme is put back for
    // the tests that follow.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::publish::test
