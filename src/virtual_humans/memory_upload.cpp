#include "virtual_humans/memory_upload.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "core/user_session.h"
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

#include <memory>

namespace ltt::virtual_humans {

namespace {

const QString kCreateDocumentPath = QStringLiteral("/api/v1/ai/memory/create-document");

// The body with the file's bytes, read and encoded on a worker: a 15 MB file becomes some 55 MB
// of text, which the UI thread should not spend its time on.
std::optional<QByteArray> encodeMemoryDocument(QString path, QString resourceId, QString virtualHumanId)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return memoryDocumentBody(resourceId, virtualHumanId, QFileInfo(path).fileName(), bytes);
}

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
            bytes += 4;
            ++i;
        } else
            bytes += 3;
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
    if (dot > 0)
        return {name.left(dot), name.mid(dot)};
    return {name, QString()};
}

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

QCoro::Task<bool> uploadMemoryFile(QString filePath, QString virtualHumanId)
{
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<workspace::CloudStorageService>()) {
        logError(QStringLiteral("[MemoryUpload] 上传记忆文件失败"), QStringLiteral("no cloud storage service"));
        co_return false;
    }
    const std::shared_ptr<workspace::CloudStorageService> storage = registry.get<workspace::CloudStorageService>();
    const std::optional<workspace::UploadedFile> uploaded = co_await storage->uploadLocalFile(filePath);
    if (!uploaded)
        co_return false;
    const std::optional<UserProfile> user = loadStoredUser();
    if (!user || user->token.isEmpty()) {
        logError(QStringLiteral("[MemoryUpload] 上传记忆文件失败"), QStringLiteral("no signed-in user"));
        co_return false;
    }
    QFuture<std::optional<QByteArray>> encoding = QtConcurrent::run(encodeMemoryDocument, filePath, uploaded->resourceId, virtualHumanId);
    std::optional<QByteArray> body = co_await encoding;
    if (!body) {
        logError(QStringLiteral("[MemoryUpload] 上传记忆文件失败"), QStringLiteral("cannot read ") + filePath);
        co_return false;
    }
    const TokenApiClient client = tokenApiClient(user->token);
    QCoro::Task<Result<ApiResponse>> sent = client.postEncoded(kCreateDocumentPath, std::move(*body));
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
    const QString path = folder->filePath(QStringLiteral("memory_%1.txt").arg(QDateTime::currentMSecsSinceEpoch()));
    QFuture<bool> writing = QtConcurrent::run(writeMemoryText, path, text.toUtf8());
    const bool written = co_await writing;
    if (!written) {
        logError(QStringLiteral("[MemoryUpload] 无法写入临时文件"), path);
        co_return ApiError(ErrorCode::Internal, AppException(QStringLiteral("无法写入临时文件")).textForm());
    }
    const bool uploaded = co_await uploadMemoryFile(path, virtualHumanId);
    folder.reset();
    co_return uploaded;
}

} // namespace ltt::virtual_humans
