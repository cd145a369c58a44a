#pragma once

// "选择记忆": the dialog in which the chosen virtual human's memory documents are browsed, a
// document's segments opened and segments or whole documents ticked. It reads the input
// panel's memory holder (which outlives it), works on its own copy of the selection and hands
// the new selection with the chosen texts to onConfirm; "取消" and the close button change
// nothing.

#include "creation/input/grouped_selection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class AppText;
class Checkbox;
class SvgIcon;
} // namespace ltt

namespace ltt::virtual_humans {
class MemoryBloc;
}

namespace ltt::creation {

// How long a tick waits for a document's segments before it looks again (tests shorten it).
int& memorySegmentWaitMs();

class MemoryFragmentPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 800;
    static constexpr int kPagingReach = 100;

    MemoryFragmentPicker(std::shared_ptr<virtual_humans::MemoryBloc> bloc, GroupedSelection initialSelection,
                         std::function<void(const GroupedSelection&)> onConfirm, QWidget* parent = nullptr);
    ~MemoryFragmentPicker() override;

    void viewDocument(const QString& documentId);
    void toggleDocument(const QString& documentId, bool ticked);
    void toggleSegment(const QString& documentId, const QString& segmentId, bool ticked);
    void toggleAllSegments();
    void confirm();
    void cancel();

    const GroupedSelection& selection() const { return m_selection; }
    std::optional<QString> viewedDocumentId() const { return m_viewed; }
    bool segmentsLoading() const { return m_segmentsLoading; }

    Checkbox* documentCheckbox(const QString& documentId) const;
    QWidget* documentRow(const QString& documentId) const;
    // The "N段" of a document row; empty when it shows none.
    QString documentCountText(const QString& documentId) const;
    Checkbox* segmentCheckbox(const QString& segmentId) const;
    AppButton* selectAllButton() const { return m_selectAll; }
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }
    QScrollArea* documentsList() const { return m_documentsScroll; }
    // "暂无记忆文档", the progress ring or the two columns.
    enum class Shown { loading, empty, documents };
    Shown shown() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // What the segments column shows; it is built again only when this changes.
    struct SegmentsShown {
        std::optional<QString> documentId;
        QString title;
        bool loading = false;
        std::vector<std::pair<QString, QString>> segments; // id, content
        bool operator==(const SegmentsShown&) const = default;
    };
    struct DocumentRow {
        QWidget* row = nullptr;
        Checkbox* box = nullptr;
        AppText* title = nullptr;
        AppText* words = nullptr;
        AppText* count = nullptr;
    };

    void ensureDocumentSegments(const QString& documentId, std::function<void()> then);
    void rebuild();
    void refreshDocuments();
    void refreshSegments();
    void buildSegments(const SegmentsShown& shown);
    void loadMoreMemoryOnScroll();

    std::shared_ptr<virtual_humans::MemoryBloc> m_bloc;
    GroupedSelection m_selection;
    std::function<void(const GroupedSelection&)> m_onConfirm;
    std::optional<QString> m_viewed;
    bool m_segmentsLoading = false;
    QStackedLayout* m_stack;
    QWidget* m_loadingPage;
    QWidget* m_emptyPage;
    QWidget* m_mainPage;
    QScrollArea* m_documentsScroll;
    QVBoxLayout* m_documentsLayout;
    QWidget* m_documentsHeaderCount;
    QWidget* m_loadingMore;
    QVBoxLayout* m_segmentsColumn;
    std::optional<SegmentsShown> m_segmentsShown;
    AppButton* m_selectAll = nullptr;
    SvgIcon* m_selectAllIcon = nullptr;
    AppButton* m_confirm;
    AppButton* m_cancel;
    std::vector<QString> m_documentOrder;
    std::map<QString, DocumentRow> m_documentRows;
    std::map<QString, Checkbox*> m_segmentBoxes;
};

} // namespace ltt::creation
