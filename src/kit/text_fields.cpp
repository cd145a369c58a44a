/*
 * Builds single-line inputs and a drop-down option row on plain widgets. The base field lays a
 * frameless, transparent QLineEdit in a horizontal row and paints the fill and border itself, so
 * the edit handles the text and the wrapper gives the look. Variants with a preset look fill an
 * options struct in a free function, hand it to the base constructor, then add widgets to the row
 * or react to the base's signals. Focus, taps and Escape are caught by an event filter on the
 * inner edit. Option rows stand apart: a free function paints them, and the widget only supplies
 * its state.
 */
#include "kit/text_fields.h"

#include "kit/buttons.h"
#include "kit/kit_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace ltt {

namespace {

constexpr QColor kErrorRed = QColor(0xF4, 0x43, 0x36);
constexpr QColor kDisabledGrey = QColor(0xEE, 0xEE, 0xEE);

} // namespace

// The row is filled from left to right: prefix, edit, suffix. Only the edit has a stretch factor,
// so it takes the spare width. Subclasses append their own widgets behind these through row(),
// after this constructor has finished.
KitTextField::KitTextField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new QLineEdit(this)), m_row(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setContentsMargins(m_options.decoration.contentPadding);
    m_row->setSpacing(6);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setAlignment(m_options.alignment | Qt::AlignVCenter);
    m_edit->setReadOnly(m_options.readOnly);
    m_edit->setPlaceholderText(m_options.decoration.hintText);
    // Focus, key and mouse events go to the edit and not to this wrapper, so the filter is how the
    // wrapper and its subclasses learn of them.
    m_edit->installEventFilter(this);
    // Giving the focus to the wrapper puts it into the edit, so callers need not know the inner
    // widget.
    setFocusProxy(m_edit);
    if (m_options.decoration.prefix) {
        // Reparenting hands the ownership of the icon to the field, so callers may create it
        // without a parent.
        m_options.decoration.prefix->setParent(this);
        m_row->addWidget(m_options.decoration.prefix, 0, Qt::AlignVCenter);
    }
    m_row->addWidget(m_edit, 1);
    if (m_options.decoration.suffix) {
        m_options.decoration.suffix->setParent(this);
        m_row->addWidget(m_options.decoration.suffix, 0, Qt::AlignVCenter);
    }
    if (m_options.decoration.minimumHeight > 0)
        setMinimumHeight(m_options.decoration.minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_edit, &QLineEdit::textChanged, this, &KitTextField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmit)
            m_options.onSubmit();
        Q_EMIT submitted();
    });
    onThemeChanged(this, [this] { restyle(); });
    // Styles the edit at once, so it does not wait for a theme change to get its font and colours.
    restyle();

    // Set after the connection above, so textChanged is emitted for the initial text too, but
    // before a subclass constructor body runs: connections made there do not hear of it.
    if (!m_options.initialText.isEmpty())
        m_edit->setText(m_options.initialText);
    if (m_options.onFocusNodeCreated)
        m_options.onFocusNodeCreated(m_edit);
    // The edit is the timer's context object: if the field is destroyed before the event loop gets
    // to the call, Qt drops it and the captured pointer is never used.
    if (m_options.autofocus) {
        // After the first frame, like a field that asks for the focus once it is on screen.
        QTimer::singleShot(0, m_edit, [edit = m_edit] {
            edit->setFocus(Qt::OtherFocusReason);
            // Puts the caret behind the initial text, ready to go on typing.
            edit->setCursorPosition(int(edit->text().size()));
        });
    }
}

QString KitTextField::text() const
{
    return m_edit->text();
}

// Goes through the edit, so a text that differs from the current one emits textChanged just as
// typing does. The clear button of SearchBox relies on this to update itself and its listeners.
void KitTextField::setText(const QString& text)
{
    m_edit->setText(text);
}

void KitTextField::setHintText(const QString& hint)
{
    m_options.decoration.hintText = hint;
    m_edit->setPlaceholderText(hint);
}

// Changes the border colour only. The text stays as it is, and the mark remains until a caller
// passes false.
void KitTextField::setError(bool error)
{
    m_error = error;
    update();
}

bool KitTextField::isFocused() const
{
    return m_edit->hasFocus();
}

