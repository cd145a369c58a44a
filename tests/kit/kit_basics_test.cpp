/*
 * Checks the small building blocks of the interface kit: colour sets, text styles, icons, avatars,
 * text labels, page numbers and platform choice. The tests call the kit directly and compare the
 * answer with fixed values, or paint into an image and compare pixels. They share no fixture, so
 * each builds what it needs. Two things outlast a single call: the rendered icons, which are kept
 * and handed out again, and the avatar image loader, which is set for the whole class and has to
 * be cleared after use. The platform test expects to run on Linux.
 */
#include "kit/app_text.h"
#include "support/test_paths.h"
#include "kit/avatars.h"
#include "kit/choice_controls.h"
#include "kit/decorations.h"
#include "kit/platform_select.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>

#include <cmath>

#include <gtest/gtest.h>

namespace ltt {
namespace {

TEST(ColorSetBlend, EndsGiveEachSetsColoursAndTextStylesAlwaysComeFromTheOther)
{
    AppColors light = lightAppColors();
    AppColors dark = darkAppColors();
    dark.body.fontSize = 15; // make the other set's style recognisable

    const AppColors start = light.lerp(dark, 0.0);
    EXPECT_EQ(start.primary, light.primary);
    EXPECT_EQ(start.tints, light.tints);
    // Only the colours are blended. Text styles and brightness come from the argument even at 0.0,
    // so body already has the 15 pixel size set above.
    EXPECT_EQ(start.body, dark.body);
    EXPECT_EQ(start.brightness, Brightness::dark);

    const AppColors end = light.lerp(dark, 1.0);
    // rgba() compares eight-bit channels, whereas QColor's own equality also looks at the colour
    // spec and the finer sixteen-bit values, which blending can shift slightly.
    EXPECT_EQ(end.text.rgba(), dark.text.rgba());
    EXPECT_EQ(end.tint(RovezTint::tint9).rgba(), dark.tint(RovezTint::tint9).rgba());
    EXPECT_EQ(end.titleSmall, dark.titleSmall);

    const AppColors middle = light.lerp(dark, 0.5);
    EXPECT_NE(middle.surface, light.surface);
    EXPECT_NE(middle.surface, dark.surface);
}

TEST(ColorSets, TintIdsResolveInTheCurrentSet)
{
    const AppColors& light = lightAppColors();
    // The id is spelled "them_", without the second e, and lookups match that exact spelling.
    EXPECT_EQ(tintColorId(RovezTint::tint1), QStringLiteral("them_color_tint1"));
    EXPECT_EQ(light.colorForId(QStringLiteral("them_color_tint4")), light.tint(RovezTint::tint4));
    EXPECT_EQ(light.colorForId(QStringLiteral("theme_default_color")), light.text);
    // An unknown id gives an invalid QColor rather than some default, so callers can tell that the
    // lookup failed.
    EXPECT_FALSE(light.colorForId(QStringLiteral("nonsense")).isValid());
}

TEST(ColorSets, TextAndSurfacesKeepReadableContrastInBothThemes)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear first, then weighted
    // by how bright the eye finds it.
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    auto contrast = [&](QColor a, QColor b) {
        const double la = luminance(a), lb = luminance(b);
        // Taking the larger luminance on top makes the order of the two colours irrelevant. White
        // on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const AppColors* set : {&lightAppColors(), &darkAppColors()}) {
        // Main text is held to 7, the WCAG AAA ratio for normal text, and secondary text to 4.5,
        // the AA ratio.
        EXPECT_GE(contrast(set->text, set->surface), 7.0);
        EXPECT_GE(contrast(set->text, set->card), 7.0);
        EXPECT_GE(contrast(set->secondaryText, set->surface), 4.5);
        EXPECT_GE(contrast(QColor(Qt::white), set->primary), 4.0); // labels of filled buttons
    }
}

TEST(BuildTextStyle, DefaultsToTwelvePixelsWeight500AndScaledLetterSpacing)
{
    const TextStyle style = buildTextStyle(Qt::red);
    EXPECT_EQ(style.fontSize, 12);
    EXPECT_EQ(style.fontWeight, 500);
    // Letter spacing is 0.005 of the font size: 12 gives 0.06, and 20 gives the 0.1 expected
    // below.
    EXPECT_DOUBLE_EQ(style.letterSpacing, 0.06);
    // Height stays unset unless the caller passes one, so an unset height can be told from a
    // chosen one.
    EXPECT_FALSE(style.height.has_value());
    const TextStyle big = buildTextStyle(Qt::red, 20, 700, 1.5);
    EXPECT_DOUBLE_EQ(big.letterSpacing, 0.1);
    EXPECT_EQ(big.height, 1.5);
}

TEST(UiFont, NamesTheSimplifiedChineseFamilyFirst)
{
    // value(0) gives an empty string for an empty list, so a font without families fails the
    // comparison instead of crashing.
    EXPECT_EQ(uiFont(14).families().value(0), QStringLiteral("Noto Sans CJK SC"));
}

TEST(SvgAssetPath, AddsOnlyWhatIsMissing)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"assets/icons/24x/search.svg", "assets/icons/24x/search.svg"},
        {"emoji/smile", "assets/images/emoji/smile.svg"},
        {"grid/checkmark.svg", "assets/images/grid/checkmark.svg"},
        {"assets/icons/16x/delete", "assets/icons/16x/delete.svg"},
    };
    // The prefix and the ending are judged separately: "emoji/smile" gets both "assets/images/"
    // and ".svg", while "assets/icons/16x/delete" gets only the ending.
    for (const auto& c : cases)
        EXPECT_EQ(svgAssetPath(QString::fromLatin1(c.name)), QString::fromLatin1(c.path)) << c.name;
}

