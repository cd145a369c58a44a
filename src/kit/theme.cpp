/*
 * Holds the light and dark colours, derives text styles and a widget theme from them, and switches
 * between the two, at once or in a blended transition. A table of light and dark pairs is the
 * source for two fixed colour sets, and each theme is computed from one set. The controller keeps
 * the current set and theme; every step of a switch goes through apply(), which replaces both,
 * requests repaints and emits changed(). Only the last step also sets the application palette.
 */
#include "kit/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWidget>

namespace ltt {

namespace {

struct Pair {
    QColor light;
    QColor dark;
    QColor pick(Brightness b) const { return b == Brightness::dark ? dark : light; }
};

// Turns an opacity of 0 to 1 into the 0 to 255 alpha of QColor, rounding to nearest: 0.16 gives
// 40.8 and so 41.
QColor rgba(int r, int g, int b, double a) { return QColor(r, g, b, int(a * 255 + 0.5)); }

// Every role once, light and dark side by side.
struct Roles {
    Pair primary {QColor(0x4F6BED), QColor(0x5169E6)};
    Pair text {QColor(0x1F2329), QColor(0xE6E8EC)};
    Pair secondaryText {QColor(0x5C6370), QColor(0xA3AAB6)};
    Pair hint {QColor(0x8F96A3), QColor(0x737B89)};
    Pair windowBackground {QColor(0xF4F6FA), QColor(0x15171C)};
    Pair sidebarBackground {QColor(0xEDF0F5), QColor(0x1B1E24)};
    Pair surface {QColor(0xFFFFFF), QColor(0x1F2229)};
    Pair card {QColor(0xFFFFFF), QColor(0x272B33)};
    Pair divider {QColor(0xE6E9EF), QColor(0x30353E)};
    Pair border {QColor(0xD5DAE3), QColor(0x3B414C)};
    Pair hover {QColor(0xEDF0F5), QColor(0x2D323B)};
    Pair calloutBackground {QColor(0xF3F5F9), QColor(0x252932)};
    Pair tableCellDefault {QColor(0xFFFFFF), QColor(0x1F2229)};
    // The position matters: colorForId() finds a tint by its index, and the id carries the index
    // plus one. Reordering the entries would give stored ids other colours.
    std::array<Pair, 9> tints {{
        {QColor(0xECE6FF), QColor(0x3A3354)}, // violet
        {QColor(0xFFE4F1), QColor(0x4A2E3F)}, // pink
        {QColor(0xFFEBDD), QColor(0x4A3728)}, // orange
        {QColor(0xFFF6D8), QColor(0x49412A)}, // yellow
        {QColor(0xE9F7DD), QColor(0x34452B)}, // lime
        {QColor(0xDDF5EC), QColor(0x24453B)}, // green
        {QColor(0xDBF1FA), QColor(0x234152)}, // aqua
        {QColor(0xE2EBFF), QColor(0x2B3656)}, // blue
        {QColor(0xEFF1F4), QColor(0x34373F)}, // grey
    }};
    // Roles of the kit's colour scheme that the document colour set does not carry.
    Pair primaryContainer {QColor(0x3F5BDB), QColor(0x7189F7)}; // hover of filled primary buttons
    Pair tertiary {QColor(0x262B33), QColor(0xE0E3E8)};
    Pair onSecondaryContainer {QColor(0x3A4250), QColor(0xC9CFD8)};
    Pair shadow {rgba(20, 30, 55, 0.16), rgba(0, 0, 0, 0.55)};
    Pair icon {QColor(0x5E6675), QColor(0xA7AFBB)};
    Pair inputFill {QColor(0xF5F7FA), QColor(0x1A1D23)};
};

// Built on the first call, so the colour sets can use it whenever they are themselves first asked
// for.
const Roles& roles()
{
    static const Roles r;
    return r;
}

AppColors makeColors(Brightness b)
{
    const Roles& r = roles();
    AppColors c;
    c.primary = r.primary.pick(b);
    c.text = r.text.pick(b);
    c.secondaryText = r.secondaryText.pick(b);
    c.hint = r.hint.pick(b);
    c.windowBackground = r.windowBackground.pick(b);
    c.sidebarBackground = r.sidebarBackground.pick(b);
    c.surface = r.surface.pick(b);
    c.card = r.card.pick(b);
    c.divider = r.divider.pick(b);
    c.border = r.border.pick(b);
    c.hover = r.hover.pick(b);
    c.calloutBackground = r.calloutBackground.pick(b);
    c.tableCellDefault = r.tableCellDefault.pick(b);
    for (std::size_t i = 0; i < c.tints.size(); ++i)
        c.tints[i] = r.tints[i].pick(b);
    c.brightness = b;
    // The styles copy the text colour, so they have to be built after it was picked.
    c.body = buildTextStyle(c.text, 14, 400);
    c.titleMedium = buildTextStyle(c.text, 16, 500);
    c.titleSmall = buildTextStyle(c.text, 14, 500);
    return c;
}

// The 22 colours of a set, in one order, for the blend.
template <typename Set, typename Fn>
void forEachColor(Set& set, Fn&& fn)
{
    // Works on const and mutable sets alike. AppColors::lerp() walks two sets with it and matches
    // colours by their position, so a new colour of the set belongs here as well; one left out
    // would keep its old value during a blend.
    fn(set.primary);
    fn(set.text);
    fn(set.secondaryText);
    fn(set.hint);
    fn(set.windowBackground);
    fn(set.sidebarBackground);
    fn(set.surface);
    fn(set.card);
    fn(set.divider);
    fn(set.border);
    fn(set.hover);
    fn(set.calloutBackground);
    fn(set.tableCellDefault);
    for (auto& tint : set.tints)
        fn(tint);
}

} // namespace

QStringList uiFontFamilies()
{
    // Earlier families win; later ones supply the glyphs the earlier ones lack.
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Color Emoji"),
            QStringLiteral("sans-serif")};
}

