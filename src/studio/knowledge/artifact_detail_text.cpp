/*
 * Computes the sizes, labels and texts of the artifact dialogs from plain values, with no state
 * between calls. The width functions share two thresholds, and 600 and 1200 themselves both fall
 * in the middle band. Nested values and unknown keys are handed to the payload helpers, and a
 * draft that does not read turns into empty text here.
 */
#include "studio/knowledge/artifact_detail_text.h"

#include "core/logging.h"
#include "studio/tasks/global_task.h"

#include <QStringList>

#include <algorithm>

namespace ltt::studio {

namespace {

constexpr int kCompactBelow = 600;
constexpr int kWideAbove = 1200;

} // namespace

bool isCompactWidth(int screenWidth)
{
    return screenWidth < kCompactBelow;
}

int dialogContentPadding(int screenWidth)
{
    return isCompactWidth(screenWidth) ? 16 : 20;
}

double scaleForWidth(double size, int screenWidth)
{
    if (screenWidth < kCompactBelow)
        return size * 0.9;
    if (screenWidth > kWideAbove)
        return size * 1.1;
    return size;
}

QSize artifactDialogSize(QSize screen)
{
    // The cast drops the fraction: a screen of 1001 x 701 takes the middle branch and gives 850 x
    // 595.
    const auto scaled = [&](double w, double h) { return QSize(int(screen.width() * w), int(screen.height() * h)); };
    if (screen.width() > kWideAbove)
        return scaled(0.75, 0.8);
    if (screen.width() >= kCompactBelow)
        return scaled(0.85, 0.85);
    return scaled(0.95, 0.9);
}

QString relativeTimeText(const QDateTime& time, const QDateTime& now)
{
    // A clock running behind the server's gives a time ahead of now: it reads as just made.
    const qint64 seconds = std::max<qint64>(0, time.secsTo(now));
    const qint64 hours = seconds / 3600;
    const qint64 days = hours / 24;
    if (days < 1) {
        if (hours >= 1)
            return QString::number(hours) + QString::fromUtf8("小时前");
        return QString::number(seconds / 60) + QString::fromUtf8("分钟前");
    }
    // Days are elapsed spans of 24 hours, not calendar days: 47 hours still counts as 1 and reads
    // "昨天", while 23 hours across midnight reads "23小时前".
    if (days == 1)
        return QString::fromUtf8("昨天");
    if (days < 7)
        return QString::number(days) + QString::fromUtf8("天前");
    const QDate date = time.date();
    return QString::number(date.month()) + QString::fromUtf8("月") + QString::number(date.day()) + QString::fromUtf8("日");
}

QString analysisKeyLabel(const QString& key)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"audience", "受众"}, {"keywords", "关键词"}, {"objective", "目标"}, {"style", "风格"}, {"topic", "话题"},
    };
    for (const auto& [name, label] : labels) {
        if (key == QLatin1String(name))
            return QString::fromUtf8(label);
    }
    // An unknown key comes back unchanged, without the humanising that sectionFieldLabel falls
    // back on.
    return key;
}

QString sectionFieldLabel(AnalysisLabels labels, const QString& key)
{
    return labels ? labels(key) : humanizeKey(key);
}

QString formatAnalysisValue(const Json& value)
{
    // A null inside a list or map goes through knowledgeValueText instead and reads "null".
    if (value.is_null())
        return QString::fromUtf8("无");
    QStringList parts;
    if (value.is_array()) {
        // The outer level alone loses its brackets: [1, [2, 3]] becomes "1, [2, 3]".
        for (const Json& item : value)
            parts << knowledgeValueText(item);
        return parts.join(QStringLiteral(", "));
    }
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            parts << toQString(key) + QStringLiteral(": ") + knowledgeValueText(item);
        return parts.join(QStringLiteral("; "));
    }
    return knowledgeValueText(value);
}

QString versionLabel(int versionCount, int currentIndex)
{
    if (currentIndex < 0)
        return {};
    // Index 0 of 3 gives v3 and index 2 gives v1, so the caller's list has to run from newest to
    // oldest.
    return QStringLiteral("v") + QString::number(versionCount - currentIndex);
}

QString artifactDraftText(const KnowledgeArtifact& artifact)
{
    try {
        return ArticleDraftPayload::fromJson(artifact.data).draft;
    } catch (const PayloadReadError& error) {
        logWarn(QStringLiteral("draft %1 does not read: %2").arg(artifact.id, QString::fromUtf8(error.what())));
        return {};
    }
}

QVariantMap draftDiffFile(const KnowledgeArtifact& artifact)
{
    // A draft that does not read still yields a full map, with empty content.
    return {{QStringLiteral("name"), artifact.name},
            {QStringLiteral("content"), artifactDraftText(artifact)},
            {QStringLiteral("language"), QStringLiteral("markdown")},
            {QStringLiteral("lastModified"), artifact.updatedAt}};
}

} // namespace ltt::studio
