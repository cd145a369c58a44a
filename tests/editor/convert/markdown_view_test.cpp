#include "editor/convert/markdown_view.h"
#include "support/file_open_watch.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ltt::convert {
namespace {

bool showsRed(QWidget* view)
{
    const QImage shot = view->grab().toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
                return true;
        }
    }
    return false;
}

QString redPictureAsData()
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

struct PictureAddress {
    const char* name;
    std::function<QString(const ltt::test::FileOpenWatch&)> address;
};

class MarkdownViewPictures : public testing::TestWithParam<PictureAddress> {};

// An AI draft, a crawled page or an AI result names a picture; the view neither reads nor shows it,
// also not while it measures its height for a width.
TEST_P(MarkdownViewPictures, areNeitherReadNorShown)
{
    ltt::test::FileOpenWatch file;
    ASSERT_TRUE(file.isWatching());
    const QString markdown = QStringLiteral("前文\n\n![图](%1)\n\n![零](/dev/zero)\n\n后文").arg(GetParam().address(file));
    for (const bool grows : {true, false}) {
        auto view = std::make_unique<MarkdownView>(grows);
        view->showMarkdown(markdown);
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
        EXPECT_GT(view->heightForWidth(300), 0);
        EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("后文")));
        EXPECT_FALSE(showsRed(view.get()));
        EXPECT_FALSE(file.opened());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfAddress, MarkdownViewPictures,
    testing::Values(PictureAddress {"localPath", [](const ltt::test::FileOpenWatch& f) { return f.path(); }},
                    PictureAddress {"fileUrl", [](const ltt::test::FileOpenWatch& f) { return QUrl::fromLocalFile(f.path()).toString(); }},
                    PictureAddress {"data", [](const ltt::test::FileOpenWatch&) { return redPictureAsData(); }},
                    PictureAddress {"http", [](const ltt::test::FileOpenWatch&) { return QStringLiteral("http://127.0.0.1:9/red.png"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkdownView, renderedTextIsSelectedByDraggingThePointer)
{
    auto view = std::make_unique<MarkdownView>();
    view->showMarkdown(QStringLiteral("一段可以选中的**结果**文字，拖动即可选中。"));
    view->resize(400, 200);
    view->show();
    QApplication::processEvents();
    QWidget* area = view->viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(2, 8));
    QTest::mouseMove(area, QPoint(200, 8));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(200, 8));
    EXPECT_TRUE(view->textCursor().hasSelection());
}

// Each measure lays the whole text out on a copy of the document, which the view makes as its child.
class CopyCounter : public QObject {
public:
    explicit CopyCounter(QObject* view) { view->installEventFilter(this); }
    int copies = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++copies;
        return false;
    }
};

// A finished creation's page asks its text for the same few widths again and again while it is
// shown and sized; each measure of a long text costs milliseconds.
TEST(MarkdownView, aWidthIsMeasuredOnceUntilTheTextOrItsFontChanges)
{
    const QString paragraph = QStringLiteral("夜跑正在成为年轻人的新社交方式，").repeated(4) + QStringLiteral("\n\n");
    MarkdownView view;
    view.showMarkdown(paragraph.repeated(50));
    CopyCounter counter(&view);
    const int narrow = view.heightForWidth(300);
    const int wide = view.heightForWidth(600);
    for (int again = 0; again < 5; ++again) {
        EXPECT_EQ(view.heightForWidth(300), narrow);
        EXPECT_EQ(view.heightForWidth(600), wide);
    }
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(counter.copies, 2);

    // Longer, but not so long that its heights are only guessed at widths it is not laid out at.
    view.showMarkdown(paragraph.repeated(55));
    EXPECT_GT(view.heightForWidth(300), narrow);
    QFont larger = view.font();
    larger.setPixelSize(40);
    view.setFont(larger);
    const int grown = view.heightForWidth(300);
    EXPECT_GT(grown, 2 * narrow);
    EXPECT_EQ(counter.copies, 4);
}

// The finished creation's page asks its text for its height at the width it is shown at, where
// the view has laid the text out already: a copy laid the whole text out once more in that turn.
TEST(MarkdownView, theWidthItIsLaidOutAtIsMeasuredOnItsOwnLayoutWithoutACopy)
{
    const QString text = QStringLiteral("夜跑正在成为年轻人的新社交方式，").repeated(4).append(QStringLiteral("\n\n")).repeated(50);
    MarkdownView shown;
    shown.showMarkdown(text);
    shown.show();
    QApplication::processEvents();
    CopyCounter counter(&shown);
    shown.resize(360, shown.height());
    QApplication::processEvents();
    ASSERT_EQ(shown.document()->textWidth(), 360);
    EXPECT_EQ(shown.heightForWidth(360), shown.height());
    EXPECT_EQ(counter.copies, 0);

    MarkdownView copied;
    copied.showMarkdown(text);
    EXPECT_EQ(copied.heightForWidth(360), shown.height());
}

// A finished creation of 20 000 characters: the page's layouts asked its text for its height at
// five widths in the turn that showed it, three of them for their own size hints at widths it is
// never shown at, and each was laid out on a copy of the whole text.
TEST(MarkdownView, aLongTextShownInALayoutTakesItsMeasuredHeightWithoutACopy)
{
    const QString paragraph = QStringLiteral("夜跑正在成为年轻人的新社交方式，结伴同行。").repeated(10) + QStringLiteral("\n\n");
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* view = new MarkdownView;
    view->showMarkdown(paragraph.repeated(100));
    ASSERT_GT(view->document()->characterCount(), 20'000);
    CopyCounter counter(view);
    column->addWidget(view);
    column->addStretch();
    page.resize(700, 300);
    page.show();
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();

    EXPECT_EQ(counter.copies, 0);
    std::unique_ptr<QTextDocument> copy(view->document()->clone());
    copy->setTextWidth(view->width());
    EXPECT_EQ(view->height(), int(std::ceil(copy->size().height())));
    EXPECT_EQ(view->heightForWidth(view->width()), view->height());

    // Narrower, it is measured again at its new width.
    page.resize(400, 300);
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();
    copy->setTextWidth(view->width());
    EXPECT_EQ(view->height(), int(std::ceil(copy->size().height())));
}

TEST(MarkdownView, rawHtmlInTheTextIsLeftOut)
{
    MarkdownView view;
    view.showMarkdown(QStringLiteral("<img src=\"/dev/zero\"><b>粗</b>\n\n正文"));
    EXPECT_FALSE(view.toHtml().contains(QStringLiteral("dev/zero")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("正文")));
}

} // namespace
} // namespace ltt::convert
