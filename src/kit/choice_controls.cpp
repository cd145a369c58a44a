/*
 * Draws and runs small choice widgets: tick boxes, radio circles, a drop-down select, a colour
 * list, a row of page numbers and an animated set of dots. Two patterns of state run through them.
 * Check boxes, radio buttons, their groups and the colour list only report a tap through a
 * callback and keep showing the value they hold, so the owner decides what changes. The select and
 * the pager store the new value first and then report it. Setters repaint or rebuild without
 * calling back, so an owner can push a value in without hearing an echo.
 */
#include "kit/choice_controls.h"

#include "core/translator.h"
#include "kit/kit_widget.h"
#include "kit/popover.h"
#include "kit/pressable_widget.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ltt {

namespace {

// A row that calls back on a tap anywhere on it (its children take no clicks of their own).
class TapRow : public PressableWidget {
public:
    explicit TapRow(std::function<void()> onTap, QWidget* parent = nullptr) : PressableWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void onTap() override
    {
        // An empty std::function would throw when called, and rows may be built without a
        // callback.
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The callback receives the value the tap asks for, not the one shown: an unticked box reports
// true and stays unticked until setValue(true) is called. m_value is read at tap time, so a tap
// after setValue asks for the opposite of the newest value.
Checkbox::Checkbox(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : KitButtonBase(parent), m_value(value)
{
    setFixedSize(18, 18);
    setOnTap([this, onChanged = std::move(onChanged)] {
        if (onChanged)
            onChanged(!m_value);
    });
}

void Checkbox::setValue(bool value)
{
    m_value = value;
    update();
}

void Checkbox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 px, the 18 x 18 widget leaves a 16 x 16 box and a margin in which the antialiased
    // edge and the focus ring have room.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor primary = applicationTheme().primaryColor;
    if (m_value) {
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() ? applicationTheme().colorScheme.primaryContainer : primary);
        p.drawRoundedRect(r, 4, 4);
        QPen tick(Qt::white, 1.8);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath path;
        // The tick's corners are fractions of the box, so they follow its size. With the 16 px box
        // starting at 1, the stroke runs from (4.84, 9.32) down to (7.88, 12.2) and up to (13.32,
        // 6.12).
        path.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.52);
        path.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.70);
        path.lineTo(r.left() + r.width() * 0.77, r.top() + r.height() * 0.32);
        // The path is open, but a brush would still fill the area between its ends, so the brush
        // set for the box is taken off first.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        p.setBrush(applicationTheme().colorScheme.surface);
        p.setPen(QPen(isHovered() ? primary : appColors().border, 1.4));
        // The outline is centred on its rectangle, so half of the 1.4 px pen falls outside it. The
        // rectangle is inset 1.2 px in all, which puts the outer edge 0.5 px inside the widget.
        p.drawRoundedRect(r.adjusted(0.2, 0.2, -0.2, -0.2), 4, 4);
    }
    paintFocusRing(p, rect(), 5);
}

// A tap only runs onChoose. The circle does not select itself and knows nothing of its neighbours;
// whoever holds the set calls setSelected on each button.
RadioButton::RadioButton(bool selected, std::function<void()> onChoose, QWidget* parent)
    : KitButtonBase(parent), m_selected(selected)
{
    setFixedSize(18, 18);
    setOnTap(std::move(onChoose));
}

void RadioButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void RadioButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the widest pen: a selected ring of 1.8 px reaches 0.9 px outwards
    // from 1.2 px, so it still ends 0.3 px inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1.2, 1.2, -1.2, -1.2);
    const QColor primary = applicationTheme().primaryColor;
    p.setBrush(applicationTheme().colorScheme.surface);
    p.setPen(QPen(m_selected || isHovered() ? primary : appColors().border, m_selected ? 1.8 : 1.4));
    p.drawEllipse(r);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        // This overload takes radii, not sizes: 0.27 of the 15.6 px circle is about 4.2 px, a dot
        // some 8.4 px across.
        p.drawEllipse(r.center(), r.width() * 0.27, r.height() * 0.27);
    }
    // A radius of 9 is half the 18 px side, which makes the focus ring a circle.
    paintFocusRing(p, rect(), 9);
}

