#pragma once

// The colours and sizes of the knowledge page and its cards. Studio views pick a dark or a light
// palette from the theme's brightness; the named colours are the same in both.

#include "studio/tasks/global_task.h"

#include <QColor>

namespace ltt::studio {

struct KnowledgePalette {
    bool dark = false;
    QColor primaryText;     // titles and values
    QColor secondaryText;   // labels, previews, "... 还有" lines
    QColor neutralFill;     // text previews
    QColor neutralTileFill; // result tiles
    QColor neutralBorder;
    QColor cardFill;        // the cards' own surface
    QColor pageFill;        // behind the cards
    QColor accentBlue;      // the studio accent

    static KnowledgePalette forDarkness(bool dark);
    // The palette of the current theme.
    static KnowledgePalette current();
};

namespace knowledge_colors {
inline const QColor violet {0x8B, 0x5C, 0xF6};
inline const QColor purple {0x7C, 0x3A, 0xED};
inline const QColor pink {0xEC, 0x48, 0x99};
inline const QColor green {0x10, 0xB9, 0x81};
inline const QColor tealGreen {0x05, 0x96, 0x69};
inline const QColor amber {0xF5, 0x9E, 0x0B};
inline const QColor indigo {0x63, 0x66, 0xF1};
inline const QColor blue {0x3B, 0x82, 0xF6};
inline const QColor gray {0x6B, 0x72, 0x80};
inline const QColor red {0xEF, 0x44, 0x44};
inline const QColor orange {0xFF, 0x95, 0x00};
inline const QColor logFill {0x1E, 0x1E, 0x1E}; // the task log stays dark in both palettes
} // namespace knowledge_colors

struct KnowledgeCardMetrics {
    static constexpr double kRadius = 16;
    static constexpr int kPadding = 20;
    static constexpr double kBorderOpacity = 0.12;
    static constexpr double kShadowOpacity = 0.06;
    static constexpr int kShadowOffsetY = 4;
    static constexpr double kShadowBlur = 12;
    static constexpr int kSectionGap = 12;
    static constexpr int kFooterGap = 16;
    static constexpr int kCardGap = 16;
    static constexpr double kTitleSize = 16;
    static constexpr double kTagSize = 11;
    static constexpr double kTagRadius = 8;
    static constexpr int kTagPadX = 8;
    static constexpr int kTagPadY = 4;
    static constexpr int kBoxMargin = 12;
    static constexpr double kBoxRadius = 8;
    static constexpr double kBoxFillOpacity = 0.05;
    static constexpr double kBoxBorderOpacity = 0.15;
};

struct KnowledgePageMetrics {
    static constexpr int kContentPaddingX = 32;
    static constexpr int kContentPaddingY = 24;
    static constexpr int kPanelGap = 32;
    static constexpr int kWideOverviewWidth = 1280;
    static constexpr int kMetricsPanelWidth = 640;
    static constexpr int kStateIconSize = 64;
};

QColor artifactTypeColour(KnowledgeArtifactType type);
// ":/assets/icons/knowledge/<name>.svg" of the icon table.
QString knowledgeIconPath(const char* name);
// The icon of a type on the cards, the list's group headers and the distribution rows.
QString artifactTypeIcon(KnowledgeArtifactType type);

} // namespace ltt::studio
