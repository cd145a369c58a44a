/*
 * Supplies the colours and icon paths that the knowledge widgets are painted with. A palette is a
 * plain value filled for dark or light, and current() picks one from the theme at the moment of
 * the call. Widgets built with a palette do not follow a later theme change, so they have to be
 * built again with a new one. Type colours and icons depend on the artifact type alone.
 */
#include "studio/knowledge/ui/knowledge_style.h"

#include "kit/theme.h"

namespace ltt::studio {

KnowledgePalette KnowledgePalette::forDarkness(bool dark)
{
    KnowledgePalette p;
    p.dark = dark;
    if (dark) {
        p.primaryText = Qt::white;
        p.secondaryText = QColor(0xAE, 0xAE, 0xB2);
        // Both neutral fills share one colour and differ in opacity, 0.3 for previews and 0.5 for
        // tiles, in the light branch too.
        p.neutralFill = withAlpha(QColor(0x3A, 0x3A, 0x3C), 0.3);
        p.neutralTileFill = withAlpha(QColor(0x3A, 0x3A, 0x3C), 0.5);
        p.neutralBorder = withAlpha(QColor(0x49, 0x45, 0x4F), 0.2);
        p.cardFill = QColor(44, 44, 46);
        p.pageFill = QColor(28, 28, 30);
        p.accentBlue = QColor(10, 132, 255);
    } else {
        p.primaryText = QColor(0x1C, 0x1C, 0x1E);
        p.secondaryText = QColor(0x64, 0x74, 0x8B);
        p.neutralFill = withAlpha(QColor(0xFC, 0xFC, 0xFC), 0.3);
        p.neutralTileFill = withAlpha(QColor(0xFC, 0xFC, 0xFC), 0.5);
        p.neutralBorder = withAlpha(QColor(0xCA, 0xC4, 0xD0), 0.2);
        p.cardFill = Qt::white;
        p.pageFill = QColor(0xF5, 0xF6, 0xFA);
        p.accentBlue = QColor(0, 122, 255);
    }
    return p;
}

KnowledgePalette KnowledgePalette::current()
{
    return forDarkness(isDarkTheme());
}

QColor artifactTypeColour(KnowledgeArtifactType type)
{
    // The colour is packed as 0xRRGGBB: 0x3B82F6 splits into 59, 130 and 246.
    const quint32 rgb = enumInfo(type).colour;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString knowledgeIconPath(const char* name)
{
    return QStringLiteral("assets/icons/knowledge/") + QLatin1String(name) + QStringLiteral(".svg");
}

QString artifactTypeIcon(KnowledgeArtifactType type)
{
    using T = KnowledgeArtifactType;
    switch (type) {
    case T::requirementAnalysis: return QStringLiteral("assets/icons/knowledge/type_requirement_analysis.svg");
    case T::collaborationPlan: return QStringLiteral("assets/icons/knowledge/type_collaboration_plan.svg");
    case T::webSourceList: return QStringLiteral("assets/icons/knowledge/type_web_source_list.svg");
    case T::analysisReport: return QStringLiteral("assets/icons/knowledge/type_analysis_report.svg");
    case T::articleDraft: return QStringLiteral("assets/icons/knowledge/type_article_draft.svg");
    case T::webPageContent: return QStringLiteral("assets/icons/knowledge/type_web_page_content.svg");
    case T::scratchpad: return QStringLiteral("assets/icons/knowledge/type_scratchpad.svg");
    // Types without a case get the general icon, so a new type shows up without an error but also
    // without an icon of its own.
    default: return QStringLiteral("assets/icons/knowledge/type_other.svg");
    }
}

} // namespace ltt::studio
