// Pictures of the image block with its hover menu, a block's option menu with its colour
// sub-menu, and the emoji picker, in both themes (gallery/image-and-menus-*.png and
// gallery/emoji-picker-*.png in the build folder), for a person to look at.

#include "editor_pages_fixture.h"

#include "editor/block_action_menus.h"
#include "editor/emoji_picker.h"
#include "editor/image_block.h"
#include "kit/popover.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>

namespace ltt::editor::testing {
namespace {

// Opens an article page with image blocks and a quote, brings up their menus with simulated
// pointer input, then shows an emoji picker on its own, saving two pictures per theme. The picture
// in the image block is a gradient painted in memory and carried as bare base64 text in the
// block's url, so no file or network is needed. Controls, action bar, menu and picker view appear
// some time after the input that calls for them, so the test waits for each before using it.
QString galleryPicture()
{
    QImage image(320, 160, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 160);
    gradient.setColorAt(0, QColor(0x4F, 0x6B, 0xED));
    gradient.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

class ImageAndMenusGallery : public EditorPagesTest {
protected:
    // The page is destroyed before the registrations are put back, so none of its views outlives
    // the set it was built from.
    void TearDown() override
    {
        closePopovers();
        page.reset();
        editorExtensions() = m_before;
    }
    // Copied while the fixture is constructed, before the test body installs anything.
    EditorExtensions m_before = editorExtensions();
};

TEST_F(ImageAndMenusGallery, imageBlockMenusAndEmojiPickerInBothThemes)
{
    installImageBlock();
    installBlockActionMenus();
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    const Json blocks = Json::array({
        {{"type", "paragraph"}, {"text", "图片块：悬停时右上角出现复制链接、对齐与删除。"}},
        {{"type", "image"}, {"data", {{"url", galleryPicture().toStdString()}, {"width", 320}, {"align", "center"}}}},
        {{"type", "image"}, {"data", {{"url", ""}}}},
        {{"type", "quote"}, {"text", "打开这一块的选项菜单"}},
    });
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        open(PageKind::article, blocks, QSize(820, 620));
        page->show();
        auto* image = static_cast<ImageBlock*>(viewAt(Path {1}));
        ASSERT_TRUE(test::spinUntil([&] { return image->look() == ImageBlock::Look::picture && image->controls(); }));
        settle();
        QWidget* controls = image->controls();
        // Sent straight to the widget, so the hover menu opens wherever the real pointer is.
        QEnterEvent enter(QPointF(5, 5), controls->mapToGlobal(QPointF(5, 5)), controls->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(controls, &enter);

        BlockView* quote = viewAt(Path {3});
        QTest::mouseMove(editor().viewport(), QPoint(1, 1));
        QTest::mouseMove(editor().viewport(),
                         editor().documentToViewport(QRectF(quote->rect().center(), QSizeF(1, 1))).topLeft().toPoint());
        ASSERT_TRUE(test::spinUntil([&] { return editor().viewport()->findChild<BlockActionBar*>() != nullptr; }));
        auto* bar = editor().viewport()->findChild<BlockActionBar*>();
        QTest::mouseClick(bar->optionButton(), Qt::LeftButton);
        ASSERT_TRUE(test::spinUntil([&] { return bar->menu()->isOpen(); }));
        // The condition never holds, so this just keeps the event loop running for the given time,
        // letting the open menu finish drawing before the grab.
        test::spinUntil([] { return false; }, 300);
        const QString suffix = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        ASSERT_TRUE(page->window()->grab().save(folder + QStringLiteral("/image-and-menus-") + suffix + QStringLiteral(".png")));
        closePopovers();

        // A new folder on each pass starts the picker with empty storage, so the picture does not
        // depend on earlier use. Declared before the picker, it is removed after it.
        QTemporaryDir store;
        EmojiPickerPopup picker({}, {}, std::make_shared<KeyValueStorage>(store.filePath(QStringLiteral("s.ini"))));
        picker.resize(300, 250);
        picker.show();
        ASSERT_TRUE(test::spinUntil([&] { return picker.picker()->view() != nullptr; }));
        picker.picker()->view()->selectTab(1);
        settle();
        ASSERT_TRUE(picker.grab().save(folder + QStringLiteral("/emoji-picker-") + suffix + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace ltt::editor::testing
