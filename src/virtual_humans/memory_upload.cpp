/*
 * Turns a picked file or a pasted text into a memory document. A file goes first to cloud storage,
 * whose answer gives the resource id; it is then measured on a worker thread and streamed as JSON
 * in a request whose length comes from that measure. A text takes the same way through a temporary
 * file. Because the file is read again while it is sent, the body compares what it reads with the
 * measured size and stops when they differ. The remaining functions are helpers for the selection,
 * the size texts and the names.
 */
#include "virtual_humans/memory_upload.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "models/errors.h"
#include "models/json.h"
#include "workspace/cloud_storage_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ltt::virtual_humans {

namespace {

const QString kCreateDocumentPath = QStringLiteral("/api/v1/ai/memory/create-document");

// Both the measure and the body read the file in pieces of this size.
constexpr qint64 kBodyChunkBytes = 64 * 1024;

// Runs on a worker thread, so it owns copies of its arguments. The flush belongs to the result
// because QFile buffers: a write error such as a full disk may show only when the buffer goes out.
bool writeMemoryText(QString path, QByteArray utf8)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(utf8) == utf8.size() && file.flush();
}

} // namespace

bool memoryTextFits(const QString& text)
{
    // Counted without making the UTF-8 copy: every UTF-16 unit is 1 to 3 bytes, a pair 4.
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Both halves of the pair are counted here and the low one is skipped, so U+1F600 adds
            // 4 and not 6. A surrogate without its partner falls to the last branch and counts 3.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
        // Checked inside the loop so that a huge text stops early. The limit itself still fits:
        // 15728640 bytes pass, one more does not.
        if (bytes > kMemoryUploadLimit)
            return false;
    }
    return true;
}

const QStringList& memoryFileExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("txt"),  QStringLiteral("markdown"), QStringLiteral("mdx"), QStringLiteral("pdf"),
        QStringLiteral("html"), QStringLiteral("xlsx"),     QStringLiteral("xls"), QStringLiteral("docx"),
        QStringLiteral("csv"),  QStringLiteral("md"),       QStringLiteral("htm"),
    };
    return extensions;
}

// The size is the one at picking time, 0 for a path that does not exist. It serves the selection
// rules only; the upload measures the file again.
MemoryFile MemoryFile::fromPath(const QString& path)
{
    const QFileInfo info(path);
    return {info.fileName(), path, info.size()};
}

MergedMemoryFiles mergeMemoryFiles(const std::optional<std::vector<MemoryFile>>& current, const std::vector<MemoryFile>& picked)
{
    MergedMemoryFiles out;
    QSet<QString> chosen;
    if (current) {
        out.selection = *current;
        for (const MemoryFile& f : *current)
            chosen.insert(f.name);
    }
    for (const MemoryFile& f : picked) {
        // The size is tested before the name, so a file that is too large is reported even when
        // its name is already chosen.
        if (f.size > kMemoryUploadLimit) {
            out.tooLarge << f.name;
            continue;
        }
        if (current && chosen.contains(f.name))
            continue;
        out.selection.push_back(f);
    }
    return out;
}

QString memoryFileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

MemoryNameParts splitMemoryName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "notes.v2.md" splits into "notes.v2" and ".md", while ".env" has its point at index 0 and
    // stays whole. Base and extension joined give the name back in either case.
    if (dot > 0)
        return {name.left(dot), name.mid(dot)};
    return {name, QString()};
}

// Holds the whole file and its text in memory. MemoryDocumentBody calls it with no bytes to get
// the frame around the list, so a change of the keys or the encoding here reaches the streamed
// form too.
QByteArray memoryDocumentBody(const QString& resourceId, const QString& virtualHumanId, const QString& fileName,
                              const QByteArray& bytes)
{
    Json body = Json::object();
    body["resource_id"] = toStd(resourceId);
    body["virtual_human_id"] = toStd(virtualHumanId);
    body["file_name"] = toStd(fileName);
    body["upload_dify_file"] = Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return jsonWireBytes(body);
}

