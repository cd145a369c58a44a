#pragma once

// "下载知识库数据": every artifact of the task as one Markdown file, at a place chosen in the
// save dialog or, when no dialog can be shown, in the Downloads folder. Progress and outcome are
// info toasts on the page; the saving notice goes once the save has ended. The file is written beside its place and renamed into it, so a failed
// write leaves a file that was already there as it was.

#include "editor/convert/save_path_dialog.h"
#include "studio/tasks/global_task.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ltt::studio {

struct KnowledgeExportServices {
    convert::SavePathDialog askSavePath;                     // default: the platform's dialog
    std::function<std::optional<QString>()> downloadsFolder; // default: the user's Downloads
    std::function<QDateTime()> now;                          // default: the local time
};

enum class KnowledgeExportOutcome { nothingToExport, written, cancelled, failed, pageLeft };

inline const QString kNothingToDownload = QStringLiteral("暂无可下载的数据");
inline const QString kSaveDialogTitle = QStringLiteral("选择保存位置");
inline const QString kDialogUnavailable = QStringLiteral("文件选择器不可用，使用默认下载目录");
inline const QString kNoDownloadsFolder = QStringLiteral("无法获取下载目录，导出失败");
inline const QString kExportCancelled = QStringLiteral("已取消导出");
inline const QString kSavingFile = QStringLiteral("正在保存文件...");
inline const QString kSavedTo = QStringLiteral("文件已成功保存到: ");
inline const QString kSaveFailed = QStringLiteral("保存失败: ");

// Reads the artifacts at its start; messages after the dialog only while `page` still lives.
KnowledgeExportOutcome exportKnowledgeMarkdown(QWidget* page, const std::optional<QString>& taskTitle,
                                               const std::vector<KnowledgeArtifact>& artifacts,
                                               KnowledgeExportServices services = {});

} // namespace ltt::studio
