#pragma once

// The kit's buttons and tap targets.

#include "kit/app_text.h"
#include "kit/hover_box.h"
#include "kit/svg_icon.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVariantAnimation;

namespace ltt {

enum class ButtonType { primary, outline, danger, info, none };
// Largest first; the application uses medium and small.
enum class ButtonSize { extraLarge, large, medium, small };

struct ButtonSizeMetrics {
    int height;
    int horizontalPadding;
    int fontSize;
    int fontWeight;
    int gap;
    int spinner;
};
constexpr ButtonSizeMetrics buttonSizeMetrics(ButtonSize size)
{
    switch (size) {
    case ButtonSize::extraLarge: return {56, 20, 16, 500, 12, 14};
    case ButtonSize::large: return {48, 18, 14, 400, 10, 13};
    case ButtonSize::medium: return {40, 16, 14, 400, 8, 12};
    case ButtonSize::small: return {32, 14, 12, 400, 6, 10};
    }
    return {40, 16, 14, 400, 8, 12};
}

struct ButtonMetrics {
    static constexpr double kCornerRadius = 8;
    static constexpr double kIconButtonRadius = 6;
    static constexpr double kLoadingOpacity = 0.4;
    static constexpr int kAnimationMs = 200;
};

// A circular progress spinner of a given diameter and stroke.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter, double strokeWidth = 1, std::optional<QColor> color = std::nullopt,
                     QWidget* parent = nullptr);
    void setColor(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    double m_strokeWidth;
    std::optional<QColor> m_color;
    QVariantAnimation* m_rotation;
};

