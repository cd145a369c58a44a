#pragma once

#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace ltt::test {

// The text a user reads in a widget's tooltip, decided as QToolTip decides it.
inline QString toolTipAsRead(const QWidget* widget)
{
    const QString tip = widget->toolTip();
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}

} // namespace ltt::test
