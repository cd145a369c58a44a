#pragma once

// Choice controls of the kit: check boxes, radios, drop-downs, the colour list, the pager and
// the typing dots.

#include "kit/buttons.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;
class QVBoxLayout;

namespace ltt {

// A painted check box: a rounded square, filled with the primary colour and a tick when checked.
class Checkbox : public KitButtonBase {
    Q_OBJECT
public:
    explicit Checkbox(bool value = false, std::function<void(bool)> onChanged = {}, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_value;
};

// A painted radio button.
class RadioButton : public KitButtonBase {
    Q_OBJECT
public:
    explicit RadioButton(bool selected = false, std::function<void()> onChoose = {}, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_selected;
};

struct CheckItem {
    QString label;
    bool value = false;
    std::function<void(bool)> onChanged;
};
using GeneralCheckboxOption = CheckItem;

// A 360 x 72 block: the title (the translated "platform.publish.general.settings" when none)
// above a row of check boxes; a tap anywhere on an item calls its onChanged with !value.
class CheckboxGroup : public QWidget {
    Q_OBJECT
public:
    CheckboxGroup(std::vector<CheckItem> items, std::optional<QString> title = std::nullopt, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QWidget* itemWidget(int index) const;

private:
    QString m_title;
    std::vector<QWidget*> m_items;
};
using GeneralCheckboxInput = CheckboxGroup;

struct RadioItem {
    QString value;
    QString label;
};

// A 40 high row of radios with their labels; a tap on an item chooses it.
class RadioGroup : public QWidget {
    Q_OBJECT
public:
    RadioGroup(std::vector<RadioItem> items, QString groupValue, std::function<void(QString)> onChanged,
               QWidget* parent = nullptr);
    void setGroupValue(const QString& value);
    QString groupValue() const { return m_value; }
    QWidget* itemWidget(int index) const;

private:
    std::vector<RadioItem> m_items;
    std::vector<QWidget*> m_itemWidgets;
    std::vector<RadioButton*> m_radios;
    QString m_value;
};

// One choice of the image pickers' cover type row: the owner's integer for the type and its label.
struct CoverTypeChoice {
    int type = 0;
    QString label;
};

// The cover type row of the image pickers ("单图", "三图", ...): a radio group over integer
// types; a tap on a radio or its label reports that type.
class CoverTypeSelector : public RadioGroup {
    Q_OBJECT
public:
    CoverTypeSelector(std::vector<CoverTypeChoice> choices, int current, std::function<void(int)> onChanged,
                      QWidget* parent = nullptr);
    void setCurrent(int type) { setGroupValue(QString::number(type)); }
    int current() const { return groupValue().toInt(); }
};

// An ordered list of value -> shown text.
using OptionList = QList<QPair<QString, QString>>;

struct AppSelectOptions {
    QString hint;
    ButtonSize size = ButtonSize::medium;
    // The filter drop-downs of the history and accounts pages: a "×" stands in for the arrow
    // while a value is chosen and reports none; the menu opens 10 px below, exactly as wide as
    // the control and one medium button height per item plus 11 px high.
    bool clearable = false;
};

// A select button: the current option's text (or a hint) and an arrow; a click opens the
// options in a popover and choosing one calls onChanged with its value. The arrow turns half
// a turn in 100 ms as the menu opens and back as it closes.
class AppSelect : public KitButtonBase {
    Q_OBJECT
public:
    using Options = AppSelectOptions;
    using OnChanged = std::function<void(std::optional<QString>)>;