TEST(IconTable, EveryNamedIconIsCompiledInAndDraws)
{
    QFile table(test::sourcePath(QStringLiteral("assets/images/icon_table.tsv")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&table);
    int count = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Comment lines and blank lines carry no icon; in the others the asset path is the text
        // before the first tab.
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        const QString asset = line.section(QLatin1Char('\t'), 0, 0);
        ++count;
        const QPixmap pixmap = renderSvgIcon(asset, QSize(24, 24));
        // An assertion rather than an expectation, because scanning the pixels of a null picture
        // would prove nothing about the icon.
        ASSERT_FALSE(pixmap.isNull()) << asset.toStdString();
        const QImage image = pixmap.toImage();
        bool drawn = false;
        // One pixel that is not fully transparent is enough, so both loops stop as soon as it is
        // found.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(drawn) << asset.toStdString();
    }
    // Without this lower bound, an empty or shortened table would pass, since the loop would
    // simply check fewer icons.
    EXPECT_GE(count, 66);
}

TEST(ItemActionIcon, DuplicateIsTheCopyIconAndDeleteTheBin)
{
    EXPECT_EQ(itemActionIcon(ItemAction::duplicate), QStringLiteral("assets/icons/16x/copy.svg"));
    EXPECT_EQ(itemActionIcon(ItemAction::delete_), QStringLiteral("assets/icons/16x/delete.svg"));
}

TEST(SvgIcon, KeepsItsOwnColoursWithoutABlendModeEvenWhenAColourIsSet)
{
    const QString icon = QStringLiteral("assets/icons/24x/danger-circle.svg"); // drawn red in the table
    const QImage own = renderSvgIcon(icon, QSize(48, 48), Qt::green, IconBlendMode::none).toImage();
    const QImage tinted = renderSvgIcon(icon, QSize(48, 48), Qt::green, IconBlendMode::srcIn).toImage();
    // Each pixel counts by its alpha, so transparent ones add nothing. The largest possible sum,
    // 48 * 48 * 255 * 255 = 149,817,600, fits even a 32-bit long.
    auto dominant = [](const QImage& image) {
        long r = 0, g = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                r += c.red() * c.alpha();
                g += c.green() * c.alpha();
            }
        return r > g ? 'r' : 'g';
    };
    EXPECT_EQ(dominant(own), 'r');
    EXPECT_EQ(dominant(tinted), 'g');
}

