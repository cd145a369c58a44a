/*
 * Creates and polls picture tasks over the network and keeps their progress in the attributes of
 * the editor block they belong to. startImageGeneration stores a new task's id,
 * applyImagePollResult stores its outcome, and applyImageAction then inserts, downloads or
 * regenerates the picture. Attribute writes go through updateImageNodeAttributes, whose
 * nodeUpdated signal is how listeners learn of them. The service, the editor and the block can all
 * vanish while a coroutine waits, so they are checked again afterwards. The registry at the end
 * decides which service a node gets.
 */
#include "editor/ai/ai_image_service.h"

#include "core/api_client.h"
#include "core/user_session.h"
#include "editor/ai/ai_node_data.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/image_hosting.h"
#include "kit/toasts.h"
#include "workspace/download_target.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/image_cache_manager.h"
#include "workspace/oss_signer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace ltt::editor::ai {

namespace {

// Throws when nobody is signed in. The poll catches that itself; for task creation it passes
// through the co_await into startImageGeneration's handler.
TokenApiClient imageServiceClient()
{
    Result<TokenApiClient> client = signedInClient();
    if (!client)
        throw std::runtime_error("no signed-in user");
    return std::move(client).value();
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// No user, or configs that are not an object, count as no domain. That matters just for picture
// urls that are not full web addresses.
std::optional<QString> storedStorageDomain()
{
    const std::optional<UserProfile> user = loadStoredUser();
    if (!user || !user->configs.is_object())
        return std::nullopt;
    return jsonOptString(user->configs, "aliyun_domain");
}

// Used when no m_folderPicker is set. An empty answer means the user cancelled, and the download
// then ends without a toast.
QString pickDownloadFolder()
{
    return QFileDialog::getExistingDirectory(nullptr, QString(), QString());
}

} // namespace

AIImageService::AIImageService(QObject* parent) : QObject(parent) {}

qint64 AIImageService::nowMs() const
{
    // A clock set in m_clock has to answer in milliseconds since the epoch, like the fallback,
    // since the value is stored as the task's time.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void AIImageService::notifyNodeUpdated(NodeId node, const Json& attributes)
{
    Q_EMIT nodeUpdated(node, attributes);
}

// Applies the attributes as one transaction, then announces the result. A missing editor or block
// is logged and nothing is emitted, so callers may pass a state that has gone.
void AIImageService::updateImageNodeAttributes(EditorState* state, NodeId node, const Json& attributes)
{
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    if (!target) {
        aiConsole(QStringLiteral("更新节点属性失败: the block is gone"));
        return;
    }
    Transaction transaction = state->transaction();
    // Kept out of the undo history: otherwise undo could step a finished block back to generating.
    transaction.updateNode(*target, attributes).setRecordInHistory(false);
    const ApplyResult result = state->apply(std::move(transaction));
    if (!result.isApplied()) {
        aiConsole(QStringLiteral("更新节点属性失败: ") + result.error());
        return;
    }
    // Looked up again because `target` may not outlive the apply. Listeners get the attributes as
    // the document now holds them, not the argument.
    if (const Node* updated = state->document().nodeById(node))
        notifyNodeUpdated(node, updated->attributes());
}

void AIImageService::markImageNodeError(EditorState* state, NodeId node, const QString& message)
{
    updateImageNodeAttributes(state, node, errorImageAttributes(message));
}

// Failures end as the block's error text instead of leaving as exceptions. On success the block
// holds a task id, and the update that stores it lets a poll loop start.
QCoro::Task<> AIImageService::startImageGeneration(QPointer<EditorState> state, NodeId node)
{
    const QPointer<AIImageService> self(this);
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    if (!target)
        co_return;
    // A second request during the wait would create another task for the same block, and the two
    // ids would overwrite each other.
    if (m_creating.contains(node)) {
        aiConsole(QStringLiteral("⚠️ 图片任务正在创建，忽略重复请求"));
        co_return;
    }
    m_creating.insert(node);
    // Ends the creating mark on every way out, unless the service has gone meanwhile.
    const auto created = qScopeGuard([self, node] {
        if (self)
            self->m_creating.remove(node);
    });
    try {
        // Built before the wait, so nothing after it needs `target`. The trimming below serves the
        // check alone: a prompt of three spaces is refused without a request.
        const AIImageRequest request = imageRequestFromNode(target->attributes());
        if (request.prompt.trimmed().isEmpty()) {
            markImageNodeError(state, node, QStringLiteral("提示词不能为空"));
            co_return;
        }
        const AIImageTaskResult created = co_await createImageGenerationTask(request);
        // Only the service itself is checked here; a vanished editor or block is handled by
        // updateImageNodeAttributes.
        if (!self)
            co_return;
        if (created.status == AIImageStatus::error) {
            markImageNodeError(state, node, created.errorMessage.value_or(QStringLiteral("创建任务失败")));
            co_return;
        }
        // Polling needs the id. A block left generating without one would have its timer stopped
        // at the next tick and never finish.
        if (!created.taskId || created.taskId->isEmpty()) {
            markImageNodeError(state, node, QStringLiteral("创建任务失败：未返回任务ID"));
            co_return;
        }
        updateImageNodeAttributes(state, node, taskStartedImageAttributes(*created.taskId, nowMs()));
    } catch (const std::exception& error) {
        if (self)
            markImageNodeError(state, node, QStringLiteral("处理请求失败: ") + errorText(error));
    }
}

// Takes the request by value so the coroutine owns it while suspended. Network failures, refusals
// and unreadable answers come back as an error result, while a missing sign-in is thrown to the
// caller.
QCoro::Task<AIImageTaskResult> AIImageService::createImageGenerationTask(AIImageRequest request)
{
    const TokenApiClient client = imageServiceClient();
    const Json body = request.toJson();
    aiConsole(QStringLiteral("创建图片生成任务请求参数: ") + jsonMapText(body));
    auto posting = client.post(QString::fromLatin1(kGenerateImagesPath), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok() && answer.error().isTransportFailure()) {
        aiConsole(QStringLiteral("创建任务错误: ") + answer.error().message);
        co_return AIImageTaskResult {AIImageStatus::error, std::nullopt, std::nullopt,
                                     QStringLiteral("服务请求失败: ") + answer.error().message};
    }
    // The server answered but refused: its own message is shown without the request-failed prefix,
    // or a general text if it is empty.
    if (!answer.ok()) {
        const QString message = answer.error().message;
        co_return AIImageTaskResult {AIImageStatus::error, std::nullopt, std::nullopt,
                                     message.isEmpty() ? QStringLiteral("创建任务失败") : message};
    }
    try {
        // An answer that cannot be read as a record throws, and the handler below turns that into
        // an error result.
        const QdwIMAiRagCreationImage record = QdwIMAiRagCreationImage::fromJson(answer.value().data);
        co_return AIImageTaskResult {AIImageStatus::generating, std::nullopt, record.id, std::nullopt};
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("创建任务错误: ") + errorText(error));
        co_return AIImageTaskResult {AIImageStatus::error, std::nullopt, std::nullopt,
                                     QStringLiteral("服务请求失败: ") + errorText(error)};
    }
}

// Exceptions do not leave this function: a missing sign-in, a transport failure or unreadable data
// all become `failed`. So a lost connection puts the block in error, while a refused poll leaves
// it generating.
QCoro::Task<AIImageTaskResult> AIImageService::pollImageGenerationTask(QString taskId)
{
    const AIImageTaskResult failed {AIImageStatus::error, std::nullopt, std::nullopt, QStringLiteral("查询任务失败")};
    try {
        const TokenApiClient client = imageServiceClient();
        const Json body {{"id", toStd(taskId)}};
        auto posting = client.post(QString::fromLatin1(kPollGenerateImagesPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        // Thrown to share the handler below, which logs it and leads to `failed`.
        if (!answer.ok() && answer.error().isTransportFailure())
            throw std::runtime_error(answer.error().message.toStdString());
        // A refused poll: the task counts as still running.
        if (!answer.ok())
            co_return AIImageTaskResult {AIImageStatus::generating, std::nullopt, std::nullopt, std::nullopt};
        co_return pollResultFromData(answer.value().data);
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("轮询任务状态错误: ") + errorText(error));
    }
    co_return failed;
}

// Asks once about the node's task and writes the outcome. A result of generating matches none of
// the branches at the end, so the node stays as it is and the next tick asks again.
QCoro::Task<> AIImageService::applyImagePollResult(QPointer<EditorState> state, NodeId node)
{
    const QPointer<AIImageService> self(this);
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    if (!target)
        co_return;
    // Copied out before the wait, because `target` may be deleted while the answer is on its way.
    const QString taskId = jsonString(target->attributes(), "id");
    const AIImageTaskResult result = co_await pollImageGenerationTask(taskId);
    if (!self || !state || !state->document().nodeById(node))
        co_return;
    // A tick that overlapped another may find the task decided already: the first answer stays.
    if (parseAIImageStatus(state->document().nodeById(node)->attribute("status")) != AIImageStatus::generating)
        co_return;
    if (result.status == AIImageStatus::completed && result.imageUrl && !result.imageUrl->isEmpty())
        updateImageNodeAttributes(state, node, completedImageAttributes(*result.imageUrl));
    else if (result.status == AIImageStatus::completed)
        // Polling on would ask about a finished task for ever.
        markImageNodeError(state, node, QString::fromUtf8(kMissingPictureText));
    else if (result.status == AIImageStatus::error)
        markImageNodeError(state, node, result.errorMessage.value_or(QStringLiteral("任务执行出错")));
}

// Each action needs a completed picture with an address, regenerate included; otherwise a toast
// says why nothing happened. An unknown action name is ignored.
QCoro::Task<> AIImageService::applyImageAction(QPointer<EditorState> state, NodeId node, QString action,
                                               QPointer<QWidget> context)
{
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    if (!target)
        co_return;
    if (parseAIImageStatus(target->attribute("status")) != AIImageStatus::completed) {
        showWarningToast(context, QStringLiteral("图片尚未生成完成或生成出错"));
        co_return;
    }
    // Held by value, so it stays valid after insert deletes the block it came from.
    const std::optional<QString> url = resultImageUrl(target->attributes());
    if (!url || url->isEmpty()) {
        showWarningToast(context, QStringLiteral("找不到生成的图片"));
        co_return;
    }
    if (action == u"insert")
        co_await insertGeneratedImage(state, node, *url, context);
    else if (action == u"download")
        co_await downloadGeneratedImage(*url, context);
    else if (action == u"regenerate")
        co_await regenerateImage(state, node);
}

// A full web address is kept as it is. Anything else, such as "pics/a.png", is taken as a storage
// key and joined to the domain. No value means that failed, which insertGeneratedImage reports as
// a missing storage domain.
std::optional<QString> insertedImageAddress(const QString& url, const std::optional<QString>& domain)
{
    if (url.startsWith(u"http://") || url.startsWith(u"https://"))
        return url;
    return workspace::OssSigner::objectAddressOf(domain.value_or(QString()), url);
}

QCoro::Task<> AIImageService::insertGeneratedImage(QPointer<EditorState> state, NodeId node, QString url,
                                                   QPointer<QWidget> context)
{
    try {
        const std::optional<QString> address = insertedImageAddress(url, storedStorageDomain());
        if (!address)
            throw std::runtime_error(workspace::CloudStorageService::missingStorageDomainText().toStdString());
        const Node* block = state ? state->document().nodeById(node) : nullptr;
        if (!block)
            throw std::runtime_error("the block is gone");
        std::vector<NodePtr> image;
        image.push_back(Node::create(QStringLiteral("image"), Json {{"url", toStd(*address)}}));
        Transaction transaction = state->transaction();
        // One transaction swaps the block for the picture. Inserting after the block leaves the
        // block's own path unchanged: with the block at position 3, the picture goes in at 4 and
        // moves to 3 once the block is deleted.
        transaction.insertNodes(block->path().next(), std::move(image)).deleteNode(*block);
        // Starts a new undo step, so undoing the swap does not take earlier edits with it.
        transaction.setHistoryGrouping(HistoryGrouping::startNew);
        const ApplyResult result = state->apply(std::move(transaction));
        if (!result.isApplied())
            throw std::runtime_error(result.error().toStdString());
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("插入图片节点失败: ") + errorText(error));
        showWarningToast(context, QStringLiteral("插入图片失败：") + errorText(error));
    }
    // Nothing above waits, so this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

// Fetches the picture through the image cache, then copies the cached file into the chosen folder.
// The service is checked after each wait, and if it has gone the download ends without a toast.
QCoro::Task<> AIImageService::downloadGeneratedImage(QString url, QPointer<QWidget> context)
{
    const QPointer<AIImageService> self(this);
    try {
        const QString folder = m_folderPicker ? m_folderPicker() : pickDownloadFolder();
        if (folder.isEmpty())
            co_return;
        const std::shared_ptr<workspace::CloudStorageService> storage = cloudStorage();
        if (!storage)
            throw std::runtime_error("the cloud space is not available");
        const std::shared_ptr<workspace::ImageCacheManager> cache = storage->getImageCacheManager();
        const Result<QString> cached = co_await cache->getSingleFile(url);
        if (!self)
            co_return;
        if (!cached.ok())
            throw std::runtime_error(cached.error().message.toStdString());
        // The whole remainder after the last "/", query included: the key names the file. It is
        // the generator's text all the same, so it is made a name that stays inside the folder.
        const Result<QString> named = workspace::DownloadTarget::path(folder, url.mid(url.lastIndexOf(QLatin1Char('/')) + 1));
        // For "a/b/c.png" the last slash is at 3, so the name is cut from 4: "c.png". Without a
        // slash the index is -1 and the whole text from 0 is used.
        if (!named.ok())
            throw std::runtime_error(named.error().message.toStdString());
        const QString target = named.value();
        // Decided by name alone; the contents are not compared. QFile::copy does not overwrite
        // either, so a file that appears after this check makes the copy fail.
        if (QFileInfo::exists(target)) {
            showInfoToast(context, QStringLiteral("文件已存在，跳过下载"));
            co_return;
        }
        // A picture of many megabytes, into a folder that may be on a slow disk: copied on a worker.
        const auto copy = [from = cached.value(), target] { return QFile::copy(from, target); };
        // The worker has its own copies of both paths, so it touches nothing of the service or the
        // coroutine.
        QFuture<bool> copying = QtConcurrent::run(copy);
        const bool copied = co_await copying;
        if (!self)
            co_return;
        if (!copied)
            throw std::runtime_error(("cannot write " + target).toStdString());
        showSuccessToast(context, QStringLiteral("下载成功"));
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("下载图片错误: ") + errorText(error));
        showWarningToast(context, QStringLiteral("下载图片出错：") + errorText(error));
    }
}

// The attributes are reset first, so the block no longer shows the old result while the new task
// is created. startImageGeneration then reads the request from the updated node.
QCoro::Task<> AIImageService::regenerateImage(QPointer<EditorState> state, NodeId node)
{
    updateImageNodeAttributes(state, node, regenerateImageAttributes());
    co_await startImageGeneration(state, node);
}

// Removes the block in an undo step of its own. A block that is already gone is logged, not
// treated as a failure.
void deleteImageGeneratorNode(EditorState* state, NodeId node)
{
    const Node* block = state ? state->document().nodeById(node) : nullptr;
    if (!block) {
        aiConsole(QStringLiteral("删除节点失败: the block is gone"));
        return;
    }
    Transaction transaction = state->transaction();
    transaction.deleteNode(*block).setHistoryGrouping(HistoryGrouping::startNew);
    const ApplyResult result = state->apply(std::move(transaction));
    if (!result.isApplied())
        aiConsole(QStringLiteral("删除节点失败: ") + result.error());
}

// --- registry --------------------------------------------------------------------------------

AIImageServiceRegistry& AIImageServiceRegistry::instance()
{
    static AIImageServiceRegistry registry;
    // The services may hold replies of the process's one network manager: they go while the
    // application still stands.
    static const bool cleared = [] {
        // The inner call runs when the application object is destroyed, not here, so it does not
        // re-enter this initialisation. The static flag makes sure the routine is added once.
        qAddPostRoutine([] { instance().reset(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return registry;
}

// Files one service under its node, under its engine if named, and as the default if there is none
// yet. A later registration replaces the node and engine entries, but the first default stays
// until reset().
void AIImageServiceRegistry::registerImageService(const std::optional<QString>& engineName, const QString& nodeId,
                                                  std::shared_ptr<AIImageService> service)
{
    if (engineName)
        m_services.insert(engineKey(*engineName), service);
    m_services.insert(nodeKey(nodeId), service);
    if (!m_default)
        m_default = std::move(service);
}

// The node's own entry wins, then the engine's, then the default. If node 1 registered engine X,
// node 2 with engine X and no entry of its own shares node 1's service. Null when nothing matches
// and no default exists.
std::shared_ptr<AIImageService> AIImageServiceRegistry::lookupImageService(const std::optional<QString>& engineName,
                                                                           const QString& nodeId) const
{
    if (auto byNode = m_services.value(nodeKey(nodeId)))
        return byNode;
    if (engineName)
        if (auto byEngine = m_services.value(engineKey(*engineName)))
            return byEngine;
    return m_default;
}

// Drops the node's entry alone. The engine entry or the default may still hold the same service,
// and later lookups for this node fall back to them.
void AIImageServiceRegistry::releaseImageService(const QString& nodeId)
{
    m_services.remove(nodeKey(nodeId));
}

std::shared_ptr<AIImageService> AIImageServiceRegistry::serviceForNode(const Node& node) const
{
    const Json& engine = node.attribute("engineType");
    // A missing engine is fine and gives a lookup without a name. Any other non-text value gets
    // the default at once, without a look at the node's own entry.
    if (!engine.is_null() && !engine.is_string()) {
        aiConsole(QStringLiteral("获取节点服务失败: engineType is not a text"));
        return m_default;
    }
    std::optional<QString> name;
    if (engine.is_string())
        name = toQString(engine.get<std::string>());
    return lookupImageService(name, nodeIdText(node.id()));
}

// Creates a service just when the lookup finds nothing, not even a default. The first one created
// becomes the default, so a second node with another engine gets that same service instead of a
// new one.
std::shared_ptr<AIImageService> AIImageServiceRegistry::ensureImageService(const Node& node)
{
    if (auto found = serviceForNode(node))
        return found;
    const Json& engine = node.attribute("engineType");
    std::optional<QString> name;
    if (engine.is_string())
        name = toQString(engine.get<std::string>());
    auto service = std::make_shared<AIImageService>();
    registerImageService(name, nodeIdText(node.id()), service);
    return service;
}

// Lets go of the registry's references. A service that a card or poll loop still holds lives on,
// and the next registration sets a new default.
void AIImageServiceRegistry::reset()
{
    m_services.clear();
    m_default.reset();
}

} // namespace ltt::editor::ai

#include "moc_ai_image_service.cpp"
