/*
 * Runs whole document exports, through exportDocument and the toolbar's exportFromToolbar, and
 * checks the outcome, the files on disk and the toasts. The fixture's services stand in for the
 * save dialog, the signing of picture addresses, the fonts and the picture download, and they
 * record what was asked of them. An export signs the addresses on a copy of the document, prepares
 * the text, asks for a target and then writes the file. Several tests hold the worker threads or
 * the opening of files to show that the slow steps stay off the UI thread; they let go of them
 * before waiting for the export to end.
 */
#include "export_fixture.h"

#include "editor/core/editor_state.h"
#include "editor/core/markdown_encoder.h"
#include "desktop/font_download.h"
#include "desktop/run_to_end.h"
#include "editor/convert/html_to_pdf_converter.h"
#include "local-backend/export_routes.h"
#include "platforms/raw_site_server.h"
#include "support/file_open_gate.h"
#include "support/held_workers.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace ltt::convert::test {
namespace {

using editor::Document;
using editor::Node;

// Tests refer to these blocks by index and count. Blocks 2 and 3 name the same picture, once by
// full address and once by key, block 4 has no address and block 5 names a second picture. That
// makes three addresses to sign but two different pictures, which is the 2 in the toast about
// fetching them.
Document articleWithImages()
{
    std::vector<editor::NodePtr> blocks;
    blocks.push_back(Node::create(QStringLiteral("heading"), editor::Delta(QStringLiteral("导出标题")), Json {{"level", 1}}));
    blocks.push_back(Node::create(QStringLiteral("paragraph"), editor::Delta(QStringLiteral("第一段 text"))));
    blocks.push_back(Node::create(QStringLiteral("image"), Json {{"url", "https://cdn.example.invalid/a/b.png"}}));
    blocks.push_back(Node::create(QStringLiteral("image"), Json {{"url", "a/b.png"}}));
    blocks.push_back(Node::create(QStringLiteral("image"), Json::object()));
    // The doubled slash and the percent-encoding are deliberate: the key asked for has to come out
    // as "图/c.png", decoded and without a leading slash.
    blocks.push_back(Node::create(QStringLiteral("image"), Json {{"url", "https://cdn.example.invalid//%E5%9B%BE/c.png"}}));
    return Document(Node::create(QStringLiteral("page"), Json::object(), std::move(blocks)));
}

// Waits up to 30 seconds for the task and hands back its result. It takes the task by rvalue, so
// one that was started earlier has to be moved in.
template <typename T>
T run(QCoro::Task<T>&& task)
{
    return ltt::test::awaitTask(std::move(task), 30'000);
}

TEST(ExportFileNameTest, keepsLettersDigitsAndIdeographsUpToTwenty)
{
    // Spaces, ASCII and full-width punctuation, the underscore, the hyphen and the emoji are
    // dropped, not replaced. The limit counts what is kept: 25 ideographs become 20. A title made
    // of punctuation alone gives an empty name.
    const struct {
        QString title;
        QString name;
    } rows[] = {
        {QStringLiteral("Hello, 世界 2024！"), QStringLiteral("Hello世界2024")},
        {QString(25, QChar(0x6587)), QString(20, QChar(0x6587))},
        {QStringLiteral("，。！ ？"), QString()},
        {QStringLiteral("a_b-c😀d"), QStringLiteral("abcd")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(exportFileName(row.title), row.name) << row.title.toStdString();
}

TEST_F(ExportTest, cancellingTheSaveDialogWritesNothingAndShowsNothing)
{
    const auto outcome = run(exportDocument(m_window.get(), articleWithImages(), ExportFileType::pdf,
                                            QStringLiteral("Hello, 世界"), services(QString())));
    EXPECT_EQ(outcome, ExportOutcome::cancelled);
    ASSERT_EQ(m_suggested.size(), 1u);
    EXPECT_EQ(m_suggested[0], QStringLiteral("Hello世界.pdf"));
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());
    EXPECT_TRUE(toastTexts().empty());
    // The fonts are fetched only once a target is chosen, so a cancelled export asks for none.
    EXPECT_EQ(m_fonts.hits(), 0);
}

TEST_F(ExportTest, imagesAreSignedOnACopyAndTheLiveDocumentStaysUnchanged)
{
    editor::EditorState state(articleWithImages());
    // Kept as bytes, so that a signed address that slipped into the live document would show up in
    // the comparison after the export.
    const QByteArray before = state.document().toJsonText();
    const QString path = target(QStringLiteral("a.json"));
    EXPECT_EQ(run(exportDocument(m_window.get(), state.document(), ExportFileType::json, QStringLiteral("t"), services(path))),
              ExportOutcome::written);

    // "a/b.png" is there twice, because each picture block is signed on its own even when two of
    // them share a key. The block without an address asks for nothing.
    EXPECT_EQ(m_signedKeys, (std::vector<QString> {QStringLiteral("a/b.png"), QStringLiteral("a/b.png"), QStringLiteral("图/c.png")}));
    EXPECT_EQ(state.document().toJsonText(), before);
    const auto written = Document::fromJsonText(readFileBytes(path));
    ASSERT_TRUE(written);
    const auto& blocks = written->topLevelBlocks();
    EXPECT_EQ(blocks[2]->stringAttribute("url"), QStringLiteral("https://storage.invalid/a/b.png?security-token=t"));
    EXPECT_EQ(blocks[3]->stringAttribute("url"), QStringLiteral("https://storage.invalid/a/b.png?security-token=t"));
    // A picture without an address must not gain an empty one on the way through the copy.
    EXPECT_FALSE(blocks[4]->hasAttribute("url"));
    // JSON and Markdown show no toast, and the fonts are still fetched.
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_EQ(m_fonts.hits(), 2);
}

// Only the user's own storage addresses are signed; foreign and empty ones are kept as they are,
// and a picture that cannot be had is named in the warning.
TEST_F(ExportTest, onlyOwnStorageAddressesAreSignedAndMissingPicturesAreNamed)
{
    struct Case {
        const char* url;
        const char* exported;
    };
    // An address on the own host and a bare key both lead to a signed address. The foreign address
    // keeps its own query, and the data and empty ones pass through as they are. For the last row
    // the signer is asked but gives nothing, so the original address stays in the file.
    const Case cases[] = {
        {"https://cdn.example.invalid/own/p.png", "https://storage.invalid/own/p.png?security-token=t"},
        {"own/key.png", "https://storage.invalid/own/key.png?security-token=t"},
        {"https://elsewhere.example/foreign.png?sig=theirs", "https://elsewhere.example/foreign.png?sig=theirs"},
        {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
        {"", ""},
        {"https://cdn.example.invalid/unsignable.png", "https://cdn.example.invalid/unsignable.png"},
    };
    std::vector<editor::NodePtr> blocks;
    for (const Case& c : cases)
        blocks.push_back(Node::create(QStringLiteral("image"), Json {{"url", c.url}}));
    const Document document(Node::create(QStringLiteral("page"), Json::object(), std::move(blocks)));
    const QString path = target(QStringLiteral("own.json"));
    EXPECT_EQ(run(exportDocument(m_window.get(), document, ExportFileType::json, QStringLiteral("t"), services(path))),
              ExportOutcome::written);

    EXPECT_EQ(m_signedKeys, (std::vector<QString> {QStringLiteral("own/p.png"), QStringLiteral("own/key.png"),
                                                   QStringLiteral("unsignable.png")}));
    const auto written = Document::fromJsonText(readFileBytes(path));
    ASSERT_TRUE(written);
    const auto& shown = written->topLevelBlocks();
    // Asserted first, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown[i]->stringAttribute("url"), QString::fromUtf8(cases[i].exported)) << cases[i].url;
    // The names follow the order of the document, so the empty address comes before
    // "unsignable.png". The foreign and data pictures count as available and are not named.
    EXPECT_EQ(toastTexts(), (std::vector<QString> {QStringLiteral("以下图片无法导出：（空地址）、unsignable.png")}));
}

TEST_F(ExportTest, markdownIsWrittenInPlaceOfTheChosenFile)
{
    const QString path = target(QStringLiteral("a.md"));
    // A file already stands at the target. It is closed before the export starts, so that "old" is
    // really on disk when it gets replaced.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Document document = articleWithImages();
    EXPECT_EQ(run(exportDocument(m_window.get(), document, ExportFileType::markdown, QStringLiteral("t"), services(path))),
              ExportOutcome::written);
    const QString text = QString::fromUtf8(readFileBytes(path));
    EXPECT_TRUE(text.startsWith(QStringLiteral("# 导出标题"))) << text.toStdString();
    // The chosen file is the only one left in the folder, so nothing temporary remains beside it.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList {QStringLiteral("a.md")});
}

TEST_F(ExportTest, wordThroughTheBackEndWritesTheDecodedDocument)
{
    // The Word conversion is a request to the back end, so a user has to be signed in before the
    // export starts.
    signInDemoUser();
    const QString path = target(QStringLiteral("a.docx"));
    Document document = articleWithImages();
    EXPECT_EQ(run(exportDocument(m_window.get(), document, ExportFileType::word, QStringLiteral("t"), services(path))),
              ExportOutcome::written);

    const auto requests = m_backend.requests(backend::ExportRoutes::kWordPath);
    ASSERT_EQ(requests.size(), 1u);
    // The back end receives Markdown whose picture addresses are already signed.
    const std::string markdown = requests[0].json().value("content", std::string());
    EXPECT_NE(markdown.find("https://storage.invalid/a/b.png"), std::string::npos);
    const QByteArray bytes = readFileBytes(path);
    // The expected bytes are built from the very Markdown that was sent, so this compares the file
    // with the back end's own document after decoding.
    EXPECT_EQ(bytes.toStdString(), backend::ExportRoutes::wordDocument(markdown));
    // A zip any reader takes, with the Markdown's lines as the document's paragraphs.
    QProcess zip;
    // testzip() reads every entry and returns None when all checksums are right. The script then
    // prints the document's XML, in which the heading still has its "#", since the lines go in as
    // plain paragraphs.
    zip.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                          QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                                         "assert z.testzip() is None; sys.stdout.write(z.read('word/document.xml').decode())"),
                                          path});
    ASSERT_TRUE(zip.waitForFinished(60'000));
    EXPECT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(zip.readAllStandardOutput()).contains(QStringLiteral("<w:t xml:space=\"preserve\"># 导出标题</w:t>")));
    EXPECT_EQ(toastTexts(), std::vector<QString> {kWordExported});
}

TEST_F(ExportTest, aRefusedWordConversionShowsTheServersMessageAndWritesNoFile)
{
    signInDemoUser();
    // Replaces the conversion route with one that refuses. The message given here has to come back
    // in the toast behind the common prefix.
    m_backend.route("POST", backend::ExportRoutes::kWordPath,
                    [](const backend::Call&) { return backend::Reply::fail(1, "转换服务繁忙"); });
    const QString path = target(QStringLiteral("a.docx"));
    Document document = articleWithImages();
    EXPECT_EQ(run(exportDocument(m_window.get(), document, ExportFileType::word, QStringLiteral("t"), services(path))),
              ExportOutcome::failed);
    EXPECT_EQ(toastTexts(), std::vector<QString> {QStringLiteral("导出失败：转换服务繁忙")});
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());

    // A file the user chose to replace keeps what it held.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The toasts were checked before this second run, so that check covers the first refusal
    // alone.
    EXPECT_EQ(run(exportDocument(m_window.get(), document, ExportFileType::word, QStringLiteral("t"), services(path))),
              ExportOutcome::failed);
    EXPECT_EQ(readFileBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList {QStringLiteral("a.docx")});
}

TEST_F(ExportTest, theNonExportValueFailsBeforeTheDialogOpens)
{
    Document document = articleWithImages();
    EXPECT_EQ(run(exportDocument(m_window.get(), document, ExportFileType::none, QStringLiteral("t"),
                                 services(target(QStringLiteral("x"))))),
              ExportOutcome::failed);
    EXPECT_TRUE(m_suggested.empty());
    EXPECT_EQ(toastTexts(), std::vector<QString> {kExportFailed});
}

// A PDF from the toolbar that cannot be made: one toast with the common text, no file, and an
// earlier file of that name unchanged.
TEST_F(ExportTest, aFailedToolbarPdfExportToastsOnceAndLeavesNoFile)
{
    const struct {
        const char* name;
        FontStandIn::Mode fonts;
        bool missingFolder;
    } rows[] = {
        {"font download fails", FontStandIn::Mode::missing, false},
        {"served font is no font", FontStandIn::Mode::notAFont, false},
        {"file cannot be written", FontStandIn::Mode::fonts, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh data folder for each row: a font kept from an earlier row would make the
        // download unnecessary and hide its failure.
        ltt::test::TempDataDir data;
        m_fonts.setMode(row.fonts);
        QTemporaryDir out;
        // The folder "gone" is never created, so the third row fails at writing the file, after
        // fonts and pictures have been dealt with.
        const QString path = row.missingFolder ? out.filePath(QStringLiteral("gone/a.pdf")) : out.filePath(QStringLiteral("a.pdf"));
        editor::EditorState state(articleWithImages());
        // Each row has its own window, so toasts from earlier rows do not get into its list.
        auto window = std::make_unique<QWidget>();
        window->show();
        // Entry 2 of the toolbar's export menu is the PDF.
        EXPECT_EQ(run(exportFromToolbar(window.get(), 2, state, QStringLiteral("t"), services(path))), ExportOutcome::failed);
        std::vector<QString> texts;
        for (const auto& toast : shownToasts(window.get()))
            texts.push_back(toast.message);
        // Only a conversion that got as far as the pictures says it fetches them.
        std::vector<QString> expected {kExportFailed};
        if (row.fonts == FontStandIn::Mode::fonts)
            expected.push_back(kPdfFetchingPictures.arg(2));
        EXPECT_EQ(texts, expected);
        // The missing folder must not have been created on the way either.
        EXPECT_TRUE(QDir(out.path()).isEmpty());
        // A broken font is not kept, so the next export fetches it again.
        EXPECT_EQ(QFileInfo::exists(data.file(QStringLiteral("fonts/AlibabaPuHuiTi-3-55-Regular.ttf"))),
                  row.fonts == FontStandIn::Mode::fonts);
    }
}

TEST_F(ExportTest, aPdfExportWritesAPdfAndSaysSo)
{
    const QString path = target(QStringLiteral("a.pdf"));
    editor::EditorState state(articleWithImages());
    ExportServices s = services(path);
    // An empty answer is no failure: the PDF is still written and no picture is named as missing.
    // A picture counts as missing when the fetch throws.
    s.fetchImage = [](QUrl) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    EXPECT_EQ(run(exportFromToolbar(m_window.get(), 2, state, QStringLiteral("t"), s)), ExportOutcome::written);
    EXPECT_TRUE(readFileBytes(path).startsWith("%PDF-"));
    EXPECT_EQ(toastTexts(), (std::vector<QString> {kPdfExported, kPdfFetchingPictures.arg(2)}));
    EXPECT_EQ(run(exportFromToolbar(m_window.get(), 1, state, QStringLiteral("t"), s)), ExportOutcome::cancelled);
}

// Every list item's words reach the page, from the document through its Markdown: a bracket in a
// bullet leaves it a bullet, and only the task items become boxes. The export's body font here is
// the stand-in's DejaVu, whose digits pdftotext reads (with Debian's Noto Sans CJK as the body
// font, Qt 6.4 leaves digits that follow Latin text out of the ToUnicode map: "a[0]" reads "a[ ]").
TEST_F(ExportTest, aPdfOfListsKeepsTheTextOfEveryItem)
{
    // The items mix brackets into bullets, tasks and numbers, nest a bullet and a task under a
    // parent, and put a paragraph under an item with no text. Each is a spot where reading the
    // Markdown back could take a bracket for a task box or lose words.
    const char* json = R"({"document":{"type":"page","children":[
      {"type":"bulleted_list","data":{"delta":[{"insert":"数组 a[0] 的值 is the first element"}]}},
      {"type":"bulleted_list","data":{"delta":[{"insert":"see reference [12] for details"}]}},
      {"type":"todo_list","data":{"checked":false,"delta":[{"insert":"Buy milk"}]}},
      {"type":"todo_list","data":{"checked":true,"delta":[{"insert":"Call [Li Lei] back"}]}},
      {"type":"numbered_list","data":{"delta":[{"insert":"first [a]"}]}},
      {"type":"numbered_list","data":{"delta":[{"insert":"second"}]}},
      {"type":"bulleted_list","data":{"delta":[{"insert":"parent"}]},"children":[
        {"type":"bulleted_list","data":{"delta":[{"insert":"child [1]"}]}},
        {"type":"todo_list","data":{"checked":true,"delta":[{"insert":"done child"}]}}]},
      {"type":"bulleted_list","data":{"delta":[]},"children":[
        {"type":"paragraph","data":{"delta":[{"insert":"under an empty item"}]}}]},
      {"type":"paragraph","data":{"delta":[{"insert":"end"}]}}]}})";
    std::optional<Document> document = Document::fromJsonText(QByteArray(json));
    ASSERT_TRUE(document);
    const QString path = target(QStringLiteral("lists.pdf"));
    EXPECT_EQ(run(exportDocument(m_window.get(), *document, ExportFileType::pdf, QStringLiteral("t"), services(path))),
              ExportOutcome::written);

    QProcess pdftotext;
    // The "-" sends the extracted text to standard output instead of a file.
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60'000));
    std::vector<std::string> lines;
    // pdftotext ends each page with a form feed. Dropping it together with indentation and blank
    // lines leaves only the words and their order to compare.
    for (QString line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        line = line.remove(QLatin1Char('\f')).trimmed();
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    }
    // The bullets, numbers and boxes do not show up as text, with one exception: the finished task
    // nested under a bullet keeps its "[x]" in front of the words.
    const std::vector<std::string> expected = {"数组 a[0] 的值 is the first element", "see reference [12] for details", "Buy milk",
                                               "Call [Li Lei] back", "first [a]", "second", "parent", "child [1]",
                                               "[x] done child", "under an empty item", "end"};
    EXPECT_EQ(lines, expected) << editor::documentToMarkdown(*document).toStdString();
}