// The common ground of the kit's buttons: hover and press tracking, keyboard focus (Tab gives
// a focus ring, Enter and Space tap), a tap action, and a tap that can be refused.
class KitButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitButtonBase(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool isHovered() const { return m_hovered; }
    bool hasKeyboardFocus() const { return m_keyboardFocus; }

Q_SIGNALS:
    void tapped();

protected:
    // A button that answers false here ignores presses, clicks and keys.
    virtual bool acceptsTaps() const { return true; }
    void paintFocusRing(QPainter& painter, const QRectF& rect, double radius) const;

    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

struct AppButtonOptions {
    bool loading = false;
    QString text;
    QWidget* label = nullptr; // replaces the text
    QWidget* icon = nullptr;  // leading element
    std::optional<double> width;
    std::optional<double> height;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> textColor;
    std::optional<QColor> borderColor;
    std::optional<double> radius; // replaces the type's 8 px shape
    Qt::Alignment mainAxisAlignment = Qt::AlignHCenter;
    bool mainAxisMin = true;
    std::optional<double> gap;
};

// The general button: a style (type) and a size, an optional leading icon and a label; while
// loading it shows a spinner for the icon, draws at 40 % opacity, shows the forbidden cursor
// and ignores taps. A disabled button looks the same without the spinner.
class AppButton : public KitButtonBase {
    Q_OBJECT
public:
    using Options = AppButtonOptions;

    AppButton(ButtonSize size, ButtonType type, Options options = {}, QWidget* parent = nullptr);
    AppButton(ButtonSize size, ButtonType type, const QString& text, std::function<void()> onTap = {},
              QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_options.loading; }
    // Loading or disabled: drawn faint, with the forbidden cursor.
    bool isDimmed() const { return m_options.loading || !isEnabled(); }
    void setText(const QString& text);
    QString text() const { return m_options.text; }
    ButtonType type() const { return m_type; }
    ButtonSize buttonSize() const { return m_size; }

    // What the button draws now (for its tests and its paint).
    QColor labelColor() const;
    QColor backgroundColor() const;
    QColor borderColor() const; // transparent for types without a border
    double borderWidth() const;
    bool hasGap() const;       // a gap sits between the leading item and the label
    bool showsSpinner() const;
    AppText* textLabel() const { return m_textLabel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool acceptsTaps() const override { return !m_options.loading; }
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildContent();
    void updateLook();

    ButtonSize m_size;
    ButtonType m_type;
    Options m_options;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_leading = nullptr;
    Spinner* m_spinner = nullptr;
    AppText* m_textLabel = nullptr;
    QWidget* m_gapBox = nullptr;
};
using GeneralButton = AppButton;
using KitButton = AppButton;

struct AppIconButtonOptions {
    std::optional<double> height; // = size
    QColor color = Qt::transparent; // resting fill
    std::optional<QColor> hoverColor;
    std::optional<QColor> hoverIconColor; // theme's icon colour when absent
    std::optional<QColor> iconColor;      // resting icon colour; theme's icon colour when absent
    double iconSize = 16;
    double padding = 0;
    QString tooltip;
    std::optional<bool> isSelected;
};

// A square icon button with a hover fill and an optional tooltip.
class AppIconButton : public KitButtonBase {
    Q_OBJECT
public:
    using Options = AppIconButtonOptions;

    AppIconButton(double size, IconAsset icon, std::function<void()> onTap = {}, Options options = {},
                  QWidget* parent = nullptr);

    void setIcon(const IconAsset& icon);
    void setSelected(std::optional<bool> selected);
    bool showsHoveredLook() const;
    QColor currentIconColor() const;
    QString tooltipText() const { return m_options.tooltip; }
    const IconAsset& icon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconAsset m_icon;
    Options m_options;
    double m_size;
};

struct RoundedTextButtonOptions {
    QColor background = Qt::transparent;
    std::optional<QColor> hoverColor;
    QMargins padding;
    std::optional<double> width;
    std::optional<double> height;
    double radius = 6;
    QColor borderColor = Qt::transparent;
};

// A rounded box of a size holding a centred child or text; tracks its keyboard focus.
class RoundedTextButton : public KitButtonBase {
    Q_OBJECT
public:
    using Options = RoundedTextButtonOptions;

    RoundedTextButton(QWidget* child, std::function<void()> onTap, Options options, QWidget* parent = nullptr);

    void setOptions(const Options& options);
    const Options& options() const { return m_options; }
    QSize sizeHint() const override;
    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child;
    Options m_options;
};

enum class TextButtonMode { big };
struct TextButtonModeSize {
    int width;
    int height;
};
constexpr TextButtonModeSize textButtonModeSize(TextButtonMode) { return {100, 40}; }

// 100 x 40 primary and secondary text buttons (confirm and cancel rows).
RoundedTextButton* SizedPrimaryButton(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
RoundedTextButton* SizedSecondaryButton(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);

struct FlatTextButtonOptions {
    std::optional<QColor> textColor;
    double fontSize = 14;
    TextOverflow overflow = TextOverflow::ellipsis;
    QMargins padding {8, 6, 8, 6};
    QColor backgroundColor = Qt::transparent;
    std::optional<QColor> hoverColor;
    double radius = 6;
    Qt::Alignment mainAxisAlignment = Qt::AlignHCenter;
    QSize minimumSize {0, 0};
    QSize maximumSize {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// A flat text button: one line of text in a rounded box with a hover fill.
class FlatTextButton : public KitButtonBase {
    Q_OBJECT
public:
    using Options = FlatTextButtonOptions;

    FlatTextButton(const QString& text, std::function<void()> onTap, Options options = {}, QWidget* parent = nullptr);
    AppText* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppText* m_label;
    Options m_options;
};

// A filled primary text button that expands to the space it is given (at most 48 high).
FlatTextButton* FillButton(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);

// A 16 x 16 icon button with square corners.
AppIconButton* TinyIconButton(const IconAsset& icon, std::function<void()> onTap, QWidget* parent = nullptr);

// A fully transparent tap target over the space it is given (the popover barrier).
class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

// Swallows every pointer event that its child leaves, so none reaches what lies under it.
class PointerSink : public QWidget {
    Q_OBJECT
public:
    explicit PointerSink(QWidget* child, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};

struct HoverMenuRowOptions {
    QMargins padding {6, 4, 6, 4};
    QWidget* leading = nullptr;
    QWidget* trailingIcon = nullptr;
    double radius = 6;
    bool isSelected = false;
    std::optional<int> height;
    std::optional<int> labelWeight;
};

// A menu row with a hover fill: optional 16 x 16 leading element, the label, optional trailing icon.
class HoverMenuRow : public HoverBox {
    Q_OBJECT
public:
    using Options = HoverMenuRowOptions;

    HoverMenuRow(const QString& label, std::function<void()> onTap, Options options = {}, QWidget* parent = nullptr);
    void setSelected(bool selected);
    AppText* label() const { return m_label; }

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    AppText* m_label = nullptr;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

} // namespace ltt
