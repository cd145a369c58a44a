/*
 * Implements the kit's clickable controls, from painted buttons to bare tap areas and menu rows,
 * along with the spinner shown while a button loads. Clicks by mouse or key on the button classes
 * end in one handler in the common base, which checks whether taps are accepted, runs the callback
 * and then emits the signal. Derived buttons add content, colours and painting, and read hover,
 * press and keyboard focus from the base while painting. Child widgets are made transparent for
 * the mouse so that the button itself receives the events. Free functions build preset variants
 * from the same classes.
 */
#include "kit/buttons.h"

#include "kit/hover_tooltip.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace ltt {

namespace {

constexpr QColor kDanger = QColor(0xF4, 0x43, 0x36);
constexpr QColor kInfo = QColor(0x21, 0x96, 0xF3);
constexpr QColor kLoadingGrey = QColor(0x9E, 0x9E, 0x9E);

// A child under the pointer would otherwise be the first to get the press and could keep it from
// the button. Null is accepted because icons and labels are optional.
void makeTransparentForMouse(QWidget* widget)
{
    if (widget)
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

// The rotation is only set up here; showEvent starts it and hideEvent stops it, so a hidden
// spinner causes no repaints.
Spinner::Spinner(int diameter, double strokeWidth, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_strokeWidth(strokeWidth), m_color(color), m_rotation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1000);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void Spinner::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void Spinner::showEvent(QShowEvent*)
{
    m_rotation->start();
}

void Spinner::hideEvent(QHideEvent*)
{
    m_rotation->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(applicationTheme().primaryColor);
    // The pen is centred on the outline, so half its width lies outside. A stroke of 1 gives an
    // inset of 1 px, the extra half leaving room for the smoothed edge.
    const double inset = m_strokeWidth / 2 + 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(withAlpha(color, 0.2), m_strokeWidth));
    p.drawEllipse(r);
    QPen arc(color, m_strokeWidth);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    const double angle = m_rotation->state() == QAbstractAnimation::Running ? m_rotation->currentValue().toDouble() : 0;
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes the
    // arc turn clockwise: at 90 degrees it starts at -1440 and spans 1600, which is 100 degrees.
    p.drawArc(r, int(-angle * 16), 100 * 16);
}

KitButtonBase::KitButtonBase(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Mouse, Space, Return and click() from code all arrive here. The test is repeated because
    // click() does not pass through the mouse and key handlers that filter earlier.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!acceptsTaps())
            return;
        if (m_onTap)
            m_onTap();
        Q_EMIT tapped();
    });
}

