/*
 * Caps the text of a plain text edit by cutting the excess out again after each change. The
 * document's contentsChange records where the insertion ended, and the textChanged that follows
 * uses it to trim. m_length holds the last accepted length, and flags let setPlainText() and undo
 * or redo keys pass untrimmed.
 */
#include "kit/plain_text_length_limit.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ltt {

PlainTextLengthLimit* PlainTextLengthLimit::install(QPlainTextEdit* edit, int limit)
{
    return new PlainTextLengthLimit(edit, limit);
}

PlainTextLengthLimit::PlainTextLengthLimit(QPlainTextEdit* edit, int limit)
    : QObject(edit), m_edit(edit), m_limit(limit), m_length(edit->toPlainText().size())
{
    edit->installEventFilter(this);
    connect(edit->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        m_changeEnd = position + added;
        m_changeAdded = added;
    });
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_limiting)
            return;
        if (!m_writing && !m_restoring)
            takeBackExcess();
        m_length = m_edit->toPlainText().size();
    });
}

void PlainTextLengthLimit::setPlainText(const QString& text)
{
    m_writing = true;
    m_edit->setPlainText(text);
    m_writing = false;
    m_length = text.size();
}

void PlainTextLengthLimit::takeBackExcess()
{
    // Text already over the limit may stay but not grow: with limit 10 and 15 characters loaded,
    // typing one more gives an excess of 1.
    const qsizetype allowed = std::max<qsizetype>(m_limit, m_length);
    const qsizetype excess = m_edit->toPlainText().size() - allowed;
    if (m_limit <= 0 || excess <= 0)
        return;
    const int end = m_changeEnd;
    // Cuts the tail of the insertion, not of the document: 5 characters pasted at position 3 with
    // an excess of 2 lose positions 6 to 8.
    const int refused = int(std::min<qsizetype>(excess, m_changeAdded));
    if (refused <= 0 || end - refused < 0)
        return;
    m_limiting = true;
    QTextCursor cursor(m_edit->document());
    // Joined to the insertion's edit block, so one undo takes back both.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(end - refused);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_limiting = false;
}

bool PlainTextLengthLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        if (undo || key->matches(QKeySequence::Redo)) {
            m_restoring = true;
            if (undo)
                m_edit->undo();
            else
                m_edit->redo();
            m_restoring = false;
            m_length = m_edit->toPlainText().size();
            // The edit must not see the key as well, or it would undo or redo a second time.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ltt

#include "moc_plain_text_length_limit.cpp"
