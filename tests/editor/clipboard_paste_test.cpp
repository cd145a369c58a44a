/*
 * Drives the article editor against a local cloud back end, to check what it puts on the
 * clipboard, what it makes of pasted content, and how pictures are stored and inserted. Most tests
 * open a page over a small document, place the selection, then put data on the system clipboard or
 * call an insertion function, and read the outcome from the document, the toasts, the storage or a
 * local picture server. The editor's extension slots and the service registry are global, so the
 * fixture sets them up and puts them back around each test. The tests at the end cover the find
 * panel and the order of the shortcut lists.
 */
#include "cloud_storage_fixture.h"
#include "editor/application_shortcuts.h"
#include "core/translator.h"
#include "editor/clipboard_service.h"
#include "editor/cloud_image_picker_model.h"
#include "editor/core/block_types.h"
#include "editor/editor_extensions.h"
#include "editor/editor_paste.h"
#include "editor/find_panel_host.h"
#include "editor/image_hosting.h"
#include "editor/paste_text.h"
#include "editor/view/standard_shortcuts.h"
#include "editor_pages_fixture.h"
#include "kit/toasts.h"
#include "support/fake_web_images.h"
#include "support/file_open_gate.h"
#include "test_pictures.h"
#include "workspace/user_resource_bloc.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace ltt::editor {
namespace {

using ltt::test::awaitTask;
using testing::documentOf;

using testing::pngBytes;

// The article editor over the cloud space of the local back end, the demo user signed in with
// the storage domain "https://cdn.example.com".
class EditorClipboardTest : public workspace::test::CloudStorageTest {
protected:
    static constexpr const char* kDomain = "https://cdn.example.com";

    void SetUp() override
    {
        CloudStorageTest::SetUp();
        setUserConfigs(demoConfigs(kDomain));
        ServiceRegistry::instance().registerSingleton<workspace::CloudStorageService>(m_service);
        // Copied before anything below, or a test body, can change the slots, so that TearDown()
        // puts back what was there before this test.
        m_slotsBefore = editorExtensions();
        installApplicationShortcuts();
        ThemeController::instance().setBrightness(Brightness::light, false);
    }
    void TearDown() override
    {
        // The panel and the page go first, while the slots and the registered service they were
        // opened with are still in place. The registry is emptied last.
        closeFindPanel();
        m_page.reset();
        editorExtensions() = m_slotsBefore;
        CloudStorageTest::TearDown();
        ServiceRegistry::instance().reset();
    }

    // Builds a fresh state and page and returns once the window is exposed, so that later geometry
    // and paint checks have something real to work on. The returned editor belongs to m_page, so
    // the reference ends with the next open() or with TearDown().
    EditorWidget& open(const Json& blocks)
    {
        m_state = std::make_unique<EditorState>(documentOf(blocks));
        EditorPageOptions options;
        const QString folder = m_dir.path();
        // Points the editor's shortcuts folder at the fixture's own directory, which keeps a
        // user's saved shortcuts out of the tests.
        options.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        m_page = std::make_unique<DocumentEditor>(*m_state, options);
        m_page->resize(800, 600);
        m_page->show();
        m_page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        QCoreApplication::processEvents();
        return *m_page->editor();
    }
    void select(const Selection& selection) { m_state->updateSelection(selection); }
    // Sends the press and the release straight to the editor, so keyboard focus plays no part and
    // the handlers have run when this returns. Work they start as a task may still be going on,
    // which is why the test that presses Ctrl+V waits for its result.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(m_page->editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QApplication::sendEvent(m_page->editor(), &release);
    }
    // The clipboard takes ownership of the data, so the tests create it with new and don't delete
    // it.
    static void setClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }
    // Runs the event loop until the paste task has ended and gives its result, which is false when
    // nothing could be inserted.
    bool paste() { return awaitTask(pasteClipboardContent(m_page->editor())); }

    // Lists the type and plain text of the top-level blocks. Attributes, text styles and nested
    // blocks don't show here, so a test that cares about them has to look at block().
    std::vector<std::pair<QString, QString>> blocks() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const NodePtr& child : m_state->document().root().children())
            out.emplace_back(child->type(), child->plainText());
        return out;
    }
    const Node& block(int index) const { return *m_state->document().nodeAtPath(Path({index})); }
    std::vector<QString> toasts() const
    {
        std::vector<QString> texts;
        for (const ShownToast& toast : shownToasts(m_page.get()))
            texts.push_back(toast.message);
        return texts;
    }
    QString hostedPrefix() const { return QString::fromLatin1(kDomain) + QLatin1Char('/'); }

    EditorExtensions m_slotsBefore;
    std::unique_ptr<EditorState> m_state;
    std::unique_ptr<EditorPage> m_page;
};