// Drawn only after focus came by Tab. Save and restore leave the caller's pen, brush and hints as
// they were.
void KitButtonBase::paintFocusRing(QPainter& painter, const QRectF& rect, double radius) const
{
    if (!m_keyboardFocus)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(applicationTheme().primaryColor, 0.55), 2));
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void KitButtonBase::enterEvent(QEnterEvent* e)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void KitButtonBase::leaveEvent(QEvent* e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// While taps are refused the press is accepted but not handed to the base class: the button does
// not go down, and the event does not travel on to the parent.
void KitButtonBase::mousePressEvent(QMouseEvent* e)
{
    if (!acceptsTaps()) {
        e->accept();
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void KitButtonBase::mouseReleaseEvent(QMouseEvent* e)
{
    if (!acceptsTaps()) {
        e->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void KitButtonBase::keyPressEvent(QKeyEvent* e)
{
    // Return and Enter click at the press, while Space is left to the base class. The key is
    // accepted even when the tap is refused, so that a surrounding dialog does not act on it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (acceptsTaps())
            click();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Space && !acceptsTaps()) {
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void KitButtonBase::focusInEvent(QFocusEvent* e)
{
    // Focus gained by a mouse click, from code or by the window becoming active clears the flag,
    // so no ring appears then.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(e);
}

void KitButtonBase::focusOutEvent(QFocusEvent* e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

// --- AppButton -------------------------------------------------------------------------------

AppButton::AppButton(ButtonSize size, ButtonType type, Options options, QWidget* parent)
    : KitButtonBase(parent), m_size(size), m_type(type), m_options(std::move(options))
{
    // The row must exist before rebuildContent, which empties and refills it.
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);
    rebuildContent();
    // Colours given to the children are stored in them, so a theme change has to push them again.
    onThemeChanged(this, [this] { updateLook(); });
}

AppButton::AppButton(ButtonSize size, ButtonType type, const QString& text, std::function<void()> onTap, QWidget* parent)
    : AppButton(size, type, Options {.text = text}, parent)
{
    setOnTap(std::move(onTap));
}

// Lays out the button from its options, both at construction and after a change of text or loading
// state. The spinner, text label and gap box are made once and reused; only their place in the
// row, visibility and content change.
void AppButton::rebuildContent()
{
    const ButtonSizeMetrics metrics = buttonSizeMetrics(m_size);
    // takeAt hands over the layout item, which must be deleted here. The widget inside it is not
    // deleted and stays a child of the button.
    while (QLayoutItem* item = m_row->takeAt(0))
        delete item;
    m_row->setContentsMargins(metrics.horizontalPadding, 0, metrics.horizontalPadding, 0);
    const Qt::Alignment align = m_options.mainAxisAlignment;
    // Centred content gets a stretch on both sides, right-aligned content one in front and
    // left-aligned content one behind.
    if (align & (Qt::AlignHCenter | Qt::AlignRight))
        m_row->addStretch();

    if (m_options.icon) {
        m_options.icon->setParent(this);
        makeTransparentForMouse(m_options.icon);
    }
    if (!m_spinner) {
        m_spinner = new Spinner(metrics.spinner, 1, std::nullopt, this);
        m_spinner->hide();
    }
    // The spinner takes the icon's place, so a loading button has a leading item even when no icon
    // was given.
    m_leading = m_options.loading ? static_cast<QWidget*>(m_spinner) : m_options.icon;
    // The icon remains a child when it is left out of the row, so it has to be hidden or it would
    // still be drawn at its old position.
    if (m_options.icon)
        m_options.icon->setVisible(!m_options.loading);
    m_spinner->setVisible(m_options.loading);
    if (m_leading)
        m_row->addWidget(m_leading, 0, Qt::AlignVCenter);

    // A label widget from the options wins over the text; with neither, the button shows only its
    // leading item.
    QWidget* label = m_options.label;
    if (label) {
        label->setParent(this);
        makeTransparentForMouse(label);
    } else if (!m_options.text.isEmpty()) {
        // No colour is set here because updateLook supplies it at the end of the rebuild.
        if (!m_textLabel) {
            AppText::Options textOptions;
            textOptions.overflow = TextOverflow::ellipsis;
            textOptions.fontSize = metrics.fontSize;
            textOptions.fontWeight = metrics.fontWeight;
            textOptions.textAlign = Qt::AlignCenter;
            m_textLabel = new AppText(m_options.text, textOptions, this);
            makeTransparentForMouse(m_textLabel);
        }
        m_textLabel->setText(m_options.text);
        label = m_textLabel;
    }
    // Hides a label left from an earlier build when the text has become empty or a label widget is
    // used.
    if (m_textLabel)
        m_textLabel->setVisible(label == m_textLabel);

    if (!m_gapBox) {
        m_gapBox = new QWidget(this);
        makeTransparentForMouse(m_gapBox);
    }
    // The gap separates two items, so it is dropped when either is absent. It is a widget rather
    // than layout spacing, which lets hasGap ask for its visibility.
    const bool gap = m_leading && label;
    m_gapBox->setFixedWidth(int(m_options.gap.value_or(metrics.gap)));
    m_gapBox->setVisible(gap);
    if (gap)
        m_row->addWidget(m_gapBox);
    if (label) {
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_row->addWidget(label, 1, Qt::AlignVCenter);
    }
    // The bitwise test binds tighter than the or: the trailing stretch is added for centred or
    // left alignment, and for any alignment when mainAxisMin is off.
    if (align & (Qt::AlignHCenter | Qt::AlignLeft) || !m_options.mainAxisMin)
        m_row->addStretch();

    // The option overrides the metric of the size, and fractions are cut: 35.8 becomes 35. The
    // width stays free unless it is given.
    const int height = int(m_options.height.value_or(metrics.height));
    setFixedHeight(height);
    if (m_options.width)
        setFixedWidth(int(*m_options.width));
    // Comes last because it colours the text label and the spinner, which must exist by then.
    updateLook();
    updateGeometry();
}

// Setting the same state again returns early and spares the rebuild.
void AppButton::setLoading(bool loading)
{
    if (loading == m_options.loading)
        return;
    m_options.loading = loading;
    rebuildContent();
}

void AppButton::changeEvent(QEvent* event)
{
    KitButtonBase::changeEvent(event);
    // Cursor and child colours are applied ahead of painting, so enabling or disabling the button
    // has to refresh them.
    if (event->type() == QEvent::EnabledChange)
        updateLook();
}

void AppButton::setText(const QString& text)
{
    m_options.text = text;
    rebuildContent();
}

// A text colour from the options wins over the one of the type; a dimmed button fades whichever
// was chosen.
QColor AppButton::labelColor() const
{
    QColor color;
    if (m_options.textColor) {
        color = *m_options.textColor;
    } else {
        switch (m_type) {
        case ButtonType::primary:
        case ButtonType::danger:
        case ButtonType::info: color = Qt::white; break;
        case ButtonType::outline: color = applicationTheme().primaryColor; break;
        case ButtonType::none: color = applicationTheme().titleMedium.color; break;
        }
    }
    return isDimmed() ? withAlpha(color, ButtonMetrics::kLoadingOpacity) : color;
}

QColor AppButton::backgroundColor() const
{
    // A background from the options returns here, even a transparent one, so the grey wash further
    // down applies only to colours that come from the type.
    if (m_options.backgroundColor)
        return isDimmed() ? withAlpha(*m_options.backgroundColor, ButtonMetrics::kLoadingOpacity)
                                 : *m_options.backgroundColor;
    QColor color = Qt::transparent;
    switch (m_type) {
    case ButtonType::primary: color = applicationTheme().primaryColor; break;
    case ButtonType::danger: color = kDanger; break;
    case ButtonType::info: color = kInfo; break;
    case ButtonType::outline:
    case ButtonType::none: break;
    }
    if (!isDimmed())
        return color;
    // Outline and plain buttons have no fill that could be faded, so a thin grey marks them as
    // dimmed.
    if (color.alpha() == 0)
        return withAlpha(kLoadingGrey, 0.1);
    return withAlpha(color, ButtonMetrics::kLoadingOpacity);
}

// The border colour option has an effect on outline buttons only.
QColor AppButton::borderColor() const
{
    if (m_type != ButtonType::outline)
        return Qt::transparent;
    const QColor color = m_options.borderColor.value_or(applicationTheme().primaryColor);
    return isDimmed() ? withAlpha(color, ButtonMetrics::kLoadingOpacity) : color;
}

double AppButton::borderWidth() const
{
    return m_type == ButtonType::outline ? 1.0 : 0.0;
}

bool AppButton::hasGap() const
{
    // isVisibleTo ignores whether the button itself is on screen, so the answer is right before
    // the first show too.
    return m_gapBox && m_gapBox->isVisibleTo(this);
}

bool AppButton::showsSpinner() const
{
    return m_options.loading && m_spinner && m_spinner->isVisibleTo(this);
}

// Must run after anything that changes the label colour or the dimmed state. It reaches the text
// label and the spinner; an icon or label widget from the options keeps its own colours.
void AppButton::updateLook()
{
    setCursor(isDimmed() ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    const QColor label = labelColor();
    if (m_textLabel)
        m_textLabel->setColor(label);
    if (m_spinner)
        m_spinner->setColor(label);
    update();
}

QSize AppButton::sizeHint() const
{
    QSize hint = KitButtonBase::sizeHint();
    // The base hint knows nothing of the row, so the layout's hint replaces it before the fixed
    // height and width are put in.
    if (layout())
        hint = layout()->sizeHint();
    hint.setHeight(int(m_options.height.value_or(buttonSizeMetrics(m_size).height)));
    if (m_options.width)
        hint.setWidth(int(*m_options.width));
    return hint;
}

QSize AppButton::minimumSizeHint() const
{
    QSize hint = layout() ? layout()->minimumSize() : QSize();
    hint.setHeight(int(m_options.height.value_or(buttonSizeMetrics(m_size).height)));
    return hint;
}

// Paints from back to front: fill, state tint, border, focus ring. Icon and label are child
// widgets and so appear above all of these.
void AppButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = m_options.radius.value_or(ButtonMetrics::kCornerRadius);
    const QRectF r = rect();
    const QColor background = backgroundColor();
    p.setPen(Qt::NoPen);
    if (background.alpha() > 0) {
        p.setBrush(background);
        p.drawRoundedRect(r, radius, radius);
    }
    // A dimmed button gets no press or hover tint.
    if (!isDimmed()) {
        // Press and hover tints: from the set foreground (10 % pressed or focused, 8 % hovered),
        // else a light wash over filled types and a wash of the label colour over clear ones.
        QColor overlay = Qt::transparent;
        if (m_options.foregroundColor) {
            if (isDown() || hasKeyboardFocus())
                overlay = withAlpha(*m_options.foregroundColor, 0.10);
            else if (isHovered())
                overlay = withAlpha(*m_options.foregroundColor, 0.08);
        } else if (background.alpha() > 0) {
            if (isDown())
                overlay = QColor(0, 0, 0, 28);
            else if (isHovered())
                overlay = QColor(255, 255, 255, 30);
        } else {
            if (isDown())
                overlay = withAlpha(labelColor(), 0.14);
            else if (isHovered())
                overlay = withAlpha(labelColor(), 0.08);
        }
        if (overlay.alpha() > 0) {
            p.setBrush(overlay);
            p.drawRoundedRect(r, radius, radius);
        }
    }
    if (borderWidth() > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(borderColor(), borderWidth()));
        // A 1 px pen is centred on its path, so moving the path in by half a pixel keeps the line
        // inside the widget and on whole pixels.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    paintFocusRing(p, r, radius);
}

// --- AppIconButton ---------------------------------------------------------------------------

AppIconButton::AppIconButton(double size, IconAsset icon, std::function<void()> onTap, Options options, QWidget* parent)
    : KitButtonBase(parent), m_icon(std::move(icon)), m_options(std::move(options)), m_size(size)
{
    setOnTap(std::move(onTap));
    // The size gives both sides unless a height is set. The widget is fixed to it, so layouts
    // cannot stretch the button.
    setFixedSize(int(size), int(m_options.height.value_or(size)));
    if (!m_options.tooltip.isEmpty())
        HoverTooltip::attach(this, m_options.tooltip, {.preferBelow = true});
}

void AppIconButton::setIcon(const IconAsset& icon)
{
    m_icon = icon;
    update();
}

void AppIconButton::setSelected(std::optional<bool> selected)
{
    m_options.isSelected = selected;
    update();
}

// A selected button looks as if hovered; an unset selection counts as not selected.
bool AppIconButton::showsHoveredLook() const
{
    return isHovered() || m_options.isSelected.value_or(false);
}

// Without a hover colour the icon keeps its resting colour, so only the background shows the
// hover.
QColor AppIconButton::currentIconColor() const
{
    const QColor resting = m_options.iconColor.value_or(applicationTheme().iconColor);
    if (showsHoveredLook())
        return m_options.hoverIconColor.value_or(resting);
    return resting;
}

QSize AppIconButton::sizeHint() const
{
    return QSize(int(m_size), int(m_options.height.value_or(m_size)));
}

void AppIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Square corners need both a small icon and a small widget, as TinyIconButton has; a 16 px
    // icon in a wider button keeps the rounding.
    const double radius = m_options.iconSize <= 16 && width() <= 16 ? 0 : ButtonMetrics::kIconButtonRadius;
    p.setPen(Qt::NoPen);
    if (m_options.color.alpha() > 0) {
        p.setBrush(m_options.color);
        p.drawRoundedRect(r, radius, radius);
    }
    // The hover fill is painted over the base colour and the press tint over both, so translucent
    // colours add up.
    if (showsHoveredLook()) {
        p.setBrush(m_options.hoverColor.value_or(applicationTheme().colorScheme.secondary));
        p.drawRoundedRect(r, radius, radius);
    }
    if (isDown()) {
        p.setBrush(withAlpha(applicationTheme().colorScheme.onSurface, 0.06));
        p.drawRoundedRect(r, radius, radius);
    }
    // The icon shrinks to what the padding leaves: in a 32 px button with padding 8, an icon size
    // of 20 becomes min(20, 32 - 16) = 16.
    const double side = qMin(m_options.iconSize, qMin(r.width(), r.height()) - 2 * m_options.padding);
    const QSize iconSize(qRound(side), qRound(side));
    const QPixmap pixmap = renderSvgIcon(m_icon, iconSize, currentIconColor(), IconBlendMode::srcIn, devicePixelRatioF());
    // pixmap.rect() is in device pixels and the target in logical ones, so the pixmap's full
    // resolution is used on scaled screens. A null pixmap is skipped and the rest is still
    // painted.
    if (!pixmap.isNull())
        p.drawPixmap(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), pixmap, pixmap.rect());
    paintFocusRing(p, r, radius);
}

// --- RoundedTextButton and friends ---------------------------------------------------------------

RoundedTextButton::RoundedTextButton(QWidget* child, std::function<void()> onTap, Options options, QWidget* parent)
    : KitButtonBase(parent), m_child(child), m_options(std::move(options))
{
    setOnTap(std::move(onTap));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_options.padding);
    if (m_child) {
        // The child now belongs to the button, so callers may pass one made without a parent.
        m_child->setParent(this);
        makeTransparentForMouse(m_child);
        layout->addWidget(m_child, 0, Qt::AlignCenter);
    }
    if (m_options.width)
        setFixedWidth(int(*m_options.width));
    if (m_options.height)
        setFixedHeight(int(*m_options.height));
}

// Takes effect at once for what paintEvent reads, such as colours and radius. Padding and the
// fixed width and height were applied in the constructor and are not applied again here.
void RoundedTextButton::setOptions(const Options& options)
{
    m_options = options;
    update();
}

QSize RoundedTextButton::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    if (m_options.width)
        hint.setWidth(int(*m_options.width));
    if (m_options.height)
        hint.setHeight(int(*m_options.height));
    return hint;
}

void RoundedTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QColor fill = m_options.background;
    // The hover colour replaces the background instead of lying over it; without one, hovering
    // changes nothing.
    if (isHovered() && m_options.hoverColor)
        fill = *m_options.hoverColor;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, m_options.radius, m_options.radius);
    if (isDown()) {
        p.setBrush(QColor(0, 0, 0, 20));
        p.drawRoundedRect(r, m_options.radius, m_options.radius);
    }
    if (m_options.borderColor.alpha() > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(m_options.borderColor, 1));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), m_options.radius, m_options.radius);
    }
    paintFocusRing(p, r, m_options.radius);
}

