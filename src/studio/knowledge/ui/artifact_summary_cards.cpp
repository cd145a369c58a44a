/*
 * Turns one knowledge artifact into a list card. The artifact's type picks a content builder,
 * which parses the artifact's data into a payload, fills a column with title, sections and footer
 * in that order, and hands the finished widget back to be put in the shared frame. A payload that
 * fails to parse raises an exception that is caught at the top, where a plain error body replaces
 * the content. Each typed builder parses before it creates its column, so a failed parse leaves no
 * half-built, parentless widget behind.
 */
#include "studio/knowledge/ui/artifact_summary_cards.h"

#include "editor/convert/link_host_chip.h"
#include "core/logging.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/knowledge/knowledge_payloads.h"
#include "studio/knowledge/knowledge_summary.h"
#include "studio/knowledge/ui/artifact_card_frame.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::studio {

namespace {

namespace C = knowledge_colors;
using M = KnowledgeCardMetrics;

// A tappable box that opens an address in the browser and keeps the tap from the card.
class BrowserLinkBox : public PressableWidget {
public:
    // The layout is created with the box as its parent, so the box owns it. The style's margin
    // applies equally to all four sides, and spacing is zero, so callers add each gap inside the
    // box themselves.
    BrowserLinkBox(QString url, KnowledgeBoxStyle style, QWidget* parent = nullptr)
        : PressableWidget(parent), m_url(std::move(url)), m_style(style), m_column(new QVBoxLayout(this))
    {
        setCursor(Qt::PointingHandCursor);
        m_column->setContentsMargins(style.margin, style.margin, style.margin, style.margin);
        m_column->setSpacing(0);
    }
    QVBoxLayout* column() const { return m_column; }
    const QString& url() const { return m_url; }

protected:
    void onTap() override { convert::openLinkInBrowser(m_url); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_style.border, 1));
        // Hovering blends the fill halfway towards the border colour, so the feedback follows
        // whatever palette the style was built from.
        p.setBrush(isHovered() ? lerpColor(m_style.fill, m_style.border, 0.5) : m_style.fill);
        // A 1-pixel pen is centred on its path, so the rectangle is inset by half a pixel. For a
        // box 100 wide the path runs from 0.5 to 99.5 and the stroke fills the outermost pixels
        // without being cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius, m_style.radius);
    }

private:
    QString m_url;
    KnowledgeBoxStyle m_style;
    QVBoxLayout* m_column;
};

// The content column a variant fills: the title, its sections 12 apart, then 16 and the footer.
class CardColumn {
public:
    // The widget starts without a parent and this class never deletes it; whoever calls take()
    // must give it an owner. The title goes in here, so it stands above everything added later.
    CardColumn(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
        : m_widget(new QWidget), m_layout(new QVBoxLayout(m_widget)), m_palette(palette)
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        m_layout->addWidget(knowledgeText(artifact.name, palette.primaryText, {M::kTitleSize, 700, 2}));
    }
    void section(QWidget* child)
    {
        // The gap goes before the child rather than after it. The first section is thereby set off
        // from the title, and the last one leaves no extra gap to add to the footer's own.
        m_layout->addSpacing(M::kSectionGap);
        m_layout->addWidget(child);
    }
    // Tags on the left (wrapping unless `plainRow`), the points badge at the right end.
    void footer(const std::vector<QWidget*>& tags, QWidget* badge)
    {
        m_layout->addSpacing(M::kFooterGap);
        auto* row = new QHBoxLayout;
        row->setSpacing(M::kSectionGap);
        auto* wrap = new WrapRow(8);
        for (QWidget* tag : tags)
            wrap->add(tag);
        // The stretch gives the tags all the width the badge leaves over, which also pushes the
        // badge to the right when there are no tags. Bottom alignment keeps the badge level with
        // the last line once the tags wrap.
        row->addWidget(wrap, 1, Qt::AlignBottom);
        row->addWidget(badge, 0, Qt::AlignBottom);
        m_layout->addLayout(row);
    }
    // For builders whose left side is more than one wrapping row of tags. The new row adopts the
    // given layout, so it must not already belong to a widget or to another layout. The left side
    // is not bottom-aligned here; a caller that wants that sets it on its own items.
    void footerLayout(QLayout* left, QWidget* badge)
    {
        m_layout->addSpacing(M::kFooterGap);
        auto* row = new QHBoxLayout;
        row->setSpacing(M::kSectionGap);
        row->addLayout(left, 1);
        row->addWidget(badge, 0, Qt::AlignBottom);
        m_layout->addLayout(row);
    }
    // Hands over the widget without clearing the member, so call it once, after the footer. The
    // column object may then go out of scope, since the layout belongs to the widget.
    QWidget* take() { return m_widget; }

private:
    QWidget* m_widget;
    QVBoxLayout* m_layout;
    KnowledgePalette m_palette;
};

