/*
 * Computes one summary of the artifacts and lays it out as a header and a block of metrics. The
 * constructor reads the artifacts once and builds all child widgets from that summary, so new data
 * needs a new panel. Afterwards resizeEvent is what changes the arrangement, turning the single
 * box layout between stacked and side by side. The metrics block is found again by its object name
 * at that point. The helper functions return widgets without a parent, which the layouts they are
 * added to take over.
 */
#include "studio/knowledge/ui/knowledge_overview_panel.h"

#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/knowledge/knowledge_summary.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPainter>

namespace ltt::studio {

namespace {

using PM = KnowledgePageMetrics;

// The type whose label a distribution row shows, for its icon.
KnowledgeArtifactType typeOfLabel(const QString& label)
{
    // The loop relies on the enum's values running without gaps from 0 to scratchpad. A type added
    // after scratchpad would not be found here until the bound is moved.
    for (int i = 0; i <= int(KnowledgeArtifactType::scratchpad); ++i) {
        const auto type = KnowledgeArtifactType(i);
        if (enumInfo(type).label == label)
            return type;
    }
    // An unknown label falls back to finalOutput, for which artifactTypeIcon has no case of its
    // own, so the row gets the general icon.
    return KnowledgeArtifactType::finalOutput;
}

// A bar filled to a fraction of its width.
class DistributionBar : public QWidget {
public:
    // The fraction is clamped, so 1.2 fills the bar exactly and a negative value leaves it empty;
    // the fill cannot run past the track.
    DistributionBar(double fraction, QColor colour, QColor track)
        : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_colour(colour), m_track(track)
    {
        setFixedHeight(6);
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_track);
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(m_colour);
        // Painted over the full-width track: at a width of 200 and a fraction of 0.375 the fill is
        // 75 px wide.
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
    }

private:
    double m_fraction;
    QColor m_colour;
    QColor m_track;
};

QWidget* metricCard(const QString& title, const QString& value, const QString& caption, const QColor& colour,
                    const KnowledgePalette& palette)
{
    auto* card = new KnowledgeBox({withAlpha(colour, 0.06), withAlpha(colour, 0.18), 12, 14});
    card->add(knowledgeText(value, colour, {24, 700}));
    card->add(knowledgeText(title, palette.primaryText, {13, 600}), 4);
    card->add(knowledgeText(caption, palette.secondaryText, {11}), 2);
    // The title becomes part of the object name, so a changed title also changes the name the card
    // is found by.
    card->setObjectName(QStringLiteral("metric:") + title);
    return card;
}

// Builds a row and a bar for each entry of distribution(), in the order it gives them. Colour and
// icon are both looked up by the label text, since the entries carry a label and a count but no
// type.
QWidget* distributionPanel(const KnowledgeOverview& o, const KnowledgePalette& palette)
{
    auto* panel = new KnowledgeBox({palette.neutralTileFill, palette.neutralBorder, 12, 14});
    panel->setObjectName(QStringLiteral("typeDistribution"));
    panel->add(knowledgeText(QStringLiteral("类型分布"), palette.primaryText, {14, 600}));
    const TypeCounts rows = o.distribution();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [label, count] = rows[i];
        const QColor colour = distributionColour(label, palette);
        const QString percent = KnowledgeOverview::percentText(count, o.totalCount);
        auto* row = new QWidget;
        auto* line = bareRow(row, 6);
        line->addWidget(new SvgIcon(artifactTypeIcon(typeOfLabel(label)), 14, colour, IconBlendMode::srcIn));
        line->addWidget(knowledgeText(label, palette.primaryText, {12, 500}), 1);
        line->addWidget(knowledgeText(QString::number(count), palette.primaryText, {12, 600}));
        line->addWidget(knowledgeText(percent, palette.secondaryText, {11}));
        panel->add(row, 10);
        // The fraction is read back from the percent text, so the bar agrees with the rounded
        // figure beside it: "37.5%" loses its last character and gives 0.375. This needs a text
        // that ends in exactly one sign character; one that does not parse would give an empty
        // bar.
        auto* bar = new DistributionBar(percent.chopped(1).toDouble() / 100.0, colour, withAlpha(colour, 0.12));
        bar->setObjectName(QStringLiteral("bar:") + label);
        panel->add(bar, 6);
        // Dividers go between rows and not after the last: three rows get two.
        if (i + 1 < rows.size()) {
            auto* divider = new KnowledgeBox({palette.neutralBorder, {}, 0, 0});
            divider->setFixedHeight(1);
            panel->add(divider, 10);
        }
    }
    return panel;
}

} // namespace

QColor distributionColour(const QString& label, const KnowledgePalette& palette)
{
    // Built on the first call and kept. Labels are compared as whole strings, so one reworded
    // elsewhere drops silently to the accent blue.
    static const std::vector<std::pair<QString, QColor>> table = {
        {QStringLiteral("创作分析"), QColor(5, 150, 105)},     {QStringLiteral("协作计划"), QColor(124, 58, 237)},
        {QStringLiteral("分析报告"), QColor(37, 99, 235)},     {QStringLiteral("文章草稿"), QColor(5, 150, 105)},
        {QStringLiteral("网页来源列表"), QColor(59, 130, 246)}, {QStringLiteral("网页内容"), QColor(59, 130, 246)},
        {QStringLiteral("任务日志"), QColor(139, 92, 246)}};
    for (const auto& [name, colour] : table) {
        if (name == label)
            return colour;
    }
    return palette.accentBlue;
}

