#pragma once

// The grid of a persona's memory documents: one column per 180 px, square cells 8 apart, one
// more cell at the end while more pages wait (a small spinner while one loads), the next page
// asked for within 200 px of the end. Cards are made only for the rows in view and kept per
// record, so a page appended does not rebuild the ones shown.

#include "virtual_humans/memory_bloc.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QScrollArea;

namespace ltt {
class AppIconButton;
class AppText;
class Spinner;
} // namespace ltt

namespace ltt::virtual_humans {

// The icon of a file type from a display name: the text after its last point, lower-cased (a
// name without a point as a whole).
QString memoryFileIcon(const QString& displayName);

class MemoryDocumentCard : public QWidget {
    Q_OBJECT
public:
    MemoryDocumentCard(MemoryDocumentPtr document, std::weak_ptr<MemoryBloc> bloc, QWidget* parent = nullptr);

    const MemoryDocumentPtr& document() const { return m_document; }
    std::shared_ptr<MemoryBloc> bloc() const { return m_bloc.lock(); }
    QString iconAsset() const;
    QString dateText() const;
    bool isHovered() const { return m_hovered; }
    AppIconButton* previewButton() const { return m_preview; }
    AppIconButton* renameButton() const { return m_rename; }
    AppIconButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    // After a rename or a deletion that this card started has ended, however it ended.
    void actionFinished();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void place();

    MemoryDocumentPtr m_document;
    std::weak_ptr<MemoryBloc> m_bloc;
    QWidget* m_icon;
    AppText* m_name;
    AppText* m_date;
    QWidget* m_actions;
    AppIconButton* m_preview;
    AppIconButton* m_rename;
    AppIconButton* m_delete;
    bool m_hovered = false;
};

class MemoryDocumentGrid : public QWidget {
    Q_OBJECT
public:
    explicit MemoryDocumentGrid(std::shared_ptr<MemoryBloc> bloc, QWidget* parent = nullptr);

    // Columns for a width: width / 180, at least 1.
    static int columnsFor(int width);
    int columnCount() const { return m_columns; }
    // Documents plus the one cell that stands for the pages still to come.
    int cellCount() const;
    // The cards made now (those of the rows in view), in list order.
    std::vector<MemoryDocumentCard*> cards() const;
    MemoryDocumentCard* cardOf(const QString& documentId) const;
    QScrollArea* scrollArea() const { return m_area; }
    // "暂无记忆文档" or "" while the grid or the spinner shows.
    QString shownMessage() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void relayout();
    void loadMoreMemoryDocumentsOnScroll();

    std::shared_ptr<MemoryBloc> m_bloc;
    QScrollArea* m_area;
    QWidget* m_content;
    AppText* m_empty;
    Spinner* m_loading;
    Spinner* m_moreSpinner;
    int m_columns = 1;
    std::map<MemoryDocumentPtr, QPointer<MemoryDocumentCard>> m_cards;
};

} // namespace ltt::virtual_humans
