#pragma once

// The application's style: Fusion, with the slim scroll bars of plain scroll views. A bar is
// 10 px thick with 2 px of room around its groove; its handle, 1 px in from the groove's sides,
// is at least 28 px long, square at the usual thickness and rounded by 3 px on a wider bar, and
// takes the hover colour under the pointer. The bars have no arrows and no track.
//
// Drawn by a style rather than a style sheet: an application-wide style sheet puts every widget
// of the process through the style-sheet style, which costs at the polish of each new widget.

#include <QColor>
#include <QProxyStyle>

namespace ltt {

class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes `base` over; Fusion when none is given.
    explicit ScrollBarStyle(QStyle* base = nullptr);

    // The handle's colours; the bars repaint.
    void setHandleColors(const QColor& handle, const QColor& hovered);
    QColor handleColor() const { return m_handle; }
    QColor hoveredHandleColor() const { return m_hovered; }

    static constexpr int kThickness = 10;
    static constexpr int kMargin = 2;
    static constexpr int kHandleInset = 1;
    static constexpr int kHandleMinimum = 28;
    static constexpr int kHandleRadius = 3;

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    QColor m_handle;
    QColor m_hovered;
};

} // namespace ltt
