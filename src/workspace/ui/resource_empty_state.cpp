/*
 * Builds the column shown in place of a category's resources: a tinted circle with an icon, a
 * title and a hint. The constructor creates the widgets with the icon and texts for kAll, and
 * setCategory() only swaps these, so the layout is built once. The choice of icon and texts lies
 * in stateless functions that take the category. applyTheme() sets the colours at the end of
 * construction and again on a theme change.
 */
#include "workspace/ui/resource_empty_state.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/user_resource_state.h"
#include "workspace/ui/files_page_metrics.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::workspace {

using M = FilesPageMetrics;

namespace {

// Reads the theme while painting, so it keeps no colour of its own and needs just a repaint after
// a theme change. The fixed square size is what makes the ellipse a circle.
class IconCircle : public QWidget {
public:
    explicit IconCircle(QWidget* parent) : QWidget(parent) { setFixedSize(M::kEmptyCircle, M::kEmptyCircle); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(applicationTheme().primaryColor, isDarkTheme() ? 0.16 : 0.08));
        painter.drawEllipse(rect());
    }
};

QString iconFor(const QString& category)
{
    if (category == resource_category::kDocument)
        return QStringLiteral("assets/icons/cloud/files.svg");
    if (category == resource_category::kImage)
        return QStringLiteral("assets/icons/cloud/images.svg");
    // Every category other than those two ends here, so an unknown one still gets an icon.
    return QStringLiteral("assets/icons/cloud/folder-open.svg");
}

} // namespace

QString ResourceEmptyState::titleFor(const QString& category)
{
    if (category == resource_category::kDocument)
        return QStringLiteral("暂无文档");
    if (category == resource_category::kImage)
        return QStringLiteral("暂无图片");
    return QStringLiteral("暂无文件");
}

QString ResourceEmptyState::subtitleFor(const QString& category)
{
    // This ending also serves an unknown category. The shared beginning goes in front, so images
    // read 点击上方"添加文件"按钮上传您的第一张图片.
    QString ending = QStringLiteral("按钮上传您的第一个文件");
    if (category == resource_category::kDocument)
        ending = QStringLiteral("按钮上传您的第一个文档");
    else if (category == resource_category::kImage)
        ending = QStringLiteral("按钮上传您的第一张图片");
    return QStringLiteral("点击上方\"添加文件\"") + ending;
}

ResourceEmptyState::ResourceEmptyState(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(M::kEmptyPadding, M::kEmptyPadding, M::kEmptyPadding, M::kEmptyPadding);
    column->setSpacing(0);
    // Stretch 2 here against 3 at the bottom sets the column a little above the middle: 500 px to
    // spare become 200 above and 300 below.
    column->addStretch(2);
    m_circle = new IconCircle(this);
    auto* circleLayout = new QVBoxLayout(m_circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    m_icon = new SvgIcon(iconFor(resource_category::kAll), M::kEmptyIcon, std::nullopt, IconBlendMode::srcIn, m_circle);
    circleLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    column->addWidget(m_circle, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    AppText::Options titleStyle;
    titleStyle.fontSize = M::kEmptyTitleSize;
    titleStyle.fontWeight = 700;
    titleStyle.textAlign = Qt::AlignCenter;
    m_title = new AppText(titleFor(resource_category::kAll), titleStyle, this);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    AppText::Options subtitleStyle;
    subtitleStyle.fontSize = M::kEmptySubtitleSize;
    subtitleStyle.textAlign = Qt::AlignCenter;
    subtitleStyle.maxLines = 3;
    subtitleStyle.overflow = TextOverflow::ellipsis;
    m_subtitle = new AppText(subtitleFor(resource_category::kAll), subtitleStyle, this);
    column->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addStretch(3);

    // Has to follow the creation of the icon and the subtitle, since applyTheme() uses both
    // pointers.
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

void ResourceEmptyState::applyTheme()
{
    m_icon->setColor(applicationTheme().primaryColor);
    m_subtitle->setColor(appColors().secondaryText);
    update();
}

void ResourceEmptyState::setCategory(const QString& category)
{
    m_icon->setIcon(iconFor(category));
    m_title->setText(titleFor(category));
    m_subtitle->setText(subtitleFor(category));
}

QString ResourceEmptyState::title() const
{
    return m_title->text();
}

QString ResourceEmptyState::subtitle() const
{
    return m_subtitle->text();
}

void ResourceEmptyState::paintEvent(QPaintEvent*) {}

} // namespace ltt::workspace

#include "moc_resource_empty_state.cpp"
