/*
 * Builds the bodies of the artifact detail dialogs and the insert buttons of two of them. A
 * buildBody override hands its artifact to readBody, which parses the JSON into a payload struct
 * and passes that to a lambda that makes the widgets; a payload that does not parse ends as a
 * short notice instead. Most bodies are a stack of titled sections joined by sectionColumn, while
 * the analysis report lays out its own height. The insert actions are coroutines that watch the
 * dialog through a QPointer, since it can close before they run. detailCardFor ties an artifact
 * type to its card.
 */
#include "studio/knowledge/ui/artifact_detail_cards.h"

#include "core/logging.h"
#include "editor/ai/article_from_content.h"
#include "editor/convert/link_host_chip.h"
#include "kit/pressable_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/knowledge/artifact_detail_text.h"
#include "studio/knowledge/knowledge_payloads.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::studio {

namespace {

namespace C = knowledge_colors;

const QColor kOrange = C::orange;
const QColor kRiskRed {0xDC, 0x26, 0x26};
const QColor kRed {0xEF, 0x44, 0x44};
const QColor kCyan {0x06, 0xB6, 0xD4};

constexpr int kSectionGap = 16;
// Limits the whole sources section. The list inside gets what is left after the section's own
// parts: 280 - 70 = 210 pixels.
constexpr int kSourcesMaxHeight = 280;
// Limits the whole objective section, its margins and title row included, not just the text.
constexpr int kObjectiveMaxHeight = 120;
constexpr int kSectionChrome = 70; // an accent section's margins and header row


// Stacks the children top to bottom and skips null entries. The host is made without a parent, so
// the caller must put it into a layout, which then takes it over with its children.
QWidget* column(std::initializer_list<QWidget*> children, int spacing)
{
    auto* host = new QWidget;
    auto* layout = bareColumn(host, spacing);
    for (QWidget* child : children) {
        if (child)
            layout->addWidget(child);
    }
    return host;
}

// Unlike column() this adds the entries unchecked, so a section that does not apply has to be left
// out of the vector and not passed as null.
QWidget* sectionColumn(const std::vector<QWidget*>& sections)
{
    auto* host = new QWidget;
    auto* layout = bareColumn(host, kSectionGap);
    for (QWidget* section : sections)
        layout->addWidget(section);
    return host;
}

// A body whose data does not read as its kind says so instead of showing half of it.
QWidget* unreadableBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette, const std::exception& error)
{
    // The log gets the artifact id and the parser's message; the user sees just the fixed text
    // below.
    logWarn(QStringLiteral("artifact %1 does not read: %2").arg(artifact.id, QString::fromUtf8(error.what())));
    auto* text = detailText(QStringLiteral("内容格式有误，无法显示"), palette.secondaryText, {14, 400, true});
    text->setObjectName(QStringLiteral("artifactUnreadable"));
    return text;
}

// Turns an artifact's JSON into a dialog body. Payload supplies the static fromJson, and build
// receives the parsed struct and returns the content widget. The struct is a temporary that dies
// when build returns, so a widget callback that needs a field later must copy it. With scrolls
// false the content gets the dialog's padding but no scroll area around it, for bodies that divide
// the given height themselves.
template <class Payload, class Build>
QWidget* readBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette, int screenWidth, Build build,
                  bool scrolls = true)
{
    QWidget* content = nullptr;
    // Parsing and building share the try, so a PayloadReadError from either one leads to the
    // notice. Other exception types pass through to the caller.
    try {
        content = build(Payload::fromJson(artifact.data));
    } catch (const PayloadReadError& error) {
        content = unreadableBody(artifact, palette, error);
    }
    if (scrolls)
        return dialogScrollBody(content, screenWidth, palette);
    auto* holder = new QWidget;
    auto* layout = bareColumn(holder, 0);
    const int padding = dialogContentPadding(screenWidth);
    layout->setContentsMargins(padding, padding, padding, padding);
    // The stretch hands the content the full height of the holder, which the report needs for its
    // synthesis panel to fill the space between the other parts.
    layout->addWidget(content, 1);
    return holder;
}

