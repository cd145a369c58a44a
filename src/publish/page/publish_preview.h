#pragma once

// The phone-shaped preview of a video view: the player frame around the video field once the
// view has a video, the dashed upload box before; either scaled to 85 % of what fits the box.

#include "publish/publish_video_field.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace ltt {
class AppIconButton;
}

namespace ltt::publish {

// The factor the preview's content is drawn at in a box of `box`: the player frame (273 × 476)
// when the view has a video, else the upload box (215 × 455).
double previewScale(QSizeF box, bool hasVideo);

// The frame of a phone with the video field (210 × 373 at scale 1) in its screen.
class VideoPlayerFrame : public QWidget {
    Q_OBJECT
public:
    VideoPlayerFrame(const QString& videoPath, PublishVideoField::OnVideoInfo onChanged, PublishVideoField::Options field,
                     QWidget* parent = nullptr);
    PublishVideoField* videoField() const { return m_field; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PublishVideoField* m_field;
    QPixmap m_background;
    double m_scale = 1;
};

// A dashed box with the upload button and "platform.publish.general.video"; only the button
// acts.
class VideoUploadBox : public QWidget {
    Q_OBJECT
public:
    VideoUploadBox(std::function<void()> onPick, QWidget* parent = nullptr);
    AppIconButton* uploadButton() const { return m_button; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    AppIconButton* m_button;
    QString m_label;
    double m_scale = 1;
};

// Centres its one content at its natural size times previewScale.
class PublishPreviewBox : public QWidget {
    Q_OBJECT
public:
    PublishPreviewBox(VideoPlayerFrame* player, QWidget* parent = nullptr);
    PublishPreviewBox(VideoUploadBox* upload, QWidget* parent = nullptr);
    double scale() const { return m_scale; }
    QWidget* content() const { return m_content; }
    QSize sizeHint() const override { return {430, 560}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    VideoPlayerFrame* m_player = nullptr;
    VideoUploadBox* m_upload = nullptr;
    QWidget* m_content = nullptr;
    double m_scale = 1;
};

} // namespace ltt::publish