QWidget* tag(const QString& text, const QColor& colour, KnowledgeTagStyle style = {})
{
    return new KnowledgeTag(text, colour, style);
}

// The unit is UTF-8 and must bring its own leading space: 3 with " 位成员" gives "... 还有 3 位成员".
// Callers pass the number left out, not the total, and only when it is above zero.
QString moreLine(qsizetype more, const char* unit)
{
    return QStringLiteral("... 还有 ") + QString::number(more) + QString::fromUtf8(unit);
}

// Used for the details of the creation analysis and the web page card. The bottom margin of 6
// spaces stacked rows, so callers add them without a gap.
QWidget* labeledRow(const QString& label, const QString& value, const KnowledgePalette& palette, int valueLines)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    auto* name = knowledgeText(label + QLatin1Char(':'), palette.secondaryText, {12, 500});
    // A fixed label width makes the values of stacked rows start at the same x position, however
    // long each label is.
    name->setFixedWidth(60);
    // Top alignment keeps the label beside the first line of a value that wraps.
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(knowledgeText(value, palette.primaryText, {12, 400, valueLines}), 1);
    return row;
}

// Takes a fraction and returns whole percent without the sign, which the callers append. Rounding
// rather than truncating matters because 0.29 * 100 comes out just below 29 in floating point and
// would otherwise show as 28.
QString qualityPercent(double goal)
{
    return QString::number(std::llround(goal * 100));
}

QWidget* analysisReportContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = AnalysisReportPayload::fromJson(a.data);
    CardColumn column(a, palette);
    // The objective is optional; without it there is no green box at all, and the synthesis
    // follows the title directly.
    if (p.objective)
        column.section(tintedBox(C::green)->add(knowledgeText(*p.objective, palette.primaryText, {13, 400, 3})));
    column.section(knowledgeText(previewSynthesis(p.synthesis), palette.secondaryText, {14, 400, 3}));
    std::vector<QWidget*> tags;
    // A missing count and a count of zero are treated alike: no source tag is shown, and the
    // footer then holds the points badge alone.
    if (p.sourceCount && *p.sourceCount > 0)
        tags.push_back(tag(QString::number(*p.sourceCount) + QStringLiteral("个来源"), C::blue));
    column.footer(tags, buildPointsBadge(a));
    return column.take();
}

// Serves every type without a case of its own in contentFor, so the data of all those types is
// read as an article draft. If such a read throws, the error card appears instead.
QWidget* genericContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = ArticleDraftPayload::fromJson(a.data);
    CardColumn column(a, palette);
    if (p.memberName || p.rounds || p.qualityScore || p.collaborationStrategy) {
        auto* tags = new WrapRow(8);
        KnowledgeTagStyle round;
        round.radius = 12;
        if (p.memberName)
            tags->add(tag(*p.memberName + QStringLiteral("协作"), C::violet, round));
        // The optional is tested before it is dereferenced, and zero rounds produce no tag.
        if (p.rounds && *p.rounds > 0)
            tags->add(tag(QString::number(*p.rounds) + QStringLiteral("轮协作"), C::green, round));
        // One decimal is enough here: a score of 8.46 shows as "8.5分".
        if (p.qualityScore)
            tags->add(tag(QString::number(*p.qualityScore, 'f', 1) + QStringLiteral("分"), C::amber, round));
        column.section(tintedBox(C::violet)->add(tags));
    }
    column.section(neutralBox(palette)->add(knowledgeText(previewText(p.draft), palette.primaryText, {13, 400, 8})));
    // The character count is taken from the draft itself, not from the preview text put in the box
    // above.
    column.footer({tag(QString::number(shownCharacters(p.draft)) + QStringLiteral(" 字符"), C::indigo)}, buildPointsBadge(a));
    return column.take();
}

