#pragma once

// Xiaohongshu's own emoji: a code between square brackets in the post's text ("[笑哭R]"). The
// text keeps the codes; a field that shows such a text draws each known code as its picture.

#include <QString>
#include <QStringList>

#include <vector>

namespace ltt::editor {

// The 40 codes, in the palette's order; the final "R" or "H" belongs to the code.
[[nodiscard]] const QStringList& platformEmojiCodes();
// "assets/images/xhs/" + code + ".png".
[[nodiscard]] QString platformEmojiImagePath(const QString& code);

// One piece of the displayed text. A picture stands for one character; the hidden spaces after
// it (code length + 1) cover the rest of "[code]", so offsets in the display are those of the text.
struct EmojiSpan {
    enum class Kind { text, picture, hidden };
    Kind kind = Kind::text;
    QString text;  // the text, the code of a picture, or the hidden spaces
    [[nodiscard]] int length() const { return kind == Kind::picture ? 1 : int(text.size()); }
    friend bool operator==(const EmojiSpan&, const EmojiSpan&) = default;
};

inline constexpr int kPlatformEmojiPictureSize = 24;

// The children of the text's span: plain runs, and a picture plus hidden spaces for every known
// code in brackets, left to right without overlaps. Their lengths add up to the text's length.
[[nodiscard]] std::vector<EmojiSpan> buildEmojiSpans(const QString& text);

} // namespace ltt::editor

#include <QLineEdit>

namespace ltt::editor {

// A one-line field whose value is the raw text, codes and brackets included, and which draws
// each known code as its picture (a stand-in face while the picture is not shipped). Caret and
// selection offsets are those of the raw text.
class PlatformEmojiTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit PlatformEmojiTextField(QWidget* parent = nullptr);
    // The x of a text offset in the field's drawing (the picture of a code spans its first
    // character; its other characters take no room).
    [[nodiscard]] qreal xForOffset(int offset) const;
    [[nodiscard]] int offsetAtX(qreal x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRectF textRect() const;
};

} // namespace ltt::editor
