#pragma once

#include <QString>

#include <optional>

namespace ltt::workspace {

// Versions travel as decimal text. A missing or unreadable text compares as 0.
// Answers -1, 0 or 1.
int compareDocumentVersions(const QString& a, const QString& b);

// The version plus one, or none when the text is not a decimal number (or would overflow).
std::optional<QString> incrementVersionText(const QString& version);

// The version as a number, or none.
std::optional<qint64> parseVersion(const QString& version);

} // namespace ltt::workspace