// Lays the title above one row of items, each a tappable row holding a box and its label. Without
// a title the translated general settings text is used. Tap rows are stored in the order of the
// items, which is the index that itemWidget takes.
CheckboxGroup::CheckboxGroup(std::vector<CheckItem> items, std::optional<QString> title, QWidget* parent)
    : QWidget(parent), m_title(title.value_or(translate(QStringLiteral("platform.publish.general.settings"))))
{
    setFixedSize(360, 72);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    AppText::Options titleOptions;
    titleOptions.fontSize = 16;
    auto* titleText = new AppText(m_title, titleOptions, this);
    titleText->setFixedWidth(72);
    column->addWidget(titleText, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    for (const CheckItem& item : items) {
        // The item is captured by copy because the vector it comes from is a constructor parameter
        // and is gone by the time a tap arrives.
        auto* tap = new TapRow([item] {
            if (item.onChanged)
                item.onChanged(!item.value);
        }, this);
        auto* itemRow = new QHBoxLayout(tap);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(6);
        // The box is a button with its own click and keyboard handling, so it needs the callback
        // too. A tap on the box and one beside it both report the opposite of the shown value.
        auto* box = new Checkbox(item.value, item.onChanged, tap);
        itemRow->addWidget(box);
        auto* label = new AppText(item.label, tap);
        // Mouse events pass through the label to the tap row beneath, which makes the text part of
        // the tap target.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        itemRow->addWidget(label);
        row->addWidget(tap);
        row->addSpacing(8);
        m_items.push_back(tap);
    }
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
}

QWidget* CheckboxGroup::itemWidget(int index) const
{
    return m_items.at(std::size_t(index));
}

// Builds one tap row per item and marks those whose value equals groupValue; if none matches, no
// circle is filled. A tap reports the item's value and leaves m_value alone, so the owner answers
// with setGroupValue to move the mark.
RadioGroup::RadioGroup(std::vector<RadioItem> items, QString groupValue, std::function<void(QString)> onChanged,
                       QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_value(std::move(groupValue))
{
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const RadioItem& item : m_items) {
        // One handler serves both the row and the radio button in it, so mouse and keyboard
        // choices report alike. It holds its own copies of the value and the callback.
        auto choose = [value = item.value, onChanged] {
            if (onChanged)
                onChanged(value);
        };
        auto* tap = new TapRow(choose, this);
        auto* itemRow = new QHBoxLayout(tap);
        itemRow->setContentsMargins(0, 0, 10, 0);
        itemRow->setSpacing(6);
        auto* radio = new RadioButton(item.value == m_value, choose, tap);
        itemRow->addWidget(radio);
        AppText::Options options;
        options.fontSize = 16;
        auto* label = new AppText(item.label, options, tap);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        itemRow->addWidget(label);
        row->addWidget(tap);
        m_radios.push_back(radio);
        m_itemWidgets.push_back(tap);
    }
    row->addStretch();
}

// m_radios is filled in the same order as m_items, so one index serves both. Each button is set,
// the unselected ones included, which is what clears the previous mark.
void RadioGroup::setGroupValue(const QString& value)
{
    m_value = value;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_radios[i]->setSelected(m_items[i].value == value);
}

QWidget* RadioGroup::itemWidget(int index) const
{
    return m_itemWidgets.at(std::size_t(index));
}

namespace {
// Turns the numeric types into the string values that RadioGroup compares. It is a free function
// because its result is needed as a base constructor argument, before the selector itself exists.
std::vector<RadioItem> coverTypeItems(const std::vector<CoverTypeChoice>& choices)
{
    std::vector<RadioItem> items;
    for (const CoverTypeChoice& choice : choices)
        items.push_back({QString::number(choice.type), choice.label});
    return items;
}
} // namespace

// Numbers make a round trip through strings: type 3 becomes "3" for the radio group, and a tap on
// it comes back through toInt as 3. The current type takes the same conversion, so it matches its
// item exactly.
CoverTypeSelector::CoverTypeSelector(std::vector<CoverTypeChoice> choices, int current, std::function<void(int)> onChanged,
                                     QWidget* parent)
    : RadioGroup(coverTypeItems(choices), QString::number(current),
                 [onChanged = std::move(onChanged)](const QString& value) {
                     if (onChanged)
                         onChanged(value.toInt());
                 },
                 parent)
{
}

// Wraps the plain string form around the optional one, with the clear cross turned off. If clear()
// is called all the same, the callback receives an empty string for the missing value.
AppSelect::AppSelect(OptionList options, QString value, std::function<void(QString)> onChanged, QString hint,
                     ButtonSize size, QWidget* parent)
    : AppSelect(std::move(options), std::optional<QString>(std::move(value)),
                [onChanged = std::move(onChanged)](std::optional<QString> chosen) {
                    if (onChanged)
                        onChanged(chosen.value_or(QString()));
                },
                Options {std::move(hint), size, false}, parent)
{
}

// The height is fixed by the size, while the width may follow the layout. m_turn holds the arrow's
// angle, from 0 when closed to 180 when open; each step repaints, and the paint reads the angle
// back through arrowRotation().
AppSelect::AppSelect(OptionList options, std::optional<QString> value, OnChanged onChanged, Options look,
                     QWidget* parent)
    : KitButtonBase(parent), m_options(std::move(options)), m_value(std::move(value)), m_onChanged(std::move(onChanged)),
      m_look(std::move(look)), m_turn(new QVariantAnimation(this))
{
    setFixedHeight(buttonSizeMetrics(m_look.size).height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_turn->setDuration(100);
    m_turn->setEasingCurve(QEasingCurve::InOutCubic);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(180.0);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The same tap opens and closes, so the popover is asked for its state at that moment instead
    // of a flag being kept here.
    setOnTap([this] {
        if (isOpen())
            m_popover->dismiss();
        else
            open();
    });
}

void AppSelect::setValue(const QString& value)
{
    m_value = value;
    update();
}

// A stored value counts as chosen only if an option carries it. With options "a" and "b" and the
// value "c", this is false, so the hint is shown and no clear cross appears.
bool AppSelect::hasChosenItem() const
{
    if (!m_value)
        return false;
    for (const auto& option : m_options) {
        if (option.first == *m_value)
            return true;
    }
    return false;
}

QString AppSelect::shownText() const
{
    for (const auto& [value, text] : m_options) {
        if (m_value && value == *m_value)
            return text;
    }
    return m_look.hint;
}

// The menu is dismissed and the new value stored before the callback runs, so a callback that
// reads this select, or sets another value, works on the finished choice. Choosing the current
// value again is reported as well.
void AppSelect::choose(const QString& value)
{
    if (m_popover)
        m_popover->dismiss();
    m_value = value;
    update();
    if (m_onChanged)
        m_onChanged(value);
}

// Follows the same order as choose, but reports nullopt, which callers can tell apart from any
// option's value.
void AppSelect::clear()
{
    if (m_popover)
        m_popover->dismiss();
    m_value.reset();
    update();
    if (m_onChanged)
        m_onChanged(std::nullopt);
}

bool AppSelect::isOpen() const
{
    return m_popover && m_popover->isOpen();
}

bool AppSelect::showsClear() const
{
    return m_look.clearable && hasChosenItem();
}

double AppSelect::arrowRotation() const
{
    return m_turn->currentValue().toDouble();
}

QColor AppSelect::itemColor(const QString& value) const
{
    // hasChosenItem() has to come first: it is true only when m_value is set, which makes the
    // dereference after it valid.
    return hasChosenItem() && value == *m_value ? withAlpha(applicationTheme().primaryColor, 0.10)
                                                : QColor(Qt::transparent);
}

// A 20 x 20 square ending 12 px from the right edge and centred in height. At 200 x 40 it covers x
// 168 to 188 and y 10 to 30, and its centre, 178, is where paintEvent centres the cross. Change
// the two together, or clicks will miss the drawn icon.
QRectF AppSelect::clearRect() const
{
    return QRectF(width() - 12 - 20, (height() - 20) / 2.0, 20, 20);
}

void AppSelect::mouseReleaseEvent(QMouseEvent* event)
{
    if (showsClear() && clearRect().contains(event->position())) {
        // The cross is not the button: it clears instead of opening the menu.
        event->accept();
        // The base handler is skipped on this path, so the down state left by the press is dropped
        // here; otherwise the button would stay pressed.
        setDown(false);
        clear();
        return;
    }
    KitButtonBase::mouseReleaseEvent(event);
}

// Builds the popover on the first opening and uses it again while it exists. The sizes in its
// options are therefore worked out once, from the width the select has at that moment.
void AppSelect::open()
{
    if (!m_popover) {
        const int itemHeight = buttonSizeMetrics(ButtonSize::medium).height;
        AppPopover::Options options;
        options.triggerActions = 0;
        options.direction = PopoverDirection::bottomWithLeftAligned;
        if (m_look.clearable) {
            // A clearable select gets a menu of exact size: minimum and maximum are equal, and the
            // height follows the number of options. Three options of 40 px give 3 * 40 + 11 = 131.
            const int menuHeight = int(m_options.size()) * itemHeight + 11;
            options.offset = QPoint(0, 10);
            options.margin = QMargins(0, 0, 0, 0);
            options.constraints = BoxConstraints {width(), width(), menuHeight, menuHeight};
        } else {
            options.offset = QPoint(0, 4);
            options.margin = QMargins(4, 4, 4, 4);
            // Here the menu is at least as wide as the select and may grow to 320 px: a 200 px
            // select allows 200 to 320, a 400 px one exactly 400. Its height stops at 360.
            options.constraints = BoxConstraints {width(), qMax(width(), 320), 0, 360};
        }
        // The builder reads m_value when it runs, so the highlighted row or check mark reflects
        // the value held at that time. Clearable menus use flat full-width buttons tinted by
        // itemColor; the others use hover rows with a check mark.
        auto* popover = new AppPopover(
            this,
            [this, itemHeight]() -> QWidget* {
                auto* list = new QWidget();
                auto* column = new QVBoxLayout(list);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(m_look.clearable ? 0 : 2);
                for (const auto& [value, text] : m_options) {
                    if (m_look.clearable) {
                        AppButton::Options buttonOptions;
                        AppText::Options labelOptions;
                        labelOptions.fontSize = buttonSizeMetrics(ButtonSize::medium).fontSize;
                        labelOptions.overflow = TextOverflow::ellipsis;
                        labelOptions.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
                        buttonOptions.label = new AppText(text, labelOptions);
                        buttonOptions.backgroundColor = itemColor(value);
                        buttonOptions.radius = 0;
                        buttonOptions.mainAxisAlignment = Qt::AlignLeft;
                        buttonOptions.height = itemHeight;
                        auto* button = new AppButton(ButtonSize::medium, ButtonType::none, buttonOptions, list);
                        button->setOnTap([this, v = value] { choose(v); });
                        column->addWidget(button);
                        continue;
                    }
                    HoverMenuRow::Options rowOptions;
                    rowOptions.padding = QMargins(10, 0, 10, 0);
                    rowOptions.height = 32;
                    rowOptions.isSelected = m_value && value == *m_value;
                    if (rowOptions.isSelected) {
                        rowOptions.trailingIcon = new SvgIcon(QStringLiteral("assets/icons/16x/check.svg"), 16,
                                                              applicationTheme().primaryColor, IconBlendMode::srcIn);
                    }
                    column->addWidget(new HoverMenuRow(text, [this, v = value] { choose(v); }, rowOptions));
                }
                if (m_look.clearable)
                    column->addStretch();
                // The plain menu has margins of 4 px on the left and right, so 8 px come off the
                // width to keep list and margins together as wide as the select.
                list->setMinimumWidth(m_look.clearable ? width() : width() - 8);
                m_menuContent = list;
                return list;
            },
            options, this);
        m_popover = popover;
        // The arrow follows the popover's signals, not the tap, so it also turns back when the
        // menu closes in some other way. If the menu closes while the arrow is still turning, the
        // change of direction carries on from the angle reached.
        connect(popover, &Popover::opened, this, [this] {
            m_turn->setDirection(QAbstractAnimation::Forward);
            m_turn->start();
        });
        connect(popover, &Popover::closed, this, [this] {
            m_turn->setDirection(QAbstractAnimation::Backward);
            m_turn->start();
        });
    }
    m_popover->open();
}

// Wide enough for the longest option or the hint, so the width does not depend on the current
// choice. The added 48 px match the 12 px left and 36 px right insets in paintEvent: a widest text
// of 100 gives 148, which leaves 100 for the text.
QSize AppSelect::sizeHint() const
{
    const ButtonSizeMetrics metrics = buttonSizeMetrics(m_look.size);
    QFontMetrics fm(uiFont(metrics.fontSize));
    int widest = fm.horizontalAdvance(m_look.hint);
    for (const auto& option : m_options)
        widest = qMax(widest, fm.horizontalAdvance(option.second));
    return QSize(widest + 12 + 12 + 16 + 8, metrics.height);
}

void AppSelect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool open = isOpen();
    p.setBrush(applicationTheme().colorScheme.surface);
    p.setPen(QPen(open || isHovered() ? applicationTheme().primaryColor : appColors().border, 1));
    p.drawRoundedRect(r, 6, 6);
    const ButtonSizeMetrics metrics = buttonSizeMetrics(m_look.size);
    // The colour follows what shownText() returns: without a matching option that is the hint,
    // drawn in the hint colour.
    const bool hint = !hasChosenItem() && !m_look.hint.isEmpty();
    p.setFont(uiFont(metrics.fontSize));
    p.setPen(hint ? applicationTheme().hintColor : applicationTheme().bodyMedium.color);
    const QRect textRect = rect().adjusted(12, 0, -36, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(shownText(), Qt::ElideRight, textRect.width()));
    const bool clearIcon = showsClear();
    // The centre offset below does not depend on the cross: a clearable select centres its 20 px
    // cross and 24 px arrow alike 22 px from the right edge, and a plain one its 16 px arrow at 20
    // px. Even the widest icon starts 34 px from the edge, within the 36 px kept free of text.
    const int iconSize = clearIcon ? 20 : (m_look.clearable ? 24 : 16);
    const QPixmap icon = renderSvgIcon(clearIcon ? QStringLiteral("assets/icons/16x/close.svg")
                                                 : QStringLiteral("assets/icons/kit/chevron_down.svg"),
                                       QSize(iconSize, iconSize), applicationTheme().hintColor, IconBlendMode::srcIn,
                                       devicePixelRatioF());
    p.save();
    // The origin moves to the icon's centre before the rotation, and the pixmap is drawn half its
    // size back, so the arrow turns in place. Restoring afterwards keeps the focus ring unrotated.
    p.translate(width() - 12 - (m_look.clearable ? 10 : 8), height() / 2.0);
    p.rotate(arrowRotation());
    p.drawPixmap(QPointF(-iconSize / 2.0, -iconSize / 2.0), icon);
    p.restore();
    paintFocusRing(p, rect(), 6);
}

LabeledDropdown::LabeledDropdown(OptionList options, QString value, std::function<void(QString)> onChanged,
                                 QString label, double labelWidth, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    AppText::Options labelOptions;
    labelOptions.fontSize = 16;
    auto* text = new AppText(label, labelOptions, this);
    text->setFixedWidth(int(labelWidth));
    column->addWidget(text, 0, Qt::AlignLeft);
    // No hint is passed, so a value that matches none of the options leaves the field blank.
    m_select = new AppSelect(std::move(options), std::move(value), std::move(onChanged), {}, ButtonSize::medium, this);
    column->addWidget(m_select);
}

// Builds one menu row per colour, with a painted circle in front and a check mark on those equal
// to selectedColor. The marks are decided here; a tap reports the option and its index but moves
// no mark.
ColorOptionPicker::ColorOptionPicker(std::vector<ColorOption> options, QColor selectedColor,
                                     std::function<void(const ColorOption&, int)> onSelect, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_selected(selectedColor)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const ColorOption option = m_options[i];
        auto* circle = new QWidget();
        circle->setFixedSize(16, 16);
        // An event filter paints the circle, so a plain QWidget can be used without a subclass.
        // Returning true for the paint event keeps the widget's own painting from running. The
        // cast holds because the filter is installed on the circle widget alone.
        struct Circle : QObject {
            QColor color;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) {
                    auto* w = static_cast<QWidget*>(o);
                    QPainter p(w);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(QPen(withAlpha(appColors().text, 0.12), 1));
                    p.setBrush(color);
                    p.drawEllipse(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
                    return true;
                }
                return false;
            }
        };
        auto* painter = new Circle();
        painter->color = option.color;
        // As a child of the circle, the filter is deleted with the widget it paints.
        painter->setParent(circle);
        circle->installEventFilter(painter);
        HoverMenuRow::Options rowOptions;
        rowOptions.leading = circle;
        rowOptions.height = 32;
        rowOptions.labelWeight = 500;
        rowOptions.padding = QMargins(8, 0, 8, 0);
        if (option.color == m_selected) {
            rowOptions.trailingIcon = new SvgIcon(QStringLiteral("grid/checkmark"), 16, applicationTheme().primaryColor,
                                                  IconBlendMode::srcIn);
        }
        auto* row = new HoverMenuRow(option.label, [onSelect, option, i] {
            if (onSelect)
                onSelect(option, int(i));
        }, rowOptions, this);
        column->addWidget(row);
        m_rows.push_back(row);
    }
}

