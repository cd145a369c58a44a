/*
 * Reads version texts as signed 64-bit numbers, so that "10" ranks above "9", which a comparison
 * of the texts would reverse.
 */
#include "workspace/document_version.h"

#include <limits>

namespace ltt::workspace {

std::optional<qint64> parseVersion(const QString& version)
{
    bool ok = false;
    const qint64 value = version.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

int compareDocumentVersions(const QString& a, const QString& b)
{
    const qint64 left = parseVersion(a).value_or(0);
    const qint64 right = parseVersion(b).value_or(0);
    return left < right ? -1 : (left > right ? 1 : 0);
}

std::optional<QString> incrementVersionText(const QString& version)
{
    const auto value = parseVersion(version);
    // The largest qint64 has no successor; adding 1 to it would be undefined behaviour.
    if (!value || *value == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return QString::number(*value + 1);
}

} // namespace ltt::workspace
