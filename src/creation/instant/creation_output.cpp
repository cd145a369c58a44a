/*
 * Turns a run's text into what a result view needs: the article, its reasoning, its parts, and the
 * text with pictures put in. buildCreationOutput() picks the text, splits off the reasoning and
 * cuts the rest at the picture markers; composeFinalCreationText() takes a text from its caller
 * and swaps the markers for image links. Both find markers through pictureMarkers(), so they agree
 * on what a marker is. The storage domain comes from a replaceable function that the whole program
 * shares.
 */
#include "creation/instant/creation_output.h"

#include "core/logging.h"
#include "editor/image_hosting.h"
#include "workspace/cloud_storage_service.h"

#include <QRegularExpression>

#include <algorithm>

namespace ltt::creation {

namespace {

const QRegularExpression& pictureMarker()
{
    // Compiled once, on the first call. Capture 1 is the id and capture 2 the prompt; the callers
    // read them by these numbers.
    static const QRegularExpression marker(QString::fromUtf8("\\[type:image,id:([^\\n]*?),prompt:([^\\n]*?)\\]"));
    return marker;
}

// Each match keeps its own copy of the searched string, so offsets and captures still describe the
// original text after a caller has edited it.
std::vector<QRegularExpressionMatch> pictureMarkers(const QString& text)
{
    std::vector<QRegularExpressionMatch> markers;
    for (auto it = pictureMarker().globalMatch(text); it.hasNext();)
        markers.push_back(it.next());
    return markers;
}

std::optional<QString> registeredStorageDomain()
{
    const std::shared_ptr<workspace::CloudStorageService> storage = editor::cloudStorage();
    return storage ? storage->storageDomain() : std::nullopt;
}

} // namespace

GeneratedImageStatus generatedImageStatusFrom(const QString& text)
{
    if (text == u"success")
        return GeneratedImageStatus::success;
    if (text == u"failed")
        return GeneratedImageStatus::failed;
    if (text == u"processing")
        return GeneratedImageStatus::processing;
    // An unknown word counts as unfinished, so hasUnfinished() reports such a picture as still
    // open.
    return GeneratedImageStatus::pending;
}

void GeneratedImageMap::put(const GeneratedImageInfo& info)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.imageId == info.imageId; });
    if (it == m_entries.end())
        m_entries.push_back(info);
    else
        *it = info;
}

// The pointer leads into the vector, so a later put() may invalidate it; use it before the map
// changes.
const GeneratedImageInfo* GeneratedImageMap::find(const QString& imageId) const
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.imageId == imageId; });
    return it == m_entries.end() ? nullptr : &*it;
}

bool GeneratedImageMap::hasUnfinished() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e.isUnfinished(); });
}

QString GeneratedImageMap::toString() const
{
    QStringList entries;
    for (const GeneratedImageInfo& info : m_entries)
        entries.append(info.imageId + QString::fromUtf8(": ") + textForm(info));
    return QLatin1Char('{') + entries.join(QString::fromUtf8(", ")) + QLatin1Char('}');
}

// Cuts the text at its markers, keeping the order. "ab[type:image,id:7,prompt:cat]cd" has its
// marker at 2 to 30 and gives "ab", a picture item with key "7" and prompt "cat", then "cd".
Json splitImagePlaceholders(const QString& text)
{
    Json parts = Json::array();
    qsizetype from = 0;
    for (const QRegularExpressionMatch& marker : pictureMarkers(text)) {
        // Adds no empty segment when the text starts with a marker or two markers touch.
        if (marker.capturedStart() > from)
            parts.push_back(toStd(text.mid(from, marker.capturedStart() - from)));
        parts.push_back(Json {{"type", "image_prompt"}, {"prompt", toStd(marker.captured(2))}, {"key", toStd(marker.captured(1))}});
        from = marker.capturedEnd();
    }
    if (from < text.size())
        parts.push_back(toStd(text.mid(from)));
    return parts;
}

