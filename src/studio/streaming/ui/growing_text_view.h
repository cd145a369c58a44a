#pragma once

// Plain text that grows at its end while a generation streams in, word-wrapped to the view's
// width. A change lays out again only the lines from its first changed unit on, and a paint
// draws only the lines it exposes, so a piece costs the same however long the text has grown: a
// QLabel measures and lays out its whole text at every change, every size query and every paint,
// which held the event loop for tens of milliseconds per piece once a creation ran to some
// thousand characters.

#include <QString>
#include <QWidget>

#include <vector>

namespace ltt::studio {

class GrowingTextView : public QWidget {
    Q_OBJECT
public:
    explicit GrowingTextView(QWidget* parent = nullptr);
    ~GrowingTextView() override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The distance from one line to the next as a share of a line's height; unless set, the
    // font's own line distance.
    void setLineHeight(double share);

    // How many UTF-16 units were handed to line breaking since the view was made: what changes
    // and size queries have cost.
    [[nodiscard]] qint64 laidOutUnits() const { return m_laidOutUnits; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Run;

    // Lays out again from the run whose breaks may depend on the unit `changed` on; the runs
    // before it stay. Answers the top of the first run laid out again.
    qreal layOutFrom(qsizetype changed) const;
    void layOutAt(int width) const;
    [[nodiscard]] qreal contentHeight() const;

    QString m_text;
    double m_lineHeight = 0; // 0: the font's own line distance
    // The layout is made on the first size query, at the width asked, so it is mutable.
    mutable int m_width = -1;
    mutable std::vector<Run> m_runs;
    mutable qint64 m_laidOutUnits = 0;
};

} // namespace ltt::studio
