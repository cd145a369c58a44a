/*
 * Draws one ability as a card with its name, status, description, prompt preview and actions, and
 * reports what the user does through the callbacks in its inputs. The constructor builds the parts
 * once, according to batch mode and to which texts are empty. Hovering and the entry animation
 * both end in one CapabilityCardEffect, where their scales are multiplied. Editing, deleting and
 * status changes are left to the owner's callbacks, while copying is run by the card itself
 * through a dialog and the shared holder.
 */
#include "virtual_humans/ui/capability_card.h"

#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/popover.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/ui/capability_dialogs.h"
#include "virtual_humans/ui/capability_metrics.h"
#include "virtual_humans/ui/capability_sheet.h"

#include <QFontDatabase>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::virtual_humans {

// Scales the whole card (children included) around its centre, and carries the entry's rise
// and fade: one effect, since a widget takes only one.
class CapabilityCardEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Plain values that repaint nothing when set; call changed() after writing them. Rise is a
    // downward shift in logical pixels, and 1, 1 and 0 mean the card is drawn as it is.
    double scale = 1.0;
    double opacity = 1.0;
    double rise = 0.0;

    void changed() { update(); }

    // Reserves room for the largest hover size, whatever the current scale, plus one pixel on each
    // side. With a hover scale of 1.02, a card 300 wide would get 300 * 0.01 + 1 = 4 pixels left
    // and right. The rise is added at the bottom only, as it moves the card down.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const double grow = (CapabilityMetrics::kHoverScale - 1.0) / 2.0;
        return rect.adjusted(-rect.width() * grow - 1, -rect.height() * grow - 1, rect.width() * grow + 1,
                             rect.height() * grow + 1 + rise);
    }

protected:
    void draw(QPainter* painter) override
    {
        // At rest the card is painted directly, which skips the detour through a pixmap and keeps
        // its text sharp. The exact comparison works because a finished hover-out gives exactly
        // 1.0 + x * 0.
        if (scale == 1.0 && opacity == 1.0 && rise == 0.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Multiplied with the painter's own opacity, so a fade applied further out still counts.
        painter->setOpacity(painter->opacity() * opacity);
        // The steps apply to points in reverse: the centre moves to the origin, the picture is
        // scaled there, then it moves back with the rise added. A card 300 wide at scale 1.02 thus
        // has its left edge at 150 - 153 = -3, and the rise itself is not scaled.
        painter->translate(box.center() + QPointF(0, rise));
        painter->scale(scale, scale);
        painter->translate(-box.center());
        painter->drawPixmap(offset, picture);
        painter->restore();
    }
};

namespace {


// The segment starts at (0, 0) by itself and has to end at (1, 1), so only the two control points
// are passed in.
QEasingCurve cubicCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// Created without a parent; the layout it is added to hands it to the widget that owns that
// layout.
AppText* cardText(const QString& text, double size, int weight, QColor color, int lines)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.color = color;
    o.maxLines = lines;
    o.overflow = TextOverflow::ellipsis;
    o.textAlign = Qt::AlignLeft | Qt::AlignTop;
    return new AppText(text, o);
}

// A dot and the status's label, in its colour.
class CapabilityStatusBadge : public QWidget {
public:
    explicit CapabilityStatusBadge(CapabilityStatus status, QWidget* parent = nullptr) : QWidget(parent), m_status(status)
    {
        // The paint code relies on this size: the dot covers 9 to 15, the label starts at 19 and
        // has 52 - 22 = 30 pixels, which leaves 3 free at the right.
        setFixedSize(52, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = capabilityStatusColor(m_status);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, 0.12));
        p.drawRoundedRect(rect(), 12, 12);
        p.setBrush(color);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        p.setPen(color);
        p.setFont(uiFont(12, 500));
        p.drawText(QRect(19, 0, width() - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, capabilityStatusLabel(m_status));
    }

private:
    CapabilityStatus m_status;
};

} // namespace

