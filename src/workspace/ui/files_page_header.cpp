/*
 * Builds the top row of the files page and the button in it that starts adding files. A tap on the
 * button goes through tap() to the callback the page handed to the header, so neither class knows
 * how files are picked. Tabs and button sit at the left, and a stretch pushes the usage view to
 * the right edge. Both classes follow theme changes for as long as they live.
 */
#include "workspace/ui/files_page_header.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/ui/cloud_usage_view.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/files_tab_bar.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ltt::workspace {

using M = FilesPageMetrics;

AddFileButton::AddFileButton(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 10, 6);
    row->setSpacing(M::kAddGap);
    m_icon = new SvgIcon(QStringLiteral("assets/icons/cloud/file-plus.svg"), M::kAddIcon, std::nullopt, IconBlendMode::srcIn, this);
    row->addWidget(m_icon);
    AppText::Options style;
    style.fontSize = M::kAddFontSize;
    style.fontWeight = 500;
    m_label = new AppText(QStringLiteral("添加文件"), style, this);
    row->addWidget(m_label);
    setClickCursor(this);
    // Needs m_icon and m_label, so it runs after both are made; the callback below repeats it for
    // later themes.
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

void AddFileButton::applyTheme()
{
    const QColor primary = applicationTheme().primaryColor;
    m_icon->setColor(primary);
    m_label->setColor(primary);
}

void AddFileButton::tap()
{
    if (m_onTap)
        m_onTap();
}

void AddFileButton::paintEvent(QPaintEvent*)
{
    // At rest the button has no ground of its own; hovering tints it at 8 % of the primary colour
    // and pressing at 16 %.
    if (!isHovered() && !isPressed())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(applicationTheme().primaryColor, isPressed() ? 0.16 : 0.08));
    painter.drawRoundedRect(rect(), 6, 6);
}

FilesPageHeader::FilesPageHeader(std::function<void()> onAddFile, QWidget* parent) : QWidget(parent)
{
    // The extra pixel holds the divider, and the bottom margin of 1 below keeps the children off
    // it.
    setFixedHeight(M::kHeaderHeight + 1);
    auto* row = new QHBoxLayout(this);
    // The left margin is 16 - 14 + 4 = 6 px; with a tab's own padding of 14 the first label starts
    // at 20 px.
    row->setContentsMargins(M::kHeaderPadding - M::kTabHorizontalPadding + 4, 0, 0, 1);
    row->setSpacing(0);
    m_tabs = new FilesTabBar(this);
    row->addWidget(m_tabs);
    row->addSpacing(M::kTabGap);
    m_add = new AddFileButton(std::move(onAddFile), this);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_usage = new CloudUsageView(this);
    row->addWidget(m_usage, 0, Qt::AlignVCenter);
    onThemeChanged(this, [this] { update(); });
}

void FilesPageHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), appColors().divider);
}

} // namespace ltt::workspace

#include "moc_files_page_header.cpp"