// Reads the theme anew on each call, so whatever the options leave open follows it, while a style
// or hint colour given in the options is used as given. The decoration's hint style contributes
// its colour alone; the placeholder shares the font of the text.
void KitTextField::restyle()
{
    const TextStyle style = m_options.style.value_or(applicationTheme().bodyMedium);
    m_edit->setFont(style.font());
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, style.color);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    // Kept at 30 percent opacity because selected text keeps its normal colour and has to stay
    // readable on it.
    palette.setColor(QPalette::Highlight, withAlpha(applicationTheme().primaryColor, 0.3));
    palette.setColor(QPalette::HighlightedText, style.color);
    const QColor hint = m_options.decoration.hintStyle ? m_options.decoration.hintStyle->color
                                                       : applicationTheme().hintColor;
    palette.setColor(QPalette::PlaceholderText, hint);
    m_edit->setPalette(palette);
    // Without a background, border or padding of its own the edit lets the wrapper's painted fill
    // show through, and contentPadding alone decides where the text starts.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    update();
}

// The order of the tests is the priority: an error shows even on a disabled or focused field, and
// a disabled field is grey whatever colours the decoration asks for. The decoration's colours come
// next, and the theme fills in where they are absent.
QColor KitTextField::currentBorderColor() const
{
    const InputDecoration& d = m_options.decoration;
    if (m_error)
        return kErrorRed;
    if (!isEnabled())
        return kDisabledGrey;
    if (isFocused())
        return d.focusedBorderColor.value_or(applicationTheme().primaryColor);
    return d.enabledBorderColor.value_or(appColors().border);
}

void KitTextField::paintEvent(QPaintEvent*)
{
    const InputDecoration& d = m_options.decoration;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts a 1 px pen on the pixel centres, so the line is sharp and not cut
    // off at the edge. A field of 200 x 40 gets its outline from 0.5 to 199.5 and from 0.5 to
    // 39.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double width = isFocused() ? d.focusedBorderWidth : d.enabledBorderWidth;
    // Painted before the border, which would otherwise be half covered by the fill, and without a
    // pen so that it adds no line of its own.
    if (d.fillColor) {
        p.setPen(Qt::NoPen);
        p.setBrush(*d.fillColor);
        p.drawRoundedRect(r, d.borderRadius, d.borderRadius);
    }
    switch (d.border) {
    case InputBorder::none:
        break;
    case InputBorder::outline:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(currentBorderColor(), width));
        p.drawRoundedRect(r, d.borderRadius, d.borderRadius);
        break;
    case InputBorder::underline: {
        // A focused underline is at least 1.5 px thick, even with the default width of 1. At a
        // height of 40 the strip then runs from 38.5 to 40, growing upwards from the bottom edge.
        const double w = isFocused() ? qMax(1.5, width) : width;
        p.fillRect(QRectF(0, height() - w, this->width(), w), currentBorderColor());
        break;
    }
    }
}

// The edit repaints itself on a focus change but the border belongs to the wrapper, hence the
// update(). Qt has already moved the focus when it sends these events, so isFocused() gives the
// new state to whoever handles focusChanged. The event itself goes on to the edit.
bool KitTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
        Q_EMIT focusChanged(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

// The border colour depends on isEnabled(), so the wrapper has to repaint when that changes.
void KitTextField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

EscapeTextInput::EscapeTextInput(Options options, QWidget* parent) : KitTextField(std::move(options), parent) {}

// Escape arrives in two steps. Accepting the ShortcutOverride keeps a shortcut bound to Escape
// from firing and makes Qt deliver the key as a KeyPress; returning true for that press then ends
// it here, before the edit or a parent sees it.
bool EscapeTextInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return KitTextField::eventFilter(watched, event);
}

namespace {

// A free function, because the base class needs its options complete before the body of the
// derived constructor runs. The same holds for the other option builders below.
KitTextField::Options underlineOptions(const QString& hintText, std::function<void()> onSubmit,
                                       std::function<void(QLineEdit*)> onFocusNodeCreated)
{
    KitTextField::Options options;
    options.alignment = Qt::AlignLeft;
    options.decoration.border = InputBorder::underline;
    options.decoration.hintText = hintText;
    options.decoration.hintStyle = applicationTheme().bodyMedium.withColor(withAlpha(applicationTheme().hintColor, 0.7));
    options.decoration.contentPadding = QMargins(0, 4, 0, 6);
    options.decoration.borderRadius = 4;
    options.onSubmit = std::move(onSubmit);
    options.onFocusNodeCreated = std::move(onFocusNodeCreated);
    return options;
}

} // namespace

