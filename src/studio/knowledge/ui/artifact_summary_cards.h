#pragma once

// The compact cards of the knowledge page's list, one variant per kind of artifact, each a few
// lines and tags summarising its payload inside the shared card frame.

#include "studio/knowledge/ui/knowledge_style.h"

#include <QString>

#include <functional>

class QWidget;

namespace ltt::studio {

class ArtifactCardFrame;

// The variant of the artifact's type: requirementAnalysis, collaborationPlan, webSourceList,
// analysisReport, webPageContent and scratchpad have their own, every other type the generic
// card. A payload that does not read shows the title and a line saying so.
ArtifactCardFrame* buildArtifactCard(const KnowledgeArtifact& artifact, std::function<void()> onTap,
                                     const KnowledgePalette& palette);

// The amber points tag: the artifact's points + " 积分".
QWidget* buildPointsBadge(const KnowledgeArtifact& artifact);

} // namespace ltt::studio
