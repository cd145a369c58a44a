// A picture of 5 MB (PNG) pasted into an article with Ctrl+V, as a user pastes a screenshot:
// read from the clipboard, stored in the image cache, measured, uploaded to the cloud space's
// object storage stand-in, and shown as an image block. The flow ends when the block holds the
// uploaded address.

#include "stall_table.h"

#include "cloud_storage_fixture.h"
#include "core/service_registry.h"
#include "editor/application_shortcuts.h"
#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "editor/editor_extensions.h"
#include "editor/view/compact_blocks.h"
#include "editor/view/editor_widget.h"
#include "kit/theme.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

namespace ltt::bench {
namespace {

// Used twice: SetUp() puts it into the user's configs, and the test waits for an image address
// that begins with it. The two must agree, or the wait runs to its 120 s bound.
constexpr const char* kDomain = "https://cdn.example.com";

// Noise does not compress: a PNG of 5 MB or a little more.
QByteArray fiveMegabytePng()
{
    // 1320 x 1000 pixels of 4 bytes are 5 280 000 bytes of noise. The alpha channel is needed:
    // with three channels only 3 960 000 would be left, under the 5 000 000 the test asks for.
    QImage image(1320, 1000, QImage::Format_ARGB32);
    // A fixed seed gives the same pixels, and so the same work, on each run.
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PastePictureFlow : public workspace::test::CloudStorageTest {
protected:
    void SetUp() override
    {
        CloudStorageTest::SetUp();
        setUserConfigs(demoConfigs(kDomain));
        ServiceRegistry::instance().registerSingleton<workspace::CloudStorageService>(m_service);
        // The copy must be taken before the shortcuts are installed, since TearDown() puts it back
        // for the tests that follow; a later copy would carry the installed ones along.
        m_slotsBefore = editor::editorExtensions();
        editor::installApplicationShortcuts();
        ThemeController::instance().setBrightness(Brightness::light, false);
    }
    void TearDown() override
    {
        // The page was built on *m_state and goes first, while the state it works on still exists.
        m_page.reset();
        editor::editorExtensions() = m_slotsBefore;
        CloudStorageTest::TearDown();
        ServiceRegistry::instance().reset();
    }

    editor::EditorExtensions m_slotsBefore;
    // Declared before m_page, so that it is destroyed after it even if TearDown() did not reset
    // the page.
    std::unique_ptr<editor::EditorState> m_state;
    std::unique_ptr<editor::EditorPage> m_page;
};

TEST_F(PastePictureFlow, pasteAFiveMegabytePicture)
{
    const QByteArray png = fiveMegabytePng();
    ASSERT_GE(png.size(), 5'000'000);
    // Two paragraphs, the second one empty: the caret is put there, at path {1} counted from 0,
    // before the paste.
    m_state = std::make_unique<editor::EditorState>(editor::testing::documentOf(Json::array({{{"text", "截图如下："}}, {{"text", ""}}})));
    editor::EditorPageOptions options;
    const QString folder = m_dir.path();
    options.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
    m_page = std::make_unique<editor::DocumentEditor>(*m_state, options);
    m_page->resize(1000, 700);
    m_page->show();
    m_page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    test::spinFor(200);
    m_state->updateSelection(editor::Selection::collapsed(editor::Path({1}), 0));
    // The clipboard takes ownership of the data, so it is not deleted here. PNG bytes are the only
    // format offered: the paste has no text to choose instead.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);

    StallProbe probe;
    FlowRecord flow(Flow::pastePicture, probe);
    probe.start();
    // sendEvent() runs the handlers before it returns, so whatever the paste does before giving
    // control back to the event loop falls into a single gap of the probe.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(m_page->editor(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(m_page->editor(), &release);
    const QString hosted = QString::fromLatin1(kDomain) + QLatin1Char('/');
    ASSERT_TRUE(test::spinUntil(
        [&] {
            // An image block alone does not end the flow, as its address may not be the uploaded
            // one yet. is_string() has to come before get(), which throws on a value of another
            // type.
            for (const editor::NodePtr& child : m_state->document().root().children()) {
                if (child->type() == QLatin1String("image") && child->attribute("url").is_string()
                    && QString::fromStdString(child->attribute("url").get<std::string>()).startsWith(hosted))
                    return true;
            }
            return false;
        },
        120'000))
        << "the picture never became an uploaded image block";
    probe.stop();
    flow.note(std::to_string(png.size() / 1000) + " kB");
}

} // namespace
} // namespace ltt::bench
