/*
 * Uploads picked files through the local back end and the fake storage, with a resource bloc
 * supplying the user. loadUser must come first where an upload is meant to start, because the
 * uploader takes the user and the used capacity from the bloc's state. The uploader's notices go
 * into the list that the fixture's service also writes to, so one comparison covers both sources.
 */
#include "cloud_storage_fixture.h"

#include "workspace/cloud_space_uploader.h"
#include "workspace/user_resource_bloc.h"

#include <QSignalSpy>

namespace ltt::workspace::test {
namespace {

using ltt::test::awaitTask;
using ltt::test::spinUntil;

class CloudSpaceUploaderTest : public CloudStorageTest {
protected:
    void loadUser()
    {
        m_bloc.add(user_resource_event::Initial {});
        ASSERT_TRUE(spinUntil([&] { return m_bloc.state().userInfo != nullptr; }));
    }
    bool upload(const QStringList& paths)
    {
        return awaitTask(CloudSpaceUploader::uploadPickedFiles(paths, &m_bloc, m_service, [this](NoticeKind kind, const QString& text) {
            m_notices.emplace_back(kind, text);
        }));
    }

    UserResourceBloc m_bloc;
};

TEST_F(CloudSpaceUploaderTest, beforeTheUserHasArrivedNothingIsSent)
{
    EXPECT_FALSE(upload({writeFile(QStringLiteral("a.png"), "1")}));
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("请等待加载用户信息")});
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(CloudSpaceUploaderTest, aFullSpaceRefusesWithoutARequest)
{
    m_routes.setCapacity(backend::LocalBackend::kDemoUserId, 1000, 1000);
    loadUser();
    // Drops what loading the user sent, so that the empty list below speaks for the upload alone.
    m_backend.clearRequests();
    EXPECT_FALSE(upload({writeFile(QStringLiteral("a.png"), "1")}));
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("云空间不足，无法上传文件")});
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(CloudSpaceUploaderTest, filesUploadOneByOneAFailureDoesNotStopTheOthersAndTheListReloads)
{
    m_routes.setCapacity(backend::LocalBackend::kDemoUserId, 1000, 0);
    loadUser();
    m_backend.clearRequests();
    // The middle path is never written to disk. The other two files hold 4 and 2 bytes, which
    // gives the used capacity of 6 awaited below.
    const QStringList paths {writeFile(QStringLiteral("a.png"), "aaaa"), m_dir.file(QStringLiteral("missing.pdf")),
                             writeFile(QStringLiteral("c.txt"), "cc")};
    // One failed file among three still makes the whole call answer true.
    EXPECT_TRUE(upload(paths));
    ASSERT_TRUE(spinUntil([&] { return m_bloc.state().resources.size() == 2; }));
    EXPECT_EQ(m_backend.requests("/api/v1/add-resource").size(), 2u);
    EXPECT_EQ(m_bloc.state().resources.front()->file_name, QStringLiteral("c.txt"));
    ASSERT_TRUE(spinUntil([&] { return m_bloc.state().userInfo && m_bloc.state().userInfo->usedCapacity == 6; }));
    // The file that could not go is named, with why.
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("上传文件失败: missing.pdf（文件不存在）")});
}

} // namespace
} // namespace ltt::workspace::test