    AppSelect(OptionList options, QString value, std::function<void(QString)> onChanged, QString hint = {},
              ButtonSize size = ButtonSize::medium, QWidget* parent = nullptr);
    // A value that matches no item shows the hint; creating the control never reports.
    AppSelect(OptionList options, std::optional<QString> value, OnChanged onChanged, Options look,
              QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const { return m_value.value_or(QString()); }
    std::optional<QString> selectedValue() const { return m_value; }
    QString shownText() const;
    void choose(const QString& value); // as a user choosing it from the list
    void clear();                      // as a user clicking the "×"
    bool isOpen() const;
    bool showsClear() const;
    double arrowRotation() const; // degrees, 0 closed to 180 open
    QWidget* menuContent() const { return m_menuContent; }
    // The background of an item's row in the menu: the primary colour at 10 % for the chosen one.
    QColor itemColor(const QString& value) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void open();
    bool hasChosenItem() const;
    QRectF clearRect() const;

    OptionList m_options;
    std::optional<QString> m_value;
    OnChanged m_onChanged;
    Options m_look;
    class Popover* m_popover = nullptr;
    QPointer<QWidget> m_menuContent;
    class QVariantAnimation* m_turn;
};

// A label (16 px, in a box labelWidth wide) above a select of the options.
class LabeledDropdown : public QWidget {
    Q_OBJECT
public:
    LabeledDropdown(OptionList options, QString value, std::function<void(QString)> onChanged, QString label,
                    double labelWidth = 72, QWidget* parent = nullptr);
    AppSelect* select() const { return m_select; }

private:
    AppSelect* m_select;
};
using GeneralKeyDropdown = LabeledDropdown;

struct ColorOption {
    QColor color;
    QString label;
    QString id; // what a document stores ("theme_default_color", "them_color_tint1", …)
};

// A list of colour rows (32 high, 4 apart): a 16 px circle, the label, a check mark on every
// option whose colour equals the selected one.
class ColorOptionPicker : public QWidget {
    Q_OBJECT
public:
    ColorOptionPicker(std::vector<ColorOption> options, QColor selectedColor,
                      std::function<void(const ColorOption&, int)> onSelect, QWidget* parent = nullptr);
    bool showsCheckMark(int index) const;
    HoverMenuRow* row(int index) const { return m_rows[std::size_t(index)]; }
    int count() const { return int(m_rows.size()); }

private:
    std::vector<ColorOption> m_options;
    QColor m_selected;
    std::vector<HoverMenuRow*> m_rows;
};

// The page numbers a pager shows: all when they fit, else `maxShown` numbers around the current page.
std::vector<int> visiblePageNumbers(int totalPages, int maxShown, int currentPage);

// Page buttons with arrows; pages counted from 1.
class AppPager : public QWidget {
    Q_OBJECT
public:
    // The current page's button: the history and accounts pages pass white, bold 14 px text on
    // the primary colour; `gap` is the space before "next" (history 20, accounts 0).
    struct Look {
        int gap = 0;
        std::optional<QColor> selectedTextColor;
        std::optional<QColor> selectedBackground;
        int selectedFontWeight = 700;
        std::optional<QColor> textColor;
        std::optional<QColor> background;
    };

    AppPager(int totalPages, int currentPage, std::function<void(int)> onPage, int maxShown = 7,
             QWidget* parent = nullptr);
    AppPager(int totalPages, int currentPage, std::function<void(int)> onPage, int maxShown, Look look,
             QWidget* parent = nullptr);
    void setPages(int totalPages, int currentPage);
    // Room between the last page button and the "next" arrow (none by default).
    void setGapBeforeNext(int pixels);
    int currentPage() const { return m_current; }
    std::vector<int> shownPages() const { return visiblePageNumbers(m_total, m_maxShown, m_current); }
    QWidget* previousButton() const { return m_previous; }
    QWidget* nextButton() const { return m_next; }
    QWidget* pageButton(int page) const; // none when the page is not shown
    int gapBeforeNext() const { return m_look.gap; }

private:
    void rebuild();

    int m_total;
    int m_current;
    std::function<void(int)> m_onPage;
    int m_maxShown;
    Look m_look;
    QWidget* m_previous = nullptr;
    QWidget* m_next = nullptr;
    std::vector<std::pair<int, QWidget*>> m_pageButtons;
};

// Three dots whose opacities follow a repeating 1 s animation.
class TypingDots : public QWidget {
    Q_OBJECT
public:
    explicit TypingDots(std::optional<QColor> color = std::nullopt, double dotSize = 6, QWidget* parent = nullptr);
    // Opacity of dot 0, 1 or 2 at animation value t (0 to 1).
    static double dotOpacity(int dot, double t);
    void setColor(std::optional<QColor> color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> m_color;
    double m_dotSize;
    QVariantAnimation* m_animation;
};

} // namespace ltt