namespace {

// Returned without a parent; the RoundedTextButton that receives it adopts it.
AppText* buttonLabel(const QString& text, QColor color)
{
    AppText::Options options;
    options.fontWeight = 400;
    options.color = color;
    options.textAlign = Qt::AlignCenter;
    options.overflow = TextOverflow::ellipsis;
    return new AppText(text, options);
}

} // namespace

namespace {

enum class SizedKind { primary, secondary };

// Starts from the button's present options and replaces only the three colours, so size and radius
// survive. It serves both the first styling and later theme changes.
void styleSizedButton(RoundedTextButton* button, SizedKind kind)
{
    const auto& scheme = applicationTheme().colorScheme;
    RoundedTextButton::Options options = button->options();
    if (kind == SizedKind::primary) {
        options.background = scheme.primary;
        options.hoverColor = scheme.primaryContainer;
        options.borderColor = Qt::transparent;
    } else {
        options.background = scheme.surface;
        options.hoverColor = lerpColor(scheme.surface, scheme.primary, 0.07);
        options.borderColor = scheme.primary;
    }
    button->setOptions(options);
    // The cast guards against a child that is not an AppText; such a button gets its fill and
    // border only.
    if (auto* label = qobject_cast<AppText*>(button->child()))
        label->setColor(kind == SizedKind::primary ? scheme.onPrimary : scheme.primary);
}

RoundedTextButton* sizedButton(const QString& text, std::function<void()> onTap, SizedKind kind, QWidget* parent)
{
    const auto size = textButtonModeSize(TextButtonMode::big);
    RoundedTextButton::Options options;
    options.width = size.width;
    options.height = size.height;
    options.radius = 12;
    // The invalid colour passed to the label is replaced by styleSizedButton right after, before
    // anything is painted.
    auto* button = new RoundedTextButton(buttonLabel(text, QColor()), std::move(onTap), options, parent);
    styleSizedButton(button, kind);
    onThemeChanged(button, [button, kind] { styleSizedButton(button, kind); });
    return button;
}

} // namespace