TEST(SvgIcon, RendersEachSizeColourBlendAndRatioOnceAndKeepsThatPictureFromItsUsers)
{
    const QString icon = QStringLiteral("assets/icons/16x/add.svg");
    const QPixmap first = renderSvgIcon(icon, QSize(16, 16), Qt::red, IconBlendMode::srcIn, 1.0);
    ASSERT_FALSE(first.isNull());
    // Taken before anything paints on a copy, so that the last check has the untouched pixels to
    // compare with.
    const QImage drawn = first.toImage();
    // Equal cache keys mean that both calls returned the same stored picture, not merely two that
    // look alike.
    EXPECT_EQ(renderSvgIcon(icon, QSize(16, 16), Qt::red, IconBlendMode::srcIn, 1.0).cacheKey(), first.cacheKey());

    struct Other {
        QSize size;
        QColor colour;
        IconBlendMode blend;
        double ratio;
    };
    // Each entry differs from the first request in exactly one property, so leaving that property
    // out of the lookup would make one of these fail.
    for (const Other& other : {Other {QSize(24, 24), Qt::red, IconBlendMode::srcIn, 1.0},
                               Other {QSize(16, 16), Qt::blue, IconBlendMode::srcIn, 1.0},
                               Other {QSize(16, 16), Qt::red, IconBlendMode::none, 1.0},
                               Other {QSize(16, 16), Qt::red, IconBlendMode::srcIn, 2.0}})
        EXPECT_NE(renderSvgIcon(icon, other.size, other.colour, other.blend, other.ratio).cacheKey(), first.cacheKey());

    // A user painting on the picture it got paints on its own copy.
    QPixmap mine = renderSvgIcon(icon, QSize(16, 16), Qt::red, IconBlendMode::srcIn, 1.0);
    // The temporary painter is destroyed at the end of this statement, so painting is over before
    // the icon is asked for again.
    QPainter(&mine).fillRect(mine.rect(), Qt::green);
    EXPECT_EQ(renderSvgIcon(icon, QSize(16, 16), Qt::red, IconBlendMode::srcIn, 1.0).toImage(), drawn);
}

TEST(UserAvatar, InitialsFollowTheNameRules)
{
    // Only the first two words count, and their letters are put in upper case.
    EXPECT_EQ(UserAvatar::initialsOf(QStringLiteral("ada lovelace byron")), QStringLiteral("AL"));
    EXPECT_EQ(UserAvatar::initialsOf(QStringLiteral("岚拓")), QStringLiteral("岚"));
    // An empty name is treated as the name 用户, so the circle is never left without a letter.
    EXPECT_EQ(UserAvatar::initialsOf(QString()), UserAvatar::initialsOf(QStringLiteral("用户")));

    UserAvatar one({}, QStringLiteral("zoe"));
    // Two letters have to share the width that one letter has to itself, so the size drops from 16
    // to 10 in the 24 pixel circle.
    EXPECT_EQ(one.initialsPixelSize(), 16);
    UserAvatar two({}, QStringLiteral("zoe kim"));
    EXPECT_EQ(two.initialsPixelSize(), 10);
    UserAvatar large({}, QStringLiteral("zoe"), true);
    EXPECT_EQ(large.initialsPixelSize(), 20);
    EXPECT_EQ(large.size(), QSize(48, 48));
    EXPECT_EQ(one.size(), QSize(24, 24));
}

