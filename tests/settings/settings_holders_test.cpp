/*
 * Tests the logic behind the settings pages without showing widgets: size formatting, the dialog's
 * page state, measuring and clearing the image cache, the data folder's path and the icon names.
 * Real temporary folders stand in for the data folder, so counts and deletions are checked on
 * disk. The cubits work asynchronously, so the tests either spin the event loop until the state
 * changes or wait for the workFinished signal. Signal spies show that a call which changes nothing
 * also emits nothing.
 */
#include "settings/image_cache_folder.h"
#include "settings/settings_dialog_bloc.h"
#include "settings/settings_image_cache_cubit.h"
#include "settings/settings_location_cubit.h"
#include "settings/user_icons.h"

#include "support/backend_test.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltt::settings {
namespace {

settings::DataFolderSource folderOf(const QString& path)
{
    return [path]() -> QCoro::Task<QString> { co_return path; };
}

// Missing parent folders are created first. A failed assertion here ends only this helper and not
// the calling test, which would go on without the file.
void writeFile(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

struct ByteSizeCase {
    qint64 bytes;
    const char* text;
};

class FormatByteSize : public ::testing::TestWithParam<ByteSizeCase> {};

TEST_P(FormatByteSize, WritesTwoDecimalsInTheLargestUnitReached)
{
    EXPECT_EQ(formatByteSize(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// Zero and negative sizes give 0B without decimals. A unit starts exactly at its power of 1024, so
// 1023 is still in bytes and 1024 is 1.00 KB, while 1572864 is 1.5 * 1048576. TB is the largest
// unit, so 2048 TB is not carried any further.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatByteSize,
                         ::testing::Values(ByteSizeCase {-5, "0B"}, ByteSizeCase {0, "0B"}, ByteSizeCase {1, "1.00 B"},
                                           ByteSizeCase {1023, "1023.00 B"}, ByteSizeCase {1024, "1.00 KB"},
                                           ByteSizeCase {1572864, "1.50 MB"}, ByteSizeCase {1073741824, "1.00 GB"},
                                           ByteSizeCase {1099511627776LL, "1.00 TB"},
                                           ByteSizeCase {1099511627776LL * 2048, "2048.00 TB"}));

TEST(SettingsDialogBloc, StartsOnTheAppearancePageAndSelectingTheSamePageEmitsNothing)
{
    UserProfile profile;
    profile.username = QStringLiteral("小岚");
    SettingsDialogBloc bloc(profile);
    EXPECT_EQ(bloc.state().page, SettingsPage::appearance);
    EXPECT_TRUE(bloc.state().successOrFailure.isSuccess());
    QSignalSpy emitted(&bloc, &StateHolderBase::stateChanged);

    // Neither the initial event nor selecting the page already showing counts as a change, so
    // listeners are not made to rebuild for nothing.
    bloc.add(SettingsDialogInitial {});
    bloc.add(SettingsDialogSetSelectedPage {SettingsPage::appearance});
    EXPECT_EQ(emitted.count(), 0);

    bloc.add(SettingsDialogSetSelectedPage {SettingsPage::shortcuts});
    EXPECT_EQ(emitted.count(), 1);
    EXPECT_EQ(bloc.state().page, SettingsPage::shortcuts);
    // Changing the page must carry the rest of the state over, the profile included.
    EXPECT_EQ(bloc.state().userProfile, profile);
    EXPECT_EQ(textForm(SettingsDialogEvent {SettingsDialogSetSelectedPage {SettingsPage::user}}),
              QStringLiteral("SettingsDialogEvent.setSelectedPage(page: SettingsPage.user)"));
    EXPECT_EQ(textForm(SettingsDialogEvent {SettingsDialogInitial {}}), QStringLiteral("SettingsDialogEvent.initial()"));
    EXPECT_TRUE(textForm(bloc.state()).endsWith(QStringLiteral(", successOrFailure: success(), page: SettingsPage.shortcuts)")));
}

TEST(ImageCacheFolder, CountsTheFilesOfEveryLevelAndClearsAllButTheFolder)
{
    QTemporaryDir data;
    const ImageCacheFolder cache = ImageCacheFolder::inDataDirectory(data.path());
    EXPECT_FALSE(cache.size().ok()); // a missing folder is no empty cache

    writeFile(cache.path() + QStringLiteral("/a.png"), 1000);
    writeFile(cache.path() + QStringLiteral("/nested/deeper/b.png"), 24);
    writeFile(cache.path() + QStringLiteral("/.index"), 10);
    ASSERT_TRUE(cache.size().ok());
    // Nested and hidden files count as well: 1000 + 24 + 10 = 1034.
    EXPECT_EQ(cache.size().value(), 1034);

    ASSERT_TRUE(cache.clear().ok());
    EXPECT_TRUE(QDir(cache.path()).exists());
    // Hidden entries are included in the check, because a leftover .index would otherwise go
    // unnoticed.
    EXPECT_TRUE(QDir(cache.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(cache.size().value(), 0);
}

// A link inside the cache can point anywhere on the disk. Clearing has to remove the link itself
// and not follow it, or files outside the cache would be lost.
TEST(ImageCacheFolder, ClearingRemovesALinkedFolderAsALinkAndLeavesItsContent)
{
    QTemporaryDir data;
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep.txt")), 5);
    const ImageCacheFolder cache = ImageCacheFolder::inDataDirectory(data.path());
    QDir().mkpath(cache.path());
    ASSERT_TRUE(QFile::link(outside.path(), cache.path() + QStringLiteral("/link")));

    ASSERT_TRUE(cache.clear().ok());
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
    EXPECT_FALSE(QFileInfo::exists(cache.path() + QStringLiteral("/link")));
}

TEST(SettingsImageCacheCubit, MeasuresASecondAfterItStartsAndAgainAfterClearing)
{
    QTemporaryDir data;
    const QString folder = ImageCacheFolder::inDataDirectory(data.path()).path();
    writeFile(folder + QStringLiteral("/x.jpg"), 2048);
    // The delay is passed in as 200 ms, long enough to inspect the waiting timer and short enough
    // for a test.
    SettingsImageCacheCubit cubit(folderOf(data.path()), 200);
    EXPECT_EQ(cubit.state(), SettingsImageCacheState::initial());
    // The measure waits for the cubit's own timer, not for the clock: a coarse timer fires up to
    // 5 % early, and a reading of the elapsed time in whole milliseconds can fall below that.
    auto* delay = cubit.findChild<QTimer*>();
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->interval(), 200);
    EXPECT_TRUE(delay->isSingleShot());
    EXPECT_TRUE(delay->isActive());
    bool measuredBeforeTheDelay = false;
    // The flag latches: once a size is seen while the timer is still running it stays true, so a
    // later correct state cannot hide an early measurement.
    QObject::connect(&cubit, &SettingsImageCacheCubit::stateChanged, &cubit, [&] {
        measuredBeforeTheDelay = measuredBeforeTheDelay || (cubit.state().size && delay->isActive());
    });
    ASSERT_TRUE(test::spinUntil([&] { return cubit.state().size.has_value(); }));
    EXPECT_FALSE(measuredBeforeTheDelay);
    EXPECT_FALSE(delay->isActive());
    EXPECT_EQ(cubit.state(), SettingsImageCacheState::didReceivedSize(2048));
    EXPECT_EQ(cubit.state().toString(), QStringLiteral("SettingsImageCacheState.didReceivedSize(size: 2048)"));

    // The spy must exist before clear() is called, or a finish signal sent during the call would
    // be missed.
    QSignalSpy finished(&cubit, &SettingsImageCacheCubit::workFinished);
    (void)cubit.clear();
    // A fast worker can finish before clear() returns, and wait() only sees later signals.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(3000));
    EXPECT_EQ(cubit.state(), SettingsImageCacheState::didReceivedSize(0));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.jpg")));
}

// Measuring a missing folder still sends workFinished, which is what the test can wait for, but
// leaves the initial state in place. Clearing then starts no work, so the signal count is still 1
// after another 50 ms.
TEST(SettingsImageCacheCubit, AMissingCacheFolderKeepsTheProgressAndClearingDoesNothing)
{
    QTemporaryDir data;
    SettingsImageCacheCubit cubit(folderOf(data.path()), 0);
    QSignalSpy finished(&cubit, &SettingsImageCacheCubit::workFinished);
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_EQ(cubit.state(), SettingsImageCacheState::initial());
    EXPECT_EQ(cubit.state().toString(), QStringLiteral("SettingsImageCacheState.initial()"));
    (void)cubit.clear();
    test::spinFor(50);
    EXPECT_EQ(finished.count(), 1);
}

TEST(SettingsLocationCubit, DeliversTheDataFolderItIsGiven)
{
    // The path need not exist, since the cubit passes on what its source returns.
    SettingsLocationCubit cubit(folderOf(QStringLiteral("/data/lantuotuo")));
    ASSERT_TRUE(test::spinUntil([&] { return cubit.state().path.has_value(); }));
    EXPECT_EQ(cubit.state().toString(), QStringLiteral("SettingsLocationState.didReceivedPath(path: /data/lantuotuo)"));
}

TEST(UserIcons, OffersTheSvgsOfTheEmojiFolderByTheirNameBeforeTheFirstPoint)
{
    const QStringList assets {
        QStringLiteral("assets/images/emoji/cat.svg"),       QStringLiteral("assets/images/emoji/dog.png"),
        QStringLiteral("assets/images/logo/app_logo.svg"),   QStringLiteral("assets/images/emoji/party.face.svg"),
        QStringLiteral("assets/images/emoji/nested/owl.svg"), QStringLiteral("assets/images/emoji/cat.small.svg"),
    };
    // The PNG and the logo are left out, while the nested owl is kept. Names are cut at the first
    // point, so party.face.svg gives party, and cat.small.svg gives a second cat that is dropped.
    // The order is that of first appearance.
    EXPECT_EQ(userIconNames(assets), (QStringList {QStringLiteral("cat"), QStringLiteral("party"), QStringLiteral("owl")}));
}

// The shipped list is compared with a sorted copy of itself, so the test holds when icons are
// added as long as the order is kept.
TEST(UserIcons, AtLeastTwelveShipSortedByName)
{
    const QStringList shipped = shippedUserIconNames();
    EXPECT_GE(shipped.size(), 12);
    QStringList sorted = shipped;
    sorted.sort();
    EXPECT_EQ(shipped, sorted);
    EXPECT_TRUE(shipped.contains(QStringLiteral("cat")));
}

} // namespace
} // namespace ltt::settings
