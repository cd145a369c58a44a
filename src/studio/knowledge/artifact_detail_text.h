#pragma once

// What the artifact dialogs compute without a widget: their size and paddings for a screen, the
// age of an artifact in words, the labels and value texts of the analysis rows, the version label
// of a draft and the file of the comparison page that a draft becomes.

#include "models/json.h"
#include "studio/knowledge/knowledge_payloads.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QVariantMap>

namespace ltt::studio {

struct KnowledgeArtifact;

// Screens narrower than 600 are compact.
[[nodiscard]] bool isCompactWidth(int screenWidth);
// 16 on every side when compact, else 20.
[[nodiscard]] int dialogContentPadding(int screenWidth);
// Texts and icons of the dialogs: x 0.9 below 600, x 1.1 above 1200.
[[nodiscard]] double scaleForWidth(double size, int screenWidth);
// 0.75 x 0.8 of a screen wider than 1200, 0.85 x 0.85 from 600 to 1200, 0.95 x 0.9 below.
[[nodiscard]] QSize artifactDialogSize(QSize screen);

// "5分钟前" (no "刚刚": under a minute is "0分钟前"), "3小时前", "昨天", "3天前", then "2月20日".
[[nodiscard]] QString relativeTimeText(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// The collaboration plan's own labels of its analysis keys, matched letter for letter.
[[nodiscard]] QString analysisKeyLabel(const QString& key);
// A row label of a creation-analysis block: the key's entry in `labels`, else the key humanised.
[[nodiscard]] QString sectionFieldLabel(AnalysisLabels labels, const QString& key);
// A creation-analysis row value: null "无", a list joined by ", ", a map as "key: value" joined
// by "; ", anything else in its plain text form.
[[nodiscard]] QString formatAnalysisValue(const Json& value);

// "v" + (count - index), so the newest of three drafts is v3; empty when the index is -1.
[[nodiscard]] QString versionLabel(int versionCount, int currentIndex);
// The draft text of an artifact's data; the empty text (and a log line) when it does not read.
[[nodiscard]] QString artifactDraftText(const KnowledgeArtifact& artifact);
// One file of the comparison page: "name", "content" (the draft), "language" ("markdown") and
// "time" (its "updated_at").
[[nodiscard]] QVariantMap draftDiffFile(const KnowledgeArtifact& artifact);

} // namespace ltt::studio