// A tappable box that opens an address in the browser.
class LinkBox : public PressableWidget {
public:
    // The column is installed on the box right in the initializer list, so callers can fill it
    // through layout() straight after construction. An invalid border colour stands for no
    // outline.
    LinkBox(QString url, QColor fill, QColor border, double radius, QMargins margins)
        : m_url(std::move(url)), m_fill(fill), m_border(border), m_radius(radius), m_column(new QVBoxLayout(this))
    {
        setObjectName(QStringLiteral("knowledgeLinkBox"));
        // The class is local to this source file, so the address is also put in a dynamic
        // property, where it can be read through plain QObject access.
        setProperty("url", m_url);
        setCursor(Qt::PointingHandCursor);
        m_column->setContentsMargins(margins);
        m_column->setSpacing(0);
    }
    // Hides QWidget::layout() and returns the concrete box layout, so callers can use addSpacing()
    // without a cast. Through a QWidget pointer the base version is called instead.
    QVBoxLayout* layout() const { return m_column; }
    // Does from code what a tap does, since onTap() is protected.
    void open() { onTap(); }

protected:
    void onTap() override { convert::openLinkInBrowser(m_url); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        // On hover the fill moves 40% toward the border colour. Without a valid border it is mixed
        // with itself, so such a box does not change under the pointer.
        p.setBrush(isHovered() ? lerpColor(m_fill, m_border.isValid() ? m_border : m_fill, 0.4) : m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QString m_url;
    QColor m_fill;
    QColor m_border;
    double m_radius;
    QVBoxLayout* m_column;
};

// Puts an icon in front of a text widget that takes the remaining width. Top alignment keeps the
// icon beside the first line when the text wraps to several. A fractional iconSize is cut to whole
// pixels for the widget's size.
QWidget* iconRow(const QString& iconPath, const QColor& iconColour, QWidget* text, double iconSize = 16)
{
    auto* row = new QWidget;
    auto* layout = bareRow(row, 8);
    auto* glyph = new SvgIcon(iconPath, iconSize, iconColour, IconBlendMode::srcIn);
    glyph->setFixedSize(int(iconSize), int(iconSize));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

// A view at most `maxHeight` high that scrolls what does not fit.
QWidget* capped(QWidget* content, int maxHeight, const QColor& fill)
{
    auto* frame = new ScrollFrame(content);
    // The colour is captured by value, because the callback is kept by the frame and can be asked
    // after this function has returned.
    fillScrollFrameBackground(frame, [fill] { return fill; });
    content->adjustSize();
    frame->setMaximumHeight(maxHeight);
    // The minimum follows the content but stays between 40 and maxHeight. With a limit of 210,
    // content 25 high gives 40, content 130 high gives 130 and content 500 high gives 210, where
    // the scrolling starts. Without this minimum a layout could squeeze the list flat.
    frame->setMinimumHeight(std::min(maxHeight, std::max(40, content->sizeHint().height())));
    return frame;
}

// Half transparent in both themes, so the tint of the section behind a tile still shows through
// it.
QColor neutralTileFill(const KnowledgePalette& palette)
{
    return palette.dark ? withAlpha(QColor(0x3A, 0x3A, 0x3C), 0.5) : withAlpha(QColor(0xFC, 0xFC, 0xFC), 0.5);
}

// The faint outline that goes with neutralTileFill, again chosen by theme.
QColor tileBorder(const KnowledgePalette& palette)
{
    return palette.dark ? withAlpha(QColor(0x49, 0x45, 0x4F), 0.2) : withAlpha(QColor(0xCA, 0xC4, 0xD0), 0.2);
}

} // namespace

// --- shared blocks ---------------------------------------------------------------------------

AccentSection::AccentSection(const QString& title, const QColor& accent, const QString& iconPath, QWidget* content,
                             const QString& badge, QWidget* parent)
    : QWidget(parent), m_title(title), m_accent(accent)
{
    // Default name of a section. A caller that needs to tell one section from the others replaces
    // it after construction, as the report does for its objective and its sources.
    setObjectName(QStringLiteral("accentSection"));
    setProperty("title", title);
    auto* layout = bareColumn(this, 0);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* iconBox = new KnowledgeBox({withAlpha(accent, 0.10), QColor(), 6, 8});
    auto* glyph = new SvgIcon(iconPath, 16, accent, IconBlendMode::srcIn);
    glyph->setFixedSize(16, 16);
    iconBox->add(glyph);
    // Keeps the tinted square at the size of its icon; otherwise the header row could stretch it.
    iconBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(iconBox);
    auto* heading = detailText(title, accent, {16, 600});
    heading->setObjectName(QStringLiteral("accentSectionTitle"));
    // The title stays on one line, so that the badge can follow right behind it and the stretch
    // takes the rest of the row.
    heading->setWordWrap(false);
    header->addWidget(heading);
    if (!badge.isEmpty()) {
        header->addSpacing(0);
        header->addWidget(new KnowledgeTag(badge, accent, {11, 600, 12, 8, 3, 0.10, 0.0}));
    }
    header->addStretch();
    layout->addLayout(header);
    // Null content is allowed and gives a section with a header alone, without the gap that would
    // otherwise hang below it.
    if (content) {
        layout->addSpacing(16);
        layout->addWidget(content);
    }
}

void AccentSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_accent, 0.15), 1));
    // Both colours are the accent at low opacity, so the section takes on the surface it lies on.
    // A child that needs an opaque background has to mix the same 5% itself, as the report's
    // source list does.
    p.setBrush(withAlpha(m_accent, 0.05));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// One "label: value" line. The fixed label width makes the values of stacked rows start at the
// same x, so rows that belong together should pass the same width. The colon is added here and
// must not be part of the label. Label and value are also kept as properties, where the label is
// stored without its colon.
QWidget* buildDetailRow(const QString& label, const QString& value, const KnowledgePalette& palette, int labelWidth,
                        double size)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("detailRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* layout = bareRow(row, 0);
    auto* name = detailText(label + QStringLiteral(":"), palette.secondaryText, {size, 500});
    name->setFixedWidth(labelWidth);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(detailText(value, palette.primaryText, {size, 400, false, false, true}), 1, Qt::AlignTop);
    return row;
}

QWidget* keywordChips(const QStringList& keywords, const KnowledgePalette& palette)
{
    // An empty list gives a plain notice instead of a chip row, so callers can add the result
    // without a check; a widget named keywordChips then does not exist.
    if (keywords.isEmpty())
        return detailText(QStringLiteral("暂无策略关键词"), palette.secondaryText, {12, 400, true});
    auto* chips = new WrapRow(8);
    chips->setObjectName(QStringLiteral("keywordChips"));
    for (const QString& keyword : keywords)
        chips->add(new KnowledgeTag(keyword, C::indigo, {11, 600, 12, 8, 4, 0.10, 0.30}));
    return chips;
}

// The tap action handed to the base calls run() and drops the returned task on purpose. A QCoro
// task starts at once and goes on running after its handle is gone, so nobody has to hold it.
InsertArticleButton::InsertArticleButton(const KnowledgePalette& palette, int screenWidth,
                                         std::function<QCoro::Task<bool>()> insert, QWidget* parent)
    : DialogActionButton(knowledgeIconPath("insert"), QStringLiteral("插入爆文"), palette.secondaryText, screenWidth,
                         [this] { (void)run(); }, parent),
      m_insert(std::move(insert))
{
    setObjectName(QStringLiteral("insertArticleButton"));
}

// Runs the insert callback once per tap and ignores taps that come while it is still working. The
// callback's bool result is dropped here, so a failure has to be reported by the callback itself.
QCoro::Task<void> InsertArticleButton::run()
{
    if (m_busy || !m_insert)
        co_return;
    // The button can be deleted while the coroutine is suspended, for instance when its dialog
    // closes. After the co_await, members may be touched only through this pointer.
    QPointer<InsertArticleButton> self(this);
    // Set before the callback starts, because a task runs synchronously up to its first suspension
    // and a second tap may arrive at any point after that.
    m_busy = true;
    QCoro::Task<bool> inserting = m_insert();
    (void)co_await std::move(inserting);
    if (self)
        self->m_busy = false;
}

// --- collaboration plan ----------------------------------------------------------------------