TEST_F(ExportTest, aPdfNamesThePicturesItCouldNotFetch)
{
    const QString path = target(QStringLiteral("b.pdf"));
    editor::EditorState state(articleWithImages());
    ExportServices s = services(path);
    // path() leaves out the query, so the ending matches although the signed address has a token
    // behind it. The exception reaches the export when it awaits the task, and costs it that one
    // picture.
    s.fetchImage = [](QUrl url) -> QCoro::Task<QByteArray> {
        if (url.path().endsWith(QLatin1String("c.png")))
            throw ExportError(QStringLiteral("the picture was not had within 30 s"));
        co_return QByteArray();
    };
    EXPECT_EQ(run(exportFromToolbar(m_window.get(), 2, state, QStringLiteral("t"), s)), ExportOutcome::written);
    EXPECT_TRUE(readFileBytes(path).startsWith("%PDF-"));
    // Latest first again: the warning about the missing picture comes after the notice of success.
    EXPECT_EQ(toastTexts(), (std::vector<QString> {missingPicturesText({QStringLiteral("c.png")}), kPdfExported, kPdfFetchingPictures.arg(2)}));
}

// Writing a long article's JSON and reading it back held the window for tens of milliseconds at
// each export from the toolbar. The fixture's signer answers at once, so a rebuild on the UI thread
// reaches the signing before the export first waits; one on a worker cannot while the workers
// are held.
TEST_F(ExportTest, theToolbarRebuildsTheDocumentOffTheUiThread)
{
    editor::EditorState state(articleWithImages());
    ExportServices s = services(target(QStringLiteral("a.pdf")));
    s.fetchImage = [](QUrl) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    // The workers have to be held before the export starts, or the rebuild could be over before
    // anything is checked.
    ltt::test::HeldWorkers held;
    // The task begins to run at this call and goes on until its first wait, so work done on the UI
    // thread would already show in the signed keys.
    auto exporting = exportFromToolbar(m_window.get(), 2, state, QStringLiteral("t"), s);
    QCoreApplication::processEvents();
    const bool signedWhileHeld = !m_signedKeys.empty();
    // Released before the checks and before run(), because the export cannot end while the work it
    // waits for is held back.
    held.release();
    EXPECT_FALSE(signedWhileHeld) << "the document was rebuilt on the UI thread";
    EXPECT_EQ(run(std::move(exporting)), ExportOutcome::written);
    EXPECT_EQ(m_signedKeys.size(), 3u);
}