UnderlineInput::UnderlineInput(const QString& hintText, std::function<void()> onSubmit,
                               std::function<void(QLineEdit*)> onFocusNodeCreated, QWidget* parent)
    : KitTextField(underlineOptions(hintText, std::move(onSubmit), std::move(onFocusNodeCreated)), parent)
{
}

namespace {

// Leaves the border kind at the decoration's default, the outline. Border colours that the caller
// did not give stay empty and are resolved in currentBorderColor(), so they follow the theme.
KitTextField::Options appInputOptions(const QString& hintText, AppInput::Borders borders, QWidget* prefix,
                                      QWidget* suffix)
{
    KitTextField::Options options;
    options.readOnly = true;
    options.style = applicationTheme().bodyMedium.withSize(14);
    options.decoration.hintText = hintText;
    options.decoration.contentPadding = QMargins(12, 13, 12, 13);
    options.decoration.minimumHeight = 40;
    options.decoration.fillColor = applicationTheme().inputFill;
    options.decoration.borderRadius = 4;
    options.decoration.enabledBorderColor = borders.enabled;
    options.decoration.focusedBorderColor = borders.focused;
    options.decoration.prefix = prefix;
    options.decoration.suffix = suffix;
    return options;
}

} // namespace

AppInput::AppInput(const QString& hintText, std::function<void()> onTap, Borders borders, QWidget* prefixIcon,
                   QWidget* suffixIcon, QWidget* parent)
    : KitTextField(appInputOptions(hintText, borders, prefixIcon, suffixIcon), parent), m_onTap(std::move(onTap))
{
    // The edit has a cursor of its own that would hide the wrapper's, so both are set: one for the
    // text area, one for the padding around it.
    lineEdit()->setCursor(Qt::PointingHandCursor);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
}

// Fires on the release of the left button over the edit, and an empty callback is skipped. The
// event is still passed on, so the edit finishes its own mouse handling and the base sees the
// focus events.
bool AppInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }
    return KitTextField::eventFilter(watched, event);
}

namespace {

KitTextField::Options searchOptions(const QString& placeholder)
{
    KitTextField::Options options;
    options.style = applicationTheme().titleSmall.withWeight(400).withSize(14).withColor(applicationTheme().bodyMedium.color);
    options.decoration.border = InputBorder::none;
    options.decoration.hintText = placeholder;
    options.decoration.contentPadding = QMargins(16, 8, 16, 8);
    options.decoration.borderRadius = 9;
    // The same grey for both themes, with about twice the opacity on dark ones: alpha 62 against
    // 30 of 255.
    options.decoration.fillColor = QColor(118, 118, 128, isDarkTheme() ? 62 : 30);
    // Created without a parent; the base constructor adopts it as the prefix.
    options.decoration.prefix = new SvgIcon(QStringLiteral("assets/icons/24x/search.svg"), 20,
                                            applicationTheme().hintColor, IconBlendMode::srcIn);
    return options;
}

} // namespace

// The base constructor has already placed the search icon and the edit, so the clear button lands
// at the right end. m_clear has to be set before the connections and the first updateClear(),
// which use it without a check.
SearchBox::SearchBox(const QString& placeholder, QWidget* parent) : KitTextField(searchOptions(placeholder), parent)
{
    setFixedHeight(44);
    row()->setSpacing(2);
    auto* clear = new AppIconButton(20, QStringLiteral("assets/icons/kit/clear.svg"), [this] { setText({}); },
                                    AppIconButton::Options {.iconSize = 18, .tooltip = {}}, this);
    m_clear = clear;
    row()->addWidget(m_clear, 0, Qt::AlignVCenter);
    // The icon is brought up to date before changed() goes out, so a listener that asks
    // showsClearIcon() and one that looks at the widget get the same answer.
    connect(this, &KitTextField::textChanged, this, [this](const QString& text) {
        updateClear();
        Q_EMIT changed(text);
    });
    connect(this, &KitTextField::submitted, this, [this] { Q_EMIT submittedText(text()); });
    connect(this, &KitTextField::focusChanged, this, [this] { updateClear(); });
    updateClear();
}