namespace {

// Shows the goal twice, as a percentage and as a plain number. The value is read as a fraction and
// is not clamped: 0.856 gives "86% 质量标准" on the left and "0.86" in the badge.
QWidget* qualityGoal(double goal, const KnowledgePalette& palette)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("qualityGoal"));
    auto* layout = bareRow(row, 12);
    layout->addWidget(column({detailText(QString::number(qRound(goal * 100)) + QStringLiteral("% 质量标准"),
                                         palette.primaryText, {16, 600}),
                              detailText(QStringLiteral("目标质量评分"), palette.secondaryText, {12})},
                             4),
                      1);
    // The row gives its stretch to the text column, so the badge stays at the right edge at its
    // natural width.
    auto* badge = new KnowledgeBox({withAlpha(C::amber, 0.10), QColor(), 12, 12});
    badge->add(detailText(QString::number(goal, 'f', 2), C::amber, {18, 700}));
    layout->addWidget(badge);
    return row;
}

// One participant of the plan as a bordered tile. Fields that the payload may lack either fall
// back to a related field or drop their whole block, so a sparse member still gives a readable
// tile.
QWidget* participantTile(const PlanParticipant& member, const KnowledgePalette& palette)
{
    auto* tile = new KnowledgeBox({neutralTileFill(palette), tileBorder(palette), 8, 12});
    tile->setObjectName(QStringLiteral("participantTile"));
    auto* header = new QWidget;
    auto* headerRow = bareRow(header, 8);
    auto* dot = new KnowledgeBox({withAlpha(C::pink, 0.3), QColor(), 6, 0});
    dot->setFixedSize(12, 12);
    headerRow->addWidget(dot);
    // Falls back to the member's id when the plan carries no name, so the tile is never without a
    // heading widget. The round tag beside it reads "第2轮" for round 2.
    headerRow->addWidget(detailText(member.memberName.value_or(member.memberId), palette.primaryText, {14, 600}), 1);
    headerRow->addWidget(new KnowledgeTag(QStringLiteral("第") + QString::number(member.round) + QStringLiteral("轮"),
                                          C::pink, {10, 500, 12, 8, 4, 0.10, 0.0}));
    tile->add(header);
    tile->add(buildDetailRow(QStringLiteral("角色"), member.roleDisplay.value_or(member.role), palette), 8);
    // Two fallbacks in a row: the display text if there is one, else the raw assigned role, else
    // "未分配". The row is therefore shown even when no role was assigned.
    tile->add(buildDetailRow(QStringLiteral("分配角色"),
                             member.assignedRoleDisplay.value_or(member.assignedRole.value_or(QStringLiteral("未分配"))),
                             palette),
              4);
    if (member.description)
        tile->add(detailText(*member.description, palette.primaryText, {13, 400, false, false, true}), 8);
    // A missing list and an empty one are treated alike, so the heading does not stand above
    // nothing. The same test guards the skills further down.
    if (member.specificTasks && !member.specificTasks->isEmpty()) {
        auto* tasks = new QWidget;
        auto* list = bareColumn(tasks, 4);
        list->addWidget(detailText(QStringLiteral("具体任务:"), palette.primaryText, {12, 600}));
        for (const QString& task : *member.specificTasks) {
            auto* line = new QWidget;
            auto* lineRow = bareRow(line, 8);
            auto* bullet = new KnowledgeBox({withAlpha(C::pink, 0.5), QColor(), 2, 0});
            bullet->setFixedSize(4, 4);
            // Top alignment keeps the dot near the first line of a task that wraps, instead of at
            // the middle of its height.
            lineRow->addWidget(bullet, 0, Qt::AlignTop);
            lineRow->addWidget(detailText(task, palette.primaryText, {12}), 1);
            list->addWidget(line);
        }
        tile->add(tasks, 8);
    }
    if (member.qualityCriteria)
        tile->add(buildDetailRow(QStringLiteral("质量标准"), *member.qualityCriteria, palette), 8);
    if (member.softCapabilities && !member.softCapabilities->isEmpty()) {
        auto* skills = new QWidget;
        auto* list = bareColumn(skills, 4);
        list->addWidget(detailText(QStringLiteral("软技能:"), palette.primaryText, {12, 600}));
        // The skills are short tags that flow onto further lines when the tile is narrow, unlike
        // the tasks, which get a line of their own.
        auto* tags = new WrapRow(8);
        for (const QString& skill : *member.softCapabilities)
            tags->add(new KnowledgeTag(skill, C::violet, {10, 500, 12, 8, 4, 0.10, 0.0}));
        list->addWidget(tags);
        tile->add(skills, 8);
    }
    return tile;
}

} // namespace

// Builds the plan as a stack of sections in a fixed order. Strategy and participants are shown for
// any readable plan; goal, analysis and summary appear only when the payload has them. The lambda
// may capture by reference because readBody calls it before it returns.
QWidget* CollaborationPlanCard::buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    return readBody<CollaborationPlanPayload>(artifact, palette, screenWidth(), [&](const CollaborationPlanPayload& plan) {
        std::vector<QWidget*> sections;
        auto* strategy = new QWidget;
        auto* strategyColumn = bareColumn(strategy, 0);
        strategyColumn->addWidget(detailText(plan.strategyDisplay.value_or(plan.strategy), palette.primaryText, {16, 600}));
        strategyColumn->addSpacing(12);
        strategyColumn->addWidget(
            buildDetailRow(QStringLiteral("最大轮次"), QString::number(plan.maxRounds) + QStringLiteral(" 轮"), palette));
        // The heading above already falls back to the raw strategy. Without a display text this
        // row is left out, so the raw value shows once, as the heading.
        if (plan.strategyDisplay) {
            strategyColumn->addSpacing(8);
            strategyColumn->addWidget(buildDetailRow(QStringLiteral("策略类型"), *plan.strategyDisplay, palette));
        }
        sections.push_back(new AccentSection(QStringLiteral("协作策略"), C::purple, knowledgeIconPath("strategy"), strategy));
        if (plan.qualityGoal)
            sections.push_back(new AccentSection(QStringLiteral("质量目标"), C::amber, knowledgeIconPath("quality"),
                                                 qualityGoal(*plan.qualityGoal, palette)));
        QWidget* members = nullptr;
        // A plan without participants keeps its section and says so there, while the optional
        // sections vanish when they have no data.
        if (plan.participants.empty()) {
            members = detailText(QStringLiteral("暂无参与者信息"), palette.secondaryText, {14, 400, true});
        } else {
            members = new QWidget;
            auto* list = bareColumn(members, 12);
            for (const PlanParticipant& member : plan.participants)
                list->addWidget(participantTile(member, palette));
        }
        sections.push_back(new AccentSection(QStringLiteral("协作参与者"), C::pink, knowledgeIconPath("group"), members));
        // The rows need named fields, so an analysis that is absent, empty or not a JSON object
        // drops the section.
        if (plan.analysis && plan.analysis->is_object() && !plan.analysis->empty()) {
            auto* rows = new QWidget;
            auto* list = bareColumn(rows, 8);
            // The rows follow the iteration order of the JSON object. Keys go through
            // analysisKeyLabel and values through knowledgeValueText, as a value can be of any
            // JSON type.
            for (const auto& [key, value] : plan.analysis->items())
                list->addWidget(buildDetailRow(analysisKeyLabel(toQString(key)), knowledgeValueText(value), palette));
            sections.push_back(new AccentSection(QStringLiteral("分析详情"), C::blue, knowledgeIconPath("analysis"), rows));
        }
        if (plan.summary)
            sections.push_back(new AccentSection(QStringLiteral("计划摘要"), C::green, knowledgeIconPath("summary"),
                                                 detailText(*plan.summary, palette.primaryText,
                                                            {14, 400, false, false, true})));
        return sectionColumn(sections);
    });
}

