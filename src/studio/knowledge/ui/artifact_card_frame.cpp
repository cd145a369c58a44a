/*
 * Lays a body widget inside a painted card and passes taps on to a callback given at construction.
 * The constructor's margins and the box drawn in paintEvent come from the same constants, so a
 * change to one side must be made to the other.
 */
#include "studio/knowledge/ui/artifact_card_frame.h"

#include "kit/painting.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

using M = KnowledgeCardMetrics;

// Room around the box for the shadow, more below where it falls.
constexpr int kShadowRoom = 8;

} // namespace

ArtifactCardFrame::ArtifactCardFrame(const KnowledgeArtifact& artifact, const KnowledgePalette& palette, QWidget* body,
                                     std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_artifact(artifact), m_palette(palette), m_body(body), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    // The bottom margin grows by the shadow offset, as the painted box ends that much higher; the
    // body thus keeps kPadding from the box on all four sides.
    layout->setContentsMargins(kShadowRoom + M::kPadding, kShadowRoom + M::kPadding, kShadowRoom + M::kPadding,
                               kShadowRoom + M::kShadowOffsetY + M::kPadding);
    layout->addWidget(body);
}

void ArtifactCardFrame::onTap()
{
    // A card without a callback still takes the tap but does nothing.
    if (m_onTap)
        m_onTap();
}

void ArtifactCardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor typeColour = artifactTypeColour(m_artifact.type);
    const QRectF box = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom - M::kShadowOffsetY);
    BoxDecoration shadow;
    shadow.fill = Qt::transparent;
    shadow.radius = M::kRadius;
    shadow.shadow = withAlpha(typeColour, M::kShadowOpacity);
    shadow.blur = M::kShadowBlur;
    // The shadow goes first, shifted down, so that the box covers its upper part.
    paintBoxDecoration(p, box.translated(0, M::kShadowOffsetY), shadow);
    p.setPen(QPen(withAlpha(typeColour, M::kBorderOpacity), 1));
    p.setBrush(isHovered() ? lerpColor(m_palette.cardFill, typeColour, 0.03) : m_palette.cardFill);
    // Half a pixel inward puts the 1 px outline on whole pixels.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), M::kRadius, M::kRadius);
}

} // namespace ltt::studio
