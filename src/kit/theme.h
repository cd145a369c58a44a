#pragma once

// The palette of the application: semantic colour roles with their light and dark values, the
// text styles built from them, and the one holder of the theme in force. Widgets ask for a role,
// never for a literal colour.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

class QVariantAnimation;

namespace ltt {

enum class Brightness { light, dark };

// The application's font families, "Noto Sans CJK SC" first: under C.UTF-8 Chinese would
// otherwise fall back to the Japanese glyph forms.
QStringList uiFontFamilies();
QFont uiFont(double pixelSize, int weight = 400);

struct TextStyle {
    QColor color;
    double fontSize = 14;
    int fontWeight = 400;
    double letterSpacing = 0;
    std::optional<double> height; // line-height factor

    QFont font() const;
    TextStyle withColor(QColor c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle withSize(double size) const { TextStyle s = *this; s.fontSize = size; return s; }
    TextStyle withWeight(int weight) const { TextStyle s = *this; s.fontWeight = weight; return s; }
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The kit's text-style maker: size 12 and weight 500 unless given, letter spacing 0.5 % of the size.
TextStyle buildTextStyle(QColor color, std::optional<double> fontSize = std::nullopt,
                         std::optional<int> fontWeight = std::nullopt, std::optional<double> height = std::nullopt);

// The nine document tints; a document names them "them_color_tint1" … "them_color_tint9".
enum class RovezTint { tint1, tint2, tint3, tint4, tint5, tint6, tint7, tint8, tint9 };
QString tintColorId(RovezTint tint);
inline constexpr const char* kThemeDefaultColorId = "theme_default_color";

// The colour set of a theme: 22 colours, its brightness and three text styles. Documents and
// the window chrome read it through appColors().
struct AppColors {
    QColor primary;           // brand colour: selection marks, links, focused borders
    QColor text;              // main text of documents, menus and inline code
    QColor secondaryText;     // captions, secondary lines of list rows
    QColor hint;              // placeholders and disabled labels
    QColor windowBackground;  // the main window behind the pages
    QColor sidebarBackground; // the sidebar and the title bar
    QColor surface;           // dialogs and pages
    QColor card;              // cards, popovers and toasts
    QColor divider;           // rules between rows and sections
    QColor border;            // outlines of inputs and cards
    QColor hover;             // pointer-over fill of rows and icon buttons
    QColor calloutBackground; // a callout block without a colour of its own
    QColor tableCellDefault;  // the default fill of a table cell
    std::array<QColor, 9> tints; // tint1 … tint9, in order

    Brightness brightness = Brightness::light;
    TextStyle body;
    TextStyle titleMedium;
    TextStyle titleSmall;

    QColor tint(RovezTint t) const { return tints[std::size_t(t)]; }
    // A document colour id ("them_color_tint3", "theme_default_color") in this set; invalid when unknown.
    QColor colorForId(const QString& id) const;

    // Each colour lerped towards `other` at t; brightness and text styles are the other set's.
    AppColors lerp(const AppColors& other, double t) const;

    friend bool operator==(const AppColors&, const AppColors&) = default;
};

struct ColorScheme {
    QColor primary;              // filled buttons, selected marks
    QColor onPrimary;            // labels on primary
    QColor primaryContainer;     // hover of filled primary buttons
    QColor secondary;            // hover background of rows and hover boxes
    QColor tertiary;             // prompt messages
    QColor surface;              // dialog and panel fill
    QColor onSurface;            // text and icons on surface
    QColor onSecondaryContainer; // text on secondary fills
    QColor shadow;               // popover and dialog shadows
    Brightness brightness = Brightness::light;
    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// The colour roles and text styles the control kit reads.
struct ApplicationTheme {
    QColor primaryColor;
    QColor hintColor;
    QColor dividerColor;
    QColor cardColor;
    QColor iconColor;
    ColorScheme colorScheme;
    TextStyle bodyMedium;  // body text
    TextStyle titleMedium;
    TextStyle titleSmall;
    QColor inputFill;      // filled inputs

    bool isDark() const { return colorScheme.brightness == Brightness::dark; }
    ApplicationTheme lerp(const ApplicationTheme& other, double t) const;
    friend bool operator==(const ApplicationTheme&, const ApplicationTheme&) = default;
};

const AppColors& lightAppColors();
const AppColors& darkAppColors();
ApplicationTheme buildApplicationTheme(const AppColors& colors);

QColor lerpColor(const QColor& a, const QColor& b, double t);
QColor withAlpha(QColor color, double opacity);

// The theme in force for the whole process (one main window). Changes animate between the
// colour sets; every frame emits changed().
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 300;

    static ThemeController& instance();

    const AppColors& colors() const { return m_colors; }
    const ApplicationTheme& theme() const { return m_theme; }
    Brightness targetBrightness() const { return m_target; }

    void setBrightness(Brightness brightness, bool animated = true);

    // The desktop's own preference, for the "follow the system" mode.
    static Brightness systemBrightness();

Q_SIGNALS:
    void changed();

private:
    ThemeController();
    void apply(const AppColors& colors, bool final);
    void applyToApplication();

    AppColors m_colors;
    ApplicationTheme m_theme;
    Brightness m_target = Brightness::light;
    QVariantAnimation* m_animation = nullptr;
    AppColors m_from;
};

inline const AppColors& appColors() { return ThemeController::instance().colors(); }
inline const ApplicationTheme& applicationTheme() { return ThemeController::instance().theme(); }
inline bool isDarkTheme() { return applicationTheme().isDark(); }

} // namespace ltt
