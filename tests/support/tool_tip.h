#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace ltt::test {

// The text a label shows, as it lays it out: markup is read as the document it makes.
inline QString labelAsRead(const QLabel* label)
{
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The text a user reads in a widget's tooltip: the widget is asked for its tooltip as the pointer
// asks for it, and the toolkit's tooltip label is read as it lays its text out.
inline QString toolTipAsRead(const QWidget* shown)
{
    auto* widget = const_cast<QWidget*>(shown); // asked as the pointer asks, which changes nothing
    QToolTip::hideText();
    const QPoint centre = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &help);
    QString read;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible())
            read = labelAsRead(static_cast<QLabel*>(top));
    }
    QToolTip::hideText();
    return read;
}

} // namespace ltt::test