RoundedTextButton* SizedPrimaryButton(const QString& text, std::function<void()> onTap, QWidget* parent)
{
    auto* button = sizedButton(text, std::move(onTap), SizedKind::primary, parent);
    button->setObjectName(QStringLiteral("sizedPrimaryButton"));
    return button;
}

RoundedTextButton* SizedSecondaryButton(const QString& text, std::function<void()> onTap, QWidget* parent)
{
    auto* button = sizedButton(text, std::move(onTap), SizedKind::secondary, parent);
    button->setObjectName(QStringLiteral("sizedSecondaryButton"));
    return button;
}

FlatTextButton::FlatTextButton(const QString& text, std::function<void()> onTap, Options options, QWidget* parent)
    : KitButtonBase(parent), m_options(std::move(options))
{
    setOnTap(std::move(onTap));
    AppText::Options textOptions;
    textOptions.fontSize = m_options.fontSize;
    textOptions.overflow = m_options.overflow;
    textOptions.color = m_options.textColor;
    // Only the horizontal part of the alignment is used, and the text is centred vertically in any
    // case: right with top becomes right with vertical centre.
    textOptions.textAlign = Qt::AlignVCenter | (m_options.mainAxisAlignment & Qt::AlignHorizontal_Mask);
    m_label = new AppText(text, textOptions, this);
    makeTransparentForMouse(m_label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_options.padding);
    layout->addWidget(m_label, 1);
    setMinimumSize(m_options.minimumSize);
    setMaximumSize(m_options.maximumSize);
}

void FlatTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QColor fill = m_options.backgroundColor;
    if (isHovered())
        fill = m_options.hoverColor.value_or(applicationTheme().colorScheme.secondary);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, m_options.radius, m_options.radius);
    if (isDown()) {
        p.setBrush(QColor(0, 0, 0, 20));
        p.drawRoundedRect(r, m_options.radius, m_options.radius);
    }
    paintFocusRing(p, r, m_options.radius);
}

// The theme colours are copied into the options when the button is made and are read from there
// afterwards.
FlatTextButton* FillButton(const QString& text, std::function<void()> onTap, QWidget* parent)
{
    const auto& scheme = applicationTheme().colorScheme;
    FlatTextButton::Options options;
    options.textColor = scheme.onPrimary;
    options.backgroundColor = scheme.primary;
    options.hoverColor = scheme.primaryContainer;
    options.padding = QMargins(8, 6, 8, 6);
    options.radius = 6;
    options.minimumSize = QSize(10, 10);
    options.maximumSize = QSize(QWIDGETSIZE_MAX, 48);
    auto* button = new FlatTextButton(text, std::move(onTap), options, parent);
    // Expands in both directions, though the maximum size set above stops the height at 48.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Replaces the alignment that the constructor took from mainAxisAlignment.
    button->label()->setAlignment(Qt::AlignCenter);
    return button;
}

