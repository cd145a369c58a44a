// The image block: which sources it shows, the width a drag leaves, its hover menu with the
// alignment popover, and its placeholder's source menu adding a local picture to the cloud space.

#include "cloud_storage_fixture.h"
#include "editor_pages_fixture.h"

#include "core/service_registry.h"
#include "editor/block_controls.h"
#include "editor/core/block_types.h"
#include "editor/image_block.h"
#include "editor/image_hosting.h"
#include "kit/popover.h"
#include "test_pictures.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrlQuery>

namespace ltt::editor::testing {
namespace {

// Tests the image block from its plain rules up to a complete upload. The rules are checked by
// direct calls; the hover menu is driven on an article page with enter and leave events sent by
// hand; the upload runs against a storage service, with a file picker that returns one fixed path
// in place of a dialog. Loading, menus and uploads finish on later turns of the event loop, so the
// tests spin until the expected state is seen. Both fixtures copy the global editor registrations
// before installing the block and put them back after the page is gone.
class PickOneFile : public FilePickerService {
public:
    explicit PickOneFile(QString path) : m_path(std::move(path)) {}
    QStringList pickImageFiles(const QStringList&, bool) override { return {m_path}; }

private:
    QString m_path;
};

TEST(ImageBlockRules, sourcesWidthsKeysAndIcons)
{
    // Text passes when its length is a multiple of four and padding stands at the end alone. "QUJ"
    // is one character short, "QU JD" holds a space, and "QQ==QUJD" has a fitting length of eight
    // but padding in the middle.
    const std::pair<const char*, bool> base64[] = {{"QUJD", true}, {"QUI=", true}, {"QQ==", true}, {"QUJ", false},
                                                  {"QU JD", false}, {"QQ==QUJD", false}, {"", false}};
    for (const auto& [text, expected] : base64)
        EXPECT_EQ(isBase64ImageText(QString::fromLatin1(text)), expected) << text;
    EXPECT_FALSE(isDisplayableImageSource(QStringLiteral("/no/such/file.png")));
    EXPECT_TRUE(isDisplayableImageSource(QStringLiteral("https://cdn.example.com/a.png")));

    // A centred picture changes on both sides, so the drag counts twice: 300 - 2 * 50 = 200.
    EXPECT_EQ(resizedImageWidth(300, imageDragDistance(false, -50, true)), 200) << "right handle, centred, 50 px left";
    // On the left handle a move to the right narrows the picture, and here it counts once: 300 -
    // 50 = 250.
    EXPECT_EQ(resizedImageWidth(300, imageDragDistance(true, 50, false)), 250);
    // Doubled, the drag would take 1000 from 60, so the lower bound decides.
    EXPECT_EQ(resizedImageWidth(60, imageDragDistance(true, 500, true)), 30) << "never narrower than 30";

    // Both slashes after the host go, not just one; a key without a scheme or leading slash comes
    // back unchanged.
    EXPECT_EQ(imageObjectKey(QStringLiteral("https://cdn.example.com//a/b.png")), QStringLiteral("a/b.png"));
    EXPECT_EQ(imageObjectKey(QStringLiteral("u/key.png")), QStringLiteral("u/key.png"));
    // The key the signer encodes again: decoded whole, "%" included, and never with a leading "/".
    EXPECT_EQ(imageObjectKey(QStringLiteral("https://cdn.example.com/u/100%25%20off.png")), QStringLiteral("u/100% off.png"));
    EXPECT_EQ(imageObjectKey(QStringLiteral("/u/key.png")), QStringLiteral("u/key.png"));
    // The two fallbacks differ: for "justify" the menu shows the left icon while the block stands
    // centred.
    EXPECT_EQ(imageAlignIcon(QStringLiteral("justify")), QStringLiteral("assets/icons/16x/align_left.svg"));
    EXPECT_EQ(imageAlignment(QStringLiteral("justify")), Qt::AlignHCenter);
}

class ImageBlockTest : public EditorPagesTest {
protected:
    void SetUp() override
    {
        EditorPagesTest::SetUp();
        m_before = editorExtensions();
        installImageBlock();
    }
    // Popovers go first, while the page they were opened from still exists; then the page, and
    // last the registrations its views were built with.
    void TearDown() override
    {
        closePopovers();
        page.reset();
        editorExtensions() = m_before;
    }
    // The cast is unchecked, so the path must lead to a node that the installed image block draws.
    ImageBlock* imageView(const Path& path) { return static_cast<ImageBlock*>(viewAt(path)); }

