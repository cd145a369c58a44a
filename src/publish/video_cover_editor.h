#pragma once

#include "desktop/media_player.h"
#include "publish/cover_frame_capture.h"
#include "publish/image_picker_field.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class AppButton;
class AppIconButton;
}
namespace ltt::workspace {
class CloudStorageService;
struct UploadedFile;
}

class QVBoxLayout;

namespace ltt::publish {

class CoverFromVideoDialog;

// Named bytes into the user's cloud space; none when the upload failed (the service shows why).
using UploadNamedBytes = std::function<QCoro::Task<std::optional<workspace::UploadedFile>>(QString fileName, QByteArray bytes)>;
UploadNamedBytes uploadNamedBytes(std::shared_ptr<workspace::CloudStorageService> service);

struct VideoCoverEditorOptions {
    QString videoPath;
    std::optional<CoverSlot> cover;
    UploadNamedBytes upload;
    // The uploaded file's object key and address; answers the cover's media id, none on failure.
    std::function<QCoro::Task<std::optional<QString>>(QString objectKey, QString url)> onAdd;
    // Whether the owner stored the new picture in place of `old`.
    std::function<QCoro::Task<bool>(QString objectKey, QString url, CoverSlot old)> onReplace;
    std::function<QCoro::Task<void>(CoverSlot cover)> onRemove;
    FrameCapture capture = defaultFrameCapture();
    desktop::MediaPlayer::Options player {QStringLiteral("null"), QStringLiteral("null"), false, true};
    std::function<qint64()> unixSeconds; // the system clock when none
    QString title;                       // the tile's caption ("封面"); none when empty
    int baseHeight = 40;                 // 80 with a caption
    ImagePickerServices services;        // the tile's file dialog, uploads and image cache
};

// The cover control of a video post: one cover tile (an image picker field in Single) and
// "截取封面", which opens "封面编辑" to pick and crop a frame. A post without a cover gets its
// video's first frame by itself. The tile's own add and replace go to the owner directly and
// change only what the tile shows; its removal also clears the current cover.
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
    CoverFromVideoDialog* coverDialog() const;
    QDialog* editDialog() const { return m_dialog; }
    // The cover tile, made afresh for every new cover address.
    ImagePickerField* coverTile() const { return m_tile; }
    // On the tile while the pointer is over a cover.
    AppIconButton* removeButton() const;

    // The cover as the owner now stores it: shown in place, so an open "封面编辑" stays.
    void showStoredCover(std::optional<CoverSlot> cover);

    void openCoverDialog();
    // "确定": the crop becomes the cover and the dialog closes. A refused add or replace keeps the dialog
    // open with its crop and says so; "取消" or closing the dialog ends the press before anything
    // is added; a second press while one is under way does nothing.
    [[nodiscard]] QCoro::Task<void> confirmCoverEdit();
    [[nodiscard]] QCoro::Task<void> removeCover();

Q_SIGNALS:
    void coverChanged();

private:
    QCoro::Task<void> captureFirstFrameCover();
    QString coverFileName() const;
    void setCover(std::optional<CoverSlot> cover);
    void rebuildTile();
    void setConfirming(QDialog* dialog);

    Options m_options;
    std::optional<CoverSlot> m_cover;
    QString m_tileKey;
    ImagePickerField* m_tile = nullptr;
    QVBoxLayout* m_column;
    QPointer<QDialog> m_dialog;
    QPointer<CoverFromVideoDialog> m_dialogContent;
    QPointer<AppButton> m_confirmButton;
    QPointer<QDialog> m_confirming; // the dialog whose "确定" is under way
};

using CoverCaptureField = VideoCoverEditor;
using VideoCoverField = VideoCoverEditor;
using GeneralVideoCoverInput = VideoCoverEditor;

} // namespace ltt::publish