CreationOutput buildCreationOutput(const std::vector<editor::ai::TextChunkEvent>& textChunks,
                                   const std::optional<QdwIMAiRagCreation>& creation,
                                   const QdwIMAiCardCallRecord& callRecord)
{
    const auto plainText = [&] {
        // A stored but empty output counts as absent, so the streamed chunks still supply the
        // text.
        if (creation && creation->outputText && !creation->outputText->isEmpty())
            return *creation->outputText;
        QString joined;
        for (const editor::ai::TextChunkEvent& chunk : textChunks)
            joined += chunk.text;
        return joined;
    };
    CreationOutput output;
    try {
        const CardRequest request = readCardRequest(callRecord.rawRequest);
        const Json& model = jsonMember(request.inputs, "model");
        // A null model means no reasoning split; any other value that is not a text goes to the
        // handler below.
        if (!model.is_null()) {
            if (!model.is_string())
                throw CreationDecodeError("the model is not a text");
            output.deepThinking = toQString(model.get<std::string>()).contains(QString::fromUtf8("DeepSeek-R1"));
        }
        output.text = plainText();
        if (output.deepThinking) {
            const editor::ai::ThinkingSplit split = editor::ai::splitStreamingThinkingText(output.text);
            output.text = split.visible;
            output.reasoning = split.reasoning;
        }
    } catch (const std::exception& error) {
        logWarn(QString::fromUtf8("buildCreationOutput: ") + QString::fromUtf8(error.what()));
        // An unreadable request costs only the reasoning split: the text is kept whole, with any
        // thinking block still in it.
        output.text = plainText();
        output.reasoning.reset();
    }
    // Runs after the split, so markers inside the separated reasoning do not become parts.
    output.parts = splitImagePlaceholders(output.text);
    return output;
}

GeneratedImageMap collectGenerationImages(const QdwIMAiRagCreation& creation)
{
    GeneratedImageMap map;
    if (creation.images)
        for (const QdwIMAiRagCreationImage& image : *creation.images)
            map.put({image.imageId, image.prompt, image.url, image.errorMsg, generatedImageStatusFrom(image.status)});
    return map;
}

StorageDomainSource& storageDomainSource()
{
    // Handed out by reference: assigning to it changes the source for all later calls.
    static StorageDomainSource source = registeredStorageDomain;
    return source;
}

QCoro::Task<QString> composeFinalCreationText(std::optional<QdwIMAiRagCreation> creation, QString text,
                                              std::optional<GeneratedImageMap> imageInfos)
{
    std::vector<std::pair<QString, QString>> paths;
    const auto enter = [&](const QString& id, const QString& path) {
        auto it = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == id; });
        if (it == paths.end())
            paths.emplace_back(id, path);
        else
            it->second = path;
    };
    // A given map wins even when it is empty; the creation's own pictures are then not looked at.
    // Only successes with a url are entered, so in the creation's list a failed picture does not
    // displace an earlier success with the same id.
    if (imageInfos) {
        for (const GeneratedImageInfo& info : *imageInfos)
            if (info.status == GeneratedImageStatus::success && info.url)
                enter(info.imageId, *info.url);
    } else if (creation && creation->images) {
        for (const QdwIMAiRagCreationImage& image : *creation->images)
            if (image.status == u"success" && image.url)
                enter(image.imageId, *image.url);
    }

    const std::vector<QRegularExpressionMatch> markers = pictureMarkers(text);
    // Works from the last marker to the first, because a replacement changes the length of the
    // text and would shift the offsets of every marker behind it.
    for (auto marker = markers.rbegin(); marker != markers.rend(); ++marker) {
        const QString id = marker->captured(1);
        auto path = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == id; });
        QString replacement;
        if (path != paths.end()) {
            // The source may have been set to an empty function, and calling that would throw.
            const std::optional<QString> domain = storageDomainSource() ? storageDomainSource()() : std::nullopt;
            if (domain && !domain->isEmpty())
                replacement = QString::fromUtf8("\n\n![](") + *domain + QLatin1Char('/') + path->second + QLatin1Char(')');
            else
                logError(QString::fromUtf8("无法获取存储域名，图片未插入: ") + path->second);
        }
        text.replace(marker->capturedStart(), marker->capturedLength(), replacement);
    }
    // Tidies up after the replacements: a marker removed from between two blank lines leaves four
    // line breaks, which become two.
    static const QRegularExpression lineBreakRuns(QString::fromUtf8("\n{3,}"));
    text.replace(lineBreakRuns, QString::fromUtf8("\n\n"));
    co_return text.trimmed();
}

} // namespace ltt::creation