QWidget* planMemberRow(const PlanParticipant& member, const KnowledgePalette& palette)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    // A tag with no text serves as the bullet. Having no content to size it, it needs the fixed 8
    // by 8 size set next.
    auto* dot = new KnowledgeTag(QString(), C::pink, {0, 400, 4, 4, 0, 0.3, 0});
    dot->setFixedSize(8, 8);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    // Falls back to the member's id when no name was stored, so the row is not left without a
    // label.
    layout->addWidget(knowledgeText(member.memberName.value_or(member.memberId), palette.primaryText, {12}), 1);
    KnowledgeTagStyle pill;
    pill.fontSize = 10;
    pill.weight = 500;
    pill.radius = 10;
    layout->addWidget(tag(QStringLiteral("第") + QString::number(member.round) + QStringLiteral("轮"), C::pink, pill));
    return row;
}

QWidget* collaborationPlanContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = CollaborationPlanPayload::fromJson(a.data);
    // The display name wins over the raw strategy value. The result is used twice, in the violet
    // box and in the footer tag, so the two agree.
    const QString strategy = p.strategyDisplay.value_or(p.strategy);
    const qsizetype count = qsizetype(p.participants.size());
    CardColumn column(a, palette);
    column.section(tintedBox(C::violet)->add(knowledgeText(strategy, palette.primaryText, {13})));
    auto* members = tintedBox(C::pink);
    members->add(knowledgeText(QStringLiteral("协作成员 (") + QString::number(count) + QLatin1Char(')'), C::pink, {12, 600}));
    // Shows at most two members. The first row gets a gap of 8 below the heading; the second needs
    // none because each member row already carries a bottom margin of 8. With 5 participants, rows
    // 0 and 1 appear and the line after them reports 3 more.
    for (qsizetype i = 0; i < std::min<qsizetype>(count, 2); ++i)
        members->add(planMemberRow(p.participants[std::size_t(i)], palette), i == 0 ? 8 : 0);
    if (count > 2)
        members->add(knowledgeText(moreLine(count - 2, " 位成员"), palette.secondaryText, {11}));
    column.section(members);
    // The goal appears in two forms in this box: 0.85 gives the text "85% 质量标准" and a bold tag
    // "0.85". It returns as a percentage in the footer, and without a goal all of these are left
    // out.
    if (p.qualityGoal) {
        auto* quality = tintedBox(C::amber);
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(knowledgeText(qualityPercent(*p.qualityGoal) + QStringLiteral("% 质量标准"), palette.primaryText, {13}), 1);
        KnowledgeTagStyle badge;
        badge.fontSize = 12;
        badge.weight = 700;
        layout->addWidget(tag(QString::number(*p.qualityGoal, 'f', 2), C::amber, badge));
        quality->add(row);
        column.section(quality);
    }
    // The member tag gives the full number of participants, not just the rows shown above.
    std::vector<QWidget*> tags {tag(strategy, C::purple), tag(QString::number(count) + QStringLiteral(" 位成员"), C::pink),
                                tag(QString::number(p.maxRounds) + QStringLiteral(" 轮最大"), C::gray)};
    if (p.qualityGoal)
        tags.push_back(tag(qualityPercent(*p.qualityGoal) + QStringLiteral("% 质量"), C::amber));
    column.footer(tags, buildPointsBadge(a));
    return column.take();
}

