/*
 * Draws the toolbar's icon buttons, dividers and AI chips, and runs the export menu and the two AI
 * toolbar items. Buttons and dividers can be recoloured in place, with a repaint only on a real
 * change. The AI items build chips for the editor they are given; a tap goes through the
 * replaceable functions in aiToolbarActions and then closes the floating toolbar. ExportMenuButton
 * passes a chosen row to a coroutine and reports the outcome with a signal.
 */
#include "editor/toolbar_controls.h"

#include "core/logging.h"
#include "editor/ai_entries.h"
#include "editor/core/editor_state.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_widget.h"
#include "kit/hover_tooltip.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::editor {

namespace {

const QColor kAIBadgeGradientFrom(0x21, 0x96, 0xF3);
const QColor kAIBadgeGradientTo(0x9C, 0x27, 0xB0);
const QString kExportGlyph = QStringLiteral("assets/icons/toolbar/export.svg");

AppIconButton::Options iconButtonOptions(int iconSize, const QString& tooltip)
{
    AppIconButton::Options options;
    options.iconSize = iconSize;
    options.tooltip = tooltip;
    return options;
}

// The theme's own icon colour wins when it is valid. Otherwise dark themes get white and light
// ones black at 87 %.
QColor toolbarIconColor()
{
    const QColor themed = applicationTheme().iconColor;
    if (themed.isValid())
        return themed;
    return isDarkTheme() ? QColor(Qt::white) : withAlpha(Qt::black, 0.87);
}

// The chip's look in the floating toolbar: its own widget over the editor's style.
QWidget* buildAIItemWidget(const QString& label, const QString& icon, std::function<void(EditorWidget&)> action,
                           EditorWidget& editor, QWidget* parent)
{
    // The chip may outlive the editor, so the tap checks a guarded pointer before using it.
    QPointer<EditorWidget> target(&editor);
    return new ToolbarAIChip(label, icon, [target, action = std::move(action)] {
        if (target && action)
            action(*target);
    }, parent);
}

} // namespace

// Reads the theme at the moment of the call and keeps nothing, so a holder has to ask again after
// a theme change. The four colours are matched by position; their order must follow the members of
// the struct.
ToolbarPalette ToolbarPalette::current()
{
    if (isDarkTheme())
        return {withAlpha(QColor(0x42, 0x42, 0x42), 0.95), QColor(0x75, 0x75, 0x75), QColor(0x75, 0x75, 0x75),
                withAlpha(QColor(0x61, 0x61, 0x61), 0.5)};
    return {withAlpha(Qt::white, 0.95), QColor(0xE0, 0xE0, 0xE0), QColor(0xBD, 0xBD, 0xBD), QColor(0xE0, 0xE0, 0xE0)};
}

// The base class is initialised before the members, so icon can still be read for it and is moved
// into m_icon only afterwards. A disabled button hands the base an empty handler in place of
// onTap. An icon is either an asset or a named editor icon, and the name, when there is one,
// decides the size.
ToolbarIconButton::ToolbarIconButton(Icon icon, bool active, bool enabled, QColor disabledColor,
                                     std::function<void()> onTap, const QString& tooltip, QWidget* parent)
    : AppIconButton(ToolbarControlMetrics::kButton, icon.asset, enabled ? std::move(onTap) : std::function<void()>(),
                    iconButtonOptions(icon.editorIconName.isEmpty() ? ToolbarControlMetrics::kGlyph : ToolbarControlMetrics::kEditorIcon, tooltip),
                    parent),
      m_icon(std::move(icon)), m_active(active), m_enabled(enabled), m_disabled(std::move(disabledColor))
{
    setFixedSize(ToolbarControlMetrics::kButton, ToolbarControlMetrics::kButton);
    // A tap formats the text at the caret, which must stay in the editor; a focused button that
    // the next rebuild hides would also hand the focus on and scroll its row to the new holder.
    setFocusPolicy(Qt::TabFocus);
}

// Lets a toolbar refresh keep its buttons. Only the active mark and the disabled colour change
// here; whether the button is enabled, and what a tap does, stay as constructed.
void ToolbarIconButton::setLook(bool active, QColor disabledColor)
{
    if (active == m_active && disabledColor == m_disabled)
        return;
    m_active = active;
    m_disabled = std::move(disabledColor);
    update();
}

// Disabled goes before active, so a disabled button never shows the primary colour.
QColor ToolbarIconButton::iconColor() const
{
    if (!m_enabled)
        return m_disabled;
    return m_active ? applicationTheme().primaryColor : toolbarIconColor();
}

void ToolbarIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    // The hover fill is for enabled buttons only, so a disabled one gives no sign of reacting.
    if (m_enabled && isHovered()) {
        p.setBrush(applicationTheme().colorScheme.secondary);
        p.drawRoundedRect(r, ToolbarControlMetrics::kRadius, ToolbarControlMetrics::kRadius);
    }
    const int side = m_icon.editorIconName.isEmpty() ? ToolbarControlMetrics::kGlyph : ToolbarControlMetrics::kEditorIcon;
    const QRectF box(r.center().x() - side / 2.0, r.center().y() - side / 2.0, side, side);
    // Both sources are rendered at the screen's pixel ratio and drawn into the same logical box,
    // which keeps the glyph sharp on scaled displays.
    const QPixmap pixmap = m_icon.editorIconName.isEmpty()
        ? renderSvgIcon(m_icon.asset, QSize(side, side), iconColor(), IconBlendMode::srcIn, devicePixelRatioF())
        : editorIconPixmap(m_icon.editorIconName, QSize(side, side), iconColor(), devicePixelRatioF());
    if (!pixmap.isNull())
        p.drawPixmap(box, pixmap, pixmap.rect());
    // Last, so that neither the hover fill nor the glyph covers the ring.
    paintFocusRing(p, r, ToolbarControlMetrics::kRadius);
}

// The fixed size contains the margins around the 1 px line, so a layout needs no extra spacing for
// it. paintEvent must use the same margins to keep the line centred.
ToolbarDivider::ToolbarDivider(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
{
    setFixedSize(1 + 2 * ToolbarControlMetrics::kDividerMargin, ToolbarControlMetrics::kDividerHeight + 2 * ToolbarControlMetrics::kButtonSpace);
}

void ToolbarDivider::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = std::move(color);
    update();
}

void ToolbarDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(ToolbarControlMetrics::kDividerMargin, ToolbarControlMetrics::kButtonSpace, 1, ToolbarControlMetrics::kDividerHeight), m_color);
}

// m_hover runs from 0 to 1 and is moved only by the fade, which repaints on each step. The size is
// measured once here from the label; inside a constructor the call reaches this class's own
// sizeHint.
ToolbarAIChip::ToolbarAIChip(QString label, QString icon, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_label(std::move(label)), m_icon(std::move(icon)), m_onTap(std::move(onTap)),
      m_fade(new QVariantAnimation(this))
{
    m_fade->setDuration(ToolbarControlMetrics::kChipFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hover = value.toDouble();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    HoverTooltip::attach(this, m_label);
}

// The sum is left gap, badge, gap, text and right gap, 4 px for each gap. paintEvent lays the
// parts out with the same numbers and the same font, so a change in one place needs the other too,
// or the label is cut.
QSize ToolbarAIChip::sizeHint() const
{
    const QFontMetrics metrics(uiFont(ToolbarControlMetrics::kChipLabel, 500));
    return {4 + ToolbarControlMetrics::kChipBadge + 4 + metrics.horizontalAdvance(m_label) + 4, ToolbarControlMetrics::kButton};
}

// Shared by the chip and the slash menu's AI icons. The painter's state is saved and restored, so
// a caller's pen, brush and hints survive. When the icon can't be rendered, the gradient disc is
// still drawn.
void paintAIBadge(QPainter& p, const QRectF& badge, const QString& iconAsset, double iconSize, double devicePixelRatio)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient gradient(badge.topLeft(), badge.bottomRight());
    gradient.setColorAt(0, kAIBadgeGradientFrom);
    gradient.setColorAt(1, kAIBadgeGradientTo);
    p.setBrush(gradient);
    p.drawEllipse(badge);
    const QPixmap icon = renderSvgIcon(iconAsset, QSize(int(iconSize), int(iconSize)), Qt::white, IconBlendMode::srcIn,
                                       devicePixelRatio);
    if (!icon.isNull())
        p.drawPixmap(QRectF(badge.center().x() - iconSize / 2.0, badge.center().y() - iconSize / 2.0, iconSize, iconSize),
                     icon, icon.rect());
    p.restore();
}

void ToolbarAIChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_hover > 0) {
        // The fade scales the opacity up to 10 %: halfway through, with m_hover at 0.5, the fill
        // has 5 %.
        p.setBrush(isDarkTheme() ? withAlpha(Qt::white, 0.1 * m_hover) : withAlpha(Qt::black, 0.1 * m_hover));
        p.drawRoundedRect(rect(), ToolbarControlMetrics::kChipRadius, ToolbarControlMetrics::kChipRadius);
    }
    const QRectF badge(4, (height() - ToolbarControlMetrics::kChipBadge) / 2.0, ToolbarControlMetrics::kChipBadge, ToolbarControlMetrics::kChipBadge);
    paintAIBadge(p, badge, m_icon, ToolbarControlMetrics::kChipIcon, devicePixelRatioF());
    p.setPen(appColors().text);
    p.setFont(uiFont(ToolbarControlMetrics::kChipLabel, 500));
    p.drawText(QRectF(badge.right() + 4, 0, width() - badge.right() - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
               m_label);
}

// Starts from the current value instead of an end point, so a pointer that leaves at 0.4 fades
// from 0.4 back to 0 without a jump.
void ToolbarAIChip::hoverChanged()
{
    m_fade->stop();
    m_fade->setStartValue(m_hover);
    m_fade->setEndValue(isHovered() ? 1.0 : 0.0);
    m_fade->start();
}

