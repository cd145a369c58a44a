#pragma once

// The left column of the comparison page: the files the page was opened with, a left and a right
// slot, the swap button and what to do next. A click on a file or a file dragged from the list
// onto a slot fills a slot; after every change both slots are reported to the page, after the
// current frame. Files are one file when their names are equal.

#include "tools/diff/diff_file_info.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMimeData;
class QVBoxLayout;

namespace ltt::diff {

enum class SlotSide { left, right };

// "N天前", "N小时前" or "N分钟前" (0 below a minute); a time ahead of the clock counts as now.
[[nodiscard]] QString formatFileAge(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTimeUtc());
// The icon asset of a file by its language key, any case.
[[nodiscard]] QString fileIconForLanguage(const QString& language);

// The drag data of a listed file: a private type that only this process can fill in, so that
// drops from other programs are refused.
[[nodiscard]] QMimeData* makeDiffFileMimeData(const DiffFileInfo& file);
[[nodiscard]] std::optional<DiffFileInfo> diffFileFromMimeData(const QMimeData* data);

struct FileListPanelInputs {
    QList<DiffFileInfo> files;
    std::optional<DiffFileInfo> leftFile;
    std::optional<DiffFileInfo> rightFile;
    std::function<void(const std::optional<DiffFileInfo>& left, const std::optional<DiffFileInfo>& right)> onFilesSelected;
    QString heading = QStringLiteral("选择对比文件");
    // Accepted and not shown: the slots are marked "左" and "右".
    QString leftLabel = QStringLiteral("左侧文件");
    QString rightLabel = QStringLiteral("右侧文件");
    bool dark = false;
};

class FileListSlot;
class FileListRow;

class FileListPanel : public QWidget {
    Q_OBJECT
public:
    explicit FileListPanel(FileListPanelInputs inputs, QWidget* parent = nullptr);

    // The page's values of a new build: slots given as other files than the last build's are
    // taken over; the same ones leave the panel's own choice in place.
    void setInputs(FileListPanelInputs inputs);

    void selectFile(const DiffFileInfo& file);
    void dropFileOnSlot(SlotSide side, const DiffFileInfo& file);
    void swapFiles();
    void clearSlot(SlotSide side);
    void setDragOverSide(std::optional<SlotSide> side);

    [[nodiscard]] const std::optional<DiffFileInfo>& leftFile() const { return m_left; }
    [[nodiscard]] const std::optional<DiffFileInfo>& rightFile() const { return m_right; }
    [[nodiscard]] std::optional<SlotSide> dragOverSide() const { return m_dragOver; }
    [[nodiscard]] int selectedCount() const { return int(m_left.has_value()) + int(m_right.has_value()); }
    [[nodiscard]] QString statusText() const;
    // None while both slots are filled.
    [[nodiscard]] std::optional<QString> tipText() const;
    [[nodiscard]] QString chipText() const { return QString::number(selectedCount()) + QStringLiteral("/2"); }
    [[nodiscard]] QColor chipColor() const;
    [[nodiscard]] QString swapToolTip() const;
    // The side a listed file is marked with: the left when it fills both.
    [[nodiscard]] std::optional<SlotSide> markOf(const DiffFileInfo& file) const;
    [[nodiscard]] bool isDark() const { return m_inputs.dark; }

    [[nodiscard]] FileListSlot* slot(SlotSide side) const { return side == SlotSide::left ? m_leftSlot : m_rightSlot; }
    [[nodiscard]] QWidget* swapButton() const;
    [[nodiscard]] QList<FileListRow*> rows() const { return m_rows; }
    [[nodiscard]] QWidget* emptyState() const { return m_emptyState; }
    [[nodiscard]] QWidget* tipBox() const { return m_tipBox; }

    // A row's drag: runs until the drop, with the row showing its placeholder meanwhile.
    void startRowDrag(FileListRow* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void refresh();
    void reportSelection();

    FileListPanelInputs m_inputs;
    std::optional<DiffFileInfo> m_left;
    std::optional<DiffFileInfo> m_right;
    std::optional<SlotSide> m_dragOver;

    QLabel* m_status = nullptr;
    QLabel* m_chip = nullptr;
    QWidget* m_tipBox = nullptr;
    QLabel* m_tip = nullptr;
    FileListSlot* m_leftSlot = nullptr;
    FileListSlot* m_rightSlot = nullptr;
    class SwapButton* m_swap = nullptr;
    QList<FileListRow*> m_rows;
    QWidget* m_emptyState = nullptr;
};

// One slot: a drop target for the listed files.
class FileListSlot : public QWidget {
    Q_OBJECT
public:
    FileListSlot(FileListPanel* panel, SlotSide side);
    void refresh();
    // The texts the slot shows now, top to bottom.
    [[nodiscard]] QStringList shownTexts() const;
    [[nodiscard]] QColor borderColor() const;
    [[nodiscard]] int borderWidth() const;
    [[nodiscard]] QWidget* clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const std::optional<DiffFileInfo>& file() const;

    FileListPanel* m_panel;
    SlotSide m_side;
    QWidget* m_clear;
};

// One listed file: a click chooses it, a drag carries it to a slot.
class FileListRow : public QWidget {
    Q_OBJECT
public:
    FileListRow(FileListPanel* panel, DiffFileInfo file);
    [[nodiscard]] const DiffFileInfo& file() const { return m_file; }
    [[nodiscard]] bool isPlaceholder() const { return m_placeholder; }
    void setPlaceholder(bool placeholder);
    // The trailing text: "点击选择", or the side's "左" / "右" while the file is in a slot.
    [[nodiscard]] QString trailingText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FileListPanel* m_panel;
    DiffFileInfo m_file;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_placeholder = false;
};

} // namespace ltt::diff