QWidget* creationAnalysisContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = CreationAnalysisPayload::fromJson(a.data);
    // Both the tint and the tag opacity are lower on a dark palette. The indigo colour of the
    // report box is derived from the tint at 0.6 of it, so it is 0.03 in dark and 0.048 in light.
    const double tint = palette.dark ? 0.05 : 0.08;
    KnowledgeTagStyle tagStyle;
    tagStyle.fillOpacity = palette.dark ? 0.08 : 0.10;
    CardColumn column(a, palette);

    auto* report = new KnowledgeBox({withAlpha(C::tealGreen, tint), withAlpha(C::tealGreen, 0.2), M::kBoxRadius,
                                     M::kBoxMargin, withAlpha(C::indigo, tint * 0.6)});
    auto* header = new QWidget;
    auto* headerRow = bareRow(header, 8);
    headerRow->addWidget(new SvgIcon(artifactTypeIcon(a.type), 16, C::tealGreen, IconBlendMode::srcIn));
    headerRow->addWidget(knowledgeText(QStringLiteral("创作分析报告"), C::tealGreen, {13, 600}), 1);
    report->add(header);
    auto* columns = new QWidget;
    auto* twoColumns = bareRow(columns, 16);
    auto* topic = new QVBoxLayout;
    topic->setSpacing(4);
    topic->addWidget(knowledgeText(QStringLiteral("分析主题"), palette.secondaryText, {11, 600}));
    topic->addWidget(knowledgeText(p.topic, palette.primaryText, {12, 500, 3}));
    // The stretch takes up spare height, so the topic stays at the top when the keyword column
    // beside it is taller.
    topic->addStretch();
    auto* keywords = new QVBoxLayout;
    keywords->setSpacing(4);
    keywords->addWidget(knowledgeText(QStringLiteral("核心关键词"), palette.secondaryText, {11, 600}));
    auto* keywordTags = new WrapRow(4);
    KnowledgeTagStyle keywordStyle = tagStyle;
    keywordStyle.fontSize = 10;
    keywordStyle.weight = 500;
    keywordStyle.padX = 6;
    keywordStyle.padY = 2;
    // Only the first three keywords become chips, while the footer tag counts them all: with 7
    // keywords the card shows 3 chips and "7 个关键词". An empty list gives no chips, and the heading
    // remains.
    for (qsizetype i = 0; i < std::min<qsizetype>(p.keywords.size(), 3); ++i)
        keywordTags->add(tag(p.keywords[i], C::indigo, keywordStyle));
    keywords->addWidget(keywordTags);
    keywords->addStretch();
    // Equal stretch factors share the spare width evenly between the two halves.
    twoColumns->addLayout(topic, 1);
    twoColumns->addLayout(keywords, 1);
    report->add(columns, 12);
    column.section(report);

    // The box is built only when at least one of its rows will exist, so an empty frame is never
    // drawn. Each row is then tested on its own.
    if (p.style || p.audience || p.objective) {
        auto* details = new KnowledgeBox({palette.dark ? withAlpha(QColor(0x3A, 0x3A, 0x3C), 0.4) : withAlpha(C::purple, 0.05),
                                          withAlpha(C::purple, 0.15)});
        if (p.style)
            details->add(labeledRow(QStringLiteral("风格"), *p.style, palette, 2));
        if (p.audience)
            details->add(labeledRow(QStringLiteral("受众"), *p.audience, palette, 2));
        if (p.objective)
            details->add(labeledRow(QStringLiteral("目标"), *p.objective, palette, 2));
        column.section(details);
    }

    // The footer's left side is up to two fixed rows instead of a wrapping one: keyword count and
    // objective first, style and audience below. Free text is cut, to 12 for the objective and 10
    // for the audience, because these rows do not wrap.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(tag(QString::number(p.keywords.size()) + QStringLiteral(" 个关键词"), C::indigo, tagStyle));
    if (p.objective)
        first->addWidget(tag(cutWithEllipsis(*p.objective, 12), C::tealGreen, tagStyle));
    first->addStretch();
    rows->addLayout(first);
    // Without style and audience the second row is not created, which avoids an empty line and its
    // spacing of 8.
    if (p.style || p.audience) {
        auto* second = new QHBoxLayout;
        second->setSpacing(8);
        if (p.style)
            second->addWidget(tag(*p.style, C::purple, tagStyle));
        if (p.audience)
            second->addWidget(tag(cutWithEllipsis(*p.audience, 10), C::red, tagStyle));
        second->addStretch();
        rows->addLayout(second);
    }
    column.footerLayout(rows, buildPointsBadge(a));
    return column.take();
}

QWidget* resultPreviewTile(const WebSearchResult& result, const KnowledgePalette& palette)
{
    // The whole tile is the link: a tap opens the result's address and does not reach the card
    // around it. The last two numbers are the corner radius and the margin.
    auto* tile = new BrowserLinkBox(result.url, {palette.neutralTileFill, palette.neutralBorder, 6, 10});
    auto* title = knowledgeText(result.title, palette.primaryText, {13, 600});
    tile->column()->addWidget(title);
    // The gap of 4 belongs to the snippet, so a result without one has no doubled space above its
    // address line.
    if (result.snippet) {
        tile->column()->addSpacing(4);
        tile->column()->addWidget(knowledgeText(*result.snippet, palette.secondaryText, {11, 400, 2}));
    }
    tile->column()->addSpacing(6);
    auto* link = new QHBoxLayout;
    link->setSpacing(4);
    link->addWidget(new SvgIcon(QStringLiteral("assets/icons/knowledge/link.svg"), 12, C::blue, IconBlendMode::srcIn));
    link->addWidget(knowledgeText(result.url, C::blue, {11}), 1);
    tile->column()->addLayout(link);
    return tile;
}

