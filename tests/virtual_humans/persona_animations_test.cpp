/*
 * Lists the lottie JSON files in the source tree, adds the default asset, then loads each entry
 * and renders its first frame at 120 by 120 pixels. A few assets are also looked up by exact path,
 * so a renamed file is noticed even when the count stays the same.
 */
#include "kit/lottie_view.h"
#include "support/test_paths.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// The 28 avatars, the two entry cards' animations and the default, as the records store them.
QStringList shippedAnimations()
{
    QStringList out;
    const QDir folder(test::sourcePath(QStringLiteral("assets/images/lottie")));
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        out << QStringLiteral("assets/images/lottie/") + name;
    out << QString::fromLatin1(kDefaultAnimationAsset);
    return out;
}

TEST(PersonaAnimations, everyShippedAnimationLoadsAndDrawsSomething)
{
    const QStringList assets = shippedAnimations();
    // The default is appended without a check for duplicates, so the total is the files found plus
    // one: 30 files give 31.
    EXPECT_EQ(assets.size(), 28 + 2 + 1);
    for (const QString& asset : assets) {
        ASSERT_TRUE(lottieAssetLoads(asset)) << asset.toStdString();
        EXPECT_GT(lottieFrameCount(asset), 1) << asset.toStdString();
        // Only the centre pixel of frame 0 is tested, so an animation that starts out blank there
        // fails although it loads.
        const QImage frame = renderLottieFrame(asset, 0, QSize(120, 120));
        EXPECT_GT(qAlpha(frame.pixel(60, 60)), 0) << asset.toStdString();
    }
    for (const char* name : {"ai_virtual_technology", "ai_virtual_journalism", "ai_virtual_entertainment_reporter",
                             "ai_virtual_finance", "ai_virtual_culture_and_arts", "ai_virtual_history", "ai_virtual_farmer",
                             "ai_virtual_society", "ai_virtual_emotion", "ai_virtual_exclusive_engineer"})
        EXPECT_TRUE(assets.contains(QStringLiteral("assets/images/lottie/%1.json").arg(QLatin1String(name)))) << name;
}

} // namespace
} // namespace ltt
