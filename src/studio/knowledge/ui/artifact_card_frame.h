#pragma once

// The frame every compact artifact card shares: the palette's card surface with rounded corners,
// a thin border and a soft downward shadow in the artifact type's colour, the card's body inset
// by 20, and one tap target over all of it. Controls inside that take their own tap (a result
// tile, "打开页面") keep it from the frame.

#include "kit/pressable_widget.h"
#include "studio/knowledge/ui/knowledge_style.h"

#include <functional>

namespace ltt::studio {

class ArtifactCardFrame : public PressableWidget {
public:
    ArtifactCardFrame(const KnowledgeArtifact& artifact, const KnowledgePalette& palette, QWidget* body,
                      std::function<void()> onTap, QWidget* parent = nullptr);

    const KnowledgeArtifact& artifact() const { return m_artifact; }
    QWidget* body() const { return m_body; }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    KnowledgeArtifact m_artifact;
    KnowledgePalette m_palette;
    QWidget* m_body;
    std::function<void()> m_onTap;
};

} // namespace ltt::studio