    EditorExtensions m_before;
};

TEST_F(ImageBlockTest, aBase64PictureShowsAtItsWidthAndTheAlignPopoverHoldsTheTapInterceptor)
{
    const QString base64 = QString::fromLatin1(pngBytes(40, 20).toBase64());
    open(PageKind::article, Json::array({Json {{"type", "image"}, {"data", {{"url", base64.toStdString()}, {"width", 300}}}},
                                         Json {{"type", "paragraph"}, {"text", "after"}}}));
    ASSERT_TRUE(test::spinUntil([&] { return imageView(Path {0})->look() == ImageBlock::Look::picture; }));
    settle();
    // The source is 40 by 20, so at a width of 300 the height is 300 * 20 / 40 = 150.
    EXPECT_EQ(imageView(Path {0})->pictureRect().size(), QSizeF(300, 150)) << "natural proportions at 300 px";

    ImageBlock* view = imageView(Path {0});
    ASSERT_TRUE(test::spinUntil([&] { return view->controls() != nullptr; }));
    auto* controls = view->controls();
    QEnterEvent enter(QPointF(5, 5), controls->mapToGlobal(QPointF(5, 5)), controls->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(controls, &enter);
    QWidget* menu = controls->findChild<QWidget*>(QStringLiteral("imageBlockMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());

    auto* align = controls->findChild<QWidget*>(QStringLiteral("imageAlignButton"));
    QTest::mouseClick(align, Qt::LeftButton, {}, align->rect().center());
    ASSERT_TRUE(test::spinUntil([&] { return editor().selectionService().hasInterceptor(QStringLiteral("image-align")); }));
    // While the interceptor is registered, the selection service refuses taps on the document.
    EXPECT_FALSE(editor().selectionService().allowsTap(QPointF(10, 10)));
    // This event is sent twice: now, with the popover open, it must leave the menu alone; after
    // the popover has closed, the same event must hide it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(controls, &leave);
    EXPECT_TRUE(menu->isVisible()) << "the menu stays while the popover is open";

    QWidget* left = nullptr;
    // The alignment buttons live in the popover's own entry, not below the controls, so the open
    // popovers are searched for the one named "left".
    for (Popover* popover : PopoverManager::instance().openPopovers())
        if (QWidget* found = popover->popupEntry()->findChild<QWidget*>(QStringLiteral("left")))
            left = found;
    ASSERT_NE(left, nullptr);
    QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
    // One click has to do two things: store the alignment in the node, and close the popover so
    // that its interceptor is released.
    EXPECT_EQ(node(Path {0})->stringAttribute("align"), QStringLiteral("left"));
    EXPECT_FALSE(editor().selectionService().hasInterceptor(QStringLiteral("image-align")));
    QApplication::sendEvent(controls, &leave);
    EXPECT_FALSE(menu->isVisible()) << "hidden once the popover closed and the pointer is outside";

    // With the image gone the paragraph moves up from path 1 to path 0, and the selection is
    // cleared rather than moved to it.
    ASSERT_TRUE(deleteImageBlock(*state, *node(Path {0})));
    EXPECT_EQ(node(Path {0})->plainText(), QStringLiteral("after"));
    EXPECT_FALSE(state->selection().has_value());
}

// An undo right after the insertion removes the block while its alignment popover is open: the
// popover's tap blocker used to stay, and the editor then ignored every press.
TEST_F(ImageBlockTest, removingTheBlockWhileItsAlignPopoverIsOpenReleasesTheTapBlocker)
{
    const QString base64 = QString::fromLatin1(pngBytes(40, 20).toBase64());
    open(PageKind::article, Json::array({Json {{"type", "image"}, {"data", {{"url", base64.toStdString()}, {"width", 300}}}},
                                         Json {{"type", "paragraph"}, {"text", "after"}}}));
    ASSERT_TRUE(test::spinUntil([&] { return imageView(Path {0})->look() == ImageBlock::Look::picture; }));
    settle();
    ImageBlock* view = imageView(Path {0});
    ASSERT_TRUE(test::spinUntil([&] { return view->controls() != nullptr; }));
    auto* controls = view->controls();
    QEnterEvent enter(QPointF(5, 5), controls->mapToGlobal(QPointF(5, 5)), controls->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(controls, &enter);
    auto* align = controls->findChild<QWidget*>(QStringLiteral("imageAlignButton"));
    ASSERT_NE(align, nullptr);
    QTest::mouseClick(align, Qt::LeftButton, {}, align->rect().center());
    ASSERT_TRUE(test::spinUntil([&] { return editor().selectionService().hasInterceptor(QStringLiteral("image-align")); }));

    // Deletes through the editor state, with no click in the popover, so the clean-up has to come
    // from the block's own removal.
    ASSERT_TRUE(deleteImageBlock(*state, *node(Path {0})));
    // The block's controls go on a later turn, as the event loop would run it.
    EXPECT_TRUE(test::spinUntil([&] {
        // Objects given to deleteLater are not destroyed by merely processing events at this loop
        // level, so their deletion is asked for explicitly; a null receiver means those of any
        // object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !editor().selectionService().hasInterceptor(QStringLiteral("image-align"));
    }));
    EXPECT_TRUE(editor().selectionService().allowsTap(QPointF(10, 10)));
    EXPECT_EQ(PopoverManager::instance().openCount(), 0);
}

TEST_F(ImageBlockTest, unsupportedSourcesAndEmptyBlocksShowNoMenu)
{
    // The first address is three characters long and fails the base64 rule; the second is empty,
    // which marks a block still to be filled and is told apart from a bad source.
    open(PageKind::article, Json::array({Json {{"type", "image"}, {"data", {{"url", "QUJ"}}}},
                                         Json {{"type", "image"}, {"data", {{"url", ""}}}}}));
    settle();
    EXPECT_EQ(imageView(Path {0})->look(), ImageBlock::Look::unsupported);
    EXPECT_EQ(imageView(Path {1})->look(), ImageBlock::Look::placeholder);
    auto* controls = imageView(Path {1})->controls();
    ASSERT_NE(controls, nullptr);
    QEnterEvent enter(QPointF(5, 5), controls->mapToGlobal(QPointF(5, 5)), controls->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(controls, &enter);
    // The controls and the menu widget exist even here, but entering them must not show the menu,
    // as there is no picture for it to act on.
    EXPECT_FALSE(controls->findChild<QWidget*>(QStringLiteral("imageBlockMenu"))->isVisible());
}

// The placeholder's menu over the local back end's cloud space.
class ImageSourceMenuTest : public workspace::test::CloudStorageTest {
protected:
    void SetUp() override
    {
        CloudStorageTest::SetUp();
        // The uploaded picture's address must begin with the one configured here.
        setUserConfigs(demoConfigs("https://cdn.example.com"));
        // The upload starts from a button that the test hands no service, so the service has to be
        // found in the registry.
        ServiceRegistry::instance().registerSingleton<workspace::CloudStorageService>(m_service);
        m_before = editorExtensions();
        installImageBlock();
    }
    // The page is destroyed while the storage service is still registered; the registry is emptied
    // last, after the base fixture has finished with it.
    void TearDown() override
    {
        closePopovers();
        m_page.reset();
        editorExtensions() = m_before;
        CloudStorageTest::TearDown();
        ServiceRegistry::instance().reset();
    }

    EditorExtensions m_before;
    // Declared before the page, and so destroyed after it, because the page is built on this
    // state.
    std::unique_ptr<EditorState> m_state;
    std::unique_ptr<EditorPage> m_page;
};

TEST_F(ImageSourceMenuTest, aPickedLocalFileIsUploadedIntoThePlaceholder)
{
    const QString picked = writeFile(QStringLiteral("picked/p.png"), pngBytes(8, 6));
    // Registered before the click on the upload button, which asks for a file.
    ServiceRegistry::instance().registerSingleton<FilePickerService>(std::make_shared<PickOneFile>(picked));
    m_state = std::make_unique<EditorState>(documentOf(Json::array({Json {{"type", "paragraph"}, {"text", ""}}})));
    EditorPageOptions options;
    const QString folder = m_dir.path();
    options.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
    m_page = std::make_unique<DocumentEditor>(*m_state, options);
    m_page->resize(800, 600);
    m_page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    m_state->updateSelection(Selection::collapsed(Path {0}, 0));

    // The caret is in an empty paragraph, and the image is found at path 0 afterwards, where that
    // paragraph stood.
    ASSERT_TRUE(insertImagePlaceholder(*m_page->editor()));
    QWidget* menu = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        for (Popover* popover : PopoverManager::instance().openPopovers())
            if (popover->popupEntry())
                menu = popover->popupEntry()->findChild<QWidget*>(QStringLiteral("uploadImageMenu"));
        return menu != nullptr;
    })) << "the placeholder's menu opens after the frame";
    auto* upload = menu->findChild<ImageUploadButton*>();
    ASSERT_NE(upload, nullptr);
    QTest::mouseClick(upload, Qt::LeftButton, {}, upload->rect().center());
    ASSERT_TRUE(test::spinUntil([&] {
        // The node is looked up again on each try, since a pointer from an earlier look need not
        // outlive a change to the document.
        const Node* image = m_state->document().nodeAtPath(Path {0});
        return image && !image->stringAttribute("url").isEmpty();
    }));
    const Node* image = m_state->document().nodeAtPath(Path {0});
    EXPECT_TRUE(image->stringAttribute("url").startsWith(QStringLiteral("https://cdn.example.com/")));
    // The picked picture is 8 by 6, so its natural width is what gets stored.
    EXPECT_EQ(image->attribute("width"), Json(8));
}

TEST_F(ImageSourceMenuTest, copiedLinkIsSignedForTheObjectKeyForADay)
{
    // Read before the call, so the expiry can be held between this time and the time afterwards,
    // each plus the link's lifetime. A second that ticks over in between does no harm.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(ltt::test::awaitTask(copyImageLink(m_service, QStringLiteral("https://cdn.example.com/a/b.png"), {})));
    const QUrl copied(QGuiApplication::clipboard()->text());
    EXPECT_TRUE(copied.path().endsWith(QStringLiteral("/a/b.png"))) << copied.toString().toStdString();
    const qint64 expires = QUrlQuery(copied).queryItemValue(QStringLiteral("Expires")).toLongLong();
    EXPECT_GE(expires, before + ImageBlockMetrics::kCopiedLinkSeconds);
    EXPECT_LE(expires, QDateTime::currentSecsSinceEpoch() + ImageBlockMetrics::kCopiedLinkSeconds);

    // A marker text: a call without an address must return false and leave the clipboard as it
    // was, not emptied.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_FALSE(ltt::test::awaitTask(copyImageLink(m_service, QString(), {})));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept")) << "nothing is copied without an address";
}

} // namespace
} // namespace ltt::editor::testing