// The Markdown of a long article took tens of milliseconds on the UI thread. With the workers
// held, the export gets as far as the signing and waits for its text before the save dialog.
TEST_F(ExportTest, theTextIsWrittenOffTheUiThreadBeforeTheSaveDialogOpens)
{
    const Document document = articleWithImages();
    ltt::test::HeldWorkers held;
    auto exporting = exportDocument(m_window.get(), document, ExportFileType::markdown, QStringLiteral("t"),
                                    services(target(QStringLiteral("a.md"))));
    QCoreApplication::processEvents();
    // All three addresses are signed even with the workers held, because this call gets the
    // document itself and has nothing to rebuild first. Only the text is still missing.
    const std::size_t signedWhileHeld = m_signedKeys.size();
    const bool askedWhileHeld = !m_suggested.empty();
    held.release();
    EXPECT_EQ(signedWhileHeld, 3u);
    EXPECT_FALSE(askedWhileHeld) << "the Markdown was written on the UI thread";
    EXPECT_EQ(run(std::move(exporting)), ExportOutcome::written);
    EXPECT_EQ(m_suggested.size(), 1u);
}

// The exported file is written and synced to the disk on a worker: the window answers while the
// file's opening waits.
TEST_F(ExportTest, theFileIsWrittenWhileTheWindowAnswers)
{
    const QString path = target(QStringLiteral("a.md"));
    // Holds the opening of files in the output folder, which is where the export writes.
    ltt::test::FileOpenGate gate(m_out.path());
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";
    const Document document = articleWithImages();

    auto exporting = exportDocument(m_window.get(), document, ExportFileType::markdown, QStringLiteral("t"), services(path));
    // The wait turns the event loop on the UI thread. It can see the gate holding a file only if
    // another thread is the one stuck in the opening.
    const bool turnedWhileHeld = ltt::test::spinUntil([&] { return gate.isHolding(); }, 30'000);
    // Released before the checks, so that the export can finish even when one of them fails.
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "the file was written on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    EXPECT_EQ(run(std::move(exporting)), ExportOutcome::written);
    EXPECT_TRUE(QString::fromUtf8(readFileBytes(path)).startsWith(QStringLiteral("# 导出标题")));
}

// The export's fonts (the emoji font alone is some 10 MB) are read on a worker: the window answers
// while a font file's opening waits.
TEST_F(ExportTest, theFontsAreReadWhileTheWindowAnswers)
{
    QTemporaryDir fonts;
    // Any readable font will do under the expected names. The copies are made before the gate
    // exists, since it would hold their opening too.
    for (const QString& name : desktop::kApplicationFontFiles)
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), fonts.filePath(name)));
    ExportServices s = services(target(QStringLiteral("a.md")));
    // Answers with the local copy, so nothing is downloaded. The lambda refers to the folder,
    // which therefore has to outlive the export.
    s.ensureFont = [&fonts](QString name) -> QCoro::Task<QString> { co_return fonts.filePath(name); };
    ltt::test::FileOpenGate gate(fonts.path());
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";
    const Document document = articleWithImages();

    auto exporting = exportDocument(m_window.get(), document, ExportFileType::markdown, QStringLiteral("t"), s);
    const bool turnedWhileHeld = ltt::test::spinUntil([&] { return gate.isHolding(); }, 30'000);
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "a font was read on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    EXPECT_EQ(run(std::move(exporting)), ExportOutcome::written);
}

