/*
 * Turns times, counts, field names and editor documents into the text that pages show or the back
 * end expects. The functions keep no state between calls. A time that cannot be read gives an
 * empty string or no value instead of an exception. Validation messages are fixed Chinese text,
 * while the count units go through the translator.
 */
#include "core/formatting.h"

#include "core/translator.h"

#include <QTimeZone>

#include <cmath>

namespace ltt {

QString formatDateTime(const QString& iso)
{
    const QDateTime time = QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return QString();
    return formatDateTime(time);
}

QString formatDateTime(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseDelayAt(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The control's format carries no zone, so it reads as local time; ISO-8601 is tried only when
    // this fails.
    QDateTime time = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString toBackendTime(const QDateTime& time, bool withMilliseconds)
{
    // The suffix is fixed, so the wall time must be the one of UTC+8, not the machine's.
    constexpr int kBackendOffsetSeconds = 8 * 3600;
    const QString format = withMilliseconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    // For example, 02:00:00 UTC becomes 10:00:00+08:00 on every machine.
    return time.toOffsetFromUtc(kBackendOffsetSeconds).toString(format) + QStringLiteral("+08:00");
}

namespace {
// Adds a node's own line before those of its children, so the text follows document order. A node
// whose delta is an empty array still adds an empty line, which keeps blank paragraphs.
void collectText(const Json& node, QStringList& lines)
{
    if (!node.is_object())
        return;
    const Json& data = jsonMember(node, "data");
    const Json& delta = jsonMember(data, "delta");
    if (delta.is_array()) {
        QString line;
        for (const auto& op : delta) {
            // Inserts that are not strings add no text.
            const Json& insert = jsonMember(op, "insert");
            if (insert.is_string())
                line += toQString(insert.get<std::string>());
        }
        lines << line;
    }
    const Json& children = jsonMember(node, "children");
    if (children.is_array()) {
        for (const auto& child : children)
            collectText(child, lines);
    }
}
} // namespace

QString documentPlainText(const Json& document)
{
    QStringList lines;
    // Takes the wrapped form as well as a bare root node.
    const Json& root = document.contains("document") ? document["document"] : document;
    collectText(root, lines);
    return lines.join(QLatin1Char('\n'));
}

QString requiredMessage(const QString& field)
{
    return QStringLiteral("请输入") + field;
}

QString minLengthMessage(const QString& field, int count)
{
    return field + QStringLiteral("至少需要") + QString::number(count) + QStringLiteral("个字符");
}

QString maxLengthMessage(const QString& field, int count)
{
    return field + QStringLiteral("不能超过") + QString::number(count) + QStringLiteral("个字符");
}

QString deviceMadeId()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString formatCountWithUnit(qint64 count)
{
    // Negative counts of any size leave here too, so the units below see only 10000 and more.
    if (count < 10000)
        return QString::number(count);
    const bool hundredMillions = count >= 100000000;
    // 30000 gives 3 and prints without decimals, 25000 gives 2.5, and 250000000 gives 2.5 in the
    // larger unit.
    const double quotient = double(count) / (hundredMillions ? 1e8 : 1e4);
    const QString unit = translate(hundredMillions ? QStringLiteral("numberUnit.hundredMillion") : QStringLiteral("numberUnit.tenThousand"));
    if (quotient == std::floor(quotient))
        return QString::number(qint64(quotient)) + unit;
    return QString::number(quotient, 'f', 1) + unit;
}

} // namespace ltt
