#pragma once

// The figures and short texts the knowledge page derives from a task's artifacts on every build:
// the overview's counts and sentence, the type distribution, and the cards' text previews.
// Preview cuts count UTF-16 code units; the character figures shown count characters as the
// user sees them (an emoji or a letter with its marks counts once).

#include "studio/tasks/global_task.h"

#include <QString>

#include <utility>
#include <vector>

namespace ltt::studio {

// Label -> count in the order each label is first met.
using TypeCounts = std::vector<std::pair<QString, qint64>>;

// 1500 -> "1.5k", 999999 -> "1000.0k", 1000000 -> "1.0M".
QString compactCount(qint64 n);
// "未知" for no labels; among equal counts the last one met.
QString dominantTypeLabel(const TypeCounts& counts);
// a / b rounded to the nearest whole number, halves away from zero; 0 when b is 0.
qint64 roundedAverage(qint64 a, qint64 b);
// The characters a text shows, as the "字符" figures count them.
qint64 shownCharacters(const QString& text);

// The artifacts of type articleDraft, in list order (newest first).
std::vector<KnowledgeArtifact> articleDraftsOf(const std::vector<KnowledgeArtifact>& artifacts);

struct KnowledgeOverview {
    qint64 totalCount = 0;
    qint64 draftCount = 0;
    qint64 draftCharacters = 0; // shown characters of every draft's "draft" text
    qint64 totalPoints = 0;
    TypeCounts typeCounts;

    QString summarySentence() const;
    // The characters of an average draft: the figure is the drafts' alone.
    qint64 averageDraftCharacters() const { return roundedAverage(draftCharacters, draftCount); }
    // Sorted by count, largest first (a stable sort: first met first among equals).
    TypeCounts distribution() const;
    // count / total x 100 with one decimal, as written and as the bar reads it back.
    static QString percentText(qint64 count, qint64 total);
};
KnowledgeOverview knowledgeOverview(const std::vector<KnowledgeArtifact>& artifacts);

// The whole text up to 120 units; else cut after the last "。" (or ".") past index 80 of the
// first 120, else those 120 and "...".
QString previewSynthesis(const QString& text);
// The whole text up to 150 units; else cut before the last blank line past index 100 of the
// first 150, else after the last "。" or "." past 100, else those 150 and "...".
QString previewText(const QString& text);
// The first `limit` units and "..." when longer, else the text.
QString cutWithEllipsis(const QString& text, qsizetype limit);

} // namespace ltt::studio