bool ColorOptionPicker::showsCheckMark(int index) const
{
    // at() checks the range, and a negative index becomes a huge unsigned number, so it throws as
    // well instead of reading outside the list.
    return m_options.at(std::size_t(index)).color == m_selected;
}

// Picks a window of page numbers around the current page, held against either end. With 10 pages
// and 5 shown, half is 2: page 3 gives 1 to 5, page 5 gives 3 to 7, and page 8 gives 6 to 10. If
// everything fits, all pages are listed, and zero pages give an empty list. The middle window has
// 2 * half + 1 numbers, which equals maxShown when that is odd.
std::vector<int> visiblePageNumbers(int totalPages, int maxShown, int currentPage)
{
    std::vector<int> pages;
    auto range = [&pages](int from, int to) {
        for (int i = from; i <= to; ++i)
            pages.push_back(i);
    };
    if (maxShown >= totalPages) {
        range(1, totalPages);
        return pages;
    }
    const int half = (maxShown - 1) / 2;
    if (currentPage <= half + 1)
        range(1, maxShown);
    else if (currentPage < totalPages - half)
        range(currentPage - half, currentPage + half);
    else
        range(totalPages - maxShown + 1, totalPages);
    return pages;
}

AppPager::AppPager(int totalPages, int currentPage, std::function<void(int)> onPage, int maxShown, QWidget* parent)
    : AppPager(totalPages, currentPage, std::move(onPage), maxShown, Look {}, parent)
{
}

