#pragma once

#include <QLoggingCategory>

namespace ltt::editor {
// The model's own diagnostics (refused writes, transactions that could not be applied).
Q_DECLARE_LOGGING_CATEGORY(lcEditorCore)
} // namespace ltt::editor