using Blocks = std::vector<std::pair<QString, QString>>;
// The type a block gets when its JSON names none, as in {"text": "hello"}.
const QString P = QStringLiteral("paragraph");

TEST_F(EditorClipboardTest, copyWritesPlainTextHtmlAndTheInAppJson)
{
    open(Json::array({{{"text", "hello"}}, {{"type", "heading"}, {"text", "world"}, {"data", {{"level", 2}}}}}));
    // Starts at offset 2 of "hello" and ends at offset 3 of "world", which leaves "llo" and "wor".
    // The heading keeps its type and level although only part of its text is copied.
    select({{Path({0}), 2}, {Path({1}), 3}});
    key(Qt::Key_C);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QStringLiteral("llo\nwor"));
    EXPECT_TRUE(data->html().contains(QStringLiteral("llo")));
    const auto copied = Document::fromJsonText(data->data(QStringLiteral("io.tessmund.InAppJsonType")));
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->root().childCount(), 2);
    EXPECT_EQ(copied->root().child(0)->plainText(), QStringLiteral("llo"));
    EXPECT_EQ(copied->root().child(1)->type(), QStringLiteral("heading"));
    EXPECT_EQ(copied->root().child(1)->attribute("level"), Json(2));
    EXPECT_EQ(copied->root().child(1)->plainText(), QStringLiteral("wor"));
}

TEST_F(EditorClipboardTest, pasteTakesInAppJsonThenHtmlThenPictureThenText)
{
    const QByteArray inApp = documentOf(Json::array({{{"type", "todo_list"}, {"text", "from json"}, {"data", {{"checked", true}}}}}))
                                 .toJsonText();
    const QByteArray png = pngBytes(3, 2);
    // Plain text is offered in each row, and from row to row the best remaining representation is
    // spoiled or taken away. The block that results shows which one was used.
    struct Case {
        QByteArray json;
        bool html, image;
        QString type;
        QString text;
    } cases[] = {
        {inApp, true, true, QStringLiteral("todo_list"), QStringLiteral("from json")},
        // No document in it: logged, and HTML is next.
        {"{}", true, true, P, QStringLiteral("from html")},
        {{}, true, true, P, QStringLiteral("from html")},
        {{}, false, true, QStringLiteral("image"), QString()},
        {{}, false, false, P, QStringLiteral("from text")},
    };
    for (const Case& c : cases) {
        open(Json::array({{{"text", ""}}}));
        select(Selection::collapsed(Path({0}), 0));
        auto* data = new QMimeData;
        data->setText(QStringLiteral("from text"));
        // An empty value means the format isn't offered at all, which is a different case from
        // "{}", where it is offered but holds no document.
        if (!c.json.isEmpty())
            data->setData(QString::fromLatin1(kInAppJsonMimeType), c.json);
        if (c.html)
            data->setHtml(QStringLiteral("<p>from html</p>"));
        if (c.image)
            data->setData(QStringLiteral("image/png"), png);
        setClipboard(data);
        ASSERT_TRUE(paste()) << c.type.toStdString();
        EXPECT_EQ(block(0).type(), c.type);
        EXPECT_EQ(block(0).plainText(), c.text);
    }
}

// Remembers which representations were read.
class ReadRecordingMimeData : public QMimeData {
public:
    explicit ReadRecordingMimeData(QStringList* read) : m_read(read) {}

protected:
    // Reads through data(), text() and html() all end up in this function, so one override sees
    // them. A hasFormat() check looks at the list of formats instead and isn't recorded.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        m_read->push_back(mimeType);
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QStringList* m_read;
};

