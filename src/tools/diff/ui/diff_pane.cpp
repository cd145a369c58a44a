/*
 * Stacks a fixed-height header, a one-pixel rule and the line list that takes the remaining
 * height. The constructor builds the widgets, then applies the theme once and again on each theme
 * change. Labels and icon are given their colours there, while the pane's surface, the rule and
 * the pill's tint read the theme as they are painted. Lines pass straight through to the list,
 * which fills them in the background.
 */
#include "tools/diff/ui/diff_pane.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tools/diff/ui/diff_compare_metrics.h"
#include "tools/diff/ui/diff_lines_edit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::diff {

namespace {

using M = DiffCompareMetrics;

// The small "对比" mark at the end of the header, on a tint of the brand colour.
class DiffPanePill : public AppText {
public:
    explicit DiffPanePill(QWidget* parent) : AppText(QStringLiteral("对比"), pillOptions(), parent)
    {
        setContentsMargins(M::kPillHorizontalPadding, 0, M::kPillHorizontalPadding, 0);
        setFixedHeight(M::kPillHeight);
    }

    // Measures the text in the font the label really uses and adds the padding of both ends, so
    // the layout leaves room for the rounded ends.
    QSize sizeHint() const override
    {
        return {QFontMetrics(effectiveStyle().font()).horizontalAdvance(text()) + 2 * M::kPillHorizontalPadding, M::kPillHeight};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before the base class paints the text: Qt allows
            // only one active painter on a widget at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(applicationTheme().primaryColor, M::kPillFillOpacity));
            painter.drawRoundedRect(rect(), M::kPillRadius, M::kPillRadius);
        }
        AppText::paintEvent(event);
    }

private:
    static AppText::Options pillOptions()
    {
        AppText::Options options;
        options.fontSize = M::kPillFontSize;
        options.fontWeight = 500;
        options.textAlign = Qt::AlignCenter;
        return options;
    }
};

} // namespace

DiffPane::DiffPane(const QString& fileName, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(M::kHeaderPadding, M::kHeaderPadding, M::kHeaderPadding, M::kHeaderPadding);
    row->setSpacing(M::kHeaderGap);
    m_icon = new SvgIcon(QStringLiteral("assets/icons/24x/file_txt.svg"), M::kIconSize, std::nullopt, IconBlendMode::srcIn, m_header);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    AppText::Options nameStyle;
    nameStyle.fontSize = M::kNameFontSize;
    nameStyle.fontWeight = 600;
    nameStyle.maxLines = 2;
    nameStyle.overflow = TextOverflow::ellipsis;
    nameStyle.textAlign = Qt::AlignLeft | Qt::AlignBottom;
    m_name = new AppText(fileName, nameStyle, m_header);
    // With its width hint ignored, a long name cannot widen the pane; it wraps or is cut off
    // within the width the layout gives it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_name);
    AppText::Options captionStyle;
    captionStyle.fontSize = M::kCaptionFontSize;
    m_caption = new AppText(QStringLiteral("对比视图"), captionStyle, m_header);
    titles->addWidget(m_caption);
    row->addLayout(titles, 1);

    m_pill = new DiffPanePill(m_header);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    // Room for a name of two lines whatever the name, so that both panes' lines start level.
    const int nameHeight = 2 * QFontMetrics(m_name->effectiveStyle().font()).lineSpacing();
    const int captionHeight = QFontMetrics(m_caption->effectiveStyle().font()).lineSpacing();
    // With name lines of 18 pixels, a caption line of 15 and the spacing of 2, the height is 36 +
    // 2 + 15 = 53 plus the padding above and below.
    m_header->setFixedHeight(2 * M::kHeaderPadding + nameHeight + titles->spacing() + captionHeight);
    column->addWidget(m_header);

    // The header's rule is painted below it, one pixel high.
    column->addSpacing(1);
    m_lines = new DiffLinesEdit(this);
    column->addWidget(m_lines, 1);

    // Comes after all the widgets are made, since applyTheme uses the icon, both labels and the
    // pill; the icon was made without a colour and gets its first one here.
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

void DiffPane::setLines(const DiffLines& lines, bool dark)
{
    // Returns before the new lines show; if called again meanwhile, only the last request is
    // shown.
    m_lines->setLines(lines, dark);
}

void DiffPane::applyTheme()
{
    const ApplicationTheme& theme = applicationTheme();
    m_icon->setColor(theme.iconColor);
    m_name->setColor(appColors().text);
    m_caption->setColor(appColors().secondaryText);
    m_pill->setColor(theme.primaryColor);
    update();
}

void DiffPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), appColors().surface);
    // Drawn after the surface, which would otherwise cover it. QRect::bottom() is the last row
    // inside: a header 80 high ends at row 79, and the rule fills row 80, the spacing left in the
    // column.
    painter.fillRect(QRect(0, m_header->geometry().bottom() + 1, width(), 1), appColors().divider);
}

} // namespace ltt::diff

#include "moc_diff_pane.cpp"
