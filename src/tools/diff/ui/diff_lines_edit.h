#pragma once

// The line list of one pane: one read-only text document, a block per line of the side, with the
// line numbers painted in a gutter beside it. A band is an empty block without a number. The plain
// text layout lays out only the blocks that are painted, so a side of 10 000 lines opens and
// scrolls at the cost of the lines in view.

#include "tools/diff/diff_alignment.h"

#include <QFuture>
#include <QImage>
#include <QPlainTextEdit>

#include <memory>
#include <vector>

namespace ltt::diff {

class LineNumberGlyphs;

class DiffLinesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DiffLinesEdit(QWidget* parent = nullptr);
    ~DiffLinesEdit() override;

    // Rebuilds the document from a side's lines in the light or the dark colours. The document is
    // filled off the UI thread and shown when it is ready (linesShown); until then the previous
    // one stays.
    void setLines(const DiffLines& lines, bool dark);
    [[nodiscard]] bool isBuilding() const { return !m_builds.empty(); }

    // The largest line number of the side: its item count.
    [[nodiscard]] int rowCount() const { return m_rowCount; }
    // Whether row `index` (line index + 1) is a band; false beyond the rows.
    [[nodiscard]] bool isBand(int index) const;
    // Pixels one step of the vertical scroll bar moves: one layout line.
    [[nodiscard]] double pixelsPerScrollStep() const;

Q_SIGNALS:
    void linesShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class DiffLinesGutter;
    void paintGutter(QPaintEvent* event);
    void updateGutterWidth();
    void applyColours();
    void showDocument(QTextDocument* document, bool dark, int rows);

    QWidget* m_gutter;
    // The code font's digits, made again when the font changes.
    std::unique_ptr<LineNumberGlyphs> m_numberGlyphs;
    // The text of each block of a paint is drawn on the top rows of this transparent layer, kept
    // between paints, then laid over the block's tint in one blend.
    QImage m_textLayer;
    std::vector<QFuture<QTextDocument*>> m_builds;
    quint64 m_generation = 0;
    int m_rowCount = 0;
    bool m_dark = false;
};

} // namespace ltt::diff
