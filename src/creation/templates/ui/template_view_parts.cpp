/*
 * Draws the badge and builds the texts and icons that the template views share. Colours come from
 * role functions: the badge asks them at each paint, a text or icon when it is built and again in
 * the callback given to onThemeChanged.
 */
#include "creation/templates/ui/template_view_parts.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QPainter>

namespace ltt::templates {

QColor primaryTint()
{
    return withAlpha(appColors().primary, 0.1);
}

TemplateBadge::TemplateBadge(TemplateBadgeLook look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    setFixedSize(m_look.side, m_look.side);
}

void TemplateBadge::setText(const QString& text)
{
    m_text = text;
    update();
}

void TemplateBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Asked at paint time, so a repaint picks up the theme's present colour; an empty fill role
    // falls back to the primary tint.
    p.setBrush(m_look.fill ? m_look.fill() : primaryTint());
    p.drawRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    if (m_text.isEmpty())
        return;
    p.setFont(uiFont(m_look.fontSize, m_look.fontWeight));
    p.setPen(m_look.textColor ? m_look.textColor() : appColors().text);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

AppText* templateText(const QString& text, ColorRole role, TemplateTextLook look, QWidget* parent)
{
    AppTextOptions options;
    options.fontSize = look.fontSize;
    options.fontWeight = look.fontWeight;
    options.maxLines = look.maxLines;
    options.overflow = TextOverflow::ellipsis;
    options.textAlign = look.alignment;
    // An empty role must not be called, so the colour option stays unset and no theme callback is
    // added.
    if (role)
        options.color = role();
    auto* label = new AppText(text, options, parent);
    if (role)
        onThemeChanged(label, [label, role] { label->setColor(role()); });
    return label;
}

SvgIcon* templateIcon(const QString& icon, double size, ColorRole role, QWidget* parent)
{
    // Unlike templateText, this calls the role without a check: an empty std::function would throw
    // std::bad_function_call here.
    auto* glyph = new SvgIcon(icon, size, role(), IconBlendMode::srcIn, parent);
    onThemeChanged(glyph, [glyph, role] { glyph->setColor(role()); });
    return glyph;
}

} // namespace ltt::templates
