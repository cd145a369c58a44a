// Avatars load their pictures from any host an account or a member names: within the picture
// bounds, and no longer than the avatar lives.

#include "core/network.h"
#include "kit/avatars.h"
#include "platforms/raw_site_server.h"
#include "support/spin.h"
#include "workspace/ui/cloud_space_install.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::workspace::test {
namespace {

using ltt::test::RawSiteServer;
using ltt::test::spinUntil;

// Requests to the server still under way (an ended one may wait for its deletion).
int runningRequestsTo(const RawSiteServer& server)
{
    int running = 0;
    for (const QNetworkReply* reply : networkManager().findChildren<QNetworkReply*>())
        if (reply->url().port() == server.port() && reply->isRunning())
            ++running;
    return running;
}

class AvatarLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { installAvatarLoader(); }
    void TearDown() override { NetworkAvatar::setImageLoader({}); }
};

TEST_F(AvatarLoaderTest, aPictureThatAnnouncesMoreThanThePictureBoundIsGivenUp)
{
    RawSiteServer server;
    // The head comes, then a few bytes of the 64 MiB it announces, and the connection stays open.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 67108864\r\n\r\n\x89PNG");
    server.setTrickle(std::chrono::milliseconds(1));
    NetworkAvatar avatar(server.origin() + QStringLiteral("/huge.png"));
    ASSERT_EQ(avatar.phase(), NetworkAvatar::Phase::loading);
    EXPECT_TRUE(spinUntil([&] { return avatar.phase() != NetworkAvatar::Phase::loading; }));
    EXPECT_EQ(avatar.phase(), NetworkAvatar::Phase::failed);
    EXPECT_TRUE(spinUntil([&] { return runningRequestsTo(server) == 0; }));
}

TEST_F(AvatarLoaderTest, anAvatarThatGoesStopsTheRequestOfItsPicture)
{
    RawSiteServer server; // takes the request and never answers
    auto avatar = std::make_unique<NetworkAvatar>(server.origin() + QStringLiteral("/slow.png"));
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(runningRequestsTo(server), 1);
    avatar.reset();
    EXPECT_TRUE(spinUntil([&] { return runningRequestsTo(server) == 0; }, 5000)) << "the reply runs on after its avatar";
}

} // namespace
} // namespace ltt::workspace::test