TEST_F(EditorClipboardTest, pasteReadsOnlyTheRepresentationsItTries)
{
    const QByteArray inApp = documentOf(Json::array({{{"text", "from json"}}})).toJsonText();
    const QString png = QStringLiteral("image/png");
    const QString html = QStringLiteral("text/html");
    const QString json = QString::fromLatin1(kInAppJsonMimeType);
    const struct {
        // The types expected to be read, in order of first reading. The plain text and the picture
        // are offered as well, so if either were read it would show up as an extra entry.
        QByteArray json;
        QStringList read;
    } cases[] = {
        {inApp, {json}},
        // No document in it: the HTML is read next, and the picture still not.
        {"{}", {json, html}},
    };
    for (const auto& c : cases) {
        open(Json::array({{{"text", ""}}}));
        select(Selection::collapsed(Path({0}), 0));
        QStringList read;
        auto* data = new ReadRecordingMimeData(&read);
        data->setText(QStringLiteral("from text"));
        data->setData(json, c.json);
        data->setHtml(QStringLiteral("<p>from html</p>"));
        data->setData(png, pngBytes(1200, 900));
        setClipboard(data);
        ASSERT_TRUE(paste());
        // One paste may read the same type several times. Dropping the repeats keeps the first of
        // each, so the order of first reads is still compared.
        read.removeDuplicates();
        EXPECT_EQ(read.join(u' ').toStdString(), c.read.join(u' ').toStdString()) << c.json.toStdString();
    }
}

// A pasted picture is measured and stored on a worker: the window answers while its file is
// written.
TEST_F(EditorClipboardTest, aPastedPictureIsStoredWhileTheWindowAnswers)
{
    const QString cache = m_dir.file(QStringLiteral("tessmund_image_cache"));
    // The gate is set on this folder, so the folder has to exist by then.
    ASSERT_TRUE(QDir().mkpath(cache));
    open(Json::array({{{"text", ""}}}));
    select(Selection::collapsed(Path({0}), 0));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), pngBytes(30, 20));
    setClipboard(data);
    ltt::test::FileOpenGate gate(cache);
    // Permission events need rights that an ordinary process lacks, so the test is skipped there
    // and not failed.
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    auto pasting = pasteClipboardContent(m_page->editor());
    // The hold is looked for from this thread's event loop. If the file were written on this
    // thread, the call above would be stuck in the write and the loop couldn't turn while the gate
    // holds.
    const bool turnedWhileHeld = ltt::test::spinUntil([&] { return gate.isHolding(); }, 30'000);
    // The release has to come before the task is awaited, because the paste can't end while its
    // file is held. The checks that follow are EXPECTs, so the task is awaited even when one of
    // them fails.
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "the picture was written on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    ASSERT_TRUE(awaitTask(std::move(pasting)));
    EXPECT_EQ(block(0).attribute("width"), Json(30));
}

TEST_F(EditorClipboardTest, contextMenuCutsAndPastesByTheSameRules)
{
    EditorWidget& editor = open(Json::array({{{"text", "cut me here"}}}));
    const ContextMenuGroups menu = editor.contextMenu();
    ASSERT_EQ(menu.size(), 1u);
    ASSERT_EQ(menu.front().size(), 3u);
    // The entries are taken by position, and the title check below makes sure that the third is
    // the cut. Both are references into menu, which therefore has to stay alive.
    const ContextMenuItem& paste = menu.front()[1];
    const ContextMenuItem& cut = menu.front()[2];
    EXPECT_EQ(cut.title(), translate(QStringLiteral("document.plugins.contextMenu.cut")));

    // Offsets 0 to 7 cover "cut me " with its trailing space, so "here" is left and the paste at
    // its end gives "herecut me ".
    select(Selection::single(Path({0}), 0, 7));
    cut.handler(editor);
    EXPECT_EQ(block(0).plainText(), QStringLiteral("here"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kInAppJsonMimeType)));

    select(Selection::collapsed(Path({0}), 4));
    paste.handler(editor);
    // The handler returns before the paste has ended, so the text is waited for.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return block(0).plainText() == QStringLiteral("herecut me "); }));
}

TEST_F(EditorClipboardTest, threeLinesPastedInsideATextSplitItAroundThem)
{
    open(Json::array({{{"text", "xy"}}}));
    // The caret stands between "x" and "y". The first line joins the text before it and the last
    // line the text after it, giving "xa", "b" and "cy", and the caret ends up behind the "c", at
    // offset 1 of the third block.
    select(Selection::collapsed(Path({0}), 1));
    auto* data = new QMimeData;
    data->setText(QStringLiteral("a\nb\nc"));
    setClipboard(data);
    key(Qt::Key_V);

    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_state->document().root().childCount() == 3; }));
    EXPECT_EQ(blocks(), (Blocks {{P, QStringLiteral("xa")}, {P, QStringLiteral("b")}, {P, QStringLiteral("cy")}}));
    EXPECT_EQ(m_state->selection(), Selection::collapsed(Path({2}), 1));
}

