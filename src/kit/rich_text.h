#pragma once

// Labels show their text as it is written. Text from the back end, the creator sites, AI answers
// and crawled pages may look like markup ("<img src=/dev/zero>"), and a label that lays it out as
// HTML shows something else than was written and makes Qt read the local files it names. So every
// QLabel of the application, the toolkit's tooltip label included, is switched to plain text when
// it is first polished, unless it was given its text through setRichText, whose markup is made
// only of escaped pieces.

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

class QLabel;

namespace ltt {

// Styled text built from pieces: every text piece is escaped (its line breaks kept), so only the
// builder's own tags reach the label.
class RichText {
public:
    struct Block {
        int lineHeightPercent = 100;
        bool justify = false;
        bool margins = false; // a paragraph's default spacing above and below
    };

    RichText() = default;

    RichText& text(const QString& text);
    RichText& coloured(const QString& text, const QColor& colour);
    RichText& link(const QUrl& url, const QString& text);
    RichText& lineBreak();
    // The whole text laid out as one block, e.g. for a line height a plain label has no means for.
    RichText& inBlock(Block block);

    QString html() const;
    bool isEmpty() const { return m_body.isEmpty(); }

private:
    QString m_body;
    std::optional<Block> m_block;
};

// Shows `text` styled in `label`; the one way a label of the application shows markup.
void setRichText(QLabel* label, const RichText& text);

// Makes every label plain unless given its text through setRichText. Called once, right after the
// QApplication exists, by the application and by the test main alike.
void installPlainTextPolicy();

} // namespace ltt