AppIconButton* TinyIconButton(const IconAsset& icon, std::function<void()> onTap, QWidget* parent)
{
    AppIconButton::Options options;
    options.iconSize = 16;
    return new AppIconButton(16, icon, std::move(onTap), options, parent);
}

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Accepting the press makes this widget the mouse grabber, so the matching release comes here too.
void TapArea::mousePressEvent(QMouseEvent* e)
{
    m_pressed = true;
    e->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // The flag is read and cleared before the callback runs, so a release without its own press
    // does nothing. The position is not tested: a release outside the area still counts as a tap.
    if (!std::exchange(m_pressed, false))
        return;
    if (m_onTap)
        m_onTap();
    Q_EMIT tapped();
}

PointerSink::PointerSink(QWidget* child, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

// An ignored mouse or wheel event goes on to the parent widget. Accepting it here ends that path,
// including for events the child inside has ignored.
void PointerSink::mousePressEvent(QMouseEvent* e) { e->accept(); }
void PointerSink::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void PointerSink::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void PointerSink::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void PointerSink::wheelEvent(QWheelEvent* e) { e->accept(); }

// --- HoverMenuRow ----------------------------------------------------------------------------

HoverMenuRow::HoverMenuRow(const QString& label, std::function<void()> onTap, Options options, QWidget* parent)
    : HoverBox(new QWidget(), HoverStyle {.borderRadius = options.radius}, parent), m_onTap(std::move(onTap)),
      m_selected(options.isSelected)
{
    // The empty widget passed to HoverBox in the initialiser list is fetched back here and filled
    // with the row.
    QWidget* content = child();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(options.padding);
    row->setSpacing(0);
    if (options.leading) {
        auto* box = new QWidget(content);
        // The fixed box gives leading widgets of different sizes the same width, so labels start
        // at the same x in rows that have one: left padding + 16 + 6.
        box->setFixedSize(16, 16);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(options.leading, 0, Qt::AlignCenter);
        row->addWidget(box, 0, Qt::AlignVCenter);
        row->addSpacing(6);
    }
    AppText::Options textOptions;
    if (options.labelWeight)
        textOptions.fontWeight = *options.labelWeight;
    m_label = new AppText(label, textOptions, content);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (options.trailingIcon) {
        row->addSpacing(6);
        row->addWidget(options.trailingIcon, 0, Qt::AlignVCenter);
    }
    if (options.height)
        setFixedHeight(*options.height);
    setCursor(Qt::ArrowCursor);
    // The state is asked for through this function rather than stored in HoverBox, so setSelected
    // must call refresh to make a change visible.
    setIsSelected([this] { return m_selected; });
}

void HoverMenuRow::setSelected(bool selected)
{
    m_selected = selected;
    refresh();
}

void HoverMenuRow::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void HoverMenuRow::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // Letting go outside the row cancels the tap, so a press can be abandoned by dragging away.
    if (!rect().contains(e->position().toPoint()))
        return;
    if (m_onTap)
        m_onTap();
    Q_EMIT tapped();
}

} // namespace ltt

#include "moc_buttons.cpp"