QFont uiFont(double pixelSize, int weight)
{
    QFont font;
    font.setFamilies(uiFontFamilies());
    // Qt takes whole pixels above 0 only, so 13.5 becomes 14 and 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont TextStyle::font() const
{
    QFont f = uiFont(fontSize, fontWeight);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Absent values fall back to 12 px and weight 500. An absent height stays absent, for the user of
// the style to deal with.
TextStyle buildTextStyle(QColor color, std::optional<double> fontSize, std::optional<int> fontWeight,
                         std::optional<double> height)
{
    TextStyle style;
    style.color = color;
    style.fontSize = fontSize.value_or(12);
    style.fontWeight = fontWeight.value_or(500);
    // Spacing grows with the size: 14 px text gets 0.07 px between letters, which font() applies
    // as an absolute distance.
    style.letterSpacing = style.fontSize * 0.005;
    style.height = height;
    return style;
}

// Ids count from 1 while the enum values count from 0, so value 0 has the id ending in tint1.
QString tintColorId(RovezTint tint)
{
    return QStringLiteral("them_color_tint%1").arg(int(tint) + 1);
}

// Builds each tint's id and compares, so it stays in step with tintColorId(). An unknown or empty
// id gives an invalid QColor, which callers can tell by isValid().
QColor AppColors::colorForId(const QString& id) const
{
    if (id == QLatin1String(kThemeDefaultColorId))
        return text;
    for (int i = 0; i < 9; ++i) {
        if (id == tintColorId(RovezTint(i)))
            return tints[std::size_t(i)];
    }
    return {};
}

// Mixes each channel on its own, alpha included: a shadow going from opacity 0.16 to 0.55 is at
// 0.355 halfway. t is not clamped here; 0 gives a and 1 gives b.
QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Collects the target's colours first, then walks the copy in the same order and blends each with
// its counterpart. Brightness and text styles are not blended: they are the target's from the
// first step on.
AppColors AppColors::lerp(const AppColors& other, double t) const
{
    AppColors out = *this;
    std::vector<QColor> target;
    forEachColor(other, [&](const QColor& c) { target.push_back(c); });
    std::size_t i = 0;
    forEachColor(out, [&](QColor& c) { c = lerpColor(c, target[i++], t); });
    out.brightness = other.brightness;
    out.body = other.body;
    out.titleMedium = other.titleMedium;
    out.titleSmall = other.titleSmall;
    return out;
}

const AppColors& lightAppColors()
{
    static const AppColors c = makeColors(Brightness::light);
    return c;
}

const AppColors& darkAppColors()
{
    static const AppColors c = makeColors(Brightness::dark);
    return c;
}

ApplicationTheme buildApplicationTheme(const AppColors& colors)
{
    // Roles outside the colour set follow how far the set has come from light to dark, so that
    // a theme built mid-transition blends them too.
    const Roles& r = roles();
    const double t = colors.brightness == Brightness::dark ? 1.0 : 0.0;
    // Measures the progress by the lightness of the surface colour. White has 1.0 and the dark
    // surface about 0.14, so a surface at 0.57 is halfway and gives 0.5. The two end sets give 0
    // and 1, and the bounds catch anything beyond. With equal surfaces the span would be 0, and
    // the brightness decides instead of a division by zero.
    const double progress = [&] {
        const QColor a = lightAppColors().surface, b = darkAppColors().surface;
        const double span = b.lightnessF() - a.lightnessF();
        return span == 0 ? t : qBound(0.0, (colors.surface.lightnessF() - a.lightnessF()) / span, 1.0);
    }();
    auto pick = [&](const Pair& p) { return lerpColor(p.light, p.dark, progress); };

    ApplicationTheme theme;
    theme.primaryColor = colors.primary;
    theme.hintColor = colors.hint;
    theme.dividerColor = colors.divider;
    theme.cardColor = colors.card;
    theme.iconColor = pick(r.icon);
    theme.colorScheme.primary = colors.primary;
    theme.colorScheme.onPrimary = QColor(Qt::white);
    theme.colorScheme.primaryContainer = pick(r.primaryContainer);
    theme.colorScheme.secondary = colors.hover;
    theme.colorScheme.tertiary = pick(r.tertiary);
    theme.colorScheme.surface = colors.surface;
    theme.colorScheme.onSurface = colors.text;
    theme.colorScheme.onSecondaryContainer = pick(r.onSecondaryContainer);
    theme.colorScheme.shadow = pick(r.shadow);
    theme.colorScheme.brightness = colors.brightness;
    // Built from the set's current text colour, so in mid-transition these styles carry the
    // blended colour.
    theme.bodyMedium = buildTextStyle(colors.text, 14, 400);
    theme.titleMedium = buildTextStyle(colors.text, 16, 500);
    theme.titleSmall = buildTextStyle(colors.text, 14, 500);
    theme.inputFill = pick(r.inputFill);
    return theme;
}

// Starts as a copy of the target, so whatever is not blended below, such as the text styles and
// the brightness, takes the target's value at once.
ApplicationTheme ApplicationTheme::lerp(const ApplicationTheme& other, double t) const
{
    ApplicationTheme out = other;
    out.primaryColor = lerpColor(primaryColor, other.primaryColor, t);
    out.hintColor = lerpColor(hintColor, other.hintColor, t);
    out.dividerColor = lerpColor(dividerColor, other.dividerColor, t);
    out.cardColor = lerpColor(cardColor, other.cardColor, t);
    out.iconColor = lerpColor(iconColor, other.iconColor, t);
    out.inputFill = lerpColor(inputFill, other.inputFill, t);
    auto& s = out.colorScheme;
    const auto& a = colorScheme;
    const auto& b = other.colorScheme;
    s.primary = lerpColor(a.primary, b.primary, t);
    s.onPrimary = lerpColor(a.onPrimary, b.onPrimary, t);
    s.primaryContainer = lerpColor(a.primaryContainer, b.primaryContainer, t);
    s.secondary = lerpColor(a.secondary, b.secondary, t);
    s.tertiary = lerpColor(a.tertiary, b.tertiary, t);
    s.surface = lerpColor(a.surface, b.surface, t);
    s.onSurface = lerpColor(a.onSurface, b.onSurface, t);
    s.onSecondaryContainer = lerpColor(a.onSecondaryContainer, b.onSecondaryContainer, t);
    s.shadow = lerpColor(a.shadow, b.shadow, t);
    return out;
}

// The object is created on first use and never deleted, so no destructor of it runs while the
// program shuts down.
ThemeController& ThemeController::instance()
{
    static ThemeController* controller = new ThemeController();
    return *controller;
}

// Starts with the light set and leaves the application palette alone; that is first set by a final
// apply(). The theme is computed from m_colors, which therefore has to be initialised first.
ThemeController::ThemeController() : m_colors(lightAppColors()), m_theme(buildApplicationTheme(m_colors)) {}

Brightness ThemeController::systemBrightness()
{
    // Qt 6.4 has no colour-scheme hint; the platform palette tells a dark desktop apart.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so the middle separates dark from light.
    return window.lightness() < 128 ? Brightness::dark : Brightness::light;
}

// Returns early only if nothing is running and the colours already match the target. While a
// transition runs, even a request for the same target goes through, so calling with animated false
// ends it at once.
void ThemeController::setBrightness(Brightness brightness, bool animated)
{
    if (brightness == m_target && (!m_animation || m_animation->state() != QAbstractAnimation::Running)) {
        if (m_colors.brightness == brightness)
            return;
    }
    m_target = brightness;
    const AppColors& target = brightness == Brightness::dark ? darkAppColors() : lightAppColors();
    // Stopping midway does not emit finished, so the abandoned run cannot apply its end colours.
    if (m_animation)
        m_animation->stop();
    if (!animated) {
        apply(target, true);
        return;
    }
    // Created once and used for both directions: the handlers look up m_target and m_from when
    // they run, not when they are connected.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kTransitionMs);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const AppColors& to = m_target == Brightness::dark ? darkAppColors() : lightAppColors();
            // Blends from the fixed starting set and not from m_colors, which apply() overwrites
            // at each step.
            apply(m_from.lerp(to, v.toDouble()), false);
        });
        // Puts the exact target set in place of the last blend and, through the final flag, brings
        // the palette along.
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            apply(m_target == Brightness::dark ? darkAppColors() : lightAppColors(), true);
        });
    }
    // Taken before start(), whose steps read it. If a switch is reversed midway, the current
    // blended colours become the new start and nothing jumps.
    m_from = m_colors;
    m_animation->start();
}

