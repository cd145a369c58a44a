/*
 * Lays out an icon, a title, a detail text and the route's path in one centred column and paints a
 * tinted rounded badge behind the icon. The constructor builds the plain variant; forError starts
 * from that same page, marks it as an error and swaps the icon and the texts. applyTheme and
 * paintEvent both read the error flag to pick the accent, so the icon and the badge behind it stay
 * in the same colour. Colours are set at construction and again on each theme change.
 */
#include "shell/placeholder_page.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt {

namespace {
struct PlaceholderMetrics {
    static constexpr int kBadge = 72;
    static constexpr int kBadgeRadius = 20;
    static constexpr int kIcon = 36;
    static constexpr int kTextWidth = 360;
};
} // namespace

PlaceholderPage::PlaceholderPage(QString path, QWidget* parent) : QWidget(parent), m_path(std::move(path))
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // The stretches of 3 above and 4 below set the column a little over the middle: of 700 px
    // spare height, 300 go above it and 400 below.
    column->addStretch(3);

    m_icon = new SvgIcon(QStringLiteral("assets/icons/24x/sidebar-workspaces1.svg"), PlaceholderMetrics::kIcon,
                         std::nullopt, IconBlendMode::srcIn, this);
    // The icon widget has the badge's size, not the icon's, because paintEvent takes the badge's
    // rectangle from this widget's geometry.
    m_icon->setFixedSize(PlaceholderMetrics::kBadge, PlaceholderMetrics::kBadge);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    AppText::Options title;
    title.fontSize = 18;
    title.fontWeight = 600;
    title.textAlign = Qt::AlignCenter;
    m_title = new AppText(translate(QStringLiteral("routePlaceholder.title")), title, this);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    AppText::Options detail;
    detail.fontSize = 14;
    detail.maxLines = 3;
    detail.overflow = TextOverflow::ellipsis;
    detail.textAlign = Qt::AlignCenter;
    m_detail = new AppText(translate(QStringLiteral("routePlaceholder.detail")), detail, this);
    m_detail->setFixedWidth(PlaceholderMetrics::kTextWidth);
    column->addWidget(m_detail, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    AppText::Options pathStyle;
    pathStyle.fontSize = 12;
    pathStyle.textAlign = Qt::AlignCenter;
    m_pathLabel = new AppText(m_path, pathStyle, this);
    column->addWidget(m_pathLabel, 0, Qt::AlignHCenter);
    column->addStretch(4);

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

PlaceholderPage* PlaceholderPage::forError(const QString& path, const QString& reason, QWidget* parent)
{
    auto* page = new PlaceholderPage(path, parent);
    page->m_error = true;
    page->m_icon->setIcon(QStringLiteral("assets/icons/24x/danger-circle.svg"));
    page->m_title->setText(translate(QStringLiteral("routePlaceholder.errorTitle")));
    page->m_detail->setText(reason);
    // The constructor has already applied the theme with the error flag unset, so the colours are
    // applied again to turn the icon red.
    page->applyTheme();
    return page;
}

QString PlaceholderPage::titleText() const
{
    return m_title->text();
}

QString PlaceholderPage::detailText() const
{
    return m_detail->text();
}

void PlaceholderPage::applyTheme()
{
    const AppColors& colors = appColors();
    m_icon->setColor(m_error ? QColor(0xEF, 0x44, 0x44) : colors.primary);
    m_title->setColor(colors.text);
    m_detail->setColor(colors.secondaryText);
    m_pathLabel->setColor(colors.hint);
    // The badge is painted by the page itself, so setting the children's colours alone would leave
    // it in the old tint.
    update();
}

void PlaceholderPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_error ? QColor(0xEF, 0x44, 0x44) : appColors().primary;
    QPainterPath badge;
    // The layout places the icon in the page's own coordinates, so the badge follows it on a
    // resize. Children are drawn after their parent, which puts the icon on top.
    badge.addRoundedRect(QRectF(m_icon->geometry()), PlaceholderMetrics::kBadgeRadius,
                         PlaceholderMetrics::kBadgeRadius);
    painter.fillPath(badge, withAlpha(accent, isDarkTheme() ? 0.18 : 0.10));
}

} // namespace ltt

#include "moc_placeholder_page.cpp"
