#pragma once

// Sizes and the few fixed colours of the account pages.

#include "kit/app_text.h"

#include <QColor>

#include <optional>

namespace ltt::account {

struct AuthMetrics {
    static constexpr int kWindowWidth = 960;
    static constexpr int kWindowHeight = 640;
    static constexpr int kBrandPanelWidth = 400;
    static constexpr int kCardWidth = 380;
    static constexpr int kSignInLogo = 96;
    static constexpr int kSignUpLogo = 60;
    static constexpr int kTitleSize = 22;
    static constexpr int kFieldHeight = 44;
    static constexpr int kFieldRadius = 8;
    static constexpr int kErrorLineHeight = 20;
    static constexpr int kQrBox = 200;   // the white box around the code
    static constexpr int kQrCode = 176;  // the code itself
    static constexpr int kCodeCountdownSeconds = 60;
};

struct RechargeMetrics {
    static constexpr int kWidth = 620;
    static constexpr int kPackageHeight = 104;
    static constexpr int kQrBox = 184;
    static constexpr int kQrCode = 164;
    static constexpr int kRadius = 10;
};

struct FeedbackMetrics {
    static constexpr int kRowHeight = 48;
    static constexpr int kHeaderHeight = 44;
    static constexpr int kCellInset = 10;
    static constexpr int kFormWidth = 520;
    static constexpr int kContentHeight = 150;
    static constexpr int kPictureTile = 64;
    static constexpr int kMaxPictures = 6;
};

// Colours that belong to others and do not follow the theme.
struct FixedColors {
    // QR codes stay dark on light in both themes: scanners expect them so.
    static QColor qrModule() { return QColor(0xFF111111); }
    static QColor qrBackground() { return QColor(0xFFFFFFFF); }
    // WeChat Pay's brand green, beside its name in the recharge dialog.
    static QColor weChatGreen() { return QColor(0xFF07C160); }
    // Prices and the struck original price of a package.
    static QColor price() { return QColor(0xFFF5573B); }
};

// The look of a text of these pages: size, weight, alignment, lines, colour (the theme's text
// colour when none), cut with an ellipsis unless told otherwise.
inline AppTextOptions textLook(double size, int weight = 400, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                               int lines = 1, std::optional<QColor> color = std::nullopt,
                               TextOverflow overflow = TextOverflow::ellipsis)
{
    AppTextOptions options;
    options.overflow = overflow;
    options.fontSize = size;
    options.fontWeight = weight;
    options.textAlign = align;
    options.maxLines = lines;
    options.color = color;
    return options;
}

// The kit's error red, so that form messages match the error border of its fields.
inline QColor errorTextColor()
{
    return QColor(0xF4, 0x43, 0x36);
}

} // namespace ltt::account
