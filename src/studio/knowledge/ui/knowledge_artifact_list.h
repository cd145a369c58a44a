#pragma once

// "创作详情": every artifact of the task as a compact card, grouped by type in the order each
// type first appears, each group newest first under a header in the type's colour.

#include "studio/knowledge/ui/knowledge_style.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ltt::studio {

struct ArtifactGroup {
    KnowledgeArtifactType type;
    std::vector<KnowledgeArtifact> artifacts; // newest first
};
// Groups by type in order of first appearance.
std::vector<ArtifactGroup> groupArtifactsByType(const std::vector<KnowledgeArtifact>& artifacts);

class KnowledgeArtifactList : public QWidget {
public:
    KnowledgeArtifactList(const std::vector<KnowledgeArtifact>& artifacts, const KnowledgePalette& palette,
                          std::function<void(const KnowledgeArtifact&)> onArtifactTap, QWidget* parent = nullptr);
};

} // namespace ltt::studio