// --- creation analysis -----------------------------------------------------------------------

namespace {

// The tinted frame of sections 2 to 8 around a neutral inner panel of blocks 12 apart.
class AnalysisSection : public KnowledgeBox {
public:
    // Builds the title row and then an empty panel under it. Blocks belong in inner(); a widget
    // added to the section itself would land below the panel, on the tinted frame.
    AnalysisSection(const QString& title, const QColor& accent, const QString& iconPath, const KnowledgePalette& palette)
        : KnowledgeBox({withAlpha(accent, 0.05), withAlpha(accent, 0.2), 12, 16})
    {
        setObjectName(QStringLiteral("analysisSection"));
        setProperty("title", title);
        auto* header = new QWidget;
        auto* row = bareRow(header, 8);
        auto* box = new KnowledgeBox({withAlpha(accent, 0.10), QColor(), 6, 6});
        auto* glyph = new SvgIcon(iconPath, 18, accent, IconBlendMode::srcIn);
        glyph->setFixedSize(18, 18);
        box->add(glyph);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(box);
        row->addWidget(detailText(title, accent, {16, 600}), 1);
        add(header);
        m_inner = new KnowledgeBox({neutralTileFill(palette), withAlpha(accent, 0.2), 8, 12});
        // The spacing set on the panel's own column keeps its blocks apart, so callers add them
        // without naming a gap.
        m_inner->column()->setSpacing(12);
        add(m_inner, 12);
    }
    // Owned by the section through its layout and valid for as long as the section lives.
    KnowledgeBox* inner() const { return m_inner; }

private:
    KnowledgeBox* m_inner;
};

// The small title of a block within a section. The heading text is repeated as a property on the
// row, because the label itself sits one level deeper.
QWidget* blockHeading(const QString& text, const QString& iconPath, const QColor& iconColour,
                      const KnowledgePalette& palette)
{
    auto* heading = iconRow(iconPath, iconColour, detailText(text, palette.primaryText, {14, 600}), 16);
    heading->setObjectName(QStringLiteral("analysisBlockHeading"));
    heading->setProperty("heading", text);
    return heading;
}

// Shows a JSON object as a heading with one row per key. The labels function turns a raw key into
// its display text for this kind of map. Callers test with presentMap first, since the optional is
// already dereferenced in the call and an empty map would leave a bare heading.
QWidget* mapBlock(const QString& heading, const QString& iconPath, const QColor& accent, const Json& map,
                  AnalysisLabels labels, const KnowledgePalette& palette)
{
    auto* block = new QWidget;
    auto* layout = bareColumn(block, 8);
    layout->addWidget(blockHeading(heading, iconPath, accent, palette));
    // The width of 100 and the size of 13 are the same for all maps, so the values line up from
    // one block to the next.
    for (const auto& [key, value] : map.items())
        layout->addWidget(buildDetailRow(sectionFieldLabel(labels, toQString(key)), formatAnalysisValue(value), palette,
                                         100, 13));
    return block;
}

// True when there is something to list: the field was in the payload, is a JSON object and has at
// least one key. Anything else counts as absent and is not an error.
bool presentMap(const std::optional<Json>& map)
{
    return map && map->is_object() && !map->empty();
}

// The counterpart of mapBlock for a field that is one piece of free text. It does not check for an
// empty string, so that would show as a heading over an empty line.
QWidget* textBlock(const QString& heading, const QString& iconPath, const QColor& accent, const QString& text,
                   const KnowledgePalette& palette)
{
    auto* block = new QWidget;
    auto* layout = bareColumn(block, 8);
    layout->addWidget(blockHeading(heading, iconPath, accent, palette));
    layout->addWidget(detailText(text, palette.primaryText, {14, 400, false, false, true}));
    return block;
}

// The opening panel of the report: a title over a neutral box that holds the topic and the
// keywords side by side.
QWidget* analysisHeader(const CreationAnalysisPayload& analysis, const KnowledgePalette& palette)
{
    auto* header = new KnowledgeBox({withAlpha(C::tealGreen, 0.10), withAlpha(C::tealGreen, 0.35), 12, 16,
                                     withAlpha(C::indigo, 0.08)});
    header->setObjectName(QStringLiteral("analysisHeader"));
    auto* top = new QWidget;
    auto* topRow = bareRow(top, 12);
    auto* box = new KnowledgeBox({withAlpha(C::tealGreen, 0.12), QColor(), 8, 8});
    auto* glyph = new SvgIcon(knowledgeIconPath("summary"), 24, C::tealGreen, IconBlendMode::srcIn);
    glyph->setFixedSize(24, 24);
    box->add(glyph);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    topRow->addWidget(box);
    topRow->addWidget(column({detailText(QStringLiteral("创作分析报告"), palette.primaryText, {20, 700}),
                              detailText(QStringLiteral("基于深入分析为您提供的完整内容创作指导方案"),
                                         palette.secondaryText, {13})},
                             4),
                      1);
    header->add(top);
    auto* inner = new KnowledgeBox({neutralTileFill(palette), withAlpha(C::tealGreen, 0.2), 8, 12});
    auto* columns = new QWidget;
    auto* row = bareRow(columns, 16);
    auto* topic = new QWidget;
    auto* topicColumn = bareColumn(topic, 8);
    topicColumn->addWidget(iconRow(knowledgeIconPath("topic"), palette.secondaryText,
                                   detailText(QStringLiteral("分析主题"), palette.secondaryText, {13, 600}), 14));
    auto* topicText = detailText(analysis.topic, palette.primaryText, {16, 600, false, false, true});
    topicText->setObjectName(QStringLiteral("analysisTopic"));
    topicColumn->addWidget(topicText);
    // The stretch at the end of both columns pushes their content up, so the shorter one stays
    // level with the top of the taller one.
    topicColumn->addStretch();
    auto* keywords = new QWidget;
    auto* keywordColumn = bareColumn(keywords, 8);
    keywordColumn->addWidget(iconRow(knowledgeIconPath("keyword"), C::indigo,
                                     detailText(QStringLiteral("核心关键词"), palette.secondaryText, {13, 600}), 14));
    keywordColumn->addWidget(keywordChips(analysis.keywords, palette));
    keywordColumn->addStretch();
    // Equal stretch factors share the width evenly, so a long topic does not squeeze the keyword
    // chips.
    row->addWidget(topic, 1);
    row->addWidget(keywords, 1);
    inner->add(columns);
    header->add(inner, 12);
    return header;
}

} // namespace