TEST(UserAvatar, SameNameSameColourAtHalfOpacity)
{
    EXPECT_EQ(UserAvatar::colorOf(QStringLiteral("zoe")), UserAvatar::colorOf(QStringLiteral("zoe")));
    EXPECT_NE(UserAvatar::colorOf(QStringLiteral("zoe")), UserAvatar::colorOf(QStringLiteral("amy")));
    // The tolerance leaves room for alpha stored in whole steps: 128 of 255 is about 0.502.
    EXPECT_NEAR(UserAvatar::colorOf(QStringLiteral("zoe")).alphaF(), 0.5, 0.01);
}

TEST(UserAvatar, AMissingEmojiFallsBackToInitials)
{
    UserAvatar avatar(QStringLiteral("no-such-emoji"), QStringLiteral("zoe"));
    EXPECT_FALSE(avatar.showsEmoji());
}

TEST(NetworkAvatar, EndsOnTheGreyCircleWhenTheLoadFails)
{
    // This loader answers at once with a null image, which counts as a failed load, so the phase
    // can be read without running an event loop or touching the network.
    NetworkAvatar::setImageLoader([](const QUrl&, QObject*, std::function<void(QImage)> done) { done(QImage()); });
    NetworkAvatar avatar(QStringLiteral("http://127.0.0.1:9/none.png"));
    EXPECT_EQ(avatar.phase(), NetworkAvatar::Phase::failed);
    NetworkAvatar empty;
    // Having no address is a state of its own and is not reported as a failure.
    EXPECT_EQ(empty.phase(), NetworkAvatar::Phase::empty);
    // The loader is static, so without this the failing one would stay in place for avatars made
    // by later tests.
    NetworkAvatar::setImageLoader({});
}

TEST(DashedLine, DrawsOneDashPerEightPixelsAndNoneBelowEight)
{
    EXPECT_EQ(DashedLine::dashCount(7.9), 0);
    EXPECT_EQ(DashedLine::dashCount(8), 1);
    // Only whole steps of eight count: 100 / 8 is 12.5, which gives 12 dashes.
    EXPECT_EQ(DashedLine::dashCount(100), 12);
}

TEST(Padded, UsesHorizontalThenAllThenZero)
{
    // The arguments are horizontal, vertical and all. Left and right take the 4, while top and
    // bottom have no value of their own and fall back to 10.
    EXPECT_EQ(paddingOf(4, std::nullopt, 10), QMargins(4, 10, 4, 10));
    EXPECT_EQ(paddingOf(std::nullopt, 2, std::nullopt), QMargins(0, 2, 0, 2));
}

TEST(AppText, CutsALongLineWithAnEllipsisOnlyWhenAsked)
{
    const QString text = QStringLiteral("一段很长很长很长很长很长很长很长很长的文字");
    AppText clipped(text);
    clipped.resize(80, 20);
    // By default the line is kept whole even though it is wider than 80 pixels; it is not
    // shortened or marked.
    EXPECT_EQ(clipped.visibleLines(), QStringList {text});
    AppText::Options options;
    options.overflow = TextOverflow::ellipsis;
    AppText ellipsis(text, options);
    ellipsis.resize(80, 20);
    ASSERT_EQ(ellipsis.visibleLines().size(), 1);
    EXPECT_TRUE(ellipsis.visibleLines().first().endsWith(QChar(0x2026)));
}