QWidget* searchResultsContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = WebSourceListPayload::fromJson(a.data);
    const qsizetype count = qsizetype(p.results.size());
    CardColumn column(a, palette);
    auto* inner = new KnowledgeBox({withAlpha(C::tealGreen, 0.08), withAlpha(C::tealGreen, 0.2), 6});
    inner->add(knowledgeText(QLatin1Char('"') + p.query + QLatin1Char('"'), palette.primaryText, {14, 600, 2}));
    column.section(tintedBox(C::tealGreen)->add(inner));
    auto* results = tintedBox(C::blue);
    results->add(knowledgeText(QStringLiteral("搜索结果 (") + QString::number(count) + QLatin1Char(')'), C::blue, {12, 600}));
    // Shows at most three results, the first 8 below the heading and the others 12 apart. With 5
    // results the line after them reports 2 more.
    for (qsizetype i = 0; i < std::min<qsizetype>(count, 3); ++i)
        results->add(resultPreviewTile(p.results[std::size_t(i)], palette), i == 0 ? 8 : 12);
    if (count > 3)
        results->add(knowledgeText(moreLine(count - 3, " 个结果"), palette.secondaryText, {11}), 8);
    column.section(results);
    std::vector<QWidget*> tags {tag(cutWithEllipsis(p.query, 12), C::tealGreen),
                                tag(QString::number(count) + QStringLiteral(" 个结果"), C::blue)};
    // Calling front() on an empty list is undefined, so this check must stay. The chip stands for
    // the first result only.
    if (count > 0)
        tags.push_back(convert::linkHostChip(p.results.front().url));
    column.footer(tags, buildPointsBadge(a));
    return column.take();
}

QWidget* webPageContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = WebPageContentPayload::fromJson(a.data);
    CardColumn column(a, palette);
    auto* info = tintedBox(C::orange);
    if (p.name)
        info->add(labeledRow(QStringLiteral("标题"), *p.name, palette, 1));
    // The address row is always present, so the orange box is never empty even when the page has
    // no name.
    info->add(labeledRow(QStringLiteral("URL"), p.url, palette, 1));
    column.section(info);
    // Missing and empty text are both skipped here, so no blank box appears. The footer tests only
    // for presence, so an empty text still gets its character tag there.
    if (p.purified && !p.purified->isEmpty())
        column.section(neutralBox(palette)->add(knowledgeText(previewText(*p.purified), palette.primaryText, {13, 400, 4})));

    auto* left = new QHBoxLayout;
    auto* tags = new WrapRow(8);
    if (p.name)
        tags->add(tag(cutWithEllipsis(*p.name, 10), C::orange));
    tags->add(convert::linkHostChip(p.url));
    if (p.purified)
        tags->add(tag(QString::number(shownCharacters(*p.purified)) + QStringLiteral(" 字符"), C::blue));
    if (p.stats) {
        const auto words = p.stats->find("word_count");
        // A missing key and an explicit null both mean that no word count is shown. The end check
        // must come first, since the iterator may not be dereferenced otherwise.
        if (words != p.stats->end() && !words->is_null())
            tags->add(tag(knowledgeValueText(*words) + QStringLiteral(" 词"), C::violet));
    }
    left->addWidget(tags, 1, Qt::AlignBottom);
    // The box margin is 0 because it would apply equally to all sides; the inner row supplies the
    // uneven padding of 10 by 6 instead.
    auto* open = new BrowserLinkBox(p.url, {withAlpha(C::orange, 0.1), withAlpha(C::orange, 0.2), 8, 0});
    auto* openRow = new QHBoxLayout;
    openRow->setContentsMargins(10, 6, 10, 6);
    openRow->setSpacing(4);
    openRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/knowledge/open.svg"), 14, C::orange, IconBlendMode::srcIn));
    openRow->addWidget(knowledgeText(QStringLiteral("打开页面"), C::orange, {12, 600}));
    open->column()->addLayout(openRow);
    open->setObjectName(QStringLiteral("openPageButton"));
    left->addSpacing(M::kSectionGap);
    left->addWidget(open, 0, Qt::AlignBottom);
    left->addSpacing(8 - M::kSectionGap);
    column.footerLayout(left, buildPointsBadge(a));
    return column.take();
}

