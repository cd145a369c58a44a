#pragma once

// Lays out a long rich-text document a stretch per turn of the event loop, so that a view showing
// it never holds the window while what is out of sight is laid out.
//
// Qt's text engine already lays out what is out of sight from a timer of its own, but each of its
// steps is twice the one before, up to 200 000 characters: the last steps of a 10 000-line file
// held the UI thread for 60 to 300 ms each. The pacer takes those turns instead and asks for one
// stretch each (the engine's smallest, about 2000 pixels of text). What comes into sight, a found
// text or a jump of the scroll bar is still laid out at once, by the engine itself.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QAbstractTextDocumentLayout;
class QTextBlock;
class QTextDocument;

namespace ltt::diff {

class TextLayoutPacer : public QObject {
    Q_OBJECT
public:
    // Paces `document`, which a view shows (its page width set), and goes with it: the pacer is the
    // document's child. Starts at once.
    explicit TextLayoutPacer(QTextDocument* document);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void step();
    [[nodiscard]] QTextBlock firstBlockNotLaidOut() const;
    void reportSize();
    // Whether the document is laid out to its last line.
    [[nodiscard]] bool isDone() const;

    QTextDocument* m_document;
    QAbstractTextDocumentLayout* m_layout;
    QTimer m_steps;
    QElapsedTimer m_sinceReport;
    // Set when a step made no headway (a block the engine never lays out): the engine's own
    // steps finish the document then.
    bool m_handedBack = false;
};

} // namespace ltt::diff
