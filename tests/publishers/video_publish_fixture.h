#pragma once

// The Kuaishou and WeChat Channels publishers against the local back end and the creator sites'
// stand-in (with the Kuaishou signing service under SIGNING_SERVICE_URL): a signed-in user whose
// key reads the accounts' cookies, video files of chosen sizes, the reports of a run and the
// retry pauses it asked for (counted, never waited).

#include "desktop/run_to_end.h"
#include "publisher_stand_in_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::test {

using VideoReport = PublishReportRecord;

class VideoPublishTest : public PublisherStandInTest {
protected:
    VideoPublishTest() : PublisherStandInTest(QStringLiteral("SIGNING_SERVICE_URL=http://kuaishou-sign.test")) {}

    void SetUp() override
    {
        PublisherStandInTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
    }

    // A video file of `size` bytes: an MP4's first box, then zeros (sparse), as the sites' stand-ins
    // take only what begins as a video.
    QString fileOf(const QString& name, qint64 size)
    {
        QFile file(m_files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kMp4Start.left(size));
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    }
    static inline const QByteArray kMp4Start = QByteArray("\0\0\0\x14" "ftypmp42" "\0\0\0\0" "mp42", 20);
    QString fileWith(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    std::function<QCoro::Task<>(std::chrono::seconds)> pauseCounter()
    {
        return [this](std::chrono::seconds seconds) -> QCoro::Task<> {
            m_pauses.push_back(int(seconds.count()));
            co_return;
        };
    }
    // The reports that carry a status: every run ends with exactly one.
    std::vector<VideoReport> finalReports() const
    {
        std::vector<VideoReport> out;
        for (const VideoReport& r : m_reports) {
            if (r.report.status)
                out.push_back(r);
        }
        return out;
    }

    QTemporaryDir m_files;
    std::vector<int> m_pauses;
};

} // namespace ltt::test
