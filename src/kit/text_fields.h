#pragma once

// Text inputs of the kit. The inner QLineEdit plays the roles of the text controller and the
// focus node: callers read and set its text and give it the focus.

#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPainter;

namespace ltt {

enum class InputBorder { none, outline, underline };

struct InputDecoration {
    InputBorder border = InputBorder::outline;
    QString hintText;
    std::optional<TextStyle> hintStyle;
    QMargins contentPadding {12, 8, 12, 8};
    std::optional<QColor> fillColor; // none: no fill
    std::optional<QColor> enabledBorderColor;
    std::optional<QColor> focusedBorderColor;
    double borderRadius = 6;
    double enabledBorderWidth = 1;
    double focusedBorderWidth = 1;
    int minimumHeight = 0;
    QWidget* prefix = nullptr;
    QWidget* suffix = nullptr;
};

struct KitTextFieldOptions {
    std::optional<TextStyle> style;      // the theme's body style when absent
    Qt::Alignment alignment = Qt::AlignLeft;
    InputDecoration decoration;
    QString initialText;
    bool autofocus = false;
    bool readOnly = false;
    std::function<void()> onSubmit;                   // Enter, no argument
    std::function<void(QLineEdit*)> onFocusNodeCreated; // once, with the field that takes the focus
};

// A single-line text field with a style, an alignment, a decoration and a submit action.
class KitTextField : public QWidget {
    Q_OBJECT
public:
    using Options = KitTextFieldOptions;

    explicit KitTextField(Options options = {}, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    void setHintText(const QString& hint);
    void setError(bool error);
    bool hasError() const { return m_error; }
    bool isFocused() const;
    const Options& options() const { return m_options; }
    // The border the field draws now.
    QColor currentBorderColor() const;

Q_SIGNALS:
    void textChanged(const QString& text);
    void submitted();
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    QHBoxLayout* row() const { return m_row; }

private:
    void restyle();

    Options m_options;
    QLineEdit* m_edit;
    QHBoxLayout* m_row;
    bool m_error = false;
};
using KitTextInput = KitTextField;
using AppTextInput = KitTextField;

// A text field whose focus swallows Escape key presses (releases and other keys pass on).
class EscapeTextInput : public KitTextField {
    Q_OBJECT
public:
    explicit EscapeTextInput(Options options = {}, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The kit's field with an underline, for compact panels (find and replace).
class UnderlineInput : public KitTextField {
    Q_OBJECT
public:
    UnderlineInput(const QString& hintText, std::function<void()> onSubmit = {},
                   std::function<void(QLineEdit*)> onFocusNodeCreated = {}, QWidget* parent = nullptr);
};

// A read-only field that acts as a trigger: 14 px text, padding 12 x 13, at least 40 high, the
// theme's input fill, outlined with 4 px corners; a tap calls onTap.
struct AppInputBorders {
    std::optional<QColor> enabled;
    std::optional<QColor> focused;
};

class AppInput : public KitTextField {
    Q_OBJECT
public:
    using Borders = AppInputBorders;
    AppInput(const QString& hintText, std::function<void()> onTap, Borders borders = {}, QWidget* prefixIcon = nullptr,
             QWidget* suffixIcon = nullptr, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// The rounded search field: 44 high, a search icon in front, a clear icon while editing.
class SearchBox : public KitTextField {
    Q_OBJECT
public:
    explicit SearchBox(const QString& placeholder, QWidget* parent = nullptr);
    bool showsClearIcon() const;
    QWidget* clearIcon() const { return m_clear; }

Q_SIGNALS:
    void changed(const QString& text);
    void submittedText(const QString& text);

private:
    void updateClear();
    QWidget* m_clear;
};

// The drop-down trigger of the publish forms: 40 high, bordered, its bottom corners squared
// while focused (the list opens below), an arrow that turns up while focused.
class DropdownField : public KitTextField {
    Q_OBJECT
public:
    DropdownField(const QString& hintText, bool isDark, bool showClear = false, std::function<void()> onClear = {},
                  QWidget* parent = nullptr);
    bool arrowPointsUp() const { return isFocused(); }
    bool bottomCornersSquare() const { return isFocused(); }
    // The clear button (made only with showClear); owners show it while something is chosen.
    QWidget* clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_dark;
    SvgIcon* m_arrow;
    QWidget* m_clear = nullptr;
};

// One option of a drop-down list.
struct DropdownOptionRowOptions {
    bool isDark = false;
    std::optional<QColor> textColor;
    std::optional<QColor> dividerColor;
    bool isSelected = false;
    bool isTicked = false;
    std::optional<QColor> tickedColor;
    std::optional<QColor> selectedTextColor; // of a matching ("selected") label; black or white when none
};

// Paints one option row into `rect` (lists that lay out only their visible rows paint with it).
void paintDropdownOptionRow(QPainter& painter, const QRect& rect, const QString& label,
                            const DropdownOptionRowOptions& options, bool hovered, bool pressed,
                            qreal devicePixelRatio, int verticalPadding = 8);
bool dropdownOptionRowIsBold(const DropdownOptionRowOptions& options);
QColor dropdownOptionRowLabelColor(const DropdownOptionRowOptions& options);

class DropdownOptionRow : public QWidget {
    Q_OBJECT
public:
    using Options = DropdownOptionRowOptions;
    DropdownOptionRow(const QString& label, std::function<void()> onTap, Options options, QWidget* parent = nullptr);

    bool labelIsBold() const;
    QColor labelColor() const;
    QColor backgroundColor() const;
    bool showsCheckMark() const { return m_options.isTicked; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    std::function<void()> m_onTap;
    Options m_options;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace ltt
