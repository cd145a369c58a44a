#pragma once

// "虚拟人记忆" of an own persona's profile: the upload card beside the document grid, one memory
// holder for both, made and loading with the section and closed when it goes.

#include "virtual_humans/memory_bloc.h"
#include "virtual_humans/memory_upload.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QMimeData;

namespace ltt {
class AppButton;
class SvgIcon;
} // namespace ltt

namespace ltt::virtual_humans {

class MemoryDocumentGrid;

// The local files of a drag or drop, none when it carries anything else.
std::vector<MemoryFile> droppedMemoryFiles(const QMimeData* mime);

// The framed card that opens the upload dialog, by its button or by dropping local files on it
// (they arrive as picked); a successful upload refreshes the holder.
class MemoryUploadCard : public QWidget {
    Q_OBJECT
public:
    MemoryUploadCard(QString virtualHumanId, std::weak_ptr<MemoryBloc> bloc, QWidget* parent = nullptr);

    AppButton* uploadButton() const { return m_button; }
    bool isDropHovered() const { return m_dropHovered; }
    QString iconAsset() const;

Q_SIGNALS:
    // After the upload dialog it opened has closed.
    void dialogClosed(bool uploaded);

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void setDropHovered(bool hovered);
    QCoro::Task<> openDialog(std::vector<MemoryFile> files);

    QString m_virtualHumanId;
    std::weak_ptr<MemoryBloc> m_bloc;
    SvgIcon* m_icon;
    AppButton* m_button;
    bool m_dropHovered = false;
};

class VirtualHumanMemorySection : public QWidget {
    Q_OBJECT
public:
    explicit VirtualHumanMemorySection(QString virtualHumanId, QWidget* parent = nullptr);
    ~VirtualHumanMemorySection() override;

    const std::shared_ptr<MemoryBloc>& bloc() const { return m_bloc; }
    MemoryUploadCard* uploadCard() const { return m_card; }
    MemoryDocumentGrid* grid() const { return m_grid; }

private:
    std::shared_ptr<MemoryBloc> m_bloc;
    MemoryUploadCard* m_card;
    MemoryDocumentGrid* m_grid;
};

} // namespace ltt::virtual_humans