TEST_F(EditorClipboardTest, pastedLineLinksOnlyTheAddress)
{
    open(Json::array({{{"text", ""}}}));
    select(Selection::collapsed(Path({0}), 0));
    auto* data = new QMimeData;
    data->setText(QStringLiteral("see https://a.com。now"));
    setClipboard(data);
    ASSERT_TRUE(paste());
    EXPECT_EQ(block(0).plainText(), QStringLiteral("see https://a.com。now"));
    // The address ends before the Chinese full stop, although no space separates them. The text
    // falls into three runs, and only the middle one carries a link.
    EXPECT_EQ(block(0).delta()->toJson(), (Json::array({Json {{"insert", "see "}},
                                                          Json {{"insert", "https://a.com"}, {"attributes", {{"href", "https://a.com"}}}},
                                                          Json {{"insert", "。now"}}})));
}

TEST(PastedTextLinks, eachAddressIsItsOwnLinkAndStopsAtChinesePunctuation)
{
    struct Case {
        const char* text;
        // Start and length, counted in QString characters and not in UTF-8 bytes: the full-width
        // bracket in the second row counts as one, so its address starts at 1. In the third row
        // the first address covers 2 to 14, and the second starts at 17, after " c ".
        std::vector<LinkRange> ranges;
    } cases[] = {
        {"see https://a.com。now", {{4, 13}}},
        {"（https://a.com/x?q=1），好", {{1, 19}}},
        {"a https://b.cn c http://www.d.org/p", {{2, 12}, {17, 18}}},
        {"no address here", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webAddressRanges(QString::fromUtf8(c.text)), c.ranges) << c.text;

    // Spaces around the address are allowed, but a second word is not.
    EXPECT_TRUE(isSingleWebAddress(QStringLiteral(" https://a.com/x ")));
    EXPECT_FALSE(isSingleWebAddress(QStringLiteral("https://a.com more")));
    EXPECT_FALSE(isSingleWebAddress(QStringLiteral("word")));
}

TEST_F(EditorClipboardTest, textOverASelectionLinksItOnlyWhenItIsExactlyOneAddress)
{
    struct Case {
        const char* pasted;
        const char* text;
        // In the first row offset 5 lies inside "word", which stays and becomes the link. In the
        // second the address covers 4 to 17, so offset 19 falls in "more", which must stay
        // unlinked.
        int probe; // an offset of the old selection's place
        bool linked;
    } cases[] = {
        {"https://a.com", "one word two", 5, true},
        // The text replaces the selection; its address is linked, the word after it is not.
        {"https://a.com more", "one https://a.com more two", 19, false},
    };
    for (const Case& c : cases) {
        open(Json::array({{{"text", "one word two"}}}));
        select(Selection::single(Path({0}), 4, 8));
        auto* data = new QMimeData;
        data->setText(QString::fromLatin1(c.pasted));
        setClipboard(data);
        ASSERT_TRUE(paste()) << c.pasted;
        EXPECT_EQ(block(0).plainText(), QString::fromLatin1(c.text)) << c.pasted;
        const Json attributes = block(0).delta()->attributesAt(c.probe);
        // Text without a style may have no attribute object, and value() throws on anything else,
        // so the type is checked first.
        EXPECT_EQ(attributes.is_object() && attributes.value("href", Json()) == Json("https://a.com"), c.linked) << c.pasted;
    }
}

TEST_F(EditorClipboardTest, htmlOverASelectionSkipsAPictureThatCannotBeUploadedInOneUndoStep)
{
    ltt::test::FakeWebImages web;
    ASSERT_GT(web.start(), 0);
    const std::string picture = web.put("pic.png", pngBytes(4, 4).toStdString());
    open(Json::array({{{"text", "keep"}}, {{"text", "replace me"}}}));
    select(Selection::single(Path({1}), 0, 10));
    // Taken after the selection is set, so that the difference at the end counts just the paste.
    // Removing the selected text and inserting two blocks must together add one step.
    const int depth = m_state->undoDepth();
    // The picture can still be fetched from the local server. It is the upload to the cloud space
    // that is refused.
    m_routes.refuse("add-resource-check", "容量不足");
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString("<p>one</p><img src=\"" + picture + "\"><p>two</p>"));
    setClipboard(data);

    ASSERT_TRUE(paste());
    // The pasted paragraphs take the place of the fully selected block, and the skipped picture
    // leaves no empty block between them.
    EXPECT_EQ(blocks(), (Blocks {{P, QStringLiteral("keep")}, {P, QStringLiteral("one")}, {P, QStringLiteral("two")}}));
    const auto shown = toasts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("部分图片上传失败，已跳过")), shown.end());
    EXPECT_EQ(m_state->undoDepth(), depth + 1);

    m_state->undo();
    EXPECT_EQ(blocks(), (Blocks {{P, QStringLiteral("keep")}, {P, QStringLiteral("replace me")}}));
}