// Builds the header and seven sections in a fixed order. A missing field does not remove its
// section: the section stays with whatever blocks have data, so the report keeps the same outline
// for every artifact. Only the risk section puts a notice in place of missing data.
QWidget* CreationAnalysisCard::buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    return readBody<CreationAnalysisPayload>(artifact, palette, screenWidth(), [&](const CreationAnalysisPayload& a) {
        std::vector<QWidget*> sections {analysisHeader(a, palette)};

        auto* goals = new AnalysisSection(QStringLiteral("分析目标与核心要求"), C::green, knowledgeIconPath("goal"), palette);
        if (a.objective)
            goals->inner()->add(textBlock(QStringLiteral("分析目标"), knowledgeIconPath("goal"), C::green, *a.objective, palette));
        // This box is added whether or not a style is given, so its heading can stand alone. The
        // transparent fill lets the neutral panel show through and leaves just the outline.
        auto* basics = new KnowledgeBox({QColor(Qt::transparent), withAlpha(C::indigo, 0.3), 8, 12});
        basics->setObjectName(QStringLiteral("basicRequirements"));
        basics->add(blockHeading(QStringLiteral("基础要求"), knowledgeIconPath("requirements"), C::indigo, palette));
        if (a.style)
            basics->add(buildDetailRow(QStringLiteral("内容风格"), *a.style, palette, 80, 13), 8);
        goals->inner()->add(basics);
        sections.push_back(goals);

        auto* audience = new AnalysisSection(QStringLiteral("受众洞察分析"), kRed, knowledgeIconPath("audience"), palette);
        if (a.audience)
            audience->inner()->add(textBlock(QStringLiteral("核心用户群体"), knowledgeIconPath("group"), kRed, *a.audience, palette));
        if (presentMap(a.audienceProfile))
            audience->inner()->add(mapBlock(QStringLiteral("用户画像分析"), knowledgeIconPath("person"), kRed, *a.audienceProfile,
                                            &audienceProfileLabels, palette));
        sections.push_back(audience);

        // Makes a section for one map and appends it at once, so the order of the calls below is
        // the order on screen. The section is appended even if the map is absent. It is returned
        // so that a caller can add more blocks to its panel; the section and its block share one
        // icon.
        const auto single = [&](const QString& title, const QColor& accent, const char* iconName, const QString& heading,
                                const std::optional<Json>& map, AnalysisLabels labels) {
            auto* section = new AnalysisSection(title, accent, knowledgeIconPath(iconName), palette);
            if (presentMap(map))
                section->inner()->add(mapBlock(heading, knowledgeIconPath(iconName), accent, *map, labels, palette));
            sections.push_back(section);
            return section;
        };
        single(QStringLiteral("情感设计策略"), C::pink, "emotion", QStringLiteral("情感设计"), a.emotionalTone,
               &emotionalToneLabels);
        single(QStringLiteral("内容架构设计"), C::amber, "structure", QStringLiteral("内容架构"), a.contentStructure,
               &contentStructureLabels);
        single(QStringLiteral("数据支撑需求"), C::violet, "data", QStringLiteral("数据支撑"), a.dataRequirements,
               &dataRequirementLabels);
        // The pointer is kept because the platform block goes into the same panel. The two maps
        // are tested separately, so that block can show even when the distribution map is absent.
        AnalysisSection* spread = single(QStringLiteral("传播策略规划"), kCyan, "distribution_plan",
                                         QStringLiteral("传播策略"), a.distributionStrategy, &distributionLabels);
        if (presentMap(a.platformAdaptation))
            spread->inner()->add(mapBlock(QStringLiteral("平台适配"), knowledgeIconPath("platform"), kCyan, *a.platformAdaptation,
                                          &platformAdaptationLabels, palette));

        auto* risk = new AnalysisSection(QStringLiteral("敏感度评估报告"), kRiskRed, knowledgeIconPath("risk"), palette);
        if (presentMap(a.sensitivityAssessment)) {
            risk->inner()->add(mapBlock(QStringLiteral("风险评估"), knowledgeIconPath("risk"), kRiskRed, *a.sensitivityAssessment,
                                        &sensitivityLabels, palette));
        } else {
            // Shown when the assessment is absent, empty or not an object. The values inside a
            // present map are listed as they are and have no say in this choice.
            auto* safe = new KnowledgeBox({withAlpha(C::green, 0.08), withAlpha(C::green, 0.4), 8, 12});
            safe->setObjectName(QStringLiteral("noRiskPanel"));
            safe->add(iconRow(knowledgeIconPath("no_risk"), C::green,
                              detailText(QStringLiteral("恭喜！本次内容策略未发现明显风险因素"), C::green, {14, 600})));
            risk->inner()->add(safe);
        }
        sections.push_back(risk);
        return sectionColumn(sections);
    });
}

// --- task log --------------------------------------------------------------------------------