std::optional<MemoryFileMeasure> measureMemoryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    MemoryFileMeasure measure;
    QByteArray chunk(kBodyChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        measure.size += read;
        // Every number's text includes its own comma, so the chunks' lengths can simply be added:
        // bytes 1, 23 and 255 count as "1,23,255,", which is 9, wherever the chunks are cut.
        measure.numbersLength += byteNumbersLength(QByteArrayView(chunk.constData(), read));
    }
    return measure;
}

MemoryDocumentBody::MemoryDocumentBody(const QString& path, MemoryFileMeasure measure, const QString& resourceId,
                                       const QString& virtualHumanId)
    : m_file(path)
    , m_measure(measure)
{
    // The same encoding as memoryDocumentBody, cut where the numbers go.
    const QByteArray empty = memoryDocumentBody(resourceId, virtualHumanId, QFileInfo(path).fileName(), {});
    // The empty list marks where the numbers go. The search runs from the end because a file name
    // such as "a[].txt", written before the list, may contain the same two characters.
    const qsizetype list = empty.lastIndexOf("[]");
    m_head = empty.first(list + 1);
    m_tail = empty.sliced(list + 1);
}

bool MemoryDocumentBody::open(OpenMode mode)
{
    // The mode must be exactly ReadOnly; an added flag is refused as well. Opening does not rewind
    // the stage or the pending text, so one body serves one sending.
    if (mode != QIODevice::ReadOnly) {
        setErrorString(QStringLiteral("a memory document body is read-only"));
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        setErrorString(m_file.errorString());
        return false;
    }
    return QIODevice::open(QIODevice::ReadOnly);
}

// Bytes 7 and 42 measure as "7,42,", 5 long, and are sent as "7,42", 4 long. An empty file has no
// comma to take off. The value is fixed by the measure and does not shrink as the body is read.
qint64 MemoryDocumentBody::length() const
{
    // The numbers' text has a comma after every number; the list has none after its last.
    return m_head.size() + m_measure.numbersLength - (m_measure.size > 0 ? 1 : 0) + m_tail.size();
}

qint64 MemoryDocumentBody::bytesAvailable() const
{
    // A body still being made always has more to give: a reader waits for nothing.
    const qint64 pending = m_pending.size() - m_at;
    // The base class adds what QIODevice has buffered itself. Between two pieces nothing is
    // pending, and the 1 keeps a reader from taking that for a pause.
    return QIODevice::bytesAvailable() + (m_stage == Stage::done ? pending : std::max<qint64>(pending, 1));
}

// The stage becomes done when the tail is made, not when it is handed out, so the pending text and
// the device's own buffer must be empty too.
bool MemoryDocumentBody::atEnd() const
{
    return m_stage == Stage::done && m_at >= m_pending.size() && QIODevice::bytesAvailable() == 0;
}

// Hands out at most the rest of the current piece, so a call may give fewer bytes than asked; the
// next piece is made only when this one is used up. Both the end and a failure give -1, and a
// failure has set the error string.
qint64 MemoryDocumentBody::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    while (m_at >= m_pending.size()) {
        // The end of a sequential device: a network upload waits for more on a 0.
        if (m_stage == Stage::done)
            return -1;
        if (!refill())
            return -1;
    }
    const qint64 count = std::min<qint64>(maxSize, m_pending.size() - m_at);
    std::memcpy(data, m_pending.constData() + m_at, size_t(count));
    m_at += count;
    return count;
}

bool MemoryDocumentBody::refill()
{
    m_pending.clear();
    m_at = 0;
    if (m_stage == Stage::head) {
        m_pending = m_head;
        m_stage = Stage::bytes;
        return true;
    }
    QByteArray chunk(kBodyChunkBytes, Qt::Uninitialized);
    // Asks for one byte more than the measure leaves, to notice a file that grew. With 100 bytes
    // measured and all of them read, it asks for 1: a 0 confirms the end, a 1 shows growth.
    const qint64 read = m_file.read(chunk.data(), std::min(kBodyChunkBytes, m_measure.size - m_fileRead + 1));
    if (read < 0) {
        setErrorString(m_file.errorString());
        return false;
    }
    // The first test catches a file that became longer, the second one that ended early. Both come
    // before any new text is made, so the surplus is never sent.
    if (m_fileRead + read > m_measure.size || (read == 0 && m_fileRead != m_measure.size)) {
        setErrorString(QStringLiteral("the file changed while it was sent"));
        return false;
    }
    if (read == 0) {
        m_pending = m_tail;
        m_stage = Stage::done;
        return true;
    }
    // appendByteNumbers ends each number with a comma. The last one is chopped and a later piece
    // starts with its own, so chunks {1,2} and {3} give "1,2" and ",3", and no comma stands before
    // the closing bracket.
    if (m_fileRead > 0)
        m_pending += ',';
    appendByteNumbers(m_pending, QByteArrayView(chunk.constData(), read));
    m_pending.chop(1);
    m_fileRead += read;
    return true;
}