TEST_F(EditorClipboardTest, pastedForeignPictureIsFetchedUnsignedAndRehostedInTheCloudSpace)
{
    ltt::test::FakeWebImages web;
    ASSERT_GT(web.start(), 0);
    const std::string picture = web.put("pic.png", pngBytes(4, 4).toStdString());
    open(Json::array({{{"text", ""}}}));
    select(Selection::collapsed(Path({0}), 0));
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString("<img src=\"" + picture + "\">"));
    setClipboard(data);

    ASSERT_TRUE(paste());
    ASSERT_EQ(web.requests().size(), 1u);
    // An empty query shows that the foreign address was requested as it stands, since a signature
    // would be added as query parameters.
    EXPECT_EQ(web.requests().front().rawQuery, "");
    const Node& image = block(0);
    ASSERT_EQ(image.type(), QStringLiteral("image"));
    const QString url = QString::fromStdString(image.attribute("url").get<std::string>());
    ASSERT_TRUE(url.startsWith(hostedPrefix())) << url.toStdString();
    EXPECT_TRUE(m_storage.object(toStd(url.mid(hostedPrefix().size()))));
    EXPECT_EQ(image.attribute("align"), Json("center"));
    // A picture that comes in through HTML gets no width, whereas one pasted as image bytes,
    // picked from disk or inserted by address gets its measured width.
    EXPECT_TRUE(image.attribute("width").is_null());
}

TEST_F(EditorClipboardTest, pictureOnlyClipboardWhoseUploadFailsKeepsTheSelection)
{
    open(Json::array({{{"text", "one word two"}}}));
    const Selection selected = Selection::single(Path({0}), 4, 8);
    select(selected);
    m_routes.refuse("add-resource-check", "容量不足");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), pngBytes(3, 2));
    setClipboard(data);

    EXPECT_FALSE(paste());
    // With nothing to insert, the paste gives false and leaves the selected word in place. In the
    // HTML case above the rest of the content still replaces the selection.
    EXPECT_EQ(block(0).plainText(), QStringLiteral("one word two"));
    EXPECT_EQ(m_state->selection(), selected);
}

