#pragma once

// The pages of the AI studio onboarding guide and the measures of its dialog.

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

namespace ltt::studio {

// The settings key that says the guide was finished or skipped; it then holds "true".
inline constexpr const char* kStudioTutorialShownKey = "has_shown_studio_tutorial";

// One picture page of the guide.
struct GuidePage {
    QString title;
    QString subtitle; // empty in every entry and not shown
    QString description;
    QString image;     // asset path for the light theme
    QString darkImage; // asset path for the dark theme

    friend bool operator==(const GuidePage&, const GuidePage&) = default;
};

// The fourteen picture pages, in order; the completion page follows them.
const std::vector<GuidePage>& studioGuidePages();

// The asset path a page shows in the given theme.
QString guidePageImage(const GuidePage& page, bool dark);

// "3 / 15": the page number counted from 1 and the page count.
QString guidePageIndicator(int index, int count);

struct GuideMetrics {
    static constexpr double kDialogRadius = 28;
    static constexpr QSize kMinimumDialog {720, 600};
    static constexpr int kMaximumDialogWidth = 4096;
    static constexpr double kWindowShare = 0.9;
    static constexpr int kWindowMargin = 48; // the dialog's height leaves this much of the window
    static constexpr int kTopActionsTop = 18;
    static constexpr int kTopActionsRight = 24;
    static constexpr int kContentTop = 64; // below the top actions
    static constexpr int kContentSide = 32;
    static constexpr int kContentBottom = 28;
    static constexpr double kFrameAspect = 32.0 / 19.0;
    static constexpr double kFrameRadius = 16;
    static constexpr int kDotsGap = 12;
    static constexpr int kDotSize = 8;
    static constexpr int kCurrentDotWidth = 20;
    static constexpr int kDotSpacing = 8;
    static constexpr int kDotMs = 200;
    static constexpr int kBarGap = 24;
    static constexpr int kBarMaximumWidth = 1320;
    static constexpr int kCaptionMaximumWidth = 900;
    static constexpr int kCaptionMinimumHeight = 80;
    static constexpr int kTitleSize = 32;
    static constexpr int kDescriptionSize = 17;
    static constexpr double kDescriptionLineHeight = 1.5;
    static constexpr int kCaptionGap = 14;
    static constexpr int kButtonGap = 12;
    static constexpr int kMoveMs = 360;
    static constexpr int kIconButton = 36;
    static constexpr int kIconSize = 18;
    static constexpr double kIconButtonRadius = 12;
    static constexpr int kIconButtonGap = 8;
    static constexpr int kIconHoverMs = 180;
    static constexpr int kMissingImageIcon = 64;
};

// The guide's blue: the current dot and the filled buttons.
inline QColor guideAccent() { return QColor(37, 99, 235); }

// The dialog's size in a window of `window`: 0.9 of the window, at least 720 x 600, at most 4096
// wide and 48 short of the window's height. In a window too low for both, the window wins.
QSize guideDialogSize(QSize window);

} // namespace ltt::studio