QCoro::Task<bool> uploadMemoryFile(QString filePath, QString virtualHumanId)
{
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<workspace::CloudStorageService>()) {
        logError(QStringLiteral("[MemoryUpload] 上传记忆文件失败"), QStringLiteral("no cloud storage service"));
        co_return false;
    }
    // The shared pointer keeps the service alive across the wait, even if the registry lets go of
    // it.
    const std::shared_ptr<workspace::CloudStorageService> storage = registry.get<workspace::CloudStorageService>();
    const std::optional<workspace::UploadedFile> uploaded = co_await storage->uploadLocalFile(filePath);
    if (!uploaded)
        co_return false;
    // Asked for after the cloud upload, which may take long, so the request uses the session as it
    // is then.
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logError(QStringLiteral("[MemoryUpload] 上传记忆文件失败"), QStringLiteral("no signed-in user"));
        co_return false;
    }
    // The file is read once off the UI thread for the body's length, then again as it is sent.
    QFuture<std::optional<MemoryFileMeasure>> measuring = QtConcurrent::run(measureMemoryFile, filePath);
    const std::optional<MemoryFileMeasure> measure = co_await measuring;
    auto body = measure ? std::make_shared<MemoryDocumentBody>(filePath, *measure, uploaded->resourceId, virtualHumanId) : nullptr;
    if (!body || !body->open()) {
        logError(QStringLiteral("[MemoryUpload] 上传记忆文件失败"), QStringLiteral("cannot read ") + filePath);
        co_return false;
    }
    // Taken before the call because the body is moved into it, and the order in which arguments
    // are evaluated is not fixed.
    const qint64 length = body->length();
    QCoro::Task<Result<ApiResponse>> sent = client->postDevice(kCreateDocumentPath, std::move(body), length);
    const Result<ApiResponse> answer = co_await std::move(sent);
    if (!answer.ok()) {
        logError(QStringLiteral("[MemoryUpload] 创建记忆文档失败"), answer.error().message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<Result<bool>> uploadMemoryTextFile(QString text, QString virtualHumanId)
{
    // QTemporaryDir makes its folder with a random name and owner-only access, and removes it
    // with what is in it when it goes.
    auto folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ltt-memory-XXXXXX"));
    if (!folder->isValid()) {
        logError(QStringLiteral("[MemoryUpload] 无法创建临时文件夹"), folder->errorString());
        co_return ApiError(ErrorCode::Internal, AppException(QStringLiteral("无法创建临时文件夹: ") + folder->errorString()).textForm());
    }
    // MemoryDocumentBody takes the file name from the path, so this name is also the one the
    // document is created with.
    const QString path = folder->filePath(QStringLiteral("memory_%1.txt").arg(QDateTime::currentMSecsSinceEpoch()));
    QFuture<bool> writing = QtConcurrent::run(writeMemoryText, path, text.toUtf8());
    const bool written = co_await writing;
    if (!written) {
        logError(QStringLiteral("[MemoryUpload] 无法写入临时文件"), path);
        co_return ApiError(ErrorCode::Internal, AppException(QStringLiteral("无法写入临时文件")).textForm());
    }
    const bool uploaded = co_await uploadMemoryFile(path, virtualHumanId);
    // The folder must stay until the upload has ended, since the file is read for the cloud, for
    // the measure and for the body. On the early returns the last pointer removes it. A failed
    // upload comes back as the value false, not as an error.
    folder.reset();
    co_return uploaded;
}

} // namespace ltt::virtual_humans
