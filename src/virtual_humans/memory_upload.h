#pragma once

// The upload of memory documents without their screens: the picked-file rules, the texts the
// upload dialog shows, the name split of a rename, and the uploads themselves (the file to the
// cloud space, then the document on the back end).

#include "models/api_result.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::virtual_humans {

// 15 MiB: a larger file, or a text whose UTF-8 form is larger, is not uploaded.
inline constexpr qint64 kMemoryUploadLimit = 15 * 1024 * 1024;

// Whether a trimmed text may go up: it travels as a UTF-8 file, so its UTF-8 bytes count.
bool memoryTextFits(const QString& text);

// The file types the picker offers, in its order.
const QStringList& memoryFileExtensions();

struct MemoryFile {
    QString name;
    QString path;
    qint64 size = 0;

    static MemoryFile fromPath(const QString& path);
    friend bool operator==(const MemoryFile&, const MemoryFile&) = default;
};

struct MergedMemoryFiles {
    std::vector<MemoryFile> selection;
    QStringList tooLarge; // the names left out for their size, in picking order
};

// The selection after a pick: with none yet the picked files in order, else the current ones
// followed by the picked files whose names are not chosen yet; files over the limit are left out
// either way.
MergedMemoryFiles mergeMemoryFiles(const std::optional<std::vector<MemoryFile>>& current, const std::vector<MemoryFile>& picked);

// "1023 B", "1.0 KB", "1024.0 KB", "1.0 MB".
QString memoryFileSizeText(qint64 bytes);

// A name split for a rename: at the last "." when it stands after the first character, the
// extension keeping its point; otherwise the whole name and no extension.
struct MemoryNameParts {
    QString base;
    QString extension;
};
MemoryNameParts splitMemoryName(const QString& name);

// The body of POST "/api/v1/ai/memory/create-document", encoded: "resource_id",
// "virtual_human_id", "file_name" and "upload_dify_file", the bytes as a list of numbers.
QByteArray memoryDocumentBody(const QString& resourceId, const QString& virtualHumanId, const QString& fileName,
                              const QByteArray& bytes);

// What a memory document's body needs to know of its file before it is sent: its size, and the
// length of its bytes written as numbers (byteNumbersLength). Reads the whole file: run it off
// the UI thread. None when the file cannot be read.
struct MemoryFileMeasure {
    qint64 size = 0;
    qint64 numbersLength = 0;
};
std::optional<MemoryFileMeasure> measureMemoryFile(const QString& path);

// The bytes of memoryDocumentBody for the file at `path`, read from the file while they are
// sent: at most a chunk of the file and its text stand in memory at a time, whatever its size.
// A file that changed since it was measured ends the body with an error instead of a body of
// another length than announced.
class MemoryDocumentBody : public QIODevice {
public:
    MemoryDocumentBody(const QString& path, MemoryFileMeasure measure, const QString& resourceId,
                       const QString& virtualHumanId);

    // Opens the file for reading and the body with it, by this call or by the device's own (a
    // sender holding a plain device opens it so); the body is read-only, so any other mode is refused.
    bool open(OpenMode mode = QIODevice::ReadOnly) override;
    // The whole body's length in bytes.
    [[nodiscard]] qint64 length() const;

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override;
    [[nodiscard]] bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Makes the next piece of text; false on a read error or a file of another size than measured.
    bool refill();

    QFile m_file;
    MemoryFileMeasure m_measure;
    QByteArray m_head; // the body up to the list's "["
    QByteArray m_tail; // after its "]"
    QByteArray m_pending;
    qsizetype m_at = 0; // in m_pending
    qint64 m_fileRead = 0;
    enum class Stage { head, bytes, done } m_stage = Stage::head;
};

// Uploads the file to the cloud space and makes it a memory document of the persona; true when
// the back end took it. Every failure on the way is logged and gives false.
[[nodiscard]] QCoro::Task<bool> uploadMemoryFile(QString filePath, QString virtualHumanId);

// Writes the text as UTF-8 to "memory_<ms>.txt" in a new folder of its own (owner-only, no name
// another user could guess in the shared temporary folder), uploads it with uploadMemoryFile and
// removes the folder. An error only when the file could not be written.
[[nodiscard]] QCoro::Task<Result<bool>> uploadMemoryTextFile(QString text, QString virtualHumanId);

} // namespace ltt::virtual_humans
