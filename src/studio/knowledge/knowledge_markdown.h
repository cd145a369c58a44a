#pragma once

// The downloaded document of a task's knowledge: a header with the task's figures, then one
// block per artifact, newest first, each with a section of its kind. LF line ends throughout.
// A payload of the wrong JSON type fails the whole document with PayloadReadError.

#include "studio/tasks/global_task.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::studio {

// "2024年03月05日 14时07分09秒", in the time's own zone.
QString formatExportTime(const QDateTime& time);
// "知识库数据_" + the export time + ".md".
QString knowledgeExportFileName(const QDateTime& now);

QString buildArtifactMarkdownSection(const KnowledgeArtifact& artifact);
QString buildKnowledgeMarkdown(const std::optional<QString>& taskTitle, const std::vector<KnowledgeArtifact>& artifacts,
                               const QDateTime& now);

} // namespace ltt::studio