// Needs both focus and text: an empty field has nothing to clear, and an unfocused one shows its
// text without the button.
bool SearchBox::showsClearIcon() const
{
    return isFocused() && !text().isEmpty();
}

void SearchBox::updateClear()
{
    // Hidden but keeping its room, so the text does not jump when it appears.
    QSizePolicy policy = m_clear->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(policy);
    m_clear->setVisible(showsClearIcon());
}

namespace {

// No border kind is set because DropdownField paints its own outline. The vertical padding is 0
// since the height is fixed and the row centres its content.
KitTextField::Options dropdownOptions(const QString& hintText, bool dark)
{
    KitTextField::Options options;
    TextStyle style = applicationTheme().bodyMedium.withSize(14);
    style.color = dark ? QColor(Qt::white) : withAlpha(Qt::black, 0.87);
    options.style = style;
    options.decoration.border = InputBorder::none;
    options.decoration.hintText = hintText;
    options.decoration.hintStyle = style.withColor(dark ? withAlpha(Qt::white, 0.54) : withAlpha(Qt::black, 0.38));
    options.decoration.contentPadding = QMargins(12, 0, 12, 0);
    return options;
}

} // namespace

// The order in the row is edit, optional clear button, a 2 px gap, arrow. Without showClear the
// button is not created and clearButton() returns null.
DropdownField::DropdownField(const QString& hintText, bool isDark, bool showClear, std::function<void()> onClear,
                             QWidget* parent)
    : KitTextField(dropdownOptions(hintText, isDark), parent), m_dark(isDark)
{
    setFixedHeight(40);
    row()->setSpacing(0);
    if (showClear) {
        auto* clear = new AppIconButton(20, QStringLiteral("assets/icons/kit/clear.svg"), std::move(onClear),
                                        AppIconButton::Options {.iconSize = 16}, this);
        // Clearing must not move the focus: the box's list follows its focus.
        clear->setFocusPolicy(Qt::NoFocus);
        row()->addWidget(clear, 0, Qt::AlignVCenter);
        m_clear = clear;
    }
    row()->addSpacing(2);
    m_arrow = new SvgIcon(QStringLiteral("assets/icons/kit/chevron_down.svg"), 18,
                          isDark ? withAlpha(Qt::white, 0.54) : withAlpha(Qt::black, 0.45), IconBlendMode::srcIn, this);
    row()->addWidget(m_arrow, 0, Qt::AlignVCenter);
    // The arrow follows the focus alone, the same state that squares the bottom corners in
    // paintEvent().
    connect(this, &KitTextField::focusChanged, this, [this](bool focused) {
        m_arrow->setIcon(focused ? QStringLiteral("assets/icons/16x/drop_menu_hide.svg")
                                 : QStringLiteral("assets/icons/kit/chevron_down.svg"));
    });
}

// Replaces the base painting entirely, so the colours and widths of the decoration play no part;
// only the theme flag and the focus choose the outline.
void DropdownField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = isFocused();
    const QColor border = m_dark ? withAlpha(Qt::white, focused ? 0.60 : 0.24)
                                 : withAlpha(Qt::black, focused ? 0.38 : 0.12);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 6;
    // With 0 the start, control and end points of each bottom curve fall together, so the same
    // path gives square corners. With 6 each curve spans 6 px along both sides.
    const double bottom = focused ? 0 : radius;
    QPainterPath path;
    path.moveTo(r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.right(), r.bottom() - bottom);
    path.quadTo(r.bottomRight(), QPointF(r.right() - bottom, r.bottom()));
    path.lineTo(r.left() + bottom, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottom));
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

DropdownOptionRow::DropdownOptionRow(const QString& label, std::function<void()> onTap, Options options, QWidget* parent)
    : QWidget(parent), m_label(label), m_onTap(std::move(onTap)), m_options(options)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Shared by the row widget and the free painting function, so both agree on the weight.
bool dropdownOptionRowIsBold(const DropdownOptionRowOptions& options)
{
    return options.isSelected || options.isTicked;
}

// Only isSelected switches to the selected colour. A row that is merely ticked is bold but keeps
// the normal text colour.
QColor dropdownOptionRowLabelColor(const DropdownOptionRowOptions& options)
{
    if (options.isSelected)
        return options.selectedTextColor.value_or(options.isDark ? QColor(Qt::white) : QColor(Qt::black));
    return options.textColor.value_or(applicationTheme().bodyMedium.color);
}

