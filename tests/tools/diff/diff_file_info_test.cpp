/*
 * Checks that a file description survives the trip through QVariant, both as a map and as a
 * wrapped value, that a partial or mistyped map still reads with defaults, and that a mixed list
 * is reduced to its readable entries.
 */
#include "tools/diff/diff_file_info.h"

#include <gtest/gtest.h>

namespace ltt::diff {
namespace {

const DiffFileInfo kDraft {QStringLiteral("草稿.md"), QStringLiteral("# 标题\n正文"), QStringLiteral("markdown"),
                           QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC)};

TEST(DiffFileInfo, mapFormReadsBackAsTheSameFile)
{
    EXPECT_EQ(DiffFileInfo::fromVariant(kDraft.toVariantMap()), kDraft);
    EXPECT_EQ(DiffFileInfo::fromVariant(QVariant::fromValue(kDraft)), kDraft);
}

TEST(DiffFileInfo, mapWithTextTimeAndMissingKeysReadsWithDefaults)
{
    // The number 42 is not text, so content comes out empty instead of as "42". The ISO time names
    // the same UTC instant as the draft's 08:30.
    const QVariantMap map {{QStringLiteral("name"), QStringLiteral("a.md")},
                           {QStringLiteral("lastModified"), QStringLiteral("2026-03-01T08:30:00Z")},
                           {QStringLiteral("content"), 42}};
    const auto file = DiffFileInfo::fromVariant(map);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, QStringLiteral("a.md"));
    EXPECT_EQ(file->content, QString());
    EXPECT_EQ(file->language, QString());
    EXPECT_EQ(file->lastModified, kDraft.lastModified);
}

TEST(DiffFileInfo, listKeepsOnlyTheEntriesThatAreFiles)
{
    // The first and last entries are the two forms of the draft; the string and the null variant
    // drop out.
    const QVariantList list {kDraft.toVariantMap(), QStringLiteral("not a file"), QVariant(), QVariant::fromValue(kDraft)};
    EXPECT_EQ(diffFilesFromVariantList(list), (QList<DiffFileInfo> {kDraft, kDraft}));
    EXPECT_FALSE(DiffFileInfo::fromVariant(QVariantList {}));
}

} // namespace
} // namespace ltt::diff