void ToolbarAIChip::onTap()
{
    // Through a copy: the tap may rebuild the toolbar that holds the chip.
    if (const auto tap = m_onTap)
        tap();
}

// The base gets an empty tap handler, since the popover carries the menu. Its content comes from a
// builder function that makes a new column of rows whenever it is called.
ExportMenuButton::ExportMenuButton(EditorState& state, QString title, QWidget* parent)
    : AppIconButton(ToolbarControlMetrics::kButton, kExportGlyph, {}, iconButtonOptions(ToolbarControlMetrics::kGlyph, QStringLiteral("导出")),
                    parent),
      m_state(&state), m_title(std::move(title))
{
    setFixedSize(ToolbarControlMetrics::kButton, ToolbarControlMetrics::kButton);
    setFocusPolicy(Qt::TabFocus);
    AppPopover::Options options;
    options.direction = PopoverDirection::bottomWithLeftAligned;
    options.offset = QPoint(0, ToolbarControlMetrics::kExportMenuOffset - ToolbarControlMetrics::kButton);
    options.constraints = {120, 240, 0, 600};
    m_menu = new AppPopover(this, [this] {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const std::vector<std::pair<QString, int>> entries {{QStringLiteral("导出 PDF"), 2},
                                                            {QStringLiteral("导出 Word"), 3}};
        for (const auto& [label, value] : entries) {
            HoverMenuRow::Options row;
            row.height = ToolbarControlMetrics::kExportEntryHeight;
            row.radius = 8;
            // The row keeps its own copy of the value, because the list of entries is gone once
            // the builder returns.
            layout->addWidget(new HoverMenuRow(label, [this, value = value] { choose(value); }, row, column));
        }
        return column;
    }, options, this);
}

// The menu is closed first, so it doesn't stay open over the export. The task isn't awaited: it
// goes on by itself, and its result arrives through exportFinished.
void ExportMenuButton::choose(int value)
{
    m_menu->dismiss();
    runExport(value);
}

// Without an editor state it ends early and no signal is sent. The button may be deleted while the
// export is awaited, so after that point nothing of it may be touched until self has been checked.
QCoro::Task<void> ExportMenuButton::runExport(int value)
{
    QPointer<ExportMenuButton> self(this);
    if (!m_state)
        co_return;
    // A menu value is no position in ExportFileType: exportFromToolbar maps 2 and 3 by name.
    const convert::ExportOutcome outcome =
        co_await convert::exportFromToolbar(window(), value, *m_state, m_title, m_services);
    if (self)
        Q_EMIT self->exportFinished(outcome);
}

// Returns a changeable reference to the process's one set of actions. The toolbar items look the
// functions up at each tap, so a replacement also reaches chips that are already on screen, and an
// emptied function makes the tap only close the toolbar.
AIToolbarActions& aiToolbarActions()
{
    static AIToolbarActions actions {
        [](EditorWidget& editor) { insertAIAssistantBlock(editor.state()); },
        [](EditorWidget& editor) { insertAIImageBlock(editor.state()); },
    };
    return actions;
}

// One shared item that holds no editor: the builder gets the editor for each chip, so the same
// item can serve several.
ToolbarItemPtr aiRewriteToolbarItem()
{
    static const ToolbarItemPtr item = std::make_shared<ToolbarItem>(
        QStringLiteral("ai_assistant"), 1, ToolbarItem::Test(),
        [](EditorWidget& editor, const FloatingToolbarStyle&, QWidget* parent) {
            return buildAIItemWidget(kAIRewriteLabel, kAIRewriteIcon,
                                     [](EditorWidget& e) {
                                         if (aiToolbarActions().rewrite)
                                             aiToolbarActions().rewrite(e);
                                         // The new block's prompt is what the user turns to next.
                                         e.dismissFloatingToolbar();
                                     },
                                     editor, parent);
        });
    return item;
}

// Built like the rewrite item, with the image action behind it.
ToolbarItemPtr aiImageToolbarItem()
{
    static const ToolbarItemPtr item = std::make_shared<ToolbarItem>(
        QStringLiteral("ai_image_generator"), 1, ToolbarItem::Test(),
        [](EditorWidget& editor, const FloatingToolbarStyle&, QWidget* parent) {
            return buildAIItemWidget(kAIImageLabel, kAIImageIcon,
                                     [](EditorWidget& e) {
                                         if (aiToolbarActions().image)
                                             aiToolbarActions().image(e);
                                         // Closing comes after the action, which may still need
                                         // the selection the toolbar was opened for. The chip may
                                         // go with the toolbar; its onTap runs a copy of the
                                         // handler, so this code stays alive.
                                         e.dismissFloatingToolbar();
                                     },
                                     editor, parent);
        });
    return item;
}

} // namespace ltt::editor

#include "moc_toolbar_controls.cpp"
