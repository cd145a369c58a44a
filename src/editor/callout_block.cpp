/*
 * Shows a text block as a coloured panel with an emoji button hosted beside the text. Icon,
 * alignment and colour are read from the node's attributes whenever they are needed, so the node
 * stays the single source for them. The text margins and the button's position both build on the
 * same icon box width, which keeps text and button from overlapping. A chosen emoji is written to
 * the node through a transaction, and the next layout copies it to the button.
 */
#include "editor/callout_block.h"

#include "editor/block_controls.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/own_blocks.h"
#include "editor/view/block_color.h"
#include "editor/view/editor_widget.h"
#include "kit/app_text.h"
#include "kit/popover.h"
#include "kit/theme.h"
#include "models/json.h"

#include <QPainter>
#include <QPainterPath>

namespace ltt::editor {

QString calloutIcon(const Node& node)
{
    const Json& icon = node.attribute(attrs::kIcon);
    return icon.is_string() ? toQString(icon.get<std::string>()) : kDefaultCalloutIcon;
}

std::optional<Qt::Alignment> calloutAlignment(const Node& node)
{
    const QString align = node.stringAttribute(attrs::kAlign);
    if (align == QLatin1String("center"))
        return Qt::AlignCenter;
    if (align == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (align == QLatin1String("left"))
        return Qt::AlignLeft | Qt::AlignVCenter;
    // No value is kept apart from "left" because the button follows the first text line only when
    // an alignment is set.
    return std::nullopt;
}

QColor calloutBackgroundColor(const Node& node)
{
    const Json& value = node.attribute(attrs::kBgColor);
    std::optional<QColor> color;
    if (value.is_string())
        color = resolveBlockColor(node, toQString(value.get<std::string>()));
    // rgba() packs alpha and the three channels into one number; 0 is transparent black, the value
    // of Qt::transparent.
    if (!color || !color->isValid() || color->rgba() == 0)
        return appColors().calloutBackground;
    return *color;
}

bool setCalloutIcon(EditorState& state, const Node& callout, const QString& emoji)
{
    Transaction transaction = state.transaction();
    transaction.updateNode(callout, Json {{attrs::kIcon, emoji.toStdString()}});
    // Changing the icon alters neither path nor text, so the position read here still holds after
    // the transaction is applied.
    transaction.setSelectionAfter(Selection::collapsed(callout.path(), callout.textLength()));
    return state.apply(std::move(transaction)).isApplied();
}

qreal CalloutBlock::iconBoxWidth() const
{
    // The width never falls below 35, which also stands in until the button exists. A size hint of
    // 30 gives 35 + 2 * 4 = 43, a hint of 40 gives 48.
    const qreal button = m_button ? std::max<qreal>(CalloutMetrics::kIconWidth, m_button->sizeHint().width())
                                  : CalloutMetrics::kIconWidth;
    return button + 2 * CalloutMetrics::kIconGap;
}

QMarginsF CalloutBlock::textMargins() const
{
    const bool rtl = resolvedDirection() == Qt::RightToLeft;
    const qreal icon = iconBoxWidth();
    // The order is left, top, right, bottom. With a 43 wide icon box, left-to-right text gets 43,
    // 8, 8, 8 and right-to-left text 8, 8, 43, 8.
    return {rtl ? CalloutMetrics::kEndSpace : icon, CalloutMetrics::kTextExtra, rtl ? icon : CalloutMetrics::kEndSpace,
            CalloutMetrics::kTextExtra};
}

void CalloutBlock::layout(qreal width)
{
    TextBlockView::layout(width);
    noteOwnBlockDirection(*this, m_text.direction(), m_lastDirection);
    const QString icon = calloutIcon(node());
    // Comparing with the icon last shown avoids setting the label again on every layout.
    if (m_button && icon != m_shownIcon) {
        m_shownIcon = icon;
        m_button->label()->setText(icon);
    }
}

void CalloutBlock::paintBackground(QPainter& painter, const PaintContext&)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(contentRect(), CalloutMetrics::kRadius, CalloutMetrics::kRadius);
    painter.fillPath(panel, calloutBackgroundColor(node()));
    painter.restore();
}

QWidget* CalloutBlock::createHostedWidget(QWidget* parent)
{
    EditorWidget* editor = context().editor();
    // The callback can run after the editor is gone or the node was removed or replaced. It
    // therefore holds a guarded pointer and the node's id, and looks the node up afresh at the
    // moment of the choice.
    QPointer<EditorWidget> guard(editor);
    const NodeId id = nodeId();
    m_shownIcon = calloutIcon(node());
    auto* controller = new PopoverController;
    auto* button = new CalloutEmojiButton(
        m_shownIcon, CalloutMetrics::kEmojiSize, QSize(ControlMetrics::kEmojiPickerWidth, ControlMetrics::kEmojiPickerHeight),
        [guard, id](const EmojiChoice& emoji, PopoverController* popover) {
            if (guard) {
                if (const Node* callout = guard->state().document().nodeById(id))
                    setCalloutIcon(guard->state(), *callout, emoji.emoji);
            }
            // The picker closes even when the editor or the node no longer exists.
            closePopoverOfController(popover);
        },
        controller, parent);
    // The button's constructor needs the controller, so the controller is made first and only then
    // handed to the button, which deletes it along with itself.
    controller->setParent(button);
    m_button = button;
    // From here on the button's size hint counts in the icon box, so text options worked out with
    // the plain 35 may be out of date.
    invalidateTextOptions();
    return button;
}

QRectF CalloutBlock::hostedWidgetRect() const
{
    const QRectF content = contentRect();
    const QSizeF size = m_button ? QSizeF(std::max<qreal>(CalloutMetrics::kIconWidth, m_button->sizeHint().width()),
                                          m_button->sizeHint().height())
                                 : QSizeF(CalloutMetrics::kIconWidth, 30);
    const bool rtl = m_text.direction() == Qt::RightToLeft;
    const qreal icon = iconBoxWidth();
    // The emoji stands just before the text's first line, wherever the alignment puts it.
    qreal lineStart = rtl ? content.right() : content.left() + icon;
    if (calloutAlignment(node()) && m_text.isLaidOut() && m_text.length() > 0) {
        const QRectF first = m_text.caretRect(rtl ? m_text.lineEnd(0) : 0).translated(textOrigin());
        lineStart = first.left();
    }
    // For left-to-right text with the content at 0 and a 43 wide box, lineStart is 43 and x is 43
    // - 43 + 4 = 4. If centring moves the first line to 200, x becomes 161.
    const qreal x = rtl ? lineStart + CalloutMetrics::kIconGap : lineStart - icon + CalloutMetrics::kIconGap;
    return {x, content.top() + CalloutMetrics::kIconTop - 4, size.width(), size.height()};
}

BlockBuilderPtr calloutBlockBuilder()
{
    auto builder = std::make_shared<ViewBlockBuilder<CalloutBlock>>();
    // fromRgba keeps the alpha byte 0x35, which the QColor constructor taking a QRgb would ignore;
    // without it the selection would be opaque.
    builder->configuration.selection.selectionColor = QColor::fromRgba(CalloutMetrics::kSelection);
    return builder;
}

} // namespace ltt::editor
