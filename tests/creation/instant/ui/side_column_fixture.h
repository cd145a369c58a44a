#pragma once

// The side column's views against the local back end's media stand-in: the media actions read
// the test's cloud storage, a folder of the test and a fixed clock; video players are silent and
// show nothing; the records point at the stand-in's pictures and clip.

#include "creation/instant/ui/media_actions.h"
#include "creation/instant/ui/media_preview_dialogs.h"
#include "desktop/network_video_player.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "local-backend/media_routes.h"
#include "workspace/cloud_storage_fixture.h"

#include <QTemporaryDir>

namespace ltt::creation::test {

class SideColumnFixture : public workspace::test::CloudStorageTest {
protected:
    static constexpr qint64 kNow = 1'700'000'000'000;

    void SetUp() override
    {
        CloudStorageTest::SetUp();
        MediaActionServices services;
        services.cloudStorage = [this] { return m_service; };
        services.pickFolder = [this](QWidget*) { return folder.path(); };
        services.nowMs = [] { return kNow; };
        setMediaActionServices(services);
        VideoPreviewDialog::setPlayerOptions(silentPlayer());
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        VideoPreviewDialog::setPlayerOptions({});
        setMediaActionServices({});
        ThemeController::instance().setBrightness(Brightness::light, false);
        CloudStorageTest::TearDown();
    }

    static desktop::NetworkVideoPlayer::Options silentPlayer()
    {
        desktop::NetworkVideoPlayer::Options silent;
        silent.player.videoOutput = QStringLiteral("null");
        silent.player.audioOutput = QStringLiteral("null");
        silent.player.startPaused = true;
        silent.showVideo = false;
        return silent;
    }
    QString media(const std::string& name) const
    {
        return QString::fromStdString(backend::MediaRoutes::address(m_backend.baseUrl(), name));
    }
    // Each picture under an address of its own, so that each is fetched.
    std::vector<ReferenceImage> pictures(int count) const
    {
        static const char* const names[] = {"picture.png", "picture.jpg", "picture.gif", "picture.webp"};
        std::vector<ReferenceImage> list;
        for (int i = 0; i < count; ++i)
            list.push_back({media(names[i % 4]) + QStringLiteral("?n=%1").arg(i), baseUrl() + QStringLiteral("/local/pages/%1").arg(i + 1)});
        return list;
    }
    // Thumbnails from `thumbnailOrigin`, the page's own when empty.
    std::vector<PixabayVideo> videos(int count, QString thumbnailOrigin = {}) const
    {
        if (thumbnailOrigin.isEmpty())
            thumbnailOrigin = baseUrl();
        std::vector<PixabayVideo> list;
        for (int i = 0; i < count; ++i)
            list.push_back({media("clip.mp4") + QStringLiteral("?large=%1").arg(i), media("clip.mp4") + QStringLiteral("?medium=%1").arg(i),
                            thumbnailOrigin + QStringLiteral("/local/media/thumbnail.jpg?n=%1").arg(i),
                            baseUrl() + QStringLiteral("/local/pages/%1").arg(i + 1)});
        return list;
    }

    QTemporaryDir folder;
};

} // namespace ltt::creation::test