KnowledgeOverviewPanel::KnowledgeOverviewPanel(const std::vector<KnowledgeArtifact>& artifacts,
                                               const KnowledgePalette& palette, std::function<void()> onViewLatest,
                                               std::function<void()> onCompare, QWidget* parent)
    : QWidget(parent), m_palette(palette), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    // Held for the constructor only; the child widgets keep the finished texts, not the summary.
    const KnowledgeOverview o = knowledgeOverview(artifacts);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(20);

    auto* header = new QWidget;
    auto* headerColumn = bareColumn(header, 12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/knowledge/overview.svg"), 24, palette.accentBlue,
                                    IconBlendMode::srcIn));
    titleRow->addWidget(knowledgeText(QStringLiteral("创作成果总览"), palette.primaryText, {20, 700}), 1);
    headerColumn->addLayout(titleRow);
    auto* summary = knowledgeText(o.summarySentence(), palette.secondaryText, {14, 400, 4});
    summary->setObjectName(QStringLiteral("overviewSummary"));
    headerColumn->addWidget(summary);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The buttons follow the number of drafts: none with 0, the first with 1, both from 2 on. A
    // callback whose button is not made is simply dropped.
    if (o.draftCount > 0) {
        auto* latest = SizedPrimaryButton(QStringLiteral("查看最新稿件"), std::move(onViewLatest));
        latest->setObjectName(QStringLiteral("viewLatestDraft"));
        buttons->addWidget(latest);
    }
    if (o.draftCount >= 2) {
        auto* compare = SizedSecondaryButton(QStringLiteral("版本对比"), std::move(onCompare));
        compare->setObjectName(QStringLiteral("compareVersions"));
        buttons->addWidget(compare);
    }
    buttons->addStretch();
    headerColumn->addLayout(buttons);
    // Takes the spare height when the metrics beside the header are taller, which keeps title,
    // summary and buttons at the top.
    headerColumn->addStretch();
    m_layout->addWidget(header, 1);

    auto* metrics = new QWidget;
    // resizeEvent looks the block up by this name. Renaming it here alone would leave its width
    // unset in the wide arrangement.
    metrics->setObjectName(QStringLiteral("metricsPanel"));
    auto* metricsColumn = bareColumn(metrics, 12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(knowledgeText(QStringLiteral("关键指标"), palette.primaryText, {15, 600}));
    heading->addSpacing(8);
    heading->addWidget(knowledgeText(QStringLiteral("实时统计数据"), palette.secondaryText, {11}), 1);
    metricsColumn->addLayout(heading);
    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // The number of different types, shown both in the caption of the first card and as the value
    // of the last.
    const qint64 kinds = qint64(o.typeCounts.size());
    grid->addWidget(metricCard(QStringLiteral("总内容数"), QString::number(o.totalCount),
                               QString::number(kinds) + QStringLiteral(" 种类型"), palette.accentBlue, palette), 0, 0);
    grid->addWidget(metricCard(QStringLiteral("总积分消耗"), compactCount(o.totalPoints),
                               QStringLiteral("平均 ") + QString::number(roundedAverage(o.totalPoints, o.totalCount))
                                   + QStringLiteral(" 积分/内容"),
                               knowledge_colors::amber, palette), 0, 1);
    grid->addWidget(metricCard(QStringLiteral("内容字符"), compactCount(o.draftCharacters),
                               QStringLiteral("平均 ") + QString::number(o.averageDraftCharacters())
                                   + QStringLiteral(" 字符/内容"),
                               knowledge_colors::green, palette), 1, 0);
    grid->addWidget(metricCard(QStringLiteral("活跃类型"), QString::number(kinds),
                               dominantTypeLabel(o.typeCounts) + QStringLiteral(" 占主导"), knowledge_colors::violet,
                               palette), 1, 1);
    // Row 2 holds no card. Its stretch takes the surplus height beside a tall distribution, so the
    // cards keep their own height.
    grid->setRowStretch(2, 1);
    body->addLayout(grid, 3);
    // Without any types there is nothing to distribute and the grid has the whole width; otherwise
    // the two share it 3 to 2.
    if (!o.typeCounts.empty())
        body->addWidget(distributionPanel(o, palette), 2);
    metricsColumn->addLayout(body);
    m_layout->addWidget(metrics);
}

bool KnowledgeOverviewPanel::isSideBySide() const
{
    // The layout's direction is itself the record of the current arrangement, so no separate flag
    // can drift from it.
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

void KnowledgeOverviewPanel::resizeEvent(QResizeEvent* event)
{
    // Acts only when the threshold is crossed: 1279 px is stacked, 1280 px side by side. The
    // constructor starts stacked with free widths, so a narrow first size needs no change.
    const bool wide = width() >= PM::kWideOverviewWidth;
    if (wide != isSideBySide()) {
        m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        QWidget* metrics = findChild<QWidget*>(QStringLiteral("metricsPanel"));
        if (metrics) {
            // Equal minimum and maximum fix the metrics at 640 px. At a panel width of 1280 the
            // header then gets 1280 - 48 margins - 20 spacing - 640 = 572 px. Stacked, 0 and
            // QWIDGETSIZE_MAX lift both limits again.
            metrics->setMinimumWidth(wide ? PM::kMetricsPanelWidth : 0);
            metrics->setMaximumWidth(wide ? PM::kMetricsPanelWidth : QWIDGETSIZE_MAX);
        }
    }
    QWidget::resizeEvent(event);
}

void KnowledgeOverviewPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_palette.accentBlue, 0.15), 1));
    p.setBrush(m_palette.cardFill);
    // Half a pixel inwards, so that the 1 px border, centred on its path, lies wholly inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

} // namespace ltt::studio
