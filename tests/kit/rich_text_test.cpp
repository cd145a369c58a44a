/*
 * Shows text from outside through labels, tooltips, message boxes and hover bubbles, and checks
 * that it reads character for character as it was written. Each test builds markup that names a
 * watched file, displays it, compares the text a reader sees with the string, and asks the watch
 * whether the file was opened. Styling may come only from the tags RichText adds itself.
 */
#include "kit/hover_tooltip.h"
#include "kit/rich_text.h"
#include "support/file_open_watch.h"
#include "support/spin.h"
#include "support/tool_tip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

// Failures show the texts, not their code units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace ltt {
namespace {

// If this were interpreted, the bold tag would vanish from the text read back, and loading the
// second image would open the watched path.
QString markupNaming(const test::FileOpenWatch& file)
{
    return QStringLiteral("<b>x</b><img src=\"/dev/zero\"><img src=\"%1\">").arg(file.path());
}

// A label made by code that never thought about where its text came from.
TEST(PlainTextPolicy, aLabelShowsOutsideMarkupAsWrittenAndOpensNoFile)
{
    test::FileOpenWatch file;
    // Without a running watch, opened() could stay false and prove nothing.
    ASSERT_TRUE(file.isWatching());
    const QString outside = markupNaming(file);
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto* label = new QLabel(outside, window.get());
    layout->addWidget(label);
    window->show();
    QApplication::processEvents();

    EXPECT_EQ(test::labelAsRead(label), outside);
    EXPECT_FALSE(file.opened());
    // A text set after the label was first shown stays plain too.
    label->setText(outside + QStringLiteral("!"));
    // repaint() draws at once instead of queueing a paint event, so the new text has been painted
    // before the checks.
    label->repaint();
    EXPECT_EQ(test::labelAsRead(label), outside + QStringLiteral("!"));
    EXPECT_FALSE(file.opened());
}

TEST(PlainTextPolicy, tooltipsAndMessageBoxesShowOutsideMarkupAsWritten)
{
    test::FileOpenWatch file;
    const QString outside = markupNaming(file);
    auto widget = std::make_unique<QWidget>();
    widget->resize(80, 40);
    widget->setToolTip(outside);
    widget->show();
    EXPECT_EQ(test::toolTipAsRead(widget.get()), outside);

    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("title"), outside);
    box->show();
    QApplication::processEvents();
    // Qt gives the label with the main text this object name.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(test::labelAsRead(label), outside);
    EXPECT_FALSE(file.opened());
}

TEST(RichText, escapesEveryPieceSoOnlyItsOwnTagsStyleTheLabel)
{
    test::FileOpenWatch file;
    const QString outside = markupNaming(file);
    auto label = std::make_unique<QLabel>();
    // Unescaped, the quote in this address would end the href attribute and let an img tag follow.
    setRichText(label.get(), RichText()
                                 .text(outside)
                                 .lineBreak()
                                 .coloured(outside, Qt::red)
                                 .link(QUrl(QStringLiteral("https://example.com/a?b=\"><img src=x>")), outside)
                                 .inBlock({.lineHeightPercent = 150}));
    label->show();
    QApplication::processEvents();

    EXPECT_EQ(label->textFormat(), Qt::RichText);
    // The line break reads as a newline; the coloured piece and the link text follow it with
    // nothing between them.
    EXPECT_EQ(test::labelAsRead(label.get()), outside + QLatin1Char('\n') + outside + outside);
    EXPECT_TRUE(label->text().contains(QStringLiteral("<span style=\"color:#ff0000\">")));
    EXPECT_FALSE(label->text().contains(QStringLiteral("<img")));
    EXPECT_FALSE(file.opened());
}

TEST(HoverTooltip, aPlainMessageShowsAsWrittenAndARichOneStyled)
{
    test::FileOpenWatch file;
    const QString outside = markupNaming(file);
    auto target = std::make_unique<QWidget>();
    target->resize(60, 30);
    target->show();
    // Runs one whole hover. The leave event at the end lets the next call start afresh, and a
    // bubble that never shows gives a readable mismatch.
    const auto bubbleText = [&target] {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(target.get(), &enter);
        const HoverTooltip* tip = HoverTooltip::of(target.get());
        if (!test::spinUntil([tip] { return tip->isShowing(); }))
            return QStringLiteral("(no bubble)");
        auto* label = tip->bubble()->findChild<QLabel*>();
        const QString read = label ? test::labelAsRead(label) : QString();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target.get(), &leave);
        return read;
    };

    HoverTooltip::attach(target.get(), outside);
    EXPECT_EQ(bubbleText(), outside);
    // Attaching to the same target again replaces the message, so the next hover shows only this
    // one.
    HoverTooltip::attach(target.get(), RichText().text(outside).lineBreak().text(QStringLiteral("second")));
    EXPECT_EQ(bubbleText(), outside + QLatin1Char('\n') + QStringLiteral("second"));
    EXPECT_FALSE(file.opened());
}

} // namespace
} // namespace ltt