// A host that stalls or sends too much costs the export one picture, not the export.
TEST(PdfPictureFetchTest, aPictureIsBoundedInTimeAndSize)
{
    // The picture is well within the size limit but comes in small pieces with pauses, so only the
    // time limit can end it.
    ltt::test::RawSiteServer trickling;
    trickling.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", QByteArray(4096, 'x')));
    trickling.setTrickle(std::chrono::milliseconds(10));
    ltt::test::RawSiteServer huge;
    huge.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", QByteArray(3 * 1024 * 1024, 'y')));
    ltt::test::RawSiteServer endless;
    // No Content-Length is given and the body ends when the connection closes, so the limit has to
    // be applied to the bytes as they arrive. The server above announces its 3 MiB in advance.
    endless.setAnswer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n" + QByteArray(3 * 1024 * 1024, 'z'));
    ltt::test::RawSiteServer fitting;
    fitting.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", QByteArray(1000, 'p')));

    // Small limits keep the test short. They also show up in the messages, 400 ms as "0.4 s" and
    // 1024 * 1024 bytes as "1 MiB".
    const PdfPictureLimits limits {.timeout = std::chrono::milliseconds(400), .maxBytes = 1024 * 1024};
    const struct {
        const char* name;
        QString origin;
        QString error;
    } rows[] = {
        {"trickling", trickling.origin(), QStringLiteral("not had within 0.4 s")},
        {"declared too large", huge.origin(), QStringLiteral("larger than 1 MiB")},
        {"too large until close", endless.origin(), QStringLiteral("larger than 1 MiB")},
    };
    for (const auto& row : rows) {
        try {
            // runToEnd passes on the exception of the task, so the line after it is reached only
            // when a picture was wrongly accepted.
            ltt::test::runToEnd(fetchPdfPicture(QUrl(row.origin + QStringLiteral("/p.png")), limits));
            ADD_FAILURE() << row.name << ": the picture was taken";
        } catch (const ExportError& error) {
            EXPECT_TRUE(error.message().contains(row.error)) << row.name << ": " << error.message().toStdString();
        }
    }
    // The same limits let 1000 bytes through unchanged, so the refusals above come from the time
    // and the size and not from the way the picture is fetched.
    EXPECT_EQ(ltt::test::runToEnd(fetchPdfPicture(QUrl(fitting.origin() + QStringLiteral("/p.png")), limits)), QByteArray(1000, 'p'));
}

} // namespace
} // namespace ltt::convert::test