TEST_F(EditorClipboardTest, pngBytesBecomeAnUploadedImageBlockWithTheirWidth)
{
    open(Json::array({{{"text", ""}}}));
    select(Selection::collapsed(Path({0}), 0));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), pngBytes(3, 2));
    setClipboard(data);

    ASSERT_TRUE(paste());
    const Node& image = block(0);
    ASSERT_EQ(image.type(), QStringLiteral("image"));
    const QString url = QString::fromStdString(image.attribute("url").get<std::string>());
    ASSERT_TRUE(url.startsWith(hostedPrefix())) << url.toStdString();
    // The stored object must match the pasted bytes exactly, so the picture isn't encoded again on
    // its way to the cloud space.
    EXPECT_EQ(m_storage.object(toStd(url.mid(hostedPrefix().size()))), std::optional<std::string>(pngBytes(3, 2).toStdString()));
    EXPECT_EQ(image.attribute("width"), Json(3));
    EXPECT_EQ(image.attribute("align"), Json("center"));
    const QStringList files = QDir(m_dir.file(QStringLiteral("tessmund_image_cache"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The cached copy is named by 36 hex digits and hyphens, the length of a UUID without braces,
    // followed by the extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}\\.png$")).match(files.front()).hasMatch()) << files.front().toStdString();
}

TEST_F(EditorClipboardTest, localPicturesAreCopiedIntoTheImageCacheUploadedAndReplaceThePlaceholder)
{
    open(Json::array({{{"type", "image"}, {"data", {{"url", ""}, {"align", "center"}}}}}));
    const QString first = writeFile(QStringLiteral("picked/a.png"), pngBytes(5, 4));
    const QString second = writeFile(QStringLiteral("picked/b.png"), pngBytes(6, 4));
    // The target names the placeholder by its node id and not by its path, so it doesn't depend on
    // the block's position.
    ImagePlaceholderTarget target {m_state.get(), block(0).id(), m_page.get(), {}};

    ASSERT_TRUE(awaitTask(insertLocalImages(target, {first, second})));
    const QStringList copies = QDir(m_dir.file(QStringLiteral("tessmund_image_cache"))).entryList(QDir::Files);
    EXPECT_EQ(copies.size(), 2);
    for (const QString& copy : copies)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}\\.png$")).match(copy).hasMatch()) << copy.toStdString();
    // The first picture fills the placeholder and the second becomes a new block after it. The
    // widths 5 and 6 show that the order of picking is kept.
    ASSERT_EQ(m_state->document().root().childCount(), 2);
    EXPECT_EQ(block(0).attribute("width"), Json(5));
    EXPECT_EQ(block(1).attribute("width"), Json(6));
    EXPECT_TRUE(QString::fromStdString(block(1).attribute("url").get<std::string>()).startsWith(hostedPrefix()));
}

TEST_F(EditorClipboardTest, aPickedPictureIsCopiedAndMeasuredWhileTheWindowAnswers)
{
    open(Json::array({{{"type", "image"}, {"data", {{"url", ""}, {"align", "center"}}}}}));
    const QString picked = writeFile(QStringLiteral("picked/a.png"), pngBytes(9, 4));
    ImagePlaceholderTarget target {m_state.get(), block(0).id(), m_page.get(), {}};
    // The gate is set on the picked file itself, so here it is the reading that is held and not
    // the writing into the cache. It comes after writeFile(), which has to open the same file.
    ltt::test::FileOpenGate gate(picked);
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    auto inserting = insertLocalImages(target, {picked});
    const bool turnedWhileHeld = ltt::test::spinUntil([&] { return gate.isHolding(); }, 30'000);
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "the picked picture was read on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    ASSERT_TRUE(awaitTask(std::move(inserting)));
    EXPECT_EQ(block(0).attribute("width"), Json(9));
}

TEST_F(EditorClipboardTest, webPictureIsFetchedUnsignedUploadedAndFillsThePlaceholder)
{
    ltt::test::FakeWebImages web;
    ASSERT_GT(web.start(), 0);
    const QString address = QString::fromStdString(web.put("pic.png", pngBytes(7, 3).toStdString()));
    open(Json::array({{{"type", "image"}, {"data", {{"url", ""}, {"align", "center"}}}}}));
    ImagePlaceholderTarget target {m_state.get(), block(0).id(), m_page.get(), {}};

    // Text that isn't an address is turned down before any request is sent. The placeholder stays
    // as it was, so the same target serves for the real address below.
    EXPECT_FALSE(awaitTask(insertWebImage(target, QStringLiteral("not an address"))));
    EXPECT_TRUE(web.requests().empty());
    EXPECT_EQ(block(0).attribute("url"), Json(""));

    ASSERT_TRUE(awaitTask(insertWebImage(target, address)));
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(web.requests().front().rawQuery, "");
    EXPECT_TRUE(QString::fromStdString(block(0).attribute("url").get<std::string>()).startsWith(hostedPrefix()));
    EXPECT_EQ(block(0).attribute("width"), Json(7));
}

TEST(ImageAddresses, webPictureAddressesAreCheckedBeforeAnyFetch)
{
    // The scheme may be left out, and ftp is accepted while mailto and gopher are not. A space in
    // the path, an underscore in the host and the bare name localhost are refused, but a numeric
    // host with a port passes.
    const std::pair<const char*, bool> cases[] = {
        {"https://a.com/p.png", true}, {"a.com/p.png", true},        {"ftp://a.cn/x", true},
        {"https://a.com/p q.png", false}, {"https://localhost/p.png", false}, {"mailto:a@b.com", false},
        {"https://a_b.com/p.png", false}, {"gopher://a.com/p", false},       {"", false},
        {"http://127.0.0.1:8080/p.png", true},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(isValidWebImageAddress(QString::fromLatin1(address)), valid) << address;
}

// An account without a storage domain cannot give a picture a public address: nothing is
// uploaded, no address is made up, and the toast names what is missing rather than asking the
// user to try again.
TEST_F(EditorClipboardTest, withoutAStorageDomainNoPictureIsUploadedAndTheToastNamesWhatIsMissing)
{
    // Replaces the configuration from SetUp(). This has to happen before the model is created,
    // since the model loads the domain.
    setUserConfigs(demoConfigs(""));
    m_routes.addResource(backend::LocalBackend::kDemoUserId, "pic.png", 10, "u/pic.png");
    CloudImagePickerModel model(m_service);
    // The domain and the picture list are both waited for. Otherwise an empty address could just
    // mean that the domain hadn't been loaded yet.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return model.domainLoaded() && !model.resources().state().resources.empty(); }));
    EXPECT_EQ(model.addressOf(*model.resources().state().resources.front()), QString()) << "no address without a domain";

    open(Json::array({{{"type", "image"}, {"data", {{"url", ""}, {"align", "center"}}}}}));
    ImagePlaceholderTarget target {m_state.get(), block(0).id(), m_page.get(), {}};
    const QString picked = writeFile(QStringLiteral("picked/a.png"), pngBytes(5, 4));
    EXPECT_FALSE(awaitTask(insertLocalImages(target, {picked})));
    // Passes on the empty address that the model gave above, so inserting from the cloud must also
    // stop without a domain.
    EXPECT_FALSE(awaitTask(insertCloudImages(target, {model.addressOf(*model.resources().state().resources.front())})));
    EXPECT_TRUE(m_storage.requests().empty()) << "nothing was uploaded, and no made-up address fetched";
    EXPECT_EQ(block(0).attribute("url"), Json(""));
    const QString missing = workspace::CloudStorageService::missingStorageDomainText();
    EXPECT_FALSE(missing.contains(QStringLiteral("稍后再试")));
    // Two insertions failed, and each shows the same message once.
    EXPECT_EQ(toasts(), (std::vector<QString> {missing, missing}));
}

TEST_F(EditorClipboardTest, cloudPickerListsPicturesAndAsksForMoreNearTheEnd)
{
    // With three pictures and pages of two, the first page leaves one picture to be asked for. The
    // size is set before the model sends its first request.
    m_routes.setPageSize(2);
    for (int i = 0; i < 3; ++i)
        m_routes.addResource(backend::LocalBackend::kDemoUserId, "pic" + std::to_string(i) + ".png", 10, "u/p" + std::to_string(i) + ".png");
    CloudImagePickerModel model(m_service);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return model.domainLoaded() && !model.resources().state().resources.empty(); }));
    const auto lists = m_backend.requests("/api/v1/get-resource");
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back().json().value("file_type", ""), "image");
    EXPECT_EQ(model.addressOf(*model.resources().state().resources.front()),
              hostedPrefix() + model.resources().state().resources.front()->oss_key);

    // At the top of a 500-pixel scroll range no further page is requested. At 420, with 80 pixels
    // left, the next one is, and it brings the third picture.
    model.scrolled(0, 500);
    EXPECT_EQ(m_backend.requests("/api/v1/get-resource").size(), lists.size());
    model.scrolled(420, 500);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return model.resources().state().resources.size() == 3; }));
}