AppPager::AppPager(int totalPages, int currentPage, std::function<void(int)> onPage, int maxShown, Look look,
                   QWidget* parent)
    : QWidget(parent), m_total(totalPages), m_current(currentPage), m_onPage(std::move(onPage)), m_maxShown(maxShown),
      m_look(look)
{
    // The layout installs itself on the widget, and rebuild() relies on it being a QHBoxLayout
    // when it casts layout().
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(4);
    rebuild();
}

void AppPager::setPages(int totalPages, int currentPage)
{
    m_total = totalPages;
    m_current = currentPage;
    rebuild();
}

// Returns null for a page outside the window now shown. The pointer lasts only until the next
// rebuild, which deletes the buttons.
QWidget* AppPager::pageButton(int page) const
{
    for (const auto& [number, button] : m_pageButtons) {
        if (number == page)
            return button;
    }
    return nullptr;
}

void AppPager::setGapBeforeNext(int pixels)
{
    m_look.gap = pixels;
    rebuild();
}

// Throws away the whole row and builds it anew from m_total, m_current and m_look, so no button
// has to be updated in place. Taking an item from the layout passes it to the caller, hence both
// deletes; for stretches and gaps widget() is null, and deleting null does nothing.
void AppPager::rebuild()
{
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The buttons are deleted by now, so their pointers must not stay where pageButton() could
    // hand them out.
    m_pageButtons.clear();
    // A click on the current page still reports it: the owner may want to load it afresh.
    auto go = [this](int page) {
        if (page < 1 || page > m_total)
            return;
        m_current = page;
        if (m_onPage)
            m_onPage(page);
        // The rebuild deletes the button whose click is running this code. Queuing it lets that
        // click handler return before its button goes away.
        QMetaObject::invokeMethod(this, &AppPager::rebuild, Qt::QueuedConnection);
    };
    auto* layoutRow = static_cast<QHBoxLayout*>(layout());
    layoutRow->addStretch();
    auto* previous = new AppIconButton(32, QStringLiteral("assets/icons/kit/chevron_left.svg"),
                                       [go, this] { go(m_current - 1); }, {.iconSize = 16}, this);
    previous->setEnabled(m_current > 1);
    layoutRow->addWidget(previous);
    m_previous = previous;
    for (int page : visiblePageNumbers(m_total, m_maxShown, m_current)) {
        const bool current = page == m_current;
        AppButton::Options options;
        options.text = QString::number(page);
        options.width = 32;
        options.textColor = current ? m_look.selectedTextColor.value_or(QColor(Qt::white))
                                    : m_look.textColor.value_or(applicationTheme().bodyMedium.color);
        options.backgroundColor = current ? m_look.selectedBackground : m_look.background;
        auto* button = new AppButton(ButtonSize::small, current ? ButtonType::primary : ButtonType::none, options, this);
        if (current) {
            QFont font = button->font();
            // The button options have no field for weight, so the current page's weight is set
            // through the widget's font.
            font.setWeight(QFont::Weight(m_look.selectedFontWeight));
            button->setFont(font);
        }
        button->setOnTap([go, page] { go(page); });
        layoutRow->addWidget(button);
        m_pageButtons.emplace_back(page, button);
    }
    layoutRow->addSpacing(m_look.gap);
    auto* next = new AppIconButton(32, QStringLiteral("assets/icons/kit/chevron_right.svg"),
                                   [go, this] { go(m_current + 1); }, {.iconSize = 16}, this);
    next->setEnabled(m_current < m_total);
    layoutRow->addWidget(next);
    layoutRow->addStretch();
    m_next = next;
}

