#pragma once

// Text controls of the kit.

#include "kit/theme.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

namespace ltt {

enum class TextOverflow { clip, ellipsis, visible };

struct AppTextOptions {
    TextOverflow overflow = TextOverflow::clip;
    std::optional<double> fontSize;
    std::optional<int> fontWeight;
    Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    int maxLines = 1;
    std::optional<QColor> color;
};

// Text in the theme's body style, overridden by colour, weight and size where given, limited to
// maxLines lines (1 unless set) and cut by its overflow (clip unless set).
class AppText : public QWidget {
    Q_OBJECT
public:
    using Options = AppTextOptions;

    explicit AppText(QString text, QWidget* parent = nullptr);
    AppText(QString text, Options options, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    const Options& options() const { return m_options; }
    void setColor(std::optional<QColor> color);
    void setFontSize(double size);
    void setFontWeight(int weight);
    void setMaxLines(int lines);
    void setOverflow(TextOverflow overflow);
    void setAlignment(Qt::Alignment alignment);

    TextStyle effectiveStyle() const;
    // The lines as painted at the current width (the last one elided when cut with an ellipsis).
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_options.maxLines != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList layoutLines(int width) const { return layoutLines(width, m_options.maxLines); }
    QStringList layoutLines(int width, int maxLines) const;
    QStringList breakLines(const QFont& font, int width, int maxLines) const;
    // The theme's style with the options, but the colour a parent hands down: enough to measure.
    TextStyle ownStyle() const;
    // That style's font and unrounded line height, made again only when the style's size,
    // weight or spacing moved: layouts ask for the height many times a pass.
    struct OwnFont {
        double fontSize = -1;
        int fontWeight = -1;
        double letterSpacing = 0;
        QFont font;
        qreal lineHeight = 0;
    };
    const OwnFont& ownFont() const;
    mutable OwnFont m_ownFont;
    void changed();

    QString m_text;
    Options m_options;
    // A layout asks for the height at one width many times per pass and again at every pass of
    // any sibling, and every paint asks for the lines: shaping the text is what costs, so the
    // lines are laid out again only when the width, the line limit, the text or the font moved.
    struct LaidOutLines {
        int width = -1;
        int maxLines = 0;
        QFont font;
        QStringList lines;
    };
    mutable LaidOutLines m_laidOut;
    // The natural size and the advance of the whole text, for the same reason; none until asked.
    struct Natural {
        QFont font;
        QSize size;
        qreal advance = 0;
    };
    const Natural& natural(const QFont& font) const;
    mutable std::optional<Natural> m_natural;
    // Each painted line shaped once: the painter's drawText shapes its text at every call, and a
    // label repaints at every frame of a fade or a slide around it.
    struct ShapedLine {
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        std::shared_ptr<QTextLayout> layout;
    };
    void drawLine(QPainter& painter, const QRectF& box, Qt::Alignment horizontal, const QString& line,
                  std::size_t index);
    std::vector<ShapedLine> m_shaped;
};

// A text in a style, centred inside padding.
class CenteredLabel : public QWidget {
    Q_OBJECT
public:
    CenteredLabel(const QString& text, std::optional<TextStyle> style = std::nullopt, QMargins padding = {},
                  QWidget* parent = nullptr);
    AppText* label() const { return m_label; }

private:
    AppText* m_label;
};

struct LegendSwatchOptions {
    int square = 12;
    int gap = 4; // between the square and the label
    double fontSize = 16;
    int fontWeight = 700;
};

// One line of a chart legend: a square of the colour, a gap and the label; by default a 12 x 12
// square, 4 px and the label 16 px bold.
class LegendSwatch : public QWidget {
    Q_OBJECT
public:
    LegendSwatch(QColor color, const QString& label, QWidget* parent = nullptr);
    LegendSwatch(QColor color, const QString& label, LegendSwatchOptions options, QWidget* parent = nullptr);

    AppText* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    LegendSwatchOptions m_options;
    AppText* m_label = nullptr;
};

} // namespace ltt
