#pragma once

#include "desktop/media_player.h"
#include "publish/cover_frame_capture.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class AppIconButton;
}
namespace ltt::workspace {
class CloudStorageService;
struct UploadedFile;
}

namespace ltt::publish {

class CoverFromVideoDialog;

// A post's cover as the back end holds it: the media id and the picture's address.
struct CoverSlot {
    QString id;
    QString url;
    friend bool operator==(const CoverSlot&, const CoverSlot&) = default;
};

// Named bytes into the user's cloud space; none when the upload failed (the service shows why).
using UploadNamedBytes = std::function<QCoro::Task<std::optional<workspace::UploadedFile>>(QString fileName, QByteArray bytes)>;
UploadNamedBytes uploadNamedBytes(std::shared_ptr<workspace::CloudStorageService> service);

struct VideoCoverEditorOptions {
    QString videoPath;
    std::optional<CoverSlot> cover;
    UploadNamedBytes upload;
    // The uploaded file's object key and address; answers the cover's media id, none on failure.
    std::function<QCoro::Task<std::optional<QString>>(QString objectKey, QString url)> onAdd;
    std::function<QCoro::Task<void>(QString objectKey, QString url, CoverSlot old)> onReplace;
    std::function<QCoro::Task<void>(CoverSlot cover)> onRemove;
    FrameCapture capture = defaultFrameCapture();
    desktop::MediaPlayer::Options player {QStringLiteral("null"), QStringLiteral("null"), false, true};
    std::function<qint64()> unixSeconds; // the system clock when none
};

// The cover control of a video post: one cover tile and "截取封面", which opens "封面编辑" to
// pick and crop a frame. A post without a cover gets its video's first frame by itself.
class VideoCoverEditor : public QWidget {
    Q_OBJECT
public:
    using Options = VideoCoverEditorOptions;
    static constexpr int kWidth = 150;
    static constexpr int kTileWidth = 120;
    static constexpr int kTileHeight = 160;

    explicit VideoCoverEditor(Options options, QWidget* parent = nullptr);
    ~VideoCoverEditor() override;

    const std::optional<CoverSlot>& currentCover() const { return m_cover; }
    // The frame picker while "封面编辑" is open.
    CoverFromVideoDialog* coverDialog() const { return m_dialogContent; }
    QDialog* editDialog() const { return m_dialog; }
    // On the tile while there is a cover.
    AppIconButton* removeButton() const { return m_removeButton; }

    void openCoverDialog();
    [[nodiscard]] QCoro::Task<void> confirmCoverEdit();
    [[nodiscard]] QCoro::Task<void> removeCover();

Q_SIGNALS:
    void coverChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> captureFirstFrameCover();
    QString coverFileName() const;
    void setCover(std::optional<CoverSlot> cover, const QByteArray& picture);

    Options m_options;
    std::optional<CoverSlot> m_cover;
    QImage m_picture;
    AppIconButton* m_removeButton;
    QPointer<QDialog> m_dialog;
    QPointer<CoverFromVideoDialog> m_dialogContent;
};

using CoverCaptureField = VideoCoverEditor;

} // namespace ltt::publish
