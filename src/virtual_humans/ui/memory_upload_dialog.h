#pragma once

// "上传记忆": picked files or pasted text for a persona's memory. The dialog keeps its selection
// after a failed upload so the user can try again, and reports a successful one to its opener.

#include "virtual_humans/memory_upload.h"
#include "virtual_humans/ui/memory_dialogs.h"

#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::virtual_humans {

// The platform's open dialog for several files of the memory types. Replaceable, so that tests
// hand in their own picks; it answers the chosen paths, none for a cancel.
using MemoryFilePicker = std::function<QStringList(QWidget* parent)>;
MemoryFilePicker& memoryFilePicker();

class MemoryUploadDialog : public MemoryDialogFrame {
    Q_OBJECT
public:
    enum Tab { filesTab = 0, textTab = 1 };

    MemoryUploadDialog(QString virtualHumanId, QWidget* parent = nullptr);

    const std::optional<std::vector<MemoryFile>>& selection() const { return m_selection; }
    // Merges picked files into the selection (the size and name rules) and shows the result.
    void addFiles(const std::vector<MemoryFile>& picked);
    void removeFile(int index);
    void setTab(Tab tab);
    Tab tab() const { return m_tab; }
    QPlainTextEdit* textEdit() const { return m_text; }
    AppButton* uploadButton() const { return m_upload; }
    AppButton* cancelButton() const { return m_cancel; }
    QWidget* pickButton() const { return m_pick; }
    QWidget* addMoreButton() const { return m_addMore; }
    QString selectionHeader() const;
    bool isUploading() const { return m_uploading; }
    bool canUpload() const;

Q_SIGNALS:
    // After a successful upload, just before the dialog closes.
    void uploaded();
    // Each time one picked file has gone up; it has left the selection by then.
    void fileUploaded(const QString& name);
    // After each upload action has ended, however it ended.
    void uploadFinished();

private:
    void rebuild();
    void setUploading(bool uploading);
    void dropUploadedFile(const MemoryFile& file);
    friend QCoro::Task<> uploadMemory(QPointer<MemoryUploadDialog> dialog);
    friend void pickMemoryFiles(MemoryUploadDialog* dialog);

    QString m_virtualHumanId;
    std::optional<std::vector<MemoryFile>> m_selection;
    Tab m_tab = filesTab;
    bool m_uploading = false;
    QWidget* m_tabHeads[2] = {nullptr, nullptr};
    QStackedWidget* m_pages;
    QStackedWidget* m_filePages;
    AppText* m_header;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QPlainTextEdit* m_text;
    QWidget* m_pick;
    QWidget* m_addMore;
    AppButton* m_cancel;
    AppButton* m_upload;
};

// Runs the memory file picker and merges what it answers into the dialog's selection.
void pickMemoryFiles(MemoryUploadDialog* dialog);

// The dialog's upload action for both tabs: the text as one file, or the files one by one,
// stopping at the first that fails. A file that went up leaves the selection, so a retry after
// a failure sends only the files still missing.
QCoro::Task<> uploadMemory(QPointer<MemoryUploadDialog> dialog);

// Shows the dialog over the window of `context`, with `files` already picked when given;
// true once anything went up, also when the dialog was closed after a partial failure.
[[nodiscard]] QCoro::Task<bool> showMemoryUploadDialog(const QWidget* context, QString virtualHumanId,
                                                       std::vector<MemoryFile> files = {});

} // namespace ltt::virtual_humans
