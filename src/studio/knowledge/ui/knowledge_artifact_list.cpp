/*
 * Lays out a task's artifacts as one column: a heading with the total, then for each type a
 * coloured group header followed by its cards. Artifacts are first sorted into groups, and the
 * constructor then walks those groups once and builds all widgets. The groups are local to the
 * constructor, so whatever a card needs for a later tap is copied into its callback. The list has
 * no update method here; other artifacts need a new list.
 */
#include "studio/knowledge/ui/knowledge_artifact_list.h"

#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/knowledge/task_knowledge_cubit.h"
#include "studio/knowledge/ui/artifact_card_frame.h"
#include "studio/knowledge/ui/artifact_summary_cards.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::studio {

namespace {

// Stands in for the whole list, heading included, when there is nothing to show.
QWidget* emptyListCard(const KnowledgePalette& palette)
{
    auto* card = new KnowledgeBox({palette.cardFill, palette.neutralBorder, 16, 40});
    card->setObjectName(QStringLiteral("emptyArtifactList"));
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/knowledge/empty.svg"), 48, palette.secondaryText, IconBlendMode::srcIn);
    card->column()->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = knowledgeText(QStringLiteral("暂无内容"), palette.primaryText, {16, 600});
    title->setAlignment(Qt::AlignCenter);
    card->add(title, 12);
    auto* caption = knowledgeText(QStringLiteral("此分区暂无相关内容"), palette.secondaryText, {13});
    caption->setAlignment(Qt::AlignCenter);
    card->add(caption, 6);
    return card;
}

QWidget* groupHeader(const ArtifactGroup& group, const KnowledgePalette& palette)
{
    // One colour, derived from the type, is used for fill, border, icon and label, so the header
    // stays consistent within itself.
    const QColor colour = artifactTypeColour(group.type);
    auto* header = new KnowledgeBox({withAlpha(colour, 0.08), withAlpha(colour, 0.2), 12, 12});
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SvgIcon(artifactTypeIcon(group.type), 18, colour, IconBlendMode::srcIn));
    row->addWidget(knowledgeText(enumInfo(group.type).label, colour, {15, 700}), 1);
    // Counts this group only; the total over all groups is in the list's heading.
    row->addWidget(knowledgeText(QStringLiteral("共 ") + QString::number(group.artifacts.size()) + QStringLiteral(" 个内容"),
                                 palette.secondaryText, {12}));
    header->column()->addLayout(row);
    return header;
}

} // namespace

std::vector<ArtifactGroup> groupArtifactsByType(const std::vector<KnowledgeArtifact>& artifacts)
{
    std::vector<ArtifactGroup> groups;
    for (const KnowledgeArtifact& a : artifacts) {
        // A linear search keeps the groups in order of first appearance, which a map keyed by type
        // would lose. Types A, B, A give the group A with two artifacts, then B with one.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const ArtifactGroup& g) { return g.type == a.type; });
        if (it == groups.end())
            groups.push_back({a.type, {a}});
        else
            it->artifacts.push_back(a);
    }
    // Sorting waits until the groups are complete, so each is sorted once. It reorders artifacts
    // within a group and leaves the order of the groups alone.
    for (ArtifactGroup& g : groups)
        sortArtifactsNewestFirst(g.artifacts);
    return groups;
}

KnowledgeArtifactList::KnowledgeArtifactList(const std::vector<KnowledgeArtifact>& artifacts,
                                             const KnowledgePalette& palette,
                                             std::function<void(const KnowledgeArtifact&)> onArtifactTap, QWidget* parent)
    : QWidget(parent)
{
    auto* column = bareColumn(this, 0);
    const std::vector<ArtifactGroup> groups = groupArtifactsByType(artifacts);
    // Every artifact lands in some group, so this is true exactly when the input is empty.
    // Returning here also skips the heading and its count.
    if (groups.empty()) {
        column->addWidget(emptyListCard(palette));
        return;
    }
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SvgIcon(QStringLiteral("assets/icons/knowledge/details.svg"), 22, palette.accentBlue,
                                  IconBlendMode::srcIn));
    header->addWidget(knowledgeText(QStringLiteral("创作详情"), palette.primaryText, {20, 700}));
    auto* count = new KnowledgeTag(QString::number(artifacts.size()) + QStringLiteral(" 个内容"), palette.accentBlue);
    count->setObjectName(QStringLiteral("artifactCount"));
    header->addWidget(count);
    header->addStretch();
    column->addLayout(header);
    for (const ArtifactGroup& group : groups) {
        column->addSpacing(24);
        column->addWidget(groupHeader(group, palette));
        for (const KnowledgeArtifact& a : group.artifacts) {
            column->addSpacing(KnowledgeCardMetrics::kCardGap - 8);
            // The callback holds its own copies of the artifact and the handler, because the loop
            // variable refers into groups that are gone once the constructor returns, long before
            // a tap. The test makes a tap do nothing when no handler was given; calling an empty
            // std::function would throw.
            column->addWidget(buildArtifactCard(a, [onArtifactTap, a] { if (onArtifactTap) onArtifactTap(a); }, palette));
        }
    }
}

} // namespace ltt::studio