// Builds the card for one fixed set of inputs. Parts that do not apply are not created at all, and
// their pointers are what the shows...() methods test.
CapabilityCard::CapabilityCard(CapabilityCardInputs inputs, std::shared_ptr<SoftCapabilityCubit> holder, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_holder(std::move(holder)), m_effect(new CapabilityCardEffect(this)),
      m_hover(new QVariantAnimation(this))
{
    setGraphicsEffect(m_effect);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    // Taken from the member, as the parameter has already been moved from.
    const SoftCapability& ability = m_inputs.ability;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(CapabilityMetrics::kCardPadding, CapabilityMetrics::kCardPadding, CapabilityMetrics::kCardPadding, CapabilityMetrics::kCardPadding);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    if (m_inputs.batchMode) {
        // The new check value is ignored: ticking the box counts as a tap on the card, so
        // selection has a single path and the owner decides it.
        m_checkbox = new Checkbox(m_inputs.selected, [this](bool) {
            if (m_inputs.onTap)
                m_inputs.onTap();
        });
        header->addWidget(m_checkbox, 0, Qt::AlignTop);
    }
    header->addWidget(cardText(ability.name, 16, 700, c.text, 2), 1);
    if (!m_inputs.batchMode) {
        m_badge = new CapabilityStatusBadge(ability.status);
        header->addWidget(m_badge, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    if (!ability.description.isEmpty()) {
        m_description = cardText(ability.description, 13, 400, c.secondaryText, 2);
        column->addWidget(m_description);
    }

    if (!ability.prompt.isEmpty()) {
        m_preview = new QWidget;
        m_preview->setObjectName(QStringLiteral("capabilityPromptPreview"));
        m_preview->setAttribute(Qt::WA_StyledBackground);
        // The selector names this widget, so the tinted background does not spread to the texts
        // inside it.
        m_preview->setStyleSheet(QStringLiteral("#capabilityPromptPreview { background: %1; border-radius: 8px; }")
                                     .arg(withAlpha(c.primary, isDarkTheme() ? 0.10 : 0.05).name(QColor::HexArgb)));
        auto* previewColumn = new QVBoxLayout(m_preview);
        previewColumn->setContentsMargins(10, 8, 10, 8);
        previewColumn->setSpacing(6);
        auto* previewHead = new QHBoxLayout;
        AppText* badge = cardText(QStringLiteral("提示词"), 11, 600, c.primary, 1);
        previewHead->addWidget(badge);
        previewHead->addStretch(1);
        previewHead->addWidget(cardText(promptLengthText(), 11, 400, c.hint, 1));
        previewColumn->addLayout(previewHead);
        AppText* prompt = cardText(ability.prompt, 12, 400, c.secondaryText, 4);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        prompt->setFont(mono);
        prompt->setMaximumHeight(CapabilityMetrics::kPromptPreviewHeight);
        previewColumn->addWidget(prompt);
        column->addWidget(m_preview);
    }
    // Takes up spare height, so the action row stays at the bottom when the card is taller than
    // its content.
    column->addStretch(1);

    if (!m_inputs.batchMode) {
        m_actions = new QWidget;
        auto* row = new QHBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The button offers the change, not the current state. An active ability shows 禁用 in the
        // colour of the inactive status; every other status leads to active.
        const CapabilityStatus target =
            ability.status == CapabilityStatus::active ? CapabilityStatus::inactive : CapabilityStatus::active;
        const QColor targetColor = capabilityStatusColor(target);
        AppButton::Options look;
        look.text = target == CapabilityStatus::active ? QStringLiteral("启用") : QStringLiteral("禁用");
        look.backgroundColor = withAlpha(targetColor, 0.12);
        look.textColor = targetColor;
        look.foregroundColor = targetColor;
        look.height = CapabilityMetrics::kMenuButton;
        look.mainAxisMin = false;
        m_statusButton = new AppButton(ButtonSize::small, ButtonType::none, look);
        // The card does not change its own status or badge here; it only passes the wanted status
        // on.
        m_statusButton->setOnTap([this, target] {
            if (m_inputs.onStatusChange)
                m_inputs.onStatusChange(target);
        });
        m_statusButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(m_statusButton, 1);
        AppIconButton::Options menuLook;
        menuLook.color = withAlpha(c.hint, 0.12);
        m_menuButton = new AppIconButton(CapabilityMetrics::kMenuButton, QStringLiteral("assets/icons/abilities/menu.svg"), {}, menuLook);
        row->addWidget(m_menuButton);
        AppPopover::Options menu;
        menu.direction = PopoverDirection::bottomWithRightAligned;
        menu.offset = QPoint(0, 6);
        // The popover gets its content from buildMenu(). It exists only outside batch mode, hence
        // the null checks in openMenu() and chooseMenuAction().
        m_menu = new AppPopover(m_menuButton, [this] { return buildMenu(); }, menu, m_menuButton);
        column->addWidget(m_actions);
    }

    // Animates a hover progress from 0 to 1 rather than the scale itself, because paintEvent()
    // uses the same progress to blend the border colour.
    m_hover->setDuration(CapabilityMetrics::kHoverMs);
    m_hover->setStartValue(0.0);
    m_hover->setEndValue(1.0);
    // An ease-out: it sets off quickly and settles gently at the end.
    m_hover->setEasingCurve(cubicCurve(0.215, 0.61, 0.355, 1.0));
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverScale = 1.0 + (CapabilityMetrics::kHoverScale - 1.0) * v.toDouble();
        // The two scales are multiplied so that neither animation overwrites the other: a hover
        // scale of 1.02 during an entry scale of 0.9 gives 0.918.
        m_effect->scale = m_hoverScale * m_entryValues.scale;
        m_effect->changed();
    });
}

QString CapabilityCard::promptLengthText() const
{
    if (m_inputs.ability.prompt.isEmpty())
        return {};
    // Counted with codePointCount() instead of QString::size(), which counts UTF-16 units and
    // would give 2 for many a single emoji.
    return QString::number(codePointCount(m_inputs.ability.prompt)) + QStringLiteral("字符");
}

// This and the next four methods tell whether the constructor built the part, not whether it can
// be seen on screen at the moment.
bool CapabilityCard::showsDescription() const
{
    return m_description != nullptr;
}

bool CapabilityCard::showsPromptPreview() const
{
    return m_preview != nullptr;
}

bool CapabilityCard::showsActionRow() const
{
    return m_actions != nullptr;
}

bool CapabilityCard::showsCheckbox() const
{
    return m_checkbox != nullptr;
}

bool CapabilityCard::showsStatusBadge() const
{
    return m_badge != nullptr;
}

// The scale in effect, so during the entry it includes the entry's share as well as the hover's.
double CapabilityCard::hoverScale() const
{
    return m_effect->scale;
}

// Applies one step of the entry animation. The values are kept because a hover step arriving later
// needs the entry scale for its own product.
void CapabilityCard::setEntryValues(const CardEntryValues& values)
{
    m_entryValues = values;
    m_effect->opacity = values.opacity;
    m_effect->rise = values.slide;
    m_effect->scale = m_hoverScale * values.scale;
    m_effect->changed();
}

QWidget* CapabilityCard::buildMenu()
{
    // The second text of each entry is the value handed to chooseMenuAction(), which compares it
    // literally; change both together.
    return capabilityActionMenu(
        {{QStringLiteral("编辑能力"), QStringLiteral("edit"), QStringLiteral("assets/icons/16x/edit.svg")},
         {QStringLiteral("复制能力"), QStringLiteral("duplicate"), QStringLiteral("assets/icons/16x/copy.svg")},
         {QStringLiteral("删除能力"), QStringLiteral("delete"), QStringLiteral("assets/icons/16x/delete.svg"),
          capabilityDangerColor(), true}},
        [this](const QString& value) { chooseMenuAction(value); }, 140);
}

void CapabilityCard::openMenu()
{
    if (m_menu)
        m_menu->open();
}

void CapabilityCard::chooseMenuAction(const QString& value)
{
    // The menu is closed first, so that no dialog or owner's handler starts beneath an open
    // popover.
    if (m_menu && m_menu->isOpen())
        m_menu->dismiss();
    // Edit and delete do nothing when the owner gave no callback, and an unknown value is ignored.
    // Only duplicate needs no callback.
    if (value == QLatin1String("edit") && m_inputs.onEdit)
        m_inputs.onEdit();
    else if (value == QLatin1String("delete") && m_inputs.onDelete)
        m_inputs.onDelete();
    else if (value == QLatin1String("duplicate"))
        copyAbility();
}

void CapabilityCard::copyAbility()
{
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    const auto onMembersChanged = m_inputs.onMembersChanged;
    const auto onAbilitiesChanged = m_inputs.onAbilitiesChanged;
    // The card may be rebuilt while the dialog is open: the copy's follow-up runs without it.
    auto* dialog = new CopyCapabilityDialog(holder, m_inputs.ability, [holder, onMembersChanged, onAbilitiesChanged] {
        // Holder and callbacks are passed as parameters, not captured: the closure is a temporary
        // that dies at the end of this statement, while a coroutine keeps its parameters in its
        // own frame across the wait.
        [](std::shared_ptr<SoftCapabilityCubit> h, std::function<void()> members,
           std::function<void()> abilities) -> QCoro::Task<> {
            // The list is reloaded first, so both callbacks find the holder's load finished,
            // whether it succeeded or failed.
            co_await h->loadCapabilities();
            if (members)
                members();
            if (abilities)
                abilities();
        }(holder, onMembersChanged, onAbilitiesChanged);
    });
    showCapabilityDialog(dialog, this);
}

void CapabilityCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // The selected flag counts only in batch mode; a leftover selection does not colour the card
    // outside it.
    const bool selected = m_inputs.batchMode && m_inputs.selected;
    const double hovered = m_hover->currentValue().toDouble();
    QColor border = selected ? c.primary : lerpColor(c.border, withAlpha(c.primary, 0.5), hovered);
    QColor fill = selected ? lerpColor(c.card, c.primary, isDarkTheme() ? 0.12 : 0.06) : c.card;
    p.setPen(QPen(border, selected ? 1.5 : 1));
    p.setBrush(fill);
    // The inset of 1 keeps the outline inside the widget: the widest pen, 1.5, reaches 0.75 beyond
    // the path.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), CapabilityMetrics::kCardRadius, CapabilityMetrics::kCardRadius);
}

// Turning the direction of a running animation continues from where it stands, so entering halfway
// through a hover-out grows back without a jump. A stopped one has to be started, and runs from 0.
void CapabilityCard::enterEvent(QEnterEvent*)
{
    m_hover->setDirection(QAbstractAnimation::Forward);
    if (m_hover->state() != QAbstractAnimation::Running)
        m_hover->start();
    update();
}

// Mirrors enterEvent(): a stopped animation started backward begins at its end value, 1, and
// returns to 0.
void CapabilityCard::leaveEvent(QEvent*)
{
    m_hover->setDirection(QAbstractAnimation::Backward);
    if (m_hover->state() != QAbstractAnimation::Running)
        m_hover->start();
    update();
}

// Accepting the left press makes Qt send the matching release here. Other buttons are ignored and
// go on to the parent widget.
void CapabilityCard::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void CapabilityCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card does not count, so a press can be taken back by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_inputs.onTap)
        m_inputs.onTap();
}

} // namespace ltt::virtual_humans

#include "moc_capability_card.cpp"