TEST_F(EditorClipboardTest, imageBlockTakesAnEmptyParagraphsPlaceElseFollowsTheCaretsBlock)
{
    struct Case {
        const char* text;
        Blocks expected;
    } cases[] = {
        {"", {{QStringLiteral("image"), QString()}, {P, QStringLiteral("after")}}},
        {"words", {{P, QStringLiteral("words")}, {QStringLiteral("image"), QString()}, {P, QStringLiteral("after")}}},
    };
    for (const Case& c : cases) {
        open(Json::array({{{"text", c.text}}, {{"text", "after"}}}));
        select(Selection::collapsed(Path({0}), 0));
        ASSERT_TRUE(insertImageNode(*m_state, QStringLiteral("https://cdn.example.com/k.png"), 10).isApplied());
        EXPECT_EQ(blocks(), c.expected) << c.text;
        // The caret goes to the second block in both rows, but that is a different block each
        // time: "after" when the image took the empty paragraph's place, and the image itself when
        // it was put behind "words".
        EXPECT_EQ(m_state->selection(), Selection::collapsed(Path({1}), 0)) << c.text;
    }
}

TEST_F(EditorClipboardTest, imagePlaceholderAsksTheImageBlockToOpenItsSourceMenu)
{
    QString asked;
    // The slot's function writes to a local variable of this test. TearDown() puts the old slot
    // back.
    editorExtensions().openImageSourceMenu = [&](EditorWidget&, const QString& key) { asked = key; };
    EditorWidget& editor = open(Json::array({{{"text", ""}}}));
    select(Selection::collapsed(Path({0}), 0));

    ASSERT_TRUE(insertImagePlaceholder(editor));
    const Node& image = block(0);
    EXPECT_EQ(image.type(), QStringLiteral("image"));
    EXPECT_EQ(image.attribute("url"), Json(""));
    EXPECT_TRUE(image.attribute("width").is_null());
    // The key is kept in the node's extra info, apart from its attributes, and links this one
    // block to the request that reaches the slot.
    const QString key = image.extraInfo().value(QString::fromLatin1(kImagePlaceholderKey)).toString();
    ASSERT_FALSE(key.isEmpty());
    // The request to open the menu doesn't come from the insertion call itself, so the view is
    // asked to repaint and the event loop runs until the slot has been called.
    editor.viewport()->update();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, key);
}