TEST(AppText, AWrappingTextInABoxShorterThanItsLinesShowsTheLinesThatFitWhole)
{
    const QString text = QStringLiteral("消费电子迎来新进展（今日头条第1条）");
    AppText::Options options;
    options.fontSize = 14;
    options.maxLines = 2;
    options.overflow = TextOverflow::ellipsis;
    AppText title(text, options);
    // At this width the title cannot wrap, so the result is the height of a single line.
    const int line = title.heightForWidth(10'000);
    // Four spare pixels do not make room for a second line, so one line is shown, cut with an
    // ellipsis. Two lines hold the whole title, and a box three lines high still shows two because
    // of maxLines.
    for (const auto& [height, lines] : {std::pair {line + 4, 1}, std::pair {2 * line, 2}, std::pair {3 * line, 2}}) {
        title.resize(150, height);
        const QStringList shown = title.visibleLines();
        ASSERT_EQ(shown.size(), lines) << height;
        EXPECT_EQ(shown.last().endsWith(QChar(0x2026)), lines == 1) << height;
    }
}

TEST(AppText, TextFontAndLineLimitChangedAfterALayoutAreLaidOutAgainAtTheSameWidth)
{
    AppText::Options options;
    options.fontSize = 14;
    options.maxLines = 3;
    options.overflow = TextOverflow::ellipsis;
    AppText text(QStringLiteral("短标题"), options);
    const int line = text.heightForWidth(200);
    text.resize(200, 3 * line);
    EXPECT_EQ(text.visibleLines(), QStringList {QStringLiteral("短标题")});
    EXPECT_EQ(text.heightForWidth(60), line) << "a text that fits is one line";

    const QString longer = QStringLiteral("为春季新品写一组面向年轻用户的发布文案，突出轻盈与耐用，并配上三张图片的说明，"
                                          "再附一段给门店导购的讲解词和一份常见问题的回答");
    // The width stays at 200, so a layout remembered by width alone would still give the short
    // title's single line.
    text.setText(longer);
    EXPECT_EQ(text.heightForWidth(200), 3 * line);
    ASSERT_EQ(text.visibleLines().size(), 3);
    EXPECT_TRUE(text.visibleLines().last().endsWith(QChar(0x2026)));
    // The size hint asks for more than the present width, so it is not limited to how the text is
    // wrapped now.
    EXPECT_GT(text.sizeHint().width(), 200);

    text.setFontSize(28);
    // Still three lines at most, but at twice the font size, so the height must exceed three of
    // the old lines.
    EXPECT_GT(text.heightForWidth(200), 3 * line);
    // Room for twenty old lines makes sure that the new line limit, and not the height of the box,
    // is what cuts the text to two.
    text.resize(200, 20 * line);
    text.setMaxLines(2);
    EXPECT_EQ(text.visibleLines().size(), 2);
}

// A label keeps each line shaped from one paint to the next; it must look as the painter's
// drawText draws the line, in every alignment, cut or whole, and painted again after a change.
TEST(AppText, aLineKeptShapedLooksAsThePainterDrawsIt)
{
    // Rows without a font size or weight leave the label's own defaults in force. The texts
    // include tabs, a carriage return, a line separator and right-to-left script, where separately
    // shaped text could easily differ from drawText.
    const struct {
        const char16_t* text;
        Qt::Alignment align;
        int width;
        std::optional<double> fontSize = std::nullopt;
        std::optional<int> fontWeight = std::nullopt;
    } rows[] = {
        {u"发布成功", Qt::AlignLeft, 200},
        {u"加粗的标题 Bold", Qt::AlignHCenter, 180, 17.5, 600},
        {u"Right aligned with trailing spaces   ", Qt::AlignRight, 260},
        {u"居中 centred", Qt::AlignHCenter, 150},
        {u"一段放不下的很长很长的文字 and more", Qt::AlignLeft, 60},
        {u"一段放不下的很长很长的文字 and more", Qt::AlignRight, 60},
        {u"制表\t符 and\r return", Qt::AlignLeft, 300},
        {u"مرحبا hello", Qt::AlignRight, 200},
        {u"separated\u2028line", Qt::AlignLeft, 200},
    };
    const auto drawn = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, so the image stays
        // transparent behind the glyphs, like the expected one.
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    for (const auto& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        AppText::Options options;
        options.textAlign = row.align | Qt::AlignVCenter;
        options.fontSize = row.fontSize;
        options.fontWeight = row.fontWeight;
        AppText label(text, options);
        label.resize(row.width, 30);
        const TextStyle style = label.effectiveStyle();
        QImage expected(label.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is compared.
            QPainter p(&expected);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(style.font());
            p.setPen(style.color);
            // The line is centred by hand in the label's height of 30, using the fractional font
            // height; rounding it could move the glyphs and break the exact pixel match.
            const double lineHeight = QFontMetricsF(p.font()).height();
            p.setClipRect(label.rect());
            p.drawText(QRectF(0, (30 - lineHeight) / 2, row.width, lineHeight),
                       int(row.align | Qt::AlignVCenter) | Qt::TextSingleLine, label.visibleLines().first());
        }
        EXPECT_EQ(drawn(label), expected) << text.toStdString();
        // The second paint can use the line kept from the first, so it has to match just as
        // exactly.
        EXPECT_EQ(drawn(label), expected) << "painted again: " << text.toStdString();
        // The text is changed and changed back, since setting the same text again might count as
        // no change and leave the kept line untested.
        label.setText(text + QStringLiteral("!"));
        label.setText(text);
        EXPECT_EQ(drawn(label), expected) << "after a change: " << text.toStdString();
    }
}

TEST(PageNumbers, CentreOnTheCurrentPage)
{
    using V = std::vector<int>;
    EXPECT_EQ(visiblePageNumbers(20, 5, 1), (V {1, 2, 3, 4, 5}));
    EXPECT_EQ(visiblePageNumbers(20, 5, 3), (V {1, 2, 3, 4, 5}));
    // Page 4 has two neighbours on each side, giving 2 to 6. Near either end the row stops at the
    // first or last page and keeps its length of five, so 18 and 20 both give 16 to 20.
    EXPECT_EQ(visiblePageNumbers(20, 5, 4), (V {2, 3, 4, 5, 6}));
    EXPECT_EQ(visiblePageNumbers(20, 5, 18), (V {16, 17, 18, 19, 20}));
    EXPECT_EQ(visiblePageNumbers(20, 5, 20), (V {16, 17, 18, 19, 20}));
    // With fewer pages than places, all pages are listed and the row is simply shorter.
    EXPECT_EQ(visiblePageNumbers(3, 5, 2), (V {1, 2, 3}));
}

TEST(PlatformSelect, RunsTheCurrentPlatformsBuilderOrFails)
{
    EXPECT_EQ(currentPlatformName(), QStringLiteral("linux"));
    PlatformBuilders<int> builders {.linux = [] { return 1; }, .macos = [] { return 2; }, .windows = [] { return 3; }};
    EXPECT_EQ(platformSelect(builders), 1);
    // A platform name passed in takes the place of the current one, so other builders can be
    // tested from Linux.
    EXPECT_EQ(platformSelect(builders, QStringLiteral("windows")), 3);
    PlatformBuilders<int> none {.windows = [] { return 3; }};
    // Written out as try and catch so that the message can be checked too; FAIL is reached only
    // when nothing was thrown.
    try {
        platformSelect(none);
        FAIL() << "no builder for linux must fail";
    } catch (const NoPlatformSelected& e) {
        EXPECT_STREQ(e.what(), "No platform selected");
    }
}

TEST(TypingDots, OpacitiesStayVisibleAndFollowEachOther)
{
    for (double t : {0.0, 0.25, 0.5, 0.99}) {
        for (int dot = 0; dot < 3; ++dot) {
            EXPECT_GE(TypingDots::dotOpacity(dot, t), 0.25);
            EXPECT_LE(TypingDots::dotOpacity(dot, t), 1.0);
        }
    }
    // Each dot runs a third of a cycle behind the one before it, so dot 1 at 1/3 looks as dot 0
    // did at 0. The tolerance covers 1/3 not being exact in binary.
    EXPECT_NEAR(TypingDots::dotOpacity(1, 1.0 / 3.0), TypingDots::dotOpacity(0, 0.0), 1e-9);
}

} // namespace
} // namespace ltt
