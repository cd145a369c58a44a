#pragma once

// The same limit for a QPlainTextEdit: what an edit brings in past the limit is taken back inside
// that edit's undo step (a paste keeps what fits), while a text that came in longer than the limit
// keeps every character and may only shrink. Undo and redo from the keyboard bring back what the
// box held; they are no new input.

#include <QObject>

class QPlainTextEdit;

namespace ltt {

class PlainTextLengthLimit : public QObject {
    Q_OBJECT
public:
    // Installed on the edit and owned by it; the edit's current text is taken as it is.
    static PlainTextLengthLimit* install(QPlainTextEdit* edit, int limit);

    int limit() const { return m_limit; }
    // Sets the edit's text whole, whatever its length (a stored text, a pick, a reset).
    void setPlainText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlainTextLengthLimit(QPlainTextEdit* edit, int limit);
    void takeBackExcess();

    QPlainTextEdit* m_edit;
    int m_limit;
    // The last edit of the document as it reported it, and the length before it.
    int m_changeEnd = 0;
    int m_changeAdded = 0;
    qsizetype m_length = 0;
    bool m_limiting = false;
    bool m_restoring = false;
    bool m_writing = false;
};

} // namespace ltt
