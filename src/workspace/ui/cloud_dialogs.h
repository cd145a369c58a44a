#pragma once

// The dialogs of the cloud space: the delete confirmation with its warning lines, the
// overwrite question of a download, and the two previews of a double-tapped resource.

#include "workspace/user_resource.h"

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class Spinner;
}

namespace ltt::workspace {

class ImageCacheManager;

// The rounded surface of these dialogs, with a soft shadow, around `content`.
class CloudDialogCard : public QWidget {
    Q_OBJECT
public:
    CloudDialogCard(QWidget* content, int padding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_card;
};

class ResourceDeleteDialog : public QWidget {
    Q_OBJECT
public:
    ResourceDeleteDialog(const UserResourceList& selection, std::function<void()> onConfirm, QWidget* parent = nullptr);

    // The warning lines for a selection: the memory-file line when not all are images, the two
    // picture lines when any is.
    static QStringList warningLines(const UserResourceList& selection);
    QStringList shownLines() const { return m_lines; }
    QWidget* cancelButton() const { return m_cancel; }
    QWidget* confirmButton() const { return m_confirm; }

private:
    QStringList m_lines;
    QWidget* m_cancel;
    QWidget* m_confirm;
};

// Opens the delete dialog over the window of `context`; "确认删除" closes it, then confirms.
void showResourceDeleteDialog(QWidget* context, const UserResourceList& selection, std::function<void()> onConfirm);

// "文件已存在": true for "覆盖", false for "取消" or any other way of closing.
[[nodiscard]] QCoro::Task<bool> confirmOverwrite(QWidget* context, QString fileName);

// A picture that the wheel zooms (around the pointer) and a drag pans; a spinner while it
// loads and the broken-picture glyph when it cannot be had.
class ZoomView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 8.0;

    ZoomView(std::shared_ptr<ImageCacheManager> manager, QString ossKey, QWidget* parent = nullptr);
    double zoom() const { return m_zoom; }
    bool hasPicture() const { return !m_image.isNull(); }
    bool hasFailed() const { return m_failed; }
    void zoomAt(QPointF point, double factor);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QRectF fittedRect() const;
    void clampOffset();

    std::shared_ptr<ImageCacheManager> m_manager;
    QString m_ossKey;
    QImage m_image;
    bool m_started = false;
    bool m_failed = false;
    double m_zoom = 1.0;
    QPointF m_offset;
    std::optional<QPointF> m_dragFrom;
    ltt::Spinner* m_spinner = nullptr;
};

// The picture of an image resource, at most `maxSize`, in a ZoomView.
class ImagePreviewDialog : public QWidget {
    Q_OBJECT
public:
    ImagePreviewDialog(std::shared_ptr<ImageCacheManager> manager, UserResourcePtr resource, QSize maxSize,
                       QWidget* parent = nullptr);
    ZoomView* view() const { return m_view; }

private:
    ZoomView* m_view;
};

// The icon, name and size of any other resource, and "打开".
class FilePreviewDialog : public QWidget {
    Q_OBJECT
public:
    FilePreviewDialog(UserResourcePtr resource, std::function<void()> onOpen, QWidget* parent = nullptr);
    QWidget* openButton() const { return m_open; }

private:
    QWidget* m_open;
};

} // namespace ltt::workspace