TEST_F(EditorClipboardTest, ctrlFAndCtrlHShowOneFindPanelAtTheTopRight)
{
    const EditorWidget& editor = open(Json::array({{{"text", "find me"}}}));
    select(Selection::collapsed(Path({0}), 0));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return editor.caretRect().has_value(); }));
    key(Qt::Key_F);
    // The QPointer turns null when the panel is deleted, so the wait below proves that Ctrl+H
    // removed the first panel and didn't open a second one beside it.
    QPointer<FindPanelSurface> first = openFindPanel();
    ASSERT_TRUE(first);
    key(Qt::Key_H);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return first.isNull(); }));
    FindPanelSurface* panel = openFindPanel();
    ASSERT_TRUE(panel);
    const QWidget* window = panel->parentWidget();
    EXPECT_EQ(window->findChildren<FindPanelSurface*>().size(), 1);
    EXPECT_EQ(panel->y(), 52);
    // QRect::right() is the last column inside the panel, one less than its edge, hence the extra
    // 1. In a window 800 wide, a panel whose last column is 759 has a gap of 40.
    EXPECT_EQ(window->width() - panel->geometry().right() - 1, 40);
}

TEST(EditorShortcutLists, codeBlockEntriesLeadThenTheGeneralOnesThenTheFindPair)
{
    CommandShortcutList code;
    for (const char* key : {"c1", "c2", "c3", "c4", "c5"})
        code.push_back(CommandShortcut::make(QString::fromLatin1(key), QStringLiteral("tab"), [](EditorWidget&) {
            return CommandResult::ignored;
        }, {}));
    // There is no fixture here to put the slot back, so its old value is kept in this test and
    // restored on the last line.
    auto& slot = editorExtensions().codeBlockCommandShortcuts;
    const auto kept = slot;
    slot = [code] { return code; };

    // Built after the slot is filled, so that the five code block entries are in the groups it is
    // made from.
    settings::ShortcutCatalogue catalogue(catalogueShortcutGroups());
    QStringList keys;
    for (const auto& shortcut : catalogue.shortcuts())
        keys << shortcut->key();
    const int standard = int(standardCommandShortcuts().size());
    // Five code block entries, three for the clipboard, the standard ones and the find pair. The
    // first eight places are therefore taken, and the standard entries start at index 8.
    ASSERT_EQ(keys.size(), 5 + 3 + standard + 2);
    EXPECT_EQ(keys.mid(0, 8), (QStringList {"c1", "c2", "c3", "c4", "c5", "copy the selected content", "paste the content",
                                            "cut the selected content"}));
    EXPECT_EQ(keys.mid(8 + standard), (QStringList {"show the find dialog", "show the find and replace dialog"}));
    EXPECT_TRUE(catalogue.isCodeBlockShortcut(code.front().get()));
    EXPECT_EQ(catalogue.shortcuts()[8], standardCommandShortcuts().front());

    // Each editor has its own find pair; the other records are shared with the catalogue.
    const CommandShortcutList editor = editorCommandShortcuts();
    ASSERT_EQ(editor.size(), catalogue.shortcuts().size());
    // Compares the records themselves and not their keys: the copy entry must be the same object
    // in both lists, while the last find entry must be another one.
    EXPECT_EQ(editor[5], catalogue.shortcuts()[5]);
    EXPECT_NE(editor.back(), catalogue.shortcuts().back());
    slot = kept;
}

TEST(EditorShortcutLists, slashCommandFollowsTheCodeBlockEntriesAndReplacesTheComponentsOwn)
{
    const CharacterShortcutList list = editorCharacterShortcuts(standardSlashMenuItems(), SlashMenuStyle::light());
    // Searches for the component's own record by identity. The search by character below then
    // finds the one that replaced it.
    const auto own = std::find(list.begin(), list.end(), standardSlashCommand());
    EXPECT_EQ(own, list.end());
    const auto slash = std::find_if(list.begin(), list.end(), [](const CharacterShortcut& s) { return s.character() == u"/"; });
    ASSERT_NE(slash, list.end());
    EXPECT_EQ(slash->key(), QStringLiteral("show the slash menu"));
    // One entry is taken out and one put in, so the length matches the standard list.
    EXPECT_EQ(list.size(), standardCharacterShortcuts().size());
}

} // namespace
} // namespace ltt::editor