bool DropdownOptionRow::labelIsBold() const
{
    return dropdownOptionRowIsBold(m_options);
}

QColor DropdownOptionRow::labelColor() const
{
    return dropdownOptionRowLabelColor(m_options);
}

QColor DropdownOptionRow::backgroundColor() const
{
    if (m_options.isTicked)
        return m_options.tickedColor.value_or(withAlpha(applicationTheme().primaryColor, 0.10));
    return Qt::transparent;
}

// Measures in bold even for a normal row, so the label fits in either weight. The 24 is the 12 px
// margin on both sides, and a tick adds another 24 for its mark: a label 60 px wide asks for 84,
// or 108 when ticked. The 16 is the default vertical padding of 8, twice.
QSize DropdownOptionRow::sizeHint() const
{
    const QFontMetrics metrics(uiFont(14, 700));
    return QSize(metrics.horizontalAdvance(m_label) + 24 + (m_options.isTicked ? 24 : 0), metrics.height() + 16);
}

void DropdownOptionRow::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void DropdownOptionRow::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    update();
}

void DropdownOptionRow::mousePressEvent(QMouseEvent* e)
{
    m_pressed = true;
    e->accept();
    update();
}

// A tap needs a press that began on this row and a release inside it; dragging off before letting
// go cancels it. The exchange clears the flag in either case, so the row never stays pressed. The
// callback runs before the signal.
void DropdownOptionRow::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const bool tap = std::exchange(m_pressed, false) && rect().contains(e->position().toPoint());
    update();
    if (!tap)
        return;
    if (m_onTap)
        m_onTap();
    Q_EMIT tapped();
}

void DropdownOptionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintDropdownOptionRow(p, rect(), m_label, m_options, m_hovered, m_pressed, devicePixelRatioF());
}

// Layers go from back to front: tick tint, press or hover tint, divider, mark, label. The
// painter's state is saved and restored, so a list can paint many rows with one painter.
void paintDropdownOptionRow(QPainter& p, const QRect& rect, const QString& label,
                            const DropdownOptionRowOptions& options, bool hovered, bool pressed,
                            qreal devicePixelRatio, int verticalPadding)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = options.isDark;
    if (options.isTicked)
        p.fillRect(rect, options.tickedColor.value_or(withAlpha(applicationTheme().primaryColor, 0.10)));
    // A press wins over hovering. On light rows these colours are opaque and cover the tick tint;
    // on dark rows they are translucent and let it shine through.
    if (pressed)
        p.fillRect(rect, dark ? withAlpha(Qt::white, 0.15) : QColor(0xE0F0FC));
    else if (hovered)
        p.fillRect(rect, dark ? withAlpha(Qt::white, 0.10) : QColor(0xE8F4FD));
    // QRect::bottom() is the last pixel row, one less than the true edge, hence the + 1. For a row
    // at 0 with height 40 the line runs from 39.5 to 40, inside the row.
    p.fillRect(QRectF(rect.left(), rect.bottom() + 1 - 0.5, rect.width(), 0.5),
               options.dividerColor.value_or(applicationTheme().dividerColor));
    const QRect content = rect.adjusted(12, verticalPadding, -12, -verticalPadding);
    QRect textRect = content;
    if (options.isTicked) {
        // Keeps the label clear of the 16 px mark. In a row 200 wide the content ends at 187, the
        // label at 163, and the mark starts at 171.
        textRect.setRight(content.right() - 24);
        const QPixmap check = renderSvgIcon(QStringLiteral("assets/icons/16x/check.svg"), QSize(16, 16),
                                            dark ? QColor(Qt::white) : withAlpha(Qt::black, 0.87),
                                            IconBlendMode::srcIn, devicePixelRatio);
        p.drawPixmap(QPoint(content.right() - 16, content.center().y() - 8), check);
    }
    // The font has to be set before the label is shortened below, since the measuring uses the
    // painter's font and bold text is wider.
    p.setFont(uiFont(14, dropdownOptionRowIsBold(options) ? 700 : 400));
    p.setPen(dropdownOptionRowLabelColor(options));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(label, Qt::ElideRight, textRect.width()));
    p.restore();
}

} // namespace ltt

#include "moc_text_fields.cpp"