QWidget* TaskLogCard::buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    // A log panel with a fixed fill, which is why the texts inside are white in both themes and do
    // not take their colours from the palette.
    return readBody<WorkflowLogPayload>(artifact, palette, screenWidth(), [&](const WorkflowLogPayload& log) {
        auto* outer = new KnowledgeBox({withAlpha(C::violet, 0.05), withAlpha(C::violet, 0.15), 12, 16});
        auto* panel = new KnowledgeBox({C::logFill, QColor(), 8, 0});
        panel->setObjectName(QStringLiteral("logPanel"));
        // An empty log gives one centred notice; the header with its count and the list are then
        // not built at all.
        if (log.workflowLog.isEmpty()) {
            auto* empty = detailText(QStringLiteral("暂无任务日志"), withAlpha(Qt::white, 0.7), {14, 400, true});
            empty->setAlignment(Qt::AlignCenter);
            empty->setContentsMargins(16, 24, 16, 24);
            panel->add(empty);
        } else {
            auto* header = new KnowledgeBox({withAlpha(C::violet, 0.2), QColor(), 8, 10});
            header->setObjectName(QStringLiteral("logHeader"));
            auto* headerRow = new QWidget;
            auto* row = bareRow(headerRow, 8);
            auto* glyph = new SvgIcon(knowledgeIconPath("terminal"), 14, C::violet, IconBlendMode::srcIn);
            glyph->setFixedSize(14, 14);
            row->addWidget(glyph);
            row->addWidget(detailText(QStringLiteral("任务日志"), Qt::white, {12, 600}), 1);
            // Counts the entries of the list, not the wrapped lines on screen: three long entries
            // read "3 条".
            auto* count = new KnowledgeTag(QString::number(log.workflowLog.size()) + QStringLiteral(" 条"), C::violet,
                                           {11, 600, 10, 8, 2, 0.25, 0.0});
            count->setObjectName(QStringLiteral("logCount"));
            row->addWidget(count);
            header->add(headerRow);
            panel->add(header);
            auto* lines = new QWidget;
            lines->setObjectName(QStringLiteral("logLines"));
            auto* list = bareColumn(lines, 0);
            list->setContentsMargins(12, 8, 12, 8);
            for (int i = 0; i < log.workflowLog.size(); ++i) {
                // Dividers go between entries, so the first one has none above it: four entries
                // get three dividers.
                if (i > 0) {
                    auto* divider = new QWidget;
                    divider->setFixedHeight(1);
                    // A plain QWidget does not paint a background of its own. With auto fill on,
                    // it paints the Window colour of its palette, which is set just below.
                    divider->setAutoFillBackground(true);
                    QPalette colours = divider->palette();
                    colours.setColor(QPalette::Window, withAlpha(Qt::white, 0.1));
                    divider->setPalette(colours);
                    list->addWidget(divider);
                }
                auto* line = detailText(log.workflowLog[i], Qt::white, {12, 400, false, false, true});
                line->setObjectName(QStringLiteral("logLine"));
                // The padding is part of the label and not layout spacing, so the text keeps its
                // distance from the dividers on both sides.
                line->setContentsMargins(0, 6, 0, 6);
                list->addWidget(line);
            }
            panel->add(lines);
        }
        outer->add(panel, 16);
        return outer;
    });
}

// --- web page --------------------------------------------------------------------------------

