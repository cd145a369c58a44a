#pragma once

#include "creation/templates/ui/template_text_input.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace ltt::templates {

// Replaces what a template input holds with `text`, typed through the input method as Chinese
// text arrives; the empty text deletes it with the key.
inline void typeInto(TemplateTextInput* input, const QString& text)
{
    input->focusInput();
    if (input->lineEdit())
        input->lineEdit()->selectAll();
    else
        input->textEdit()->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(input->input(), Qt::Key_Delete);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(input->input(), &commit);
}

} // namespace ltt::templates
