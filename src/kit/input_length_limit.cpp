#include "kit/input_length_limit.h"

#include <QLineEdit>

#include <algorithm>

namespace ltt {

InputLengthLimit* InputLengthLimit::install(QLineEdit* edit, int limit)
{
    auto* installed = new InputLengthLimit(edit, limit);
    edit->setValidator(installed);
    return installed;
}

InputLengthLimit::InputLengthLimit(QLineEdit* edit, int limit)
    : QValidator(edit), m_edit(edit), m_limit(limit), m_allowed(std::max<qsizetype>(limit, edit->text().size()))
{
    connect(edit, &QLineEdit::textChanged, this, &InputLengthLimit::follow);
}

void InputLengthLimit::follow(const QString& text)
{
    // A text over the limit may lose characters, never gain them back.
    m_allowed = std::max<qsizetype>(m_limit, text.size());
}

void InputLengthLimit::setText(const QString& text)
{
    m_allowed = std::max<qsizetype>(m_limit, text.size());
    m_edit->setText(text);
}

QValidator::State InputLengthLimit::validate(QString& input, int&) const
{
    // An undo (after which a redo is there) brings back what the edit held before; only new
    // input is held to the limit.
    if (m_edit->isRedoAvailable())
        return Acceptable;
    return input.size() > m_allowed ? Invalid : Acceptable;
}

} // namespace ltt

#include "moc_input_length_limit.cpp"