namespace {

// A solid button with an icon and a label in white, so the fill has to be dark or strong enough
// for white text. The action is a callback, which leaves the button free of any knowledge about
// links.
class FilledButton : public PressableWidget {
public:
    FilledButton(const QString& label, const QString& iconPath, const QColor& fill, std::function<void()> onTap)
        : m_fill(fill), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("openPageButton"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        auto* row = bareRow(this, 8);
        row->setAlignment(Qt::AlignCenter);
        auto* glyph = new SvgIcon(iconPath, 16, Qt::white, IconBlendMode::srcIn);
        glyph->setFixedSize(16, 16);
        row->addWidget(glyph);
        row->addWidget(detailText(label, Qt::white, {14, 600}));
    }
    // Does from code what a tap does, as onTap() is protected.
    void click() { onTap(); }

protected:
    // Called without a check, so the constructor must be given a callable: an empty std::function
    // throws std::bad_function_call when it is called.
    void onTap() override { m_onTap(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // QColor::darker(110) divides the brightness by 1.1, a slight change that works for any
        // fill.
        p.setBrush(isHovered() ? m_fill.darker(110) : m_fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QColor m_fill;
    std::function<void()> m_onTap;
};

// Shared by the extracted page text and the report's synthesis, so a change here alters both.
MarkdownSizes extractSizes()
{
    return {20, 18, 16, 14, 13, 1.4, 1.6};
}

} // namespace

// Shows the page's address with a button that opens it and, when there is any, the extracted text
// below. The first section is built for any readable payload, with the title row left out if the
// page has no name.
QWidget* WebPageCard::buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    return readBody<WebPageContentPayload>(artifact, palette, screenWidth(), [&](const WebPageContentPayload& page) {
        std::vector<QWidget*> sections;
        auto* info = new QWidget;
        auto* infoColumn = bareColumn(info, 0);
        infoColumn->addWidget(buildDetailRow(QStringLiteral("网页链接"), page.url, palette, 100));
        if (page.name) {
            infoColumn->addSpacing(12);
            infoColumn->addWidget(buildDetailRow(QStringLiteral("页面标题"), *page.name, palette, 100));
        }
        infoColumn->addSpacing(16);
        // The button's callback runs long after the payload struct is gone, so it needs its own
        // copy of the address and must not capture page.
        const QString url = page.url;
        infoColumn->addWidget(new FilledButton(QStringLiteral("打开网页"), knowledgeIconPath("open"), kOrange,
                                               [url] { convert::openLinkInBrowser(url); }));
        sections.push_back(new AccentSection(QStringLiteral("页面信息"), kOrange, knowledgeIconPath("page_info"), info));
        // A missing text and an empty one both drop the section, so no empty box appears under its
        // title.
        if (page.purified && !page.purified->isEmpty()) {
            auto* box = new KnowledgeBox({palette.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white),
                                          withAlpha(palette.secondaryText, 0.2), 8, 16});
            box->add(new KnowledgeMarkdownView(*page.purified, extractSizes(), palette));
            sections.push_back(new AccentSection(QStringLiteral("AI 提取"), C::blue, knowledgeIconPath("extract"), box));
        }
        return sectionColumn(sections);
    });
}

// Returns the one extra action of this dialog. The lambda holds copies of what it needs and does
// not capture the card, so it does not depend on the card's lifetime.
std::vector<QWidget*> WebPageCard::buildActions(QWidget* dialog, const KnowledgeArtifact& artifact,
                                                const KnowledgePalette& palette)
{
    // The button keeps this action and may run it when the dialog is already gone. The pointer
    // then reads as null and the action ends with false before it touches anything.
    QPointer<QWidget> host(dialog);
    return {new InsertArticleButton(palette, screenWidth(), [host, artifact]() -> QCoro::Task<bool> {
        if (!host)
            co_return false;
        co_return co_await insertWebPageAsArticle(host, artifact);
    })};
}

// Takes the artifact by value because a coroutine keeps such parameters in its own frame. The copy
// therefore lives as long as the insert runs, even if the button and its lambda are destroyed
// meanwhile.
QCoro::Task<bool> insertWebPageAsArticle(QWidget* dialog, KnowledgeArtifact artifact)
{
    // Title and content are derived from the raw JSON and not from the payload struct, so this
    // path does not depend on what buildBody could read.
    const workspace::ArticleContent article = workspace::webPageArticleContent(artifact.data);
    co_return co_await workspace::createArticleFromContent(dialog, article.content, article.title);
}

// --- web search ------------------------------------------------------------------------------

namespace {

// One search hit, where the whole tile is the link. Title and address are always there; the
// snippet and the source name bring their own gap with them, so that nothing is left over when
// they are absent.
QWidget* searchResultTile(const WebSearchResult& result, const KnowledgePalette& palette)
{
    auto* tile = new LinkBox(result.url, neutralTileFill(palette), withAlpha(palette.secondaryText, 0.2), 8,
                             QMargins(16, 16, 16, 16));
    tile->setObjectName(QStringLiteral("searchResultTile"));
    auto* layout = tile->layout();
    auto* titleRow = new QWidget;
    auto* row = bareRow(titleRow, 8);
    auto* title = detailText(result.title, palette.primaryText, {16, 600, false, true});
    title->setObjectName(QStringLiteral("searchResultTitle"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title, 1);
    auto* open = new SvgIcon(knowledgeIconPath("open"), 16, C::blue, IconBlendMode::srcIn);
    open->setFixedSize(16, 16);
    row->addWidget(open, 0, Qt::AlignTop);
    layout->addWidget(titleRow);
    if (result.snippet) {
        AppTextOptions options;
        options.fontSize = 14;
        options.maxLines = 3;
        options.overflow = TextOverflow::ellipsis;
        options.color = palette.secondaryText;
        // The text's own line breaks count as lines of the three, and the cut shows as one.
        QStringList lines = result.snippet->split(QLatin1Char('\n'));
        // Tested before the list is shortened, as its length no longer tells afterwards. A snippet
        // of five lines keeps the first three and gets "…" after the third; one of exactly three
        // lines stays as it is.
        const bool cut = lines.size() > options.maxLines;
        lines = lines.mid(0, options.maxLines);
        // Line separators keep the breaks inside a single paragraph of Qt's text layout. A line
        // that is too wide still wraps, and the limit of three in the options then cuts the rest.
        auto* snippet = new AppText(lines.join(QChar::LineSeparator) + (cut ? QString(QChar(0x2026)) : QString()), options);
        snippet->setObjectName(QStringLiteral("searchResultSnippet"));
        layout->addSpacing(12);
        layout->addWidget(snippet);
    }
    AppTextOptions urlOptions;
    urlOptions.fontSize = 12;
    urlOptions.overflow = TextOverflow::ellipsis;
    urlOptions.color = C::blue;
    auto* url = new AppText(result.url, urlOptions);
    url->setObjectName(QStringLiteral("searchResultUrl"));
    // Works on a copy of the label's font, so the size set by the options stays and just the
    // underline is added.
    QFont underlined = url->font();
    underlined.setUnderline(true);
    url->setFont(underlined);
    layout->addSpacing(12);
    layout->addWidget(iconRow(knowledgeIconPath("link"), C::blue, url, 12));
    if (result.name) {
        layout->addSpacing(4);
        layout->addWidget(detailText(QStringLiteral("来源: ") + *result.name, palette.secondaryText, {11, 400, true}));
    }
    // Lets presses on texts and icons fall through to the tile, which opens the link. This has to
    // come last: findChildren() sees the widgets that are in the tile by now, nested ones too, and
    // a child added later would keep its clicks to itself.
    for (QWidget* child : tile->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

} // namespace

// Shows the query and then the hits. Both sections exist for any readable payload; a search
// without hits gets a notice in the second one.
QWidget* SearchResultsCard::buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    return readBody<WebSourceListPayload>(artifact, palette, screenWidth(), [&](const WebSourceListPayload& search) {
        // One text serves as the badge of both sections, so the two numbers cannot differ. With no
        // hits both read "0 条结果".
        const QString count = QString::number(search.results.size()) + QStringLiteral(" 条结果");
        auto* queryBox = new KnowledgeBox({withAlpha(C::tealGreen, 0.08), withAlpha(C::tealGreen, 0.2), 8, 16});
        auto* query = detailText(QLatin1Char('"') + search.query + QLatin1Char('"'), palette.primaryText,
                                 {18, 600, false, false, true});
        query->setObjectName(QStringLiteral("searchQuery"));
        queryBox->add(query);
        QWidget* results = nullptr;
        if (search.results.empty()) {
            results = detailText(QStringLiteral("暂无搜索结果"), palette.secondaryText, {14, 400, true});
        } else {
            results = new QWidget;
            auto* list = bareColumn(results, 12);
            for (const WebSearchResult& result : search.results)
                list->addWidget(searchResultTile(result, palette));
        }
        return sectionColumn({new AccentSection(QStringLiteral("搜索查询"), C::tealGreen, knowledgeIconPath("type_web_source_list"),
                                                queryBox, count),
                              new AccentSection(QStringLiteral("搜索结果"), C::blue, knowledgeIconPath("link"), results, count)});
    });
}

// --- analysis report -------------------------------------------------------------------------

QWidget* AnalysisReportCard::buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    // The one body here that asks readBody for no outer scroll area. Objective and sources are
    // limited in height and the synthesis takes what remains, which would have no meaning inside a
    // page that grows without end.
    return readBody<AnalysisReportPayload>(
        artifact, palette, screenWidth(),
        [&](const AnalysisReportPayload& report) {
            auto* body = new QWidget;
            auto* layout = bareColumn(body, 0);
            if (report.objective) {
                auto* objective = new AccentSection(
                    QStringLiteral("分析目标"), C::green, knowledgeIconPath("goal"),
                    detailText(*report.objective, palette.primaryText, {14, 400, false, false, true}));
                // Replaces the name given by the AccentSection constructor; the "title" property
                // set there stays.
                objective->setObjectName(QStringLiteral("reportObjective"));
                // Keeps a long objective from taking the room of the report itself.
                objective->setMaximumHeight(kObjectiveMaxHeight);
                layout->addWidget(objective);
                layout->addSpacing(16);
            }
            auto* panel = new KnowledgeBox({palette.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white),
                                            palette.dark ? withAlpha(QColor(0x49, 0x45, 0x4F), 0.2)
                                                         : withAlpha(QColor(0xCA, 0xC4, 0xD0), 0.2),
                                            12, 16});
            panel->setObjectName(QStringLiteral("reportSynthesis"));
            panel->add(new KnowledgeMarkdownView(report.synthesis, extractSizes(), palette, false));
            // The only stretch in this column, so extra height of the dialog goes to the synthesis
            // and not to the gaps or the other sections.
            layout->addWidget(panel, 1);
            // Without sources neither the section nor the gap before it is added, and the
            // synthesis reaches down to the bottom.
            if (!report.sources.empty()) {
                auto* rows = new QWidget;
                auto* list = bareColumn(rows, 12);
                for (const ReportSource& source : report.sources) {
                    auto* row = new LinkBox(source.url, neutralTileFill(palette), tileBorder(palette), 8,
                                            QMargins(12, 8, 12, 8));
                    row->setObjectName(QStringLiteral("reportSourceRow"));
                    auto* line = new QWidget;
                    auto* lineRow = bareRow(line, 8);
                    lineRow->addWidget(detailText(source.name, palette.primaryText, {13, 400, false, true}), 1);
                    auto* glyph = new SvgIcon(knowledgeIconPath("open"), 14, C::blue, IconBlendMode::srcIn);
                    glyph->setFixedSize(14, 14);
                    lineRow->addWidget(glyph);
                    row->layout()->addWidget(line);
                    // As in the search tiles, presses on the name and the icon must reach the row,
                    // so this runs once the row is complete.
                    for (QWidget* child : row->findChildren<QWidget*>())
                        child->setAttribute(Qt::WA_TransparentForMouseEvents);
                    list->addWidget(row);
                }
                // The scroll frame needs a solid background. It is mixed from the panel colour and
                // 5% of the accent, which is the tint AccentSection paints, so the list does not
                // stand out as a patch within its section.
                const QColor surface = palette.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white);
                auto* sources = new AccentSection(QStringLiteral("参考来源 (") + QString::number(report.sources.size())
                                                      + QStringLiteral(")"),
                                                  C::blue, knowledgeIconPath("link"),
                                                  capped(rows, kSourcesMaxHeight - kSectionChrome,
                                                         lerpColor(surface, C::blue, 0.05)));
                sources->setObjectName(QStringLiteral("reportSources"));
                // Matches the limit given to the list above: 210 for the list and 70 for the
                // section around it. If one of the two changes, the other has to follow, or the
                // list is cut off or leaves a gap.
                sources->setMaximumHeight(kSourcesMaxHeight);
                layout->addSpacing(16);
                layout->addWidget(sources);
            }
            return body;
        },
        false);
}