void ThemeController::apply(const AppColors& colors, bool final)
{
    m_colors = colors;
    // The set and its theme are replaced together before changed() goes out, so listeners find
    // both up to date.
    m_theme = buildApplicationTheme(colors);
    // The palette of the standard widgets follows at the ends of a transition only: setting it
    // re-polishes every widget, which is too slow for each frame.
    if (final)
        applyToApplication();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Hidden windows need no request, as they are painted when they are shown.
        if (top->isVisible())
            top->update();
    }
    Q_EMIT changed();
}

void ThemeController::applyToApplication()
{
    // Gives null both without an application object and with one that is not a QApplication;
    // either way there is no widget palette to set.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const AppColors& c = m_colors;
    QPalette p;
    p.setColor(QPalette::Window, c.windowBackground);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.hover);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.card);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, QColor(Qt::white));
    p.setColor(QPalette::Highlight, withAlpha(c.primary, 0.85));
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::PlaceholderText, c.hint);
    p.setColor(QPalette::ToolTipBase, c.card);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::Light, c.card);
    p.setColor(QPalette::Midlight, c.hover);
    p.setColor(QPalette::Mid, c.border);
    p.setColor(QPalette::Dark, c.divider);
    p.setColor(QPalette::Shadow, m_theme.colorScheme.shadow);
    // setColor() without a group writes all groups, so the disabled text colours have to come
    // after the general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.hint);
    QApplication::setPalette(p);
}

} // namespace ltt

#include "moc_theme.cpp"