// The animation loops without end from construction, one pass a second, and belongs to this
// widget, so it stops when the widget is destroyed.
TypingDots::TypingDots(std::optional<QColor> color, double dotSize, QWidget* parent)
    : QWidget(parent), m_color(color), m_dotSize(dotSize), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(1000);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_animation->start();
}

double TypingDots::dotOpacity(int dot, double t)
{
    // A wave through the three dots: each one peaks a third of the period after the one before.
    const double phase = std::fmod(t - dot / 3.0 + 1.0, 1.0);
    // Opacity swings between 0.25 at phase 0 and 1 at phase 0.5, so the first dot peaks at t = 0.5
    // and the second at about 0.83. The cosine has the same value at both ends of the period, so
    // the loop restarts without a jump.
    return 0.25 + 0.75 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
}

void TypingDots::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QSize TypingDots::sizeHint() const
{
    // Three dots and two gaps of 0.8 dot, the same sum as in paintEvent: a dot size of 5 gives 15
    // + 8 = 23 by 5.
    return QSize(int(m_dotSize * 3 + m_dotSize * 0.8 * 2), int(m_dotSize));
}

void TypingDots::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor color = m_color.value_or(applicationTheme().hintColor);
    const double t = m_animation->currentValue().toDouble();
    const double gap = m_dotSize * 0.8;
    const double total = m_dotSize * 3 + gap * 2;
    // The group is centred, so spare width is shared equally on both sides.
    double x = (width() - total) / 2;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(withAlpha(color, dotOpacity(i, t)));
        p.drawEllipse(QRectF(x, (height() - m_dotSize) / 2, m_dotSize, m_dotSize));
        x += m_dotSize + gap;
    }
}

} // namespace ltt

#include "moc_choice_controls.cpp"