// The same pattern as for the web page: the action owns a copy of the artifact and watches the
// dialog, and it returns false if the dialog is gone when it runs.
std::vector<QWidget*> AnalysisReportCard::buildActions(QWidget* dialog, const KnowledgeArtifact& artifact,
                                                       const KnowledgePalette& palette)
{
    QPointer<QWidget> host(dialog);
    return {new InsertArticleButton(palette, screenWidth(), [host, artifact]() -> QCoro::Task<bool> {
        if (!host)
            co_return false;
        co_return co_await insertReportAsArticle(host, artifact);
    })};
}

// Makes an article of the report's synthesis. Objective and sources are not carried over. The
// payload is parsed again here, as the action holds the artifact and not the struct that buildBody
// had.
QCoro::Task<bool> insertReportAsArticle(QWidget* dialog, KnowledgeArtifact artifact)
{
    QString synthesis;
    // Just the parsing is guarded. The co_await stands after the handler because C++ allows none
    // inside a catch block. If the payload does not read, the reason is logged and the synthesis
    // stays empty for the call that follows.
    try {
        synthesis = AnalysisReportPayload::fromJson(artifact.data).synthesis;
    } catch (const PayloadReadError& error) {
        logWarn(QStringLiteral("report %1 does not read: %2").arg(artifact.id, QString::fromUtf8(error.what())));
    }
    // The artifact's own name titles the article, never a text of the payload.
    co_return co_await workspace::createArticleFromContent(dialog, synthesis, artifact.name);
}

// --- choice ----------------------------------------------------------------------------------

std::unique_ptr<ArtifactDetailCard> detailCardFor(const KnowledgeArtifact& artifact, const KnowledgePalette& palette,
                                                  QWidget* page)
{
    using T = KnowledgeArtifactType;
    // The caller owns the returned card. Null means that the type has no card here, so the result
    // must be checked before use. Because of the default branch a compiler gives no warning about
    // a type that is not listed, and a new card has to be entered by hand.
    switch (artifact.type) {
    case T::requirementAnalysis: return std::make_unique<CreationAnalysisCard>(artifact, palette, page);
    case T::collaborationPlan: return std::make_unique<CollaborationPlanCard>(artifact, palette, page);
    case T::webSourceList: return std::make_unique<SearchResultsCard>(artifact, palette, page);
    case T::analysisReport: return std::make_unique<AnalysisReportCard>(artifact, palette, page);
    case T::webPageContent: return std::make_unique<WebPageCard>(artifact, palette, page);
    case T::scratchpad: return std::make_unique<TaskLogCard>(artifact, palette, page);
    default: return nullptr;
    }
}

} // namespace ltt::studio

#include "moc_artifact_detail_cards.cpp"
