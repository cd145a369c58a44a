#pragma once

// The actions of a memory document card and their dialogs: the segment preview, the rename with
// its fixed extension, and the delete confirmation.

#include "virtual_humans/memory_bloc.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppText;
class KitTextField;
} // namespace ltt

namespace ltt::virtual_humans {

class MemoryDocumentCard;

// The rounded surface the memory dialogs share.
class MemoryDialogFrame : public QWidget {
    Q_OBJECT
public:
    explicit MemoryDialogFrame(QWidget* parent = nullptr);

protected:
    // The 20 px bold title, cut with an ellipsis, and the × that closes the dialog's panel.
    AppText* makeTitle(const QString& text);
    QWidget* makeCloseButton();
    void paintEvent(QPaintEvent*) override;
};

// 600 × 800: the document's segments as the holder has them, asked for while it has none.
class MemorySegmentPreviewDialog : public MemoryDialogFrame {
    Q_OBJECT
public:
    MemorySegmentPreviewDialog(std::shared_ptr<MemoryBloc> bloc, QString documentId, QString documentName,
                               QWidget* parent = nullptr);

    QString title() const;
    // The contents of the boxes shown, or none while the spinner or "暂无内容" shows.
    QStringList shownSegments() const;
    bool showsEmptyText() const;
    QSize sizeHint() const override;

private:
    void render();

    std::shared_ptr<MemoryBloc> m_bloc;
    QString m_documentId;
    AppText* m_title;
    QStackedWidget* m_body;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    std::vector<QLabel*> m_boxes;
    MemorySegments m_shown;
    bool m_askedForSegments = false;
};

// "编辑名称": the base of the name in a field of at most 100 characters, the extension fixed
// beside it; "保存" hands the trimmed base to `onSave` and closes once it answers that the
// name was taken; a refused rename leaves the dialog open with the typed name.
class MemoryRenameDialog : public MemoryDialogFrame {
    Q_OBJECT
public:
    using SaveName = std::function<QCoro::Task<bool>(QString name)>;

    MemoryRenameDialog(const QString& base, const QString& extension, SaveName onSave, QWidget* parent = nullptr);

    KitTextField* field() const { return m_field; }
    QString errorText() const;
    // The fixed extension beside the field, "" when there is none.
    QString extensionText() const { return m_extension; }
    QWidget* saveButton() const { return m_save; }
    QWidget* cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }
    QCoro::Task<> save();

private:
    void validate();
    void setSaving(bool saving);

    KitTextField* m_field;
    AppText* m_error;
    AppText* m_counter;
    QString m_extension;
    AppButton* m_save;
    AppButton* m_cancel;
    SaveName m_onSave;
    bool m_saving = false;
};

// The card's three actions. Each reads the holder from the card and does nothing once the card
// is gone.
void showMemorySegmentPreview(MemoryDocumentCard* card);
QCoro::Task<> renameMemoryDocument(QPointer<MemoryDocumentCard> card);
QCoro::Task<> confirmDeleteMemoryDocument(QPointer<MemoryDocumentCard> card);

} // namespace ltt::virtual_humans
