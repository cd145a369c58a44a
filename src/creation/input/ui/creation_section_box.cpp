/*
 * Draws a bordered rounded panel with an icon, title and chevron header over an empty column that
 * its owner fills. A chevron click runs the callback given at construction and changes nothing
 * here by itself. The owner then calls clearBody, adds widgets through body and calls setExpanded,
 * which swaps the chevron's icon.
 */
#include "creation/input/ui/creation_section_box.h"

#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {
constexpr int kSectionBoxPadding = 12;
constexpr double kSectionBoxRadius = 12;
} // namespace

// Starts with the chevron of the expanded look, so an owner that starts collapsed has to call
// setExpanded(false). The last followTheme repaints the frame, whose colours are read in
// paintEvent.
CreationSectionBox::CreationSectionBox(QString icon, QString title, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSectionBoxPadding, kSectionBoxPadding, kSectionBoxPadding, kSectionBoxPadding);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* glyph = new SvgIcon(icon, 18, std::nullopt, IconBlendMode::srcIn, this);
    topics::followTheme(glyph, [glyph] { glyph->setColor(appColors().primary); });
    header->addWidget(glyph);
    header->addWidget(topics::topicText(title, [] { return appColors().text; }, 14, 700, this));
    header->addStretch(1);
    m_toggle = new AppIconButton(24, QStringLiteral("assets/icons/16x/drop_menu_hide.svg"), std::move(onToggle), {}, this);
    header->addWidget(m_toggle);
    column->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    column->addLayout(m_body);
    topics::followTheme(this, [this] { update(); });
}

void CreationSectionBox::setBackgroundColor(std::optional<QColor> color)
{
    m_background = color;
    update();
}

// Leaves the body's widgets as they are; hiding or refilling them is the owner's part.
void CreationSectionBox::setExpanded(bool expanded)
{
    m_toggle->setIcon(expanded ? QStringLiteral("assets/icons/16x/drop_menu_hide.svg")
                               : QStringLiteral("assets/icons/16x/drop_menu_show.svg"));
}

void CreationSectionBox::clearBody()
{
    clearLayout(m_body);
}

// Without a background colour the theme's surface is looked up at paint time. The half-pixel inset
// centres the 1 px border on whole pixels, which keeps straight edges sharp and inside the widget.
void CreationSectionBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors().border, 1));
    painter.setBrush(m_background.value_or(appColors().surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSectionBoxRadius, kSectionBoxRadius);
}

} // namespace ltt::creation

#include "moc_creation_section_box.cpp"