QWidget* taskLogContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    const auto p = WorkflowLogPayload::fromJson(a.data);
    const qsizetype count = p.workflowLog.size();
    CardColumn column(a, palette);
    auto* box = new KnowledgeBox({C::logFill, withAlpha(C::violet, 0.3), M::kBoxRadius, 16});
    auto* list = new QWidget;
    auto* lines = bareColumn(list, 0);
    for (qsizetype i = 0; i < std::min<qsizetype>(count, 4); ++i) {
        lines->addSpacing(4);
        lines->addWidget(knowledgeText(p.workflowLog[i], Qt::white, {12, 400, 2}));
        lines->addSpacing(4);
        // Compares with the total, not with the number shown. With 3 entries the third has no line
        // under it; with 6 entries the fourth does, which separates it from the count of the
        // remaining ones.
        if (i != count - 1) {
            auto* separator = new KnowledgeBox({withAlpha(Qt::white, 0.1), {}, 0, 0});
            separator->setFixedHeight(1);
            separator->setObjectName(QStringLiteral("logSeparator"));
            lines->addWidget(separator);
        }
    }
    // Caps the height however many lines the entries wrap to. The count of further entries is
    // added to the box rather than to this list, so it lies outside the cap.
    list->setMaximumHeight(120);
    box->add(list);
    if (count > 4)
        box->add(knowledgeText(moreLine(count - 4, " 条日志"), withAlpha(Qt::white, 0.6), {11}), 8);
    column.section(box);
    column.footer({tag(QString::number(count) + QStringLiteral(" 条日志"), C::violet)}, buildPointsBadge(a));
    return column.take();
}

// Reads only the artifact's own fields and never parses its data, so it cannot raise the same read
// error again while handling it.
QWidget* unreadableContent(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    CardColumn column(a, palette);
    column.section(knowledgeText(QStringLiteral("内容格式有误，无法显示"), C::red, {13}));
    column.footer({}, buildPointsBadge(a));
    return column.take();
}

// A new type falls through to the generic card until it gets a case here, and its data must then
// be readable as an article draft.
QWidget* contentFor(const KnowledgeArtifact& a, const KnowledgePalette& palette)
{
    using T = KnowledgeArtifactType;
    switch (a.type) {
    case T::requirementAnalysis: return creationAnalysisContent(a, palette);
    case T::collaborationPlan: return collaborationPlanContent(a, palette);
    case T::webSourceList: return searchResultsContent(a, palette);
    case T::analysisReport: return analysisReportContent(a, palette);
    case T::webPageContent: return webPageContent(a, palette);
    case T::scratchpad: return taskLogContent(a, palette);
    default: return genericContent(a, palette);
    }
}

} // namespace

// The tag has no parent when returned; the footer row that receives it places it under the card's
// widget.
QWidget* buildPointsBadge(const KnowledgeArtifact& artifact)
{
    return new KnowledgeTag(QString::number(artifact.finalDeductionPower) + QStringLiteral(" 积分"), C::amber);
}

ArtifactCardFrame* buildArtifactCard(const KnowledgeArtifact& artifact, std::function<void()> onTap,
                                     const KnowledgePalette& palette)
{
    QWidget* body = nullptr;
    try {
        // Parsing happens inside this call, so it must stay within the try block. Only payload
        // read errors are turned into the error card; other exceptions pass on to the caller.
        body = contentFor(artifact, palette);
    } catch (const PayloadReadError& error) {
        // Both values go into one arg call, so a "%2" occurring in the id is not itself replaced
        // by the error text.
        logWarn(QStringLiteral("knowledge artifact %1 does not read: %2").arg(artifact.id, QString::fromUtf8(error.what())));
        body = unreadableContent(artifact, palette);
    }
    return new ArtifactCardFrame(artifact, palette, body, std::move(onTap));
}

} // namespace ltt::studio
